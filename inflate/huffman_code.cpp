#include "inflate/huffman_code.h"

namespace qvx {

// One pass over the lengths for each code length, shortest first, puts the
// symbols in canonical order and gives each its code as it comes.
bool BuildHuffmanCode(HuffmanCode& h, const uint8_t* lengths, int n) {
  for (uint16_t& f : h.Fast) f = 0;
  int left = 1;  // codes of the present length still free
  int code = 0;
  int index = 0;
  for (int length = 1; length <= HuffmanMaxBits; ++length) {
    int count = 0;
    for (int s = 0; s < n; ++s) {
      if (lengths[s] != length) continue;
      h.Symbols[index++] = static_cast<uint16_t>(s);
      ++count;
      if (length <= HuffmanFastBits) {
        // The stream sends a code's first bit first, so the table is
        // indexed by the code's bits reversed.
        int reversed = 0;
        for (int b = 0; b < length; ++b) reversed = reversed << 1 | (code >> b & 1);
        for (int i = reversed; i < HuffmanFastEntries; i += 1 << length)
          h.Fast[i] = static_cast<uint16_t>(s << 4 | length);
      }
      ++code;
    }
    h.Count[length] = static_cast<uint16_t>(count);
    // Each length may use at most the codes the shorter ones left free.
    left = (left << 1) - count;
    if (left < 0) return false;
    code <<= 1;
  }
  return true;
}

}  // namespace qvx
