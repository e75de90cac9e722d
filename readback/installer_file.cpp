/*
 * Maps a finished installer into memory and finds two places in its bytes: the package description
 * block and the end of the program image. MappedFile owns the mapping and removes it on
 * destruction, so a span from Bytes must not outlive it. The finders take such a span and answer
 * with an offset from its start, or nullopt when the bytes lack the expected form. They check
 * sizes and offsets before they read, since Read itself checks no bounds.
 */
#include "readback/installer_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/package/package_description.h"

namespace qvx::readback {

namespace {

// Little-endian: the bytes 34h 12h with width 2 give 1234h. The caller must keep at + width within
// b.
uint64_t Read(std::span<const uint8_t> b, uint64_t at, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<uint64_t>(i)];
  return v;
}

}  // namespace

bool MappedFile::Open(const char* path, MessageLine& problem) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem.Add(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem.Add(S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
    close(fd);
    return false;
  }
  Size = static_cast<size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file leaves Data null and Bytes empty.
  if (Size > 0) {
    void* p = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      problem.Add(std::strerror(errno));
      close(fd);
      return false;
    }
    Data = static_cast<const uint8_t*>(p);
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  return true;
}

MappedFile::~MappedFile() {
  if (Data) munmap(const_cast<uint8_t*>(Data), Size);
}

std::optional<size_t> FindPackageBlock(std::span<const uint8_t> bytes, const uint8_t* signature,
                                       size_t from) {
  if (from > bytes.size()) return std::nullopt;
  auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), signature,
                        signature + SignatureBytes);
  if (it == bytes.end()) return std::nullopt;
  auto at = static_cast<size_t>(it - bytes.begin());
  if (bytes.size() - at < sizeof(PackageBlock)) return std::nullopt;
  return at;
}

std::optional<uint64_t> ElfImageEnd(std::span<const uint8_t> f) {
  // ELF64 header fields at their fixed offsets.
  constexpr uint64_t HeaderSize = 64;
  if (f.size() < HeaderSize || f[0] != 0x7F || f[1] != 'E' || f[2] != 'L' || f[3] != 'F' || f[4] != 2 ||
      f[5] != 1)
    return std::nullopt;
  uint64_t programHeaders = Read(f, 0x20, 8);
  uint64_t sectionHeaders = Read(f, 0x28, 8);
  uint64_t programEntry = Read(f, 0x36, 2);
  uint64_t programCount = Read(f, 0x38, 2);
  uint64_t sectionEntry = Read(f, 0x3A, 2);
  uint64_t sectionCount = Read(f, 0x3C, 2);
  if (programCount && programEntry < 0x38) return std::nullopt;
  if (sectionCount && sectionEntry < 0x40) return std::nullopt;
  uint64_t end = HeaderSize;
  auto extend = [&](uint64_t offset, uint64_t size) {
    // Compares size with what is left behind offset, because offset + size could wrap around in 64
    // bits.
    if (offset > f.size() || size > f.size() - offset) return false;
    end = std::max(end, offset + size);
    return true;
  };
  // Both tables must be known to lie in the file before the loops below read their entries.
  if (!extend(programHeaders, programCount * programEntry)) return std::nullopt;
  if (!extend(sectionHeaders, sectionCount * sectionEntry)) return std::nullopt;
  for (uint64_t i = 0; i < programCount; ++i) {
    uint64_t h = programHeaders + i * programEntry;
    if (!extend(Read(f, h + 0x08, 8), Read(f, h + 0x20, 8))) return std::nullopt;
  }
  constexpr uint64_t NoBits = 8;  // a section that takes no room in the file
  for (uint64_t i = 0; i < sectionCount; ++i) {
    uint64_t h = sectionHeaders + i * sectionEntry;
    // Its offset and size describe memory, so counting them could place the end past the real
    // bytes.
    if (Read(f, h + 0x04, 4) == NoBits) continue;
    if (!extend(Read(f, h + 0x18, 8), Read(f, h + 0x20, 8))) return std::nullopt;
  }
  return end;
}

std::optional<uint64_t> MzImageEnd(std::span<const uint8_t> f) {
  // The header's counts: bytes in the last page of 512 (0: a whole page),
  // pages, and the header's own size in paragraphs.
  constexpr uint64_t HeaderSize = 28;
  if (f.size() < HeaderSize || f[0] != 'M' || f[1] != 'Z') return std::nullopt;
  uint64_t lastPage = Read(f, 2, 2);
  uint64_t pages = Read(f, 4, 2);
  uint64_t headerBytes = Read(f, 8, 2) * 16;
  if (pages == 0 || lastPage >= 512) return std::nullopt;
  // Three pages with 100 bytes in the last give 1536 - 412 = 1124; with 0 in that field all 1536
  // count.
  uint64_t end = pages * 512 - (lastPage ? 512 - lastPage : 0);
  if (end < headerBytes || end > f.size()) return std::nullopt;
  return end;
}

}  // namespace qvx::readback
