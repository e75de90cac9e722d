// Placeholder directory services until they land.
#include "platform/directories.h"

namespace qvx {

String CurrentDirectory() { return String("C:\\"); }
void ChangeDirectory(const String&) {}
void MakeDirectory(const String&) {}
uint16_t FindEntry(const String&) { return 0; }
String ExpandPath(const String& path) { return path; }

}  // namespace qvx
