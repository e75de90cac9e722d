// Where the viewer reads from: the directory its own executable lies in, as
// a DOS path for the directory and file services.
#pragma once

#include "platform/files.h"
#include "platform/text.h"

namespace qvx::info {

struct Folder {
  String DosPath;  // "C:\QVX\DOCS"
  // What goes in front of an entry's name to open it: empty when the folder
  // could be made the current directory, else the DOS path and a backslash.
  String NamePrefix;
  uint16_t Error = 0;  // why the folder cannot be read, 0 when it can
};

// Finds the folder of the running program and makes it current.
void FindOwnFolder(Folder& folder);
// Sets the folder to the given DOS directory; for tests and FindOwnFolder.
void UseFolder(Folder& folder, const String& dosPath);

// The DOS name that opens the entry; false when it does not fit a file name.
bool EntryFileName(const Folder& folder, const FileName& entry, FileName& out);

}  // namespace qvx::info
