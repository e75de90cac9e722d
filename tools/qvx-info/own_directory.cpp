#include "tools/qvx-info/own_directory.h"

#include "platform/directories.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx::info {

void UseFolder(Folder& folder, const String& dosPath) {
  folder.DosPath = dosPath;
  folder.NamePrefix.Clear();
  folder.Error = 0;
  // Opening entries by their bare names keeps long folder paths within the
  // 79 characters of a file name.
  ChangeDirectory(dosPath);
  if (TakeIoResult() == 0) return;
  // A folder that cannot be made current is named in full, when it is there.
  folder.Error = FindEntry(dosPath);
  if (folder.Error != 0) return;
  folder.NamePrefix = dosPath;
  if (folder.NamePrefix.Last() != '\\') folder.NamePrefix.Append('\\');
}

void FindOwnFolder(Folder& folder) {
  // A program outside every mapped drive gets a drive of its own, so that
  // the files beside it can be named.
  String path = OwnProgramPathOnDrive();
  int cut = path.Size();
  while (cut > 0 && path[cut - 1] != '\\') --cut;
  if (cut == 0) {
    folder.DosPath = path;
    folder.NamePrefix.Clear();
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
