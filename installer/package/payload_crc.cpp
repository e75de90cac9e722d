#include "installer/package/payload_crc.h"

namespace qvx {

namespace {

constexpr uint32_t Polynomial = 0xEDB88320;

// Four bits at a time: sixteen entries instead of 256 keep the table small
// in an image that counts its bytes, at two lookups a byte.
constexpr struct NibbleTable {
  uint32_t Entry[16];
  constexpr NibbleTable() : Entry() {
    for (uint32_t i = 0; i < 16; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 4; ++bit) c = c & 1 ? c >> 1 ^ Polynomial : c >> 1;
      Entry[i] = c;
    }
  }
} Table;

}  // namespace

uint32_t PayloadCrc(uint32_t crc, const uint8_t* bytes, size_t size) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    crc = crc >> 4 ^ Table.Entry[crc & 15];
    crc = crc >> 4 ^ Table.Entry[crc & 15];
  }
  return ~crc;
}

}  // namespace qvx
