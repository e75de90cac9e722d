// A prefix code of a deflate block, as the decoder reads it: the number of
// codes of each length and the symbols in canonical order, with a table that
// answers the short codes from the next bits at once.
#pragma once

#include <cstdint>

namespace qvx {

constexpr int HuffmanMaxBits = 15;
constexpr int HuffmanMaxSymbols = 288;
// Where the processor has a 64-bit word, the table answers the codes up to
// 11 bits at once, which covers most of a program file's literals; DOS keeps
// the 9 bits that cover text, with its tables on its small stack.
constexpr int HuffmanFastBits = sizeof(uintptr_t) >= 8 ? 11 : 9;
constexpr int HuffmanFastEntries = 1 << HuffmanFastBits;

struct HuffmanCode {
  uint16_t Count[HuffmanMaxBits + 1];  // codes of each length; [0] unused
  uint16_t Symbols[HuffmanMaxSymbols];
  // For the next HuffmanFastBits bits, least significant first: the symbol
  // times 16 plus its code's length, or 0 for a code longer than those bits
  // (or none).
  uint16_t Fast[HuffmanFastEntries];
};

// Builds the code of n symbols from their code lengths (0: no code). False
// when the lengths give more codes than their bits can tell apart; a code
// left incomplete is kept, and its unused codes decode as no symbol.
bool BuildHuffmanCode(HuffmanCode& h, const uint8_t* lengths, int n);

}  // namespace qvx
