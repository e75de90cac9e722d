#include "dos/environment.h"

#include "dos/dos_calls.h"

namespace qvx {

namespace {

constexpr uint16_t EnvironmentSegmentAt = 0x2C;  // in the program segment prefix
constexpr uint16_t EnvironmentMax = 32768;

uint16_t EnvironmentSegment() { return dos::FarWord(ProgramSegmentPrefix, EnvironmentSegmentAt); }

// Copies the zero-terminated text at the offset, cut at the capacity, and
// returns the offset behind its zero.
uint16_t TakeText(uint16_t segment, uint16_t at, String& out) {
  out.Clear();
  for (uint8_t c; at < EnvironmentMax && (c = dos::FarByte(segment, at)) != 0; ++at) out.Append(c);
  return static_cast<uint16_t>(at + 1);
}

}  // namespace

String dos::EnvironmentValue(const char* name) {
  uint16_t segment = EnvironmentSegment();
  String entry;
  for (uint16_t at = 0; at < EnvironmentMax && dos::FarByte(segment, at) != 0;) {
    at = TakeText(segment, at, entry);
    int i = 0;
    while (name[i] && i < entry.Size() && entry[i] == static_cast<uint8_t>(name[i])) ++i;
    if (!name[i] && i < entry.Size() && entry[i] == '=') {
      entry.Delete(0, i + 1);
      return entry;
    }
  }
  return String();
}

// Behind the environment's last string and its extra zero, DOS 3 and later
// put a count word and the program's full path.
String dos::ProgramPathInEnvironment() {
  uint16_t segment = EnvironmentSegment();
  uint16_t at = 0;
  while (at < EnvironmentMax && dos::FarWord(segment, at) != 0) ++at;
  String path;
  TakeText(segment, static_cast<uint16_t>(at + 4), path);
  return path;
}

}  // namespace qvx
