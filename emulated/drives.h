// How DOS drives and names meet the host's directories: QVX_DRIVE_x maps a
// letter to a host directory (C: is the working directory at start without a
// setting, the host root only when mapped to it), names
// are looked up case-insensitively, and each drive keeps its own current
// directory. The drive table is part of the machine, so a reset machine has
// no drive mapped and C: current.
#pragma once

#include <cstdint>

#include "emulated/machine.h"
#include "platform/path_expansion.h"
#include "platform/text.h"

namespace qvx {

// Forgets every mapping, then maps the drives that the environment names.
// C: defaults to the host working directory (its current directory then its
// root); mapped, its current directory is the host working directory when
// that lies inside C:'s directory, otherwise its root.
void MapDrivesFromEnvironment();
// Maps one drive (letter A-Z, either case) to a host directory, current
// directory its root; for tests and the environment. An empty hostDir unmaps
// it. Mapping a drive also prepares the host for the file services (a
// file-size limit shows as a full disk instead of a signal).
void MapDrive(char letter, const char* hostDir);
// Forgets every mapping and makes C: current.
void UnmapAllDrives();
bool DriveMapped(char letter);
char CurrentDrive();
// Makes the drive current; false, changing nothing, when it is not mapped.
bool SelectDrive(char letter);
// The drive's current directory below its root, without drive or leading
// backslash ("GAMES\QVX", empty at the root).
String DriveDirectory(char letter);
// The drive that a DOS name starts on: its letter (upper case) when it begins
// with one and a colon, otherwise the current drive.
char DriveOfName(const uint8_t* name, int length);

// Resolves a DOS name against the current drive and directory to a host path.
// Components are matched case-insensitively (an exact match wins, then the
// first in byte order); the last one may be missing when mustExist is false,
// and is then taken as given. "." and ".." act as on DOS, ".." never above
// the root. A component holding "/" or a byte below 32 names nothing. Hidden
// names (a leading dot on the host) are found like any other when named;
// only FindEntry's search passes them over.
// Returns 0 or the error code (2, 3, 5, 15 for a drive designator that names
// no mapped drive).
uint16_t ResolveDosPath(const uint8_t* name, int length, bool mustExist, char* hostPath);

// A DOS name taken apart: everything before its last component resolved to
// the host directory that holds it, and the last component as written.
struct ParentPath {
  char Drive = 0;
  bool AtRoot = false;            // the directory is the drive's root
  const uint8_t* Last = nullptr;  // points into the name
  int LastLength = 0;
};
uint16_t ResolveParent(const uint8_t* name, int length, char* hostDir, ParentPath& parent);

// Makes hostPath, a directory that ResolveDosPath found on the drive, the
// drive's current directory. 3 when it is too long for a DOS path.
uint16_t SetDriveDirectory(char letter, const char* hostPath);

// The host directory that the DOS current directory names; for a started
// program's working directory.
void CurrentHostDirectory(char* hostPath);

// The DOS attributes of host files: a file without its owner-write bit is
// read-only (not written, emptied or erased, 5, even when the process runs
// as root), a name with a leading dot is hidden, and a file with an execute
// bit is a program whatever its name (FoundEntry::Program).

// The executable's own name when it lies in no mapped drive, or too deep in
// one for a file name: "@:\" and its file name, which OwnProgramPath gives.
// True, with hostPath set to the executable, when name is that name (case
// ignored, perhaps cut to a file name). OwnProgramPathOnDrive first maps the
// last free letter from Z: down to D: onto the executable's host directory
// and names it there ("Z:\QVX-INFO.EXE").
bool OwnProgramHostPath(const uint8_t* name, int length, char* hostPath);

}  // namespace qvx
