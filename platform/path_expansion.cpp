#include "platform/path_expansion.h"

#include "platform/dos_names.h"

namespace qvx {

namespace {

bool HasDrive(const String& path) { return path.Size() >= 2 && IsDosLetter(path[0]) && path[1] == ':'; }

}  // namespace

uint8_t DriveOfPath(const String& path, uint8_t currentDrive) {
  return HasDrive(path) ? DosUpper(path[0]) : currentDrive;
}

String ExpandPathOnDrive(const String& path, uint8_t drive, const String& directory) {
  // Long enough for the root, the longest current directory and the path.
  constexpr int WorkMax = 1 + 255 + 1 + 255;
  uint8_t work[WorkMax];
  int length = 0;

  int from = HasDrive(path) ? 2 : 0;
  if (from >= path.Size() || path[from] != '\\') {
    work[length++] = '\\';
    for (int i = 0; i < directory.Size(); ++i) work[length++] = directory[i];
    if (!directory.Empty()) work[length++] = '\\';
  }
  for (int i = from; i < path.Size(); ++i) work[length++] = path[i];

  // The components are rewritten in place (the result never runs ahead of
  // what it is made from); ".." takes back the last one kept but never the
  // root's backslash. Empty components name nothing and go.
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

  String out;
  out.Append(drive);
  out.Append(':');
  out.Append(work, kept);
  return out;
}

}  // namespace qvx
