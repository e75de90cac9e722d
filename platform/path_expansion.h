// The one path-expansion rule of both platforms, as pure text work: each
// platform only says which drive is current and what a drive's current
// directory is.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// The longest current directory below a root that still fits a DOS path
// behind "C:\".
constexpr int DriveDirectoryMax = 252;

// The drive a path is on: its leading letter and colon (made upper case), or
// the current drive.
uint8_t DriveOfPath(const String& path, uint8_t currentDrive);
// The full path on that drive, given the drive's current directory below its
// root ("GAMES\QVX", empty at the root): a relative path is put behind the
// current directory, "." and ".." are resolved (".." never above the root), a
// to z made upper case, empty components dropped; a trailing backslash stays
// and a bare drive gets one.
String ExpandPathOnDrive(const String& path, uint8_t drive, const String& directory);

}  // namespace qvx
