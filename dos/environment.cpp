#include "dos/environment.h"

#include "dos/dos_calls.h"

namespace qvx {

namespace {

constexpr uint16_t EnvironmentSegmentAt = 0x2C;  // in the program segment prefix
constexpr uint16_t EnvironmentMax = 32768;

uint16_t EnvironmentSegment() { return dos::FarWord(ProgramSegmentPrefix, EnvironmentSegmentAt); }

// Copies the zero-terminated text at the offset, cut at the capacity.
void TakeText(uint16_t segment, uint16_t at, String& out) {
  for (uint8_t c; at < EnvironmentMax && (c = dos::FarByte(segment, at)) != 0; ++at) out.Append(c);
}

}  // namespace

bool dos::EnvironmentValue(const char* nameAndEquals, char* out, int size) {
  uint16_t segment = EnvironmentSegment();
  for (uint16_t at = 0; at < EnvironmentMax && dos::FarByte(segment, at) != 0; ++at) {
    int i = 0;
    for (; nameAndEquals[i] && dos::FarByte(segment, at) == static_cast<uint8_t>(nameAndEquals[i]); ++at) ++i;
    if (!nameAndEquals[i]) {
      int n = 0;
      for (uint8_t c; n < size - 1 && at < EnvironmentMax && (c = dos::FarByte(segment, at)) != 0; ++at)
        out[n++] = static_cast<char>(c);
      out[n] = '\0';
      return n > 0;
    }
    // On to the next string.
    while (at < EnvironmentMax && dos::FarByte(segment, at) != 0) ++at;
  }
  return false;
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
