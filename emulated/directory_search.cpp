// Directory searches over host directories: the open directory and the
// place of the next entry are kept in the search's own state between its
// calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emulated/drives.h"
#include "emulated/host_directory.h"
#include "emulated/host_errors.h"
#include "platform/directories.h"
#include "platform/dos_names.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// What a directory search keeps between its calls, in DirectorySearch::State:
// the open host directory and where in it the next entry begins. A state of
// zero bytes, as a new DirectorySearch has, holds nothing.
struct HostSearch {
  bool Open = false;
  int Fd = -1;
  int64_t Place = 0;
  uint8_t Attributes = 0;
  FileName Pattern;
};
static_assert(sizeof(HostSearch) <= sizeof(DirectorySearch::State));

HostSearch LoadSearch(const DirectorySearch& search) {
  HostSearch s;
  std::memcpy(&s, search.State, sizeof s);
  return s;
}

void StoreSearch(DirectorySearch& search, const HostSearch& s) { std::memcpy(search.State, &s, sizeof s); }

// The entry as a search shows it; false for one it passes over: a name too
// long for a file name, a hidden entry or directory not asked for, or
// anything the host holds that is neither file nor directory.
bool Describe(int dirFd, const char* name, uint8_t wanted, FoundEntry& entry) {
  int length = static_cast<int>(std::strlen(name));
  if (length > FileName::Capacity()) return false;
  struct stat st;
  if (fstatat(dirFd, name, &st, 0) != 0) return false;
  bool directory = S_ISDIR(st.st_mode);
  if (!directory && !S_ISREG(st.st_mode)) return false;
  uint8_t attributes = 0;
  if (directory) attributes |= DirectoryAttribute;
  if (name[0] == '.') attributes |= HiddenAttribute;
  if (!directory && (st.st_mode & S_IWUSR) == 0) attributes |= ReadOnlyAttribute;
  // Beyond read-only, an entry needs each of its attributes asked for.
  constexpr uint8_t Asked = HiddenAttribute | SystemAttribute | DirectoryAttribute;
  if ((attributes & Asked & ~wanted) != 0) return false;
  entry.Name.Assign(reinterpret_cast<const uint8_t*>(name), length);
  entry.Size = directory ? 0 : static_cast<uint64_t>(st.st_size);
  entry.Attributes = attributes;
  entry.Program = !directory && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  return true;
}

// The next matching entry from where the search stands; at the end the
// directory is closed.
uint16_t NextMatch(DirectorySearch& search, FoundEntry& entry) {
  HostSearch s = LoadSearch(search);
  if (!s.Open) return NoMoreFiles;
  HostDirectory d;
  ResumeHostDirectory(d, s.Fd, s.Place);
  const uint8_t* pattern = s.Pattern.Chars;
  int n = s.Pattern.Size();
  bool wildcards = HasWildcards(pattern, n);
  uint8_t type;
  while (const char* name = NextHostEntry(d, &type)) {
    bool named = wildcards ? MatchesPattern(name, pattern, n) : SameNameIgnoringCase(name, pattern, n);
    if (named && Describe(s.Fd, name, s.Attributes, entry)) {
      s.Place = d.Place;
      StoreSearch(search, s);
      return 0;
    }
  }
  EndSearch(search);
  return NoMoreFiles;
}

}  // namespace

uint16_t FindFirstEntry(DirectorySearch& search, const String& path, uint8_t attributes, FoundEntry& entry) {
  EndSearch(search);
  char dir[HostPathMax];
  ParentPath parent;
  if (uint16_t code = ResolveParent(path.Chars, path.Size(), dir, parent)) return code;
  int n = parent.LastLength;
  if (n == 0 || n > FileName::Capacity()) return NoMoreFiles;
  HostDirectory d;
  if (!OpenHostDirectory(d, dir)) return DosErrorFromHost(errno, HostOp::Other);
  HostSearch s;
  s.Open = true;
  s.Fd = d.Fd;
  s.Attributes = attributes;
  s.Pattern.Assign(parent.Last, n);
  StoreSearch(search, s);
  return NextMatch(search, entry);
}

uint16_t FindNextEntry(DirectorySearch& search, FoundEntry& entry) { return NextMatch(search, entry); }

void EndSearch(DirectorySearch& search) {
  HostSearch s = LoadSearch(search);
  if (s.Open) close(s.Fd);
  StoreSearch(search, HostSearch{});
}

}  // namespace qvx
