// The files of a folder that the viewer offers: every visible regular file
// but programs, sorted by name, with its size and its first line of text.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "tools/qvx-info/own_directory.h"

namespace qvx::info {

// The viewer's buffers share one 64 KB segment with its code and stack on
// DOS; a folder of the package's documents lists well within this.
constexpr int MaxListed = 100;
constexpr int SummaryLength = 60;

struct ListedFile {
  FileName Name;
  int64_t Size = 0;
  Text<SummaryLength> Summary;  // the first line that holds text
  uint16_t Error = 0;           // why the file cannot be read, 0 when it can
};

struct FileList {
  ListedFile Files[MaxListed];
  int Count = 0;
  bool Cut = false;    // more files than MaxListed were found
  uint16_t Error = 0;  // why the folder could not be listed
};

// True for a name the viewer leaves out: a DOS program (.EXE, .COM, .BAT),
// or one that DOS cannot name (control characters, "\", ":").
bool LeftOutByName(const uint8_t* name, int length);

// Lists the folder's files and reads the first line of each.
void ListFolder(const Folder& folder, FileList& list);

}  // namespace qvx::info
