// Directories of the mapped DOS drives: the current drive and directory,
// change, create, look up, and path expansion.
#pragma once

#include <cstdint>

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

}  // namespace qvx
