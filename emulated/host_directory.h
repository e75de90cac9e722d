// Reading a host directory's entries without the heap (opendir allocates), the
// DOS rules for comparing names with them, and the meeting of the two kinds of
// name: host names are UTF-8, a DOS name's codes above 127 are code page 437
// characters.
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

// The host form of a DOS name: ASCII as it is, each code above 127 as the
// UTF-8 form of its code page 437 character. Its length, or -1 when it would
// be longer than max bytes.
int HostFormOfDosName(const uint8_t* dos, int length, char* out, int max);
// The DOS name a host name stands for, the way back: its length, or -1 when
// the name holds a byte sequence that is no UTF-8, a character that code
// page 437 lacks, or more than max characters. Such a name has no DOS form
// and is never found.
int DosFormOfHostName(const char* host, int hostLength, uint8_t* out, int max);

// Equal when the host name stands for the DOS name with only the case of a to
// z differing.
bool SameNameIgnoringCase(const char* host, const uint8_t* dos, int length);
// The DOS search pattern of a last path component: ? stands for one
// character, * for any run of them, case ignored; a pattern ending in ".*"
// also matches a name without a dot, so "*.*" matches every name. A host name
// without a DOS form matches nothing.
bool MatchesPattern(const char* host, const uint8_t* pattern, int length);
bool HasWildcards(const uint8_t* s, int length);

}  // namespace qvx
