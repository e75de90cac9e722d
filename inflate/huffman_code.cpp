#include "inflate/huffman_code.h"

namespace qvx {

// The symbols are counted by length and put in canonical order; the codes
// up to the table's bits then go into it in that order, each the one after
// the code before it.
bool BuildHuffmanCode(HuffmanCode& h, const uint8_t* lengths, int n) {
  h = HuffmanCode{};
  for (int s = 0; s < n; ++s) ++h.Count[lengths[s]];
  // Each length may use at most the codes the shorter ones left free.
  int left = 1;
  uint16_t offset[HuffmanMaxBits + 1];
  int at = 0;
  for (int length = 1; length <= HuffmanMaxBits; ++length) {
    left = (left << 1) - h.Count[length];
    if (left < 0) return false;
    offset[length] = static_cast<uint16_t>(at);
    at += h.Count[length];
  }
  for (int s = 0; s < n; ++s)
    if (lengths[s] != 0) h.Symbols[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  int code = 0;
  int index = 0;
  for (int length = 1; length <= HuffmanFastBits; ++length) {
    for (int k = h.Count[length]; k > 0; --k) {
      // The stream sends a code's first bit first, so the table is indexed
      // by the code's bits reversed.
      int reversed = 0;
      for (int b = 0; b < length; ++b) reversed = reversed << 1 | (code >> b & 1);
      for (int i = reversed; i < HuffmanFastEntries; i += 1 << length)
        h.Fast[i] = static_cast<uint16_t>(h.Symbols[index] << 4 | length);
      ++index;
      ++code;
    }
    code <<= 1;
  }
  return true;
}

}  // namespace qvx
