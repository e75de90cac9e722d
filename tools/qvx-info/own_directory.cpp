#include "tools/qvx-info/own_directory.h"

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

void FindOwnFolder(Folder& folder) {
  String path = OwnProgramPath();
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
