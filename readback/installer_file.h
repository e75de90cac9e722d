// A finished installer read back: its file mapped read-only, its package
// description block found by its signature, and where its program image ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/message_line.h"

namespace qvx::readback {

// The file mapped read-only, so that a large payload is never copied just to
// be measured or checked.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False, with the reason added to problem, when path names no regular file
  // that can be read.
  bool Open(const char* path, MessageLine& problem);
  std::span<const uint8_t> Bytes() const { return {Data, Size}; }

 private:
  const uint8_t* Data = nullptr;
  size_t Size = 0;
};

// The offset of the package description block: the first occurrence of its
// signature (SignatureBytes at signature), when the whole block fits behind
// it. The signature is the caller's: an installer program passes its own
// block's, since one more copy of it in the image would be found first.
std::optional<size_t> FindPackageBlock(std::span<const uint8_t> bytes, const uint8_t* signature,
                                       size_t from = 0);

// Where a 64-bit little-endian ELF executable's own bytes end: behind its
// headers, segments and sections. Anything after that is appended data.
std::optional<uint64_t> ElfImageEnd(std::span<const uint8_t> file);

// Where a DOS MZ executable's image ends, as its header declares it: what
// DOS loads. Anything after that is appended data.
std::optional<uint64_t> MzImageEnd(std::span<const uint8_t> file);

}  // namespace qvx::readback
