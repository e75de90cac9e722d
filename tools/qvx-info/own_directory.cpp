#include "tools/qvx-info/own_directory.h"

#include <unistd.h>

#include "platform/directories.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx::info {

void UseFolder(Folder& folder, const String& dosPath) {
  folder.DosPath = dosPath;
  folder.NamePrefix.Clear();
  folder.HostPath[0] = '\0';
  folder.Error = ResolveDosPath(dosPath.Chars, dosPath.Length, true, folder.HostPath);
  if (folder.Error != 0) return;
  // Opening entries by their bare names keeps long folder paths within the
  // 79 characters of a file name; a folder that cannot be made current (one
  // outside every mapped drive) is named in full instead.
  ChangeDirectory(dosPath);
  if (TakeIoResult() != 0) {
    folder.NamePrefix = dosPath;
    if (folder.NamePrefix.Last() != '\\') folder.NamePrefix.Append('\\');
  }
}

namespace {

// A program that lies in no mapped drive has a name only the file services
// understand; its folder gets a drive of its own, the last free letter, so
// that its files can be named.
bool MapSpareDrive(String& dosPath) {
  char host[HostPathMax];
  ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  if (n <= 0) return false;
  while (n > 0 && host[n - 1] != '/') --n;
  host[n > 1 ? n - 1 : 1] = '\0';
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if (DriveMapped(letter)) continue;
    MapDrive(letter, host);
    dosPath.Clear();
    dosPath.Append(static_cast<uint8_t>(letter));
    dosPath.Append(":\\");
    return true;
  }
  return false;
}

}  // namespace

void FindOwnFolder(Folder& folder) {
  String path = OwnProgramPath();
  if (path.StartsWith(String("@:")) && MapSpareDrive(path)) {
    UseFolder(folder, path);
    return;
  }
  int cut = path.Size();
  while (cut > 0 && path[cut - 1] != '\\') --cut;
  if (cut == 0) {
    folder.DosPath = path;
    folder.NamePrefix.Clear();
    folder.HostPath[0] = '\0';
    folder.Error = PathNotFound;
    return;
  }
  // Keep the backslash of a drive's root ("C:\"), drop any other.
  if (cut > 1 && path[cut - 2] != ':') --cut;
  path.Cut(cut);
  UseFolder(folder, path);
}

bool EntryFileName(const Folder& folder, const FileName& entry, FileName& out) {
  if (folder.NamePrefix.Size() + entry.Size() > FileName::Capacity()) return false;
  out = folder.NamePrefix;
  out.Append(entry);
  return true;
}

}  // namespace qvx::info
