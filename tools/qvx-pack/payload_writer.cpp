/*
 * Appends a payload to an open file, plain or compressed, while keeping its checksum and the count
 * of bytes appended. Input to compress gathers in Held until a stream is full; WriteStream then
 * packs and writes it, and Finish does the same for the rest.
 */
#include "tools/qvx-pack/payload_writer.h"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>

namespace qvx::pack {

namespace {

// libdeflate's strongest level: a few per cent smaller than gzip -9 and
// still fast enough for payloads of hundreds of megabytes.
constexpr int Level = 12;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    // A signal that interrupts write is no failure, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, yet callers are promised one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PayloadWriter::Write(const uint8_t* bytes, size_t size) {
  Checksum = static_cast<uint32_t>(crc32_z(Checksum, bytes, size));
  if (!Compress) {
    Written += static_cast<int64_t>(size);
    return WriteAll(Fd, bytes, size);
  }
  while (size > 0) {
    size_t room = StreamBytes - Held.size();
    size_t n = size < room ? size : room;
    Held.insert(Held.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    // A full stream goes out at once: 20 MiB make streams of 8, 8 and 4, the last from Finish,
    // while exactly 16 leave Finish nothing to write.
    if (Held.size() == StreamBytes && !WriteStream()) return false;
  }
  return true;
}

bool PayloadWriter::Finish() { return !Compress || Held.empty() || WriteStream(); }

bool PayloadWriter::WriteStream() {
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(Level));
  if (!compressor) {
    errno = ENOMEM;
    return false;
  }
  Packed.resize(libdeflate_deflate_compress_bound(compressor.get(), Held.size()));
  size_t n =
      libdeflate_deflate_compress(compressor.get(), Held.data(), Held.size(), Packed.data(), Packed.size());
  Held.clear();
  Written += static_cast<int64_t>(n);
  return n > 0 && WriteAll(Fd, Packed.data(), n);
}

}  // namespace qvx::pack
