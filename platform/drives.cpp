// Placeholder drive mapping until it lands.
#include "platform/drives.h"

namespace qvx {

// Holds no mappings: C: is fixed as the one drive, current and at its root.
void MapDrivesFromEnvironment() {}
void MapDrive(char, const char*) {}
void UnmapAllDrives() {}
bool DriveMapped(char letter) { return letter == 'C'; }
char CurrentDrive() { return 'C'; }
String DriveDirectory(char) { return String(); }
uint16_t ResolveDosPath(const uint8_t*, int, bool, char* hostPath) {
  // Emptied even on failure, so the caller finds a terminated string.
  hostPath[0] = '\0';
  return 3;
}
void CurrentHostDirectory(char* hostPath) { hostPath[0] = '\0'; }

}  // namespace qvx
