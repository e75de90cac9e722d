#include "linux-installer/target_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulated/diagnostics.h"
#include "emulated/drives.h"
#include "emulated/host_directory.h"
#include "emulated/host_errors.h"
#include "emulated/machine.h"
#include "emulated/planted_links.h"
#include "extract/inflate_payload.h"
#include "hosts/hosts.h"
#include "installer/package/package_rules.h"
#include "installer/run_installer.h"
#include "platform/directories.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// The destination "D:" with D:'s current directory being DIR, Enter; then a
// key for the release banner and one for the end.
constexpr char TargetKeys[] = "D:\r\r\r";

// Where DIR is on the host: its parent's real path and its own last name.
struct TargetPlace {
  char Parent[HostPathMax];
  char Dir[HostPathMax];  // Parent, a slash, Name
  const char* Name;
};

int Refuse(const char* dir, const MessageLine& reason, int code) {
  MessageLine line;
  line.Add("--target ").Add(dir).Add(" refused: ").Add(reason.Chars(), reason.Size());
  Diagnose(line);
  return code;
}

int RefuseHost(const char* dir, const char* what, const char* path, int error) {
  MessageLine reason;
  reason.Add(what).Add(" ").Add(path).Add(": ").Add(std::strerror(error));
  return Refuse(dir, reason, DosErrorFromHost(error, HostOp::Other));
}

// Splits dir into its parent's real path and its last name; "." and ".."
// as the last name are resolved first, so that the name is a real one.
int FindPlace(const char* dir, TargetPlace& place) {
  char given[HostPathMax];
  int n = static_cast<int>(std::strlen(dir));
  if (n == 0 || n >= HostPathMax) return Refuse(dir, MessageLine().Add("not a directory name"), PathNotFound);
  std::memcpy(given, dir, static_cast<size_t>(n) + 1);
  while (n > 1 && given[n - 1] == '/') given[--n] = '\0';
  const char* slash = std::strrchr(given, '/');
  const char* last = slash ? slash + 1 : given;
  if (std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0) {
    char real[PATH_MAX];
    if (!realpath(given, real)) return RefuseHost(dir, "cannot find", given, errno);
    std::memcpy(given, real, std::strlen(real) + 1);
    slash = std::strrchr(given, '/');
    last = slash + 1;
  }
  if (*last == '\0')
    return Refuse(dir,
                  MessageLine().Add("the host root cannot be the destination; name a directory below it"),
                  PathNotFound);
  char parent[HostPathMax];
  if (!slash) {
    std::memcpy(parent, ".", 2);
  } else if (slash == given) {
    std::memcpy(parent, "/", 2);
  } else {
    std::memcpy(parent, given, static_cast<size_t>(slash - given));
    parent[slash - given] = '\0';
  }
  char real[PATH_MAX];
  if (!realpath(parent, real)) {
    if (errno == ENOENT)
      return Refuse(dir,
                    MessageLine().Add(parent).Add(" does not exist; --target makes only the last directory"),
                    PathNotFound);
    return RefuseHost(dir, "cannot find", parent, errno);
  }
  struct stat st;
  if (stat(real, &st) != 0) return RefuseHost(dir, "cannot find", parent, errno);
  if (!S_ISDIR(st.st_mode))
    return Refuse(dir, MessageLine().Add(parent).Add(" is not a directory"), PathNotFound);
  int parentLength = static_cast<int>(std::strlen(real));
  int nameLength = static_cast<int>(std::strlen(last));
  if (parentLength + 1 + nameLength >= HostPathMax)
    return Refuse(dir, MessageLine().Add("too long"), PathNotFound);
  std::memcpy(place.Parent, real, static_cast<size_t>(parentLength) + 1);
  int at = parentLength == 1 ? 0 : parentLength;  // the root keeps its one slash
  std::memcpy(place.Dir, real, static_cast<size_t>(at));
  place.Dir[at] = '/';
  std::memcpy(place.Dir + at + 1, last, static_cast<size_t>(nameLength) + 1);
  place.Name = place.Dir + at + 1;
  return 0;
}

