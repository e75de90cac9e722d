#include "installer/package/payload_crc.h"

#include "platform/files.h"

namespace qvx {

namespace {

constexpr uint32_t Polynomial = 0xEDB88320;

// Four bytes at a time through four tables of 256 entries (the CRC of a byte
// followed by 0 to 3 zero bytes), made at the first use into zeroed data: the
// image carries only the few instructions that make them, and the four
// lookups of a step do not wait on each other.
uint32_t Table[4][256];

// Each entry is the same byte's entry in the table before, pushed through
// eight more zero bits; the first table's entries begin from the byte itself.
void MakeTables() {
  for (uint32_t n = 0; n < 4 * 256; ++n) {
    uint32_t c = n < 256 ? n : Table[n / 256 - 1][n % 256];
    for (int bit = 0; bit < 8; ++bit) c = c & 1 ? c >> 1 ^ Polynomial : c >> 1;
    Table[n / 256][n % 256] = c;
  }
}

}  // namespace

uint32_t PayloadCrc(uint32_t crc, const uint8_t* bytes, size_t size) {
  // Entry 128 is never 0 once made.
  if (Table[0][128] == 0) MakeTables();
  crc = ~crc;
  for (; size >= 4; size -= 4, bytes += 4) {
    crc ^= uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    crc = Table[3][crc & 0xFF] ^ Table[2][crc >> 8 & 0xFF] ^ Table[1][crc >> 16 & 0xFF] ^ Table[0][crc >> 24];
  }
  for (; size > 0; --size) crc = crc >> 8 ^ Table[0][(crc ^ *bytes++) & 0xFF];
  return ~crc;
}

uint32_t PayloadCrcOfCopyBlock(uint32_t crc, int32_t at, int32_t count) {
  if (Table[0][128] == 0) MakeTables();
  return ~CrcOfCopyBlock(Table, ~crc, at, count);
}

}  // namespace qvx
