// The installer's own CRC-32 table against zlib's, which qvx-pack writes the
// checksum with: the same value for every length and split of the bytes.
#include "installer/package/payload_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace qvx {
namespace {

uint32_t Zlib(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

TEST(PayloadCrc, TheCheckValueOfZipAndGzip) {
  const std::string digits = "123456789";
  EXPECT_EQ(PayloadCrc(0, reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  EXPECT_EQ(PayloadCrc(0, nullptr, 0), 0u);
}

TEST(PayloadCrc, AgreesWithZlibOverAnyBytesInAnySplit) {
  std::vector<uint8_t> bytes(70000);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  for (size_t length :
       {size_t{1}, size_t{2}, size_t{15}, size_t{16}, size_t{255}, size_t{4096}, bytes.size()}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(PayloadCrc(0, part.data(), part.size()), Zlib(part)) << length << " bytes";
    // Taken in two pieces, as a payload read block by block is.
    size_t half = length / 3;
    uint32_t split = PayloadCrc(PayloadCrc(0, part.data(), half), part.data() + half, length - half);
    EXPECT_EQ(split, Zlib(part)) << length << " bytes in two";
  }
  std::vector<uint8_t> everyValue;
  for (int v = 0; v < 256; ++v) everyValue.push_back(static_cast<uint8_t>(v));
  EXPECT_EQ(PayloadCrc(0, everyValue.data(), everyValue.size()), Zlib(everyValue));
}

}  // namespace
}  // namespace qvx
