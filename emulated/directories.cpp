#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emulated/drives.h"
#include "emulated/failure_notes.h"
#include "emulated/host_directory.h"
#include "emulated/host_errors.h"
#include "emulated/planted_links.h"
#include "platform/dos_names.h"
#include "platform/path_expansion.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

using DirectoryName = Text<127>;

// Directories and ordinary files answer a search with the directory
// attribute; hidden entries (a leading dot on the host) and everything else
// the host holds (devices, sockets, pipes) do not.
bool Searchable(const char* dir, const char* name, uint8_t type) {
  if (name[0] == '.') return false;
  if (type == DT_DIR || type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstatat(fd, name, &st, 0) == 0 && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
  close(fd);
  return ok;
}

}  // namespace

String CurrentDirectory() {
  String s;
  s.Append(static_cast<uint8_t>(CurrentDrive()));
  s.Append(":\\");
  s.Append(DriveDirectory(CurrentDrive()));
  return s;
}

// A DOS directory call takes 127 characters. A longer path cut there could
// name another directory that exists, so it names none.
bool FitsDirectoryCall(const String& path) {
  if (path.Size() <= DirectoryName::Capacity()) return true;
  SetIoError(PathNotFound);
  return false;
}

void ChangeDirectory(const String& path) {
  OperationScope scope(FileOp::ChangeDirectory, path.Chars, path.Size());
  DirectoryName name = path;
  const uint8_t* rest = name.Chars;
  int length = name.Size();
  if (length >= 2 && name[1] == ':') {
    if (!IsDosLetter(name[0]) || !SelectDrive(static_cast<char>(DosUpper(name[0])))) {
      SetIoError(InvalidDrive);
      return;
    }
    // The drive is current now; a bare designator changes nothing else.
    if (length == 2) return;
  }
  if (!FitsDirectoryCall(path)) return;
  char host[HostPathMax];
  if (uint16_t code = ResolveDosPath(rest, length, true, host)) {
    SetIoError(code == FileNotFound ? uint16_t{PathNotFound} : code);
    return;
  }
  struct stat st;
  if (fstatat(AT_FDCWD, host, &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
    SetIoError(PathNotFound);
    return;
  }
  // Files would be made through it wherever it leads.
  if (PlantedLink(host)) {
    RefuseAccess(PlantedLinkReason);
    return;
  }
  if (uint16_t code = SetDriveDirectory(DriveOfName(rest, length), host)) SetIoError(code);
}

void MakeDirectory(const String& path) {
  OperationScope scope(FileOp::MakeDirectory, path.Chars, path.Size());
  if (!FitsDirectoryCall(path)) return;
  DirectoryName name = path;
  char host[HostPathMax];
  if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), false, host)) {
    SetIoError(code);
    return;
  }
  if (mkdir(host, 0777) != 0) SetHostIoError(DosErrorFromHost(errno, HostOp::Other), errno);
}

uint16_t FindEntry(const String& path) {
  char dir[HostPathMax];
  ParentPath parent;
  if (uint16_t code = ResolveParent(path.Chars, path.Size(), dir, parent)) return code;
  const uint8_t* last = parent.Last;
  int n = parent.LastLength;
  // A search needs a name: a path ending in a drive designator or a backslash
  // has none. "." and ".." name the entries every directory but a root holds.
  if (n == 0) return FileNotFound;
  bool dots = last[0] == '.' && (n == 1 || (n == 2 && last[1] == '.'));
  if (dots) return parent.AtRoot ? FileNotFound : 0;
  for (int i = 0; i < n; ++i)
    if (last[i] == '/' || last[i] < 32) return PathNotFound;

  bool pattern = HasWildcards(last, n);
  HostDirectory d;
  if (!OpenHostDirectory(d, dir)) return DosErrorFromHost(errno, HostOp::Other);
  uint8_t type;
  bool found = false;
  while (!found) {
    const char* entry = NextHostEntry(d, &type);
    if (!entry) break;
    bool named = pattern ? MatchesPattern(entry, last, n) : SameNameIgnoringCase(entry, last, n);
    found = named && Searchable(dir, entry, type);
  }
  CloseHostDirectory(d);
  return found ? 0 : FileNotFound;
}

String ExpandPath(const String& path) {
  uint8_t drive = DriveOfPath(path, static_cast<uint8_t>(CurrentDrive()));
  return ExpandPathOnDrive(path, drive, DriveDirectory(static_cast<char>(drive)));
}

}  // namespace qvx
