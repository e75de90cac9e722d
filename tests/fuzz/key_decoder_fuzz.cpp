// The key decoder on any bytes at any pace: the first byte is the pace, the
// milliseconds between two bytes (from 50 on, every held Escape times out),
// the rest the bytes a terminal or a pipe sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace {

constexpr uint64_t Millisecond = 1'000'000;

void Check(const qvx::KeyDecoder::Keys& keys) {
  if (keys.Count > qvx::KeyDecoder::MaxKeys) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint64_t pace = data[0] * Millisecond;
  qvx::KeyDecoder decoder;
  uint64_t now = 0;
  for (size_t i = 1; i < size; ++i) {
    now += pace;
    if (decoder.Holding() && now >= decoder.Deadline()) Check(decoder.Timeout(now));
    Check(decoder.Feed(data[i], now));
  }
  Check(decoder.Finish());
  // Whatever the input held, its end settles it.
  if (decoder.Holding()) std::abort();
  return 0;
}
