#include "emulated/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "emulated/host_directory.h"
#include "emulated/host_errors.h"
#include "platform/dos_names.h"
#include "platform/runtime_error.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

namespace qvx {

namespace {

constexpr int HostNameMax = 255;

// Drive letters are kept upper case, as chars.
char DriveLetter(uint8_t c) { return static_cast<char>(DosUpper(c)); }
Drive& DriveOf(char letter) { return Pc().Drives[DriveLetter(static_cast<uint8_t>(letter)) - 'A']; }

// Files are reached only through a mapped drive, so the first mapping is
// where the host is prepared for them: a write beyond the file-size limit
// then fails as a short write, as a full disk does, instead of killing us.
void StartHostFiles() {
  static bool started = false;
  if (started) return;
  started = true;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// A host path being built from a drive's root, one component at a time.
struct Walk {
  char* Host;
  int Length;
  int RootLength;
};

// An empty path is the host root; every other one ends without a slash.
void Terminate(Walk& w) {
  if (w.Length == 0) {
    w.Host[0] = '/';
    w.Host[1] = '\0';
  } else {
    w.Host[w.Length] = '\0';
  }
}

bool Append(Walk& w, const char* name, int n) {
  if (w.Length + 1 + n >= HostPathMax) return false;
  w.Host[w.Length++] = '/';
  std::memcpy(w.Host + w.Length, name, static_cast<size_t>(n));
  w.Length += n;
  Terminate(w);
  return true;
}

void Pop(Walk& w) {
  if (w.Length <= w.RootLength) return;
  while (w.Host[--w.Length] != '/') {
  }
  Terminate(w);
}

// A name the host cannot hold, or one that a DOS separator would have split.
bool Nameable(const uint8_t* name, int n) {
  for (int i = 0; i < n; ++i)
    if (name[i] == '/' || name[i] < 32) return false;
  return true;
}

bool IsDot(const uint8_t* s, int n) { return n == 1 && s[0] == '.'; }
bool IsDotDot(const uint8_t* s, int n) { return n == 2 && s[0] == '.' && s[1] == '.'; }

// Looks the component up in the directory that w names and appends the name
// found. An exact match wins; otherwise the first case-variant in byte order.
// found stays false, w unchanged, when there is none.
uint16_t LookUp(Walk& w, const uint8_t* name, int n, bool& found) {
  found = false;
  char hostName[HostNameMax];
  int hostLength = HostFormOfDosName(name, n, hostName, HostNameMax);
  if (hostLength < 0) return PathNotFound;
  int before = w.Length;
  if (!Append(w, hostName, hostLength)) return PathNotFound;
  struct stat st;
  if (fstatat(AT_FDCWD, w.Host, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = true;
    return 0;
  }
  int error = errno;
  w.Length = before;
  Terminate(w);
  if (error != ENOENT) return DosErrorFromHost(error, HostOp::Other);

  HostDirectory dir;
  // The directory was found on the way here; gone now (or a link to
  // nothing), it is a directory on the way that is missing.
  if (!OpenHostDirectory(dir, w.Host))
    return errno == ENOENT ? uint16_t{PathNotFound} : DosErrorFromHost(errno, HostOp::Other);
  char best[HostNameMax + 1];
  bool have = false;
  uint8_t type;
  while (const char* entry = NextHostEntry(dir, &type)) {
    if (SameNameIgnoringCase(entry, name, n) && (!have || std::strcmp(entry, best) < 0)) {
      std::strncpy(best, entry, sizeof best - 1);
      best[sizeof best - 1] = '\0';
      have = true;
    }
  }
  CloseHostDirectory(dir);
  if (!have) return 0;
  if (!Append(w, best, static_cast<int>(std::strlen(best)))) return PathNotFound;
  found = true;
  return 0;
}

// Appends a DOS name in its host form.
bool AppendDosName(Walk& w, const uint8_t* name, int n) {
  char hostName[HostPathMax];
  int hostLength = HostFormOfDosName(name, n, hostName, HostPathMax - 1);
  return hostLength >= 0 && Append(w, hostName, hostLength);
}

// Copies a host path below a root into DOS form; false when a name in it
// cannot be written in DOS or it does not fit.
bool DosDirectoryOf(const char* below, String& out) {
  out.Clear();
  while (*below == '/') ++below;
  uint8_t dos[DriveDirectoryMax];
  int n = DosFormOfHostName(below, static_cast<int>(std::strlen(below)), dos, DriveDirectoryMax);
  if (n < 0) return false;
  for (int i = 0; i < n; ++i) {
    if (dos[i] == '\\' || dos[i] < 32) return false;
    out.Append(dos[i] == '/' ? static_cast<uint8_t>('\\') : dos[i]);
  }
  return true;
}

// C:'s current directory at start: the host working directory when some
// directory above it (or it itself) is C:'s root.
void StartInWorkingDirectory(Drive& c) {
  char cwd[HostPathMax];
  struct stat root;
  if (!getcwd(cwd, sizeof cwd) || fstatat(AT_FDCWD, c.RootLength ? c.Root : "/", &root, 0) != 0) return;
  int length = static_cast<int>(std::strlen(cwd));
  for (int cut = length; cut >= 0; --cut) {
    if (cut != length && cwd[cut] != '/') continue;
    char saved = cwd[cut];
    cwd[cut] = '\0';
    struct stat here;
    bool same = fstatat(AT_FDCWD, cut ? cwd : "/", &here, 0) == 0 && here.st_dev == root.st_dev &&
                here.st_ino == root.st_ino;
    cwd[cut] = saved;
    if (same) {
      if (!DosDirectoryOf(cwd + cut, c.Directory)) c.Directory.Clear();
      return;
    }
  }
}

// Starts w at the drive's root and, unless the name is absolute, walks it down
// the drive's current directory. Those names were found on the host when the
// directory was entered, so their host forms are taken as they stand.
bool EnterDrive(Walk& w, const Drive& d, bool atRoot) {
  std::memcpy(w.Host, d.Root, static_cast<size_t>(d.RootLength));
  w.Length = w.RootLength = d.RootLength;
  Terminate(w);
  if (atRoot) return true;
  const String& cwd = d.Directory;
  for (int from = 0; from < cwd.Size();) {
    int to = from;
    while (to < cwd.Size() && cwd[to] != '\\') ++to;
    if (!AppendDosName(w, cwd.Chars + from, to - from)) return false;
    from = to + 1;
  }
  return true;
}

// Walks w to the directory that holds the name's last component: the drive
// designator, then the root or the current directory, then every component
// but the last.
uint16_t WalkToParent(const uint8_t* name, int length, Walk& w, ParentPath& parent) {
  int i = 0;
  parent.Drive = Pc().CurrentDrive;
  if (length >= 2 && name[1] == ':') {
    if (!IsDosLetter(name[0])) return InvalidDrive;
    parent.Drive = DriveLetter(name[0]);
    i = 2;
  }
  const Drive& d = DriveOf(parent.Drive);
  if (!d.Mapped) return InvalidDrive;
  bool absolute = i < length && name[i] == '\\';
  if (absolute) ++i;
  if (!EnterDrive(w, d, absolute)) return PathNotFound;

  int last = length;
  while (last > i && name[last - 1] != '\\') --last;
  while (i < last) {
    int end = i;
    while (name[end] != '\\') ++end;
    const uint8_t* part = name + i;
    int n = end - i;
    i = end + 1;
    if (n == 0 || !Nameable(part, n)) return PathNotFound;
    if (IsDot(part, n)) continue;
    if (IsDotDot(part, n)) {
      Pop(w);
      continue;
    }
    bool found;
    if (uint16_t code = LookUp(w, part, n, found)) return code;
    if (!found) return PathNotFound;
  }
  parent.AtRoot = w.Length == w.RootLength;
  parent.Last = name + last;
  parent.LastLength = length - last;
  return 0;
}

}  // namespace

void UnmapAllDrives() {
  Machine& pc = Pc();
  for (Drive& d : pc.Drives) {
    d.Mapped = false;
    d.RootLength = 0;
    d.Root[0] = '\0';
    d.Directory.Clear();
  }
  pc.CurrentDrive = 'C';
}

void MapDrive(char letter, const char* hostDir) {
  if (!IsDosLetter(static_cast<uint8_t>(letter))) return;
  Drive& d = DriveOf(letter);
  d.Directory.Clear();
  int n = hostDir ? static_cast<int>(std::strlen(hostDir)) : 0;
  if (n == 0 || n >= HostPathMax) {
    d.Mapped = false;
    d.RootLength = 0;
    d.Root[0] = '\0';
    return;
  }
  while (n > 0 && hostDir[n - 1] == '/') --n;
  std::memcpy(d.Root, hostDir, static_cast<size_t>(n));
  d.Root[n] = '\0';
  d.RootLength = n;
  d.Mapped = true;
  StartHostFiles();
}

void MapDrivesFromEnvironment() {
  UnmapAllDrives();
  constexpr char Prefix[] = "QVX_DRIVE_";
  constexpr int PrefixLength = sizeof Prefix - 1;
  for (char** e = environ; e && *e; ++e) {
    const char* s = *e;
    if (std::strncmp(s, Prefix, PrefixLength) != 0) continue;
    auto letter = static_cast<uint8_t>(s[PrefixLength]);
    if (IsDosLetter(letter) && s[PrefixLength + 1] == '=' && s[PrefixLength + 2] != '\0')
      MapDrive(static_cast<char>(letter), s + PrefixLength + 2);
  }
  // Unmapped, C: is the folder the program starts in, as a DOS emulator
  // mounts it: a destination typed as C:\GAME stays inside it. The host root
  // is C: only when asked for (QVX_DRIVE_C=/). A working directory the host
  // cannot name (removed meanwhile) leaves C: unmapped, so every path on it
  // is an invalid drive and nothing is written anywhere else.
  if (!DriveMapped('C')) {
    char cwd[HostPathMax];
    if (getcwd(cwd, sizeof cwd) && cwd[0] == '/') MapDrive('C', cwd);
  }
  if (DriveMapped('C')) StartInWorkingDirectory(DriveOf('C'));
}

bool DriveMapped(char letter) { return IsDosLetter(static_cast<uint8_t>(letter)) && DriveOf(letter).Mapped; }

char CurrentDrive() { return Pc().CurrentDrive; }

bool SelectDrive(char letter) {
  if (!DriveMapped(letter)) return false;
  Pc().CurrentDrive = DriveLetter(static_cast<uint8_t>(letter));
  return true;
}

String DriveDirectory(char letter) {
  return IsDosLetter(static_cast<uint8_t>(letter)) ? DriveOf(letter).Directory : String();
}

char DriveOfName(const uint8_t* name, int length) {
  return length >= 2 && name[1] == ':' ? DriveLetter(name[0]) : Pc().CurrentDrive;
}

uint16_t ResolveParent(const uint8_t* name, int length, char* hostDir, ParentPath& parent) {
  Walk w{hostDir, 0, 0};
  return WalkToParent(name, length, w, parent);
}

uint16_t ResolveDosPath(const uint8_t* name, int length, bool mustExist, char* hostPath) {
  ParentPath parent;
  Walk w{hostPath, 0, 0};
  if (uint16_t code = WalkToParent(name, length, w, parent)) return code;
  const uint8_t* part = parent.Last;
  int n = parent.LastLength;
  if (n == 0 || IsDot(part, n)) return 0;
  if (IsDotDot(part, n)) {
    Pop(w);
    return 0;
  }
  if (!Nameable(part, n)) return PathNotFound;
  bool found;
  if (uint16_t code = LookUp(w, part, n, found)) return code;
  if (found) return 0;
  if (mustExist) return FileNotFound;
  // A new name is made in its host form, so that the host shows it as the
  // DOS screen does.
  return AppendDosName(w, part, n) ? 0 : PathNotFound;
}

uint16_t SetDriveDirectory(char letter, const char* hostPath) {
  Drive& d = DriveOf(letter);
  String directory;
  if (!DosDirectoryOf(hostPath + d.RootLength, directory)) return PathNotFound;
  d.Directory = directory;
  return 0;
}

void CurrentHostDirectory(char* hostPath) {
  Walk w{hostPath, 0, 0};
  EnterDrive(w, DriveOf(Pc().CurrentDrive), false);
}

}  // namespace qvx
