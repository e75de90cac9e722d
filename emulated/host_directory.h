// Reading a host directory's entries without the heap (opendir allocates), and
// the DOS rules for comparing names with them.
#pragma once

#include <cstdint>

namespace qvx {

struct HostDirectory {
  int Fd = -1;
  int Fill = 0;       // bytes of entries in Buffer
  int Next = 0;       // offset of the next entry
  int64_t Place = 0;  // where the entry after the last one returned begins
  alignas(8) uint8_t Buffer[4096];
};

// False with errno set when the directory cannot be read.
bool OpenHostDirectory(HostDirectory& d, const char* path);
// Goes on reading the open directory fd from a Place that an earlier reader
// of it noted, as seekdir does, so that a reader can keep only the two
// between its calls.
void ResumeHostDirectory(HostDirectory& d, int fd, int64_t place);
// The next entry's name and its type (a DT_ value), or nullptr after the
// last; "." and ".." are skipped.
const char* NextHostEntry(HostDirectory& d, uint8_t* type);
void CloseHostDirectory(HostDirectory& d);

// Equal when only the case of a to z differs.
bool SameNameIgnoringCase(const char* host, const uint8_t* dos, int length);
// The DOS search pattern of a last path component: ? stands for one
// character, * for any run of them, case ignored; a pattern ending in ".*"
// also matches a name without a dot, so "*.*" matches every name.
bool MatchesPattern(const char* host, const uint8_t* pattern, int length);
bool HasWildcards(const uint8_t* s, int length);

}  // namespace qvx
