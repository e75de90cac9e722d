#include "emulated/host_directory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace qvx {

namespace {

// The kernel's record for one entry, as getdents64 fills the buffer: inode
// (8 bytes), the offset of the next entry (8), record length (2), type (1),
// then the name.
constexpr int NextPlaceAt = 8;
constexpr int RecordLengthAt = 16;
constexpr int TypeAt = 18;
constexpr int NameAt = 19;

// The next character of a host name as its DOS code: length consumed, or 0
// when it has none. Only the codes above 127 stand for characters beyond
// ASCII; the glyphs that the control codes and 127 show are no name's
// characters.
int NextDosCode(const uint8_t* host, int n, uint8_t& code) {
  Utf8Character character = DecodeUtf8(host, n);
  if (character.Fault != Utf8Fault::None) return 0;
  uint32_t cp = character.CodePoint;
  int length = character.Length;
  if (cp < 0x80) {
    code = static_cast<uint8_t>(cp);
    return 1;
  }
  int c = Cp437FromUnicode(cp);
  if (c < 128) return 0;
  code = static_cast<uint8_t>(c);
  return length;
}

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
  d.Place = 0;
  return d.Fd >= 0;
}

void ResumeHostDirectory(HostDirectory& d, int fd, int64_t place) {
  d.Fd = fd;
  d.Fill = d.Next = 0;
  d.Place = place;
  lseek(fd, place, SEEK_SET);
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
    std::memcpy(&d.Place, entry + NextPlaceAt, sizeof d.Place);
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

int HostFormOfDosName(const uint8_t* dos, int length, char* out, int max) {
  int n = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t utf8[4] = {dos[i]};
    int k = dos[i] < 0x80 ? 1 : EncodeCp437(dos[i], utf8);
    if (n + k > max) return -1;
    std::memcpy(out + n, utf8, static_cast<size_t>(k));
    n += k;
  }
  return n;
}

int DosFormOfHostName(const char* host, int hostLength, uint8_t* out, int max) {
  auto* h = reinterpret_cast<const uint8_t*>(host);
  int n = 0;
  for (int at = 0; at < hostLength;) {
    uint8_t code;
    int k = NextDosCode(h + at, hostLength - at, code);
    if (k == 0 || n == max) return -1;
    out[n++] = code;
    at += k;
  }
  return n;
}

bool SameNameIgnoringCase(const char* host, const uint8_t* dos, int length) {
  auto* h = reinterpret_cast<const uint8_t*>(host);
  int hostLength = static_cast<int>(std::strlen(host));
  int i = 0;
  for (int at = 0; at < hostLength; ++i) {
    uint8_t code;
    int k = NextDosCode(h + at, hostLength - at, code);
    if (k == 0 || i == length || DosUpper(code) != DosUpper(dos[i])) return false;
    at += k;
  }
  return i == length;
}

bool MatchesPattern(const char* host, const uint8_t* pattern, int length) {
  uint8_t name[256];
  int nameLength = DosFormOfHostName(host, static_cast<int>(std::strlen(host)), name, sizeof name);
  if (nameLength < 0) return false;
  if (Glob(name, nameLength, pattern, length)) return true;
  bool endsInDotStar = length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*';
  return endsInDotStar && std::memchr(name, '.', static_cast<size_t>(nameLength)) == nullptr &&
         Glob(name, nameLength, pattern, length - 2);
}

bool HasWildcards(const uint8_t* s, int length) {
  for (int i = 0; i < length; ++i)
    if (s[i] == '*' || s[i] == '?') return true;
  return false;
}

}  // namespace qvx
