// The decoder of compressed payloads on any stream: the first two bytes give
// the total the package table would allow, the rest is the stream, handed
// over whole or, for a stream of odd length, in blocks of 1 to 64 bytes, each
// in memory of its own size, so that a read past a block's end is found. It
// must end, write no more than the total, take no byte past the stream's end,
// and only call a stream good when it wrote the whole total.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "inflate/inflate.h"

namespace {

struct FuzzInput {
  const uint8_t* Stream;
  size_t Size;
  size_t Block;
  const uint8_t* Next = nullptr;
  const uint8_t* End = nullptr;
  size_t At = 0;  // where the next block begins
  std::unique_ptr<uint8_t[]> Held = nullptr;
  bool More() {
    if (At == Size) return false;
    size_t n = Size - At < Block ? Size - At : Block;
    Held = std::make_unique<uint8_t[]>(n);
    std::memcpy(Held.get(), Stream + At, n);
    At += n;
    Next = Held.get();
    End = Next + n;
    return true;
  }
};

struct FuzzOutput {
  uint32_t Written = 0;
  uint32_t Total = 0;
  bool Write(const qvx::InflateWindow&, uint32_t n) {
    if (n > qvx::InflateWindowBytes) std::abort();
    Written += n;
    if (Written > Total) std::abort();
    return true;
  }
};

qvx::InflateWindow Window;
qvx::InflateCodes Codes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t total = (uint32_t{data[0]} | uint32_t{data[1]} << 8) * 16;
  size_t block = size % 2 == 0 ? size : 1 + size % 64;
  FuzzInput in{data + 2, size - 2, block};
  FuzzOutput out;
  out.Total = total;
  qvx::InflateResult r = qvx::Inflate(in, Window, out, Codes, total);
  if (in.Next > in.End) std::abort();
  if (r == qvx::Inflated && out.Written != total) std::abort();
  return 0;
}
