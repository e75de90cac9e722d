// Directories of the mapped DOS drives: the current drive and directory,
// change, create, look up, list, and path expansion.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/text.h"

namespace qvx {

// Drive letter, colon, backslash and the current directory of the current
// drive ("C:\GAMES"). Never fails.
String CurrentDirectory();
// A leading letter and colon first make that drive current (15 when it is not
// mapped), and it stays current even if the rest fails. Cut to 127 characters.
void ChangeDirectory(const String& path);
// Creates one level; the parent must exist. Cut to 127 characters.
void MakeDirectory(const String& path);
// 0 when an entry exists, else the error code. Directories and ordinary
// files match, hidden entries do not; * and ? act as patterns in the last
// component. Never stops the program and leaves no code pending.
uint16_t FindEntry(const String& path);
// The full path: drive letter (upper case), backslash, the drive's current
// directory for a relative path, "." and ".." resolved, a to z upper case; a
// trailing backslash stays; a bare drive gets a backslash. Never fails.
String ExpandPath(const String& path);

// The attribute bits of a directory entry, as DOS keeps them.
enum EntryAttribute : uint8_t {
  ReadOnlyAttribute = 0x01,  // not to be written, emptied or erased
  HiddenAttribute = 0x02,    // left out of a search with the directory attribute
  SystemAttribute = 0x04,
  DirectoryAttribute = 0x10,
};

// One entry that a directory search found.
struct FoundEntry {
  FileName Name;           // as the directory holds it
  uint64_t Size = 0;       // bytes; 0 for a directory
  uint8_t Attributes = 0;  // EntryAttribute bits
  // A file that is a program whatever its name says, where a platform marks
  // programs otherwise than by name. DOS tells its programs by name alone and
  // never sets it.
  bool Program = false;
};

// A search between its calls. What it holds belongs to the platform (on DOS
// the disk transfer area's search state), so the caller only keeps it and
// hands it back.
struct DirectorySearch {
  alignas(8) uint8_t State[128] = {};
};

// The first entry of a directory that the path's last component matches, in
// the directory's own order, as DOS function 4Eh finds it: "C:\DOCS\*.*",
// with * and ? as patterns. Ordinary files match, read-only ones too; hidden
// and system entries and directories only when attributes asks for them.
// "." and ".." are not found, nor names longer than a file name. Returns 0
// with the entry, or the error code: 18 when nothing matches, 3 when a
// directory on the way is missing, 15 for a drive that is not mapped. Never
// stops the program and leaves no code pending.
uint16_t FindFirstEntry(DirectorySearch& search, const String& path, uint8_t attributes, FoundEntry& entry);
// The next entry of the search, as function 4Fh finds it; 18 after the last.
uint16_t FindNextEntry(DirectorySearch& search, FoundEntry& entry);
// Lets go of what a search holds. A search that has returned a code other
// than 0 holds nothing any more; ending one twice does no harm.
void EndSearch(DirectorySearch& search);

}  // namespace qvx
