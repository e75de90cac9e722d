// The decoder of compressed payloads on any stream: the first two bytes give
// the total the package table would allow, the rest is the stream. It must
// end, write no more than the total, take no byte past the stream's end, and
// only call a stream good when it wrote the whole total.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "inflate/inflate.h"

namespace {

struct FuzzInput {
  const uint8_t* Next;
  const uint8_t* End;
  bool More() { return false; }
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
  FuzzInput in{data + 2, data + size};
  FuzzOutput out;
  out.Total = total;
  qvx::InflateResult r = qvx::Inflate(in, Window, out, Codes, total);
  if (in.Next > in.End) std::abort();
  if (r == qvx::Inflated && out.Written != total) std::abort();
  return 0;
}
