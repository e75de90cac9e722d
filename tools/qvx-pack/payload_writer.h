// The payload on its way into the installer file: appended as it is, or
// compressed into raw deflate streams that the installer decodes into its
// temp archive. Either way the checksum is that of the files' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvx::pack {

// Writes all size bytes to fd; false, with errno set, when it takes fewer.
bool WriteAll(int fd, const uint8_t* bytes, size_t size);

class PayloadWriter {
 public:
  // Each stream holds this many of the files' bytes, the last one fewer, so
  // that a payload of any size is compressed in a bounded amount of memory.
  static constexpr size_t StreamBytes = 8 << 20;

  PayloadWriter(int fd, bool compress) : Fd(fd), Compress(compress) {}
  // False, with errno set, when the file did not take the bytes.
  bool Write(const uint8_t* bytes, size_t size);
  // Writes what is still held back; call once, after the last Write.
  bool Finish();
  // The bytes appended to the file, and the CRC-32 of the bytes given.
  int64_t Appended() const { return Written; }
  uint32_t Crc() const { return Checksum; }

 private:
  bool WriteStream();

  int Fd;
  bool Compress;
  int64_t Written = 0;
  uint32_t Checksum = 0;
  std::vector<uint8_t> Held;
  std::vector<uint8_t> Packed;
};

}  // namespace qvx::pack
