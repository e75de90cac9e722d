#include "platform/path_expansion.h"

#include "platform/dos_names.h"

namespace qvx {

namespace {

bool HasDrive(const String& path) { return path.Size() >= 2 && IsDosLetter(path[0]) && path[1] == ':'; }

}  // namespace

uint8_t DriveOfPath(const String& path, uint8_t currentDrive) {
  return HasDrive(path) ? DosUpper(path[0]) : currentDrive;
}

namespace {

// The longest path from the root: the root, the longest current directory
// and a path behind it.
constexpr int WorkMax = 1 + 255 + 1 + 255;

// The path after its drive (from on) written out from the drive's root: the
// drive's current directory first when it is relative. Returns the length.
int PathFromRoot(const String& path, int from, const String& directory, uint8_t* work) {
  int length = 0;
  if (from >= path.Size() || path[from] != '\\') {
    work[length++] = '\\';
    for (int i = 0; i < directory.Size(); ++i) work[length++] = directory[i];
    if (!directory.Empty()) work[length++] = '\\';
  }
  for (int i = from; i < path.Size(); ++i) work[length++] = path[i];
  return length;
}

// Resolves "." and ".." and upper-cases a path from the root, in place (the
// result never runs ahead of what it is made from); ".." takes back the last
// component kept but never the root's backslash. Empty components name
// nothing and go; a trailing backslash stays. Returns the new length.
int ResolveComponents(uint8_t* work, int length) {
  bool trailing = length > 1 && work[length - 1] == '\\';
  int kept = 0;
  for (int i = 1; i < length;) {
    int end = i;
    while (end < length && work[end] != '\\') ++end;
    int n = end - i;
    if (n == 2 && work[i] == '.' && work[i + 1] == '.') {
      while (kept > 0 && work[--kept] != '\\') {
      }
    } else if (n > 0 && !(n == 1 && work[i] == '.')) {
      work[kept++] = '\\';
      for (int k = i; k < end; ++k) work[kept++] = DosUpper(work[k]);
    }
    i = end + 1;
  }
  if (kept == 0 || trailing) work[kept++] = '\\';
  return kept;
}

}  // namespace

String ExpandPathOnDrive(const String& path, uint8_t drive, const String& directory) {
  uint8_t work[WorkMax];
  int length = PathFromRoot(path, HasDrive(path) ? 2 : 0, directory, work);
  length = ResolveComponents(work, length);
  String out;
  out.Append(drive);
  out.Append(':');
  out.Append(work, length);
  return out;
}

}  // namespace qvx
