#include "emulated/host_directory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_names.h"

namespace qvx {

namespace {

// The kernel's record for one entry, as getdents64 fills the buffer: inode
// (8 bytes), offset (8), record length (2), type (1), then the name.
constexpr int RecordLengthAt = 16;
constexpr int TypeAt = 18;
constexpr int NameAt = 19;

bool Glob(const uint8_t* name, int nameLength, const uint8_t* pattern, int length) {
  // The classic backtracking walk: remember the last * and how much of the
  // name it has taken, and let it take one more character on a mismatch.
  int n = 0, p = 0, starP = -1, starN = 0;
  while (n < nameLength) {
    if (p < length && (pattern[p] == '?' || DosUpper(pattern[p]) == DosUpper(name[n]))) {
      ++n;
      ++p;
    } else if (p < length && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < length && pattern[p] == '*') ++p;
  return p == length;
}

}  // namespace

bool OpenHostDirectory(HostDirectory& d, const char* path) {
  d.Fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  d.Fill = d.Next = 0;
  return d.Fd >= 0;
}

const char* NextHostEntry(HostDirectory& d, uint8_t* type) {
  for (;;) {
    if (d.Next >= d.Fill) {
      long got = syscall(SYS_getdents64, d.Fd, d.Buffer, sizeof d.Buffer);
      if (got <= 0) return nullptr;
      d.Fill = static_cast<int>(got);
      d.Next = 0;
    }
    const uint8_t* entry = d.Buffer + d.Next;
    uint16_t recordLength;
    std::memcpy(&recordLength, entry + RecordLengthAt, sizeof recordLength);
    d.Next += recordLength;
    const char* name = reinterpret_cast<const char*>(entry + NameAt);
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    *type = entry[TypeAt];
    return name;
  }
}

void CloseHostDirectory(HostDirectory& d) {
  if (d.Fd >= 0) close(d.Fd);
  d.Fd = -1;
}

bool SameNameIgnoringCase(const char* host, const uint8_t* dos, int length) {
  for (int i = 0; i < length; ++i)
    if (host[i] == '\0' || DosUpper(static_cast<uint8_t>(host[i])) != DosUpper(dos[i])) return false;
  return host[length] == '\0';
}

bool MatchesPattern(const char* host, const uint8_t* pattern, int length) {
  auto* name = reinterpret_cast<const uint8_t*>(host);
  int nameLength = static_cast<int>(std::strlen(host));
  if (Glob(name, nameLength, pattern, length)) return true;
  bool endsInDotStar = length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*';
  return endsInDotStar && std::memchr(host, '.', static_cast<size_t>(nameLength)) == nullptr &&
         Glob(name, nameLength, pattern, length - 2);
}

bool HasWildcards(const uint8_t* s, int length) {
  for (int i = 0; i < length; ++i)
    if (s[i] == '*' || s[i] == '?') return true;
  return false;
}

}  // namespace qvx