// Each name of dir as given, DIR's own and its parents', followed only when
// it is not a link that another user planted in a folder others can write:
// the parent's real path is taken through such links, so they are looked at
// first, as the installer looks at every name it enters.
int RefusePlantedLinks(const char* dir) {
  char given[HostPathMax];
  std::snprintf(given, sizeof given, "%s", dir);
  if (given[0] == '\0') return 0;
  for (char* at = given + 1;; ++at) {
    char was = *at;
    if (was != '/' && was != '\0') continue;
    *at = '\0';
    if (PlantedLink(given))
      return Refuse(dir, MessageLine().Add(given).Add(": ").Add(PlantedLinkReason), AccessDenied);
    *at = was;
    if (was == '\0') return 0;
  }
}

bool SameFile(const char* a, const char* b) {
  struct stat x, y;
  return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// C: and D: over the parent, D:'s current directory DIR. 0 when "D:"
// expands to a destination that the installer finds and that is DIR;
// otherwise why not, in reason, and the exit code.
int MapTargetDrives(const TargetPlace& place, MessageLine& reason) {
  UnmapAllDrives();
  MapDrive('C', place.Parent);
  MapDrive('D', place.Parent);
  reason.Add("no DOS path reaches ").Add(place.Dir).Add(": ");
  if (place.Name[0] == '.') {
    reason.Add("a name that begins with a dot is a hidden entry, which DOS does not find");
    return PathNotFound;
  }
  if (SetDriveDirectory('D', place.Dir) != 0) {
    reason.Add("its name has no DOS form (a character outside code page 437, or too long a path)");
    return PathNotFound;
  }
  String destination = ExpandPath(String("D:"));
  if (destination.Last() == '\\') destination.Cut(destination.Size() - 1);
  char host[HostPathMax];
  if (FindEntry(destination) != 0 || ResolveDosPath(destination.Chars, destination.Size(), true, host) != 0) {
    reason.Add("DOS does not find it");
    return PathNotFound;
  }
  if (!SameFile(host, place.Dir)) {
    reason.Add("DOS finds ").Add(host).Add(" for it, a name that differs from it only in case");
    return PathNotFound;
  }
  return 0;
}

}  // namespace

int InstallIntoTarget(const char* dir) {
  GuardStandardDescriptors();
  StartMachine(ScriptedHost(TargetKeys));
  if (int code = RefusePlantedLinks(dir)) return code;
  TargetPlace place;
  if (int code = FindPlace(dir, place)) return code;
  // The temp archive is written beside DIR under its own name.
  if (SameNameIgnoringCase(place.Name, reinterpret_cast<const uint8_t*>(TempArchiveName),
                           static_cast<int>(std::strlen(TempArchiveName))))
    return Refuse(dir,
                  MessageLine()
                      .Add(place.Dir)
                      .Add(" has the temp archive's name, ")
                      .Add(TempArchiveName)
                      .Add(", which the installer writes beside it"),
                  PathNotFound);
  struct stat st;
  bool made = false;
  if (lstat(place.Dir, &st) != 0 || (S_ISLNK(st.st_mode) && stat(place.Dir, &st) != 0)) {
    if (errno != ENOENT) return RefuseHost(dir, "cannot look at", place.Dir, errno);
    if (mkdir(place.Dir, 0777) != 0) return RefuseHost(dir, "cannot make", place.Dir, errno);
    made = true;
  } else if (!S_ISDIR(st.st_mode)) {
    return Refuse(dir, MessageLine().Add(place.Dir).Add(" is not a directory"), PathNotFound);
  }
  MessageLine reason;
  if (int code = MapTargetDrives(place, reason)) {
    if (made) rmdir(place.Dir);
    return Refuse(dir, reason, code);
  }
  RunInstaller(InflatePayload);
}

}  // namespace qvx
