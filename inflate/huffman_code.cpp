#include "inflate/huffman_code.h"

namespace qvx {

bool BuildHuffmanCode(HuffmanCode& h, const uint8_t* lengths, int n) {
  for (uint16_t& c : h.Count) c = 0;
  for (uint16_t& f : h.Fast) f = 0;
  for (int s = 0; s < n; ++s) ++h.Count[lengths[s]];
  h.Count[0] = 0;

  // Each length may use at most the codes the shorter ones left free.
  int left = 1;
  uint16_t offset[HuffmanMaxBits + 2];
  uint16_t next[HuffmanMaxBits + 1];
  offset[1] = 0;
  int code = 0;
  for (int length = 1; length <= HuffmanMaxBits; ++length) {
    left = (left << 1) - h.Count[length];
    if (left < 0) return false;
    offset[length + 1] = static_cast<uint16_t>(offset[length] + h.Count[length]);
    code = (code + h.Count[length - 1]) << 1;
    next[length] = static_cast<uint16_t>(code);
  }

  for (int s = 0; s < n; ++s) {
    int length = lengths[s];
    if (length == 0) continue;
    h.Symbols[offset[length]++] = static_cast<uint16_t>(s);
    int c = next[length]++;
    if (length > HuffmanFastBits) continue;
    // The stream sends a code's first bit first, so the table is indexed by
    // the code's bits reversed.
    int reversed = 0;
    for (int b = 0; b < length; ++b) reversed |= (c >> b & 1) << (length - 1 - b);
    for (int i = reversed; i < HuffmanFastEntries; i += 1 << length)
      h.Fast[i] = static_cast<uint16_t>(s << 4 | length);
  }
  return true;
}

}  // namespace qvx
