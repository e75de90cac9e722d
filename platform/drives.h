// How DOS drives and names meet the host's directories: QVX_DRIVE_x maps a
// letter to a host directory (C: is the host root without a setting), names
// are looked up case-insensitively, and each drive keeps its own current
// directory.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

constexpr int HostPathMax = 4096;

// Forgets every mapping, then maps the drives that the environment names.
// C: defaults to "/"; its current directory is the host working directory
// when that lies inside C:'s directory, otherwise its root.
void MapDrivesFromEnvironment();
// Maps one drive (letter A-Z) to a host directory, current directory its
// root; for tests and the environment. An empty hostDir unmaps it.
void MapDrive(char letter, const char* hostDir);
// Forgets every mapping and makes C: current.
void UnmapAllDrives();
bool DriveMapped(char letter);
char CurrentDrive();
// The drive's current directory below its root, without drive or leading
// backslash ("GAMES\QVX", empty at the root).
String DriveDirectory(char letter);

// Resolves a DOS name against the current drive and directory to a host path.
// Components are matched case-insensitively (an exact match wins, then the
// first in byte order); the last one may be missing when mustExist is false,
// and is then taken as given. Returns 0 or the error code (2, 3, 15).
uint16_t ResolveDosPath(const uint8_t* name, int length, bool mustExist, char* hostPath);

// The host directory that the DOS current directory names; for a started
// program's working directory.
void CurrentHostDirectory(char* hostPath);

}  // namespace qvx
