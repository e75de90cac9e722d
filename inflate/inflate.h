// The decoder of a compressed payload: raw deflate streams (the form zip and
// gzip carry), one after the other, each from a whole byte, turned back into
// the bytes the package's files hold, total of them. It keeps
// no heap and no state beyond one call: the caller lends it the 32 KB window
// the stream's distances reach back into, and it takes the stream a word at a
// time from Input's blocks and hands each full window to Output.
//
// Input has const uint8_t* Next and End, the part of its block not yet taken,
// and bool More(), which makes them the next block and is false once the
// stream has no more bytes; the decoder moves Next on as it takes bytes, and
// before it returns it puts back the whole bytes it took but did not use, so
// that Next stands just behind the stream's last byte;
// Window has uint8_t Get(uint32_t at), void Set(uint32_t at, uint8_t b) and
// void Repeat(uint32_t to, uint32_t from, uint32_t n), which copies n bytes
// forward a byte at a time (so that a copy overlapping its own output
// repeats it, as deflate means), over InflateWindowBytes bytes
// (InflateWindow, or memory a platform lends);
// Output has bool Write(Window& w, uint32_t n), which takes w's first n
// bytes and is false when they could not be kept, which ends the decoding.
//
// Whatever the stream holds, the decoder never writes more than total bytes,
// never reads past what Input gives, never reads the window outside the
// bytes it has written, and ends: each step consumes input or writes output.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "inflate/huffman_code.h"

namespace qvx {

constexpr uint32_t InflateWindowBytes = 32768;

// The stream's bits wait in the widest word the processor shifts in one
// step: 64 bits on Linux, 32 on DOS. Both are little-endian, so a word read
// from the stream holds its bits in the order deflate sends them.
using InflateBits = uintptr_t;
static_assert(std::endian::native == std::endian::little);
// The fast steps keep the decoder's state in registers, which a 64-bit
// processor has for them; on DOS's 386 they would be spilled to the stack
// as the careful steps' state is, and only add code to the program.
constexpr bool InflateFastSteps = sizeof(InflateBits) >= 8;

enum InflateResult : uint8_t {
  Inflated,            // a stream's last block ended with all total bytes written
  InflateDamaged,      // a block no encoder writes, or more bytes than total
  InflateEndedEarly,   // the stream ended inside a block
  InflateOutputFailed  // Output refused bytes
};

// A window in plain memory.
struct InflateWindow {
  uint8_t Bytes[InflateWindowBytes];
  uint8_t Get(uint32_t at) const { return Bytes[at]; }
  void Set(uint32_t at, uint8_t b) { Bytes[at] = b; }
  void Repeat(uint32_t to, uint32_t from, uint32_t n) { RepeatBytes(Bytes, to, from, n); }
  // Eight bytes at a time where the copy is at least that far behind its
  // output, so that each step reads only bytes written before it.
  static void RepeatBytes(uint8_t* bytes, uint32_t to, uint32_t from, uint32_t n) {
    if (to - from >= 8) {
      for (; n >= 8; n -= 8, to += 8, from += 8) std::memcpy(bytes + to, bytes + from, 8);
    }
    for (; n > 0; --n) bytes[to++] = bytes[from++];
  }
};

// The codes of one block, built anew for each: the literal/length code and
// the distance code, and the code-length code of a dynamic block's header.
struct InflateCodes {
  HuffmanCode Literals;
  HuffmanCode Distances;
};

namespace inflating {

// A length (symbols 257 to 284, less 257) or a distance (symbols 0 to 29)
// is a base and as many extra bits as the symbol says. The symbols come in
// groups, of four for a length and of two for a distance: the first two
// groups step by one, and each group after steps by twice the step of the
// one before, which takes one extra bit more.
constexpr uint32_t ExtraBits(uint32_t s, uint32_t groupBits) {
  return s < 2u << groupBits ? 0 : (s >> groupBits) - 1;
}
constexpr uint32_t BaseOf(uint32_t s, uint32_t groupBits) {
  return s < 2u << groupBits ? s
                             : (1u << groupBits | (s & ((1u << groupBits) - 1))) << ExtraBits(s, groupBits);
}
constexpr uint32_t LengthGroupBits = 2;
constexpr uint32_t DistanceGroupBits = 1;
// Symbol 285 is the longest length, 258, with no extra bits.
constexpr uint32_t LongestLengthSymbol = 28;
constexpr uint32_t LongestLength = 258;
// A length's and a distance's base and extra bits by their symbol.
constexpr uint32_t LengthBase(uint32_t s) {
  return s == LongestLengthSymbol ? LongestLength : 3 + BaseOf(s, LengthGroupBits);
}
constexpr uint32_t LengthExtraBits(uint32_t s) {
  return s == LongestLengthSymbol ? 0 : ExtraBits(s, LengthGroupBits);
}
constexpr uint32_t DistanceBase(uint32_t d) { return 1 + BaseOf(d, DistanceGroupBits); }
constexpr uint32_t DistanceExtraBits(uint32_t d) { return ExtraBits(d, DistanceGroupBits); }

// clang-format off
// The order in which a dynamic block gives the code-length code's lengths.
inline constexpr uint8_t CodeLengthOrder[19] = {
  16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// clang-format on

// The stream's bits, least significant first, and the window they fill: the
// state of one decoding, which Start sets whole and Run carries through. A
// caller may keep it in a fixed place, which DOS's 386 code reaches in fewer
// bytes than through a pointer.
template <class Input, class Window, class Output>
class Decoder {
 public:
  void Start(Input& in, Window& window, Output& out, uint32_t total) {
    *this = Decoder();
    In = &in;
    Out = &out;
    Bytes = &window;
    Total = total;
  }

  InflateResult Run(InflateCodes& codes) {
    InflateResult r = Blocks(codes);
    PutBack();
    return r;
  }

 private:
  static constexpr uint32_t WordBits = sizeof(InflateBits) * 8;

  // Each block's step leaves Result as it is or records the fault; a fault
  // met after the stream's end came (or a block that ends there) is the
  // stream ending early, whatever its bits seemed to say.
  InflateResult Blocks(InflateCodes& codes) {
    for (;;) {
      // The last block's bit, then its type: stored, fixed or own codes.
      uint32_t header = Bits(3);
      if (header < 2) {
        Stored();
      } else if (header < 6) {
        if (Codes(codes, header >= 4)) Compressed(codes);
      } else {
        Fail(InflateDamaged);
      }
      bool ended = Ended();
      if (Result != Inflated || ended)
        return ended && Result != InflateOutputFailed ? InflateEndedEarly : Result;
      if (!(header & 1)) continue;
      if (Produced == Total) return Out->Write(*Bytes, Position) ? Inflated : InflateOutputFailed;
      // A long payload is packed as streams one after the other, each
      // beginning at a whole byte: the next one follows.
      Bits(Count & 7);
    }
  }

  // Fills the buffer to at least WordBits - 7 bits. Where the block holds a
  // whole word, it is read at once and as many of its bytes taken as fit;
  // its bits beyond those stand above Count, where the next fill puts the
  // same bits again. Nearer the block's end a byte at a time, with zero
  // bytes once the input has ended; Padding counts those, so that using
  // them is found.
  void Fill() {
    if (InflateFastSteps && static_cast<size_t>(In->End - In->Next) >= sizeof(InflateBits)) {
      InflateBits word;
      std::memcpy(&word, In->Next, sizeof word);
      Buffer |= word << Count;
      uint32_t taken = (WordBits - 1 - Count) >> 3;
      In->Next += taken;
      FromBlock += taken;
      Count |= WordBits - 8;
      return;
    }
    while (Count < WordBits - 7) {
      uint8_t b = 0;
      if (In->Next == In->End && (Padding > 0 || !NextBlock())) {
        ++Padding;
      } else {
        b = *In->Next++;
        ++FromBlock;
      }
      Buffer |= InflateBits{b} << Count;
      Count += 8;
    }
  }
  bool NextBlock() {
    if (!In->More()) return false;
    FromBlock = 0;
    return In->Next != In->End;
  }
  // The whole bytes taken and not used go back to Input, as far as they
  // came from its present block.
  void PutBack() {
    uint32_t unused = Count >> 3;
    unused = unused > Padding ? unused - Padding : 0;
    if (unused > FromBlock) unused = FromBlock;
    In->Next -= unused;
    Count = 0;
    Buffer = 0;
  }
  // True when bits beyond the stream's end were taken.
  [[gnu::always_inline]] bool Ended() const { return Padding > 0 && Count < 8 * Padding; }
  uint32_t Bits(uint32_t n) {
    if (Count < n) Fill();
    auto v = static_cast<uint32_t>(Buffer & ((InflateBits{1} << n) - 1));
    Buffer >>= n;
    Count -= n;
    return v;
  }

  // One symbol of the code, or -1 when the bits name none of its codes.
  int Symbol(const HuffmanCode& h) {
    if (Count < HuffmanMaxBits) Fill();
    uint16_t fast = h.Fast[Buffer & (HuffmanFastEntries - 1)];
    if (fast != 0) {
      Buffer >>= fast & 15u;
      Count -= fast & 15u;
      return fast >> 4;
    }
    // Longer codes, one bit at a time through the canonical order.
    int code = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= HuffmanMaxBits; ++length) {
      code |= static_cast<int>(Bits(1));
      int count = h.Count[length];
      if (code - count < first) return h.Symbols[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

  bool Put(uint8_t b) {
    Bytes->Set(Position, b);
    return Advance(1);
  }
  // Moves on by n bytes written, and hands a full window to Output.
  bool Advance(uint32_t n) {
    Position += n;
    if (Position == InflateWindowBytes) {
      if (!Out->Write(*Bytes, Position)) return Fail(InflateOutputFailed);
      Position = 0;
    }
    return true;
  }
  bool Fail(InflateResult r) {
    Result = r;
    return false;
  }
  bool Damaged() { return Fail(InflateDamaged); }

  // A stored block's bytes come through the buffer like any others.
  void Stored() {
    Bits(Count & 7);  // to the next whole byte
    uint32_t length = Bits(16);
    if ((length ^ 0xFFFF) != Bits(16) || length > Total - Produced) {
      Damaged();
      return;
    }
    Produced += length;
    for (; length > 0; --length) {
      auto b = static_cast<uint8_t>(Bits(8));
      if (Ended()) {
        Damaged();
        return;
      }
      if (!Put(b)) return;
    }
  }

  // The block's two codes: the fixed ones, or those its header gives.
  bool Codes(InflateCodes& codes, bool own) {
    uint8_t lengths[HuffmanMaxSymbols + 30];
    uint32_t literals = HuffmanMaxSymbols;
    uint32_t distances = 30;
    if (!own) {
      for (uint32_t i = 0; i < HuffmanMaxSymbols + 30; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : i < 288 ? 8 : 5;
    } else {
      literals = Bits(5) + 257;
      distances = Bits(5) + 1;
      uint32_t lengthCodes = Bits(4) + 4;
      if (literals > 286 || distances > 30) return Damaged();
      // The code-length code's lengths, those the header leaves out 0.
      for (uint32_t i = 0; i < 19; ++i)
        lengths[CodeLengthOrder[i]] = static_cast<uint8_t>(i < lengthCodes ? Bits(3) : 0);
      // The code-length code borrows the distance code's place.
      if (!BuildHuffmanCode(codes.Distances, lengths, 19)) return Damaged();
      // Each symbol is a length, or says how often to repeat the last one
      // (16) or a zero (17, 18).
      uint32_t n = 0;
      while (n < literals + distances) {
        int symbol = Symbol(codes.Distances);
        if (symbol < 0) return Damaged();
        auto value = static_cast<uint8_t>(symbol);
        uint32_t times = 1;
        if (symbol >= 16) {
          value = 0;
          if (symbol == 16) {
            if (n == 0) return Damaged();
            value = lengths[n - 1];
          }
          times = symbol == 18 ? 11 + Bits(7) : 3 + Bits(static_cast<uint32_t>(symbol) - 14);
        }
        if (n + times > literals + distances) return Damaged();
        while (times-- > 0) lengths[n++] = value;
      }
    }
    // A block without its end-of-block code could never end.
    if (lengths[256] == 0 || !BuildHuffmanCode(codes.Literals, lengths, static_cast<int>(literals)) ||
        !BuildHuffmanCode(codes.Distances, lengths + literals, static_cast<int>(distances)))
      return Damaged();
    return true;
  }

  // The common case, with the decoder's state in locals, which the window's
  // stores cannot reach: while the block holds bytes enough for the longest
  // symbol and the window room for the longest match, neither a block's end
  // nor a full window can come within a step, so none is looked for. It
  // stops at the end of the block, at a fault, or where the careful steps
  // below must take the next symbol.
  enum Step : uint8_t { CarefulStep, BlockEnd, Stop };
  Step FastSymbols(const InflateCodes& codes) {
    if (!InflateFastSteps || Padding > 0) return CarefulStep;
    InflateBits buffer = Buffer;
    uint32_t count = Count;
    uint32_t position = Position;
    uint32_t produced = Produced;
    uint32_t fromBlock = FromBlock;
    const uint8_t* next = In->Next;
    const uint8_t* const end = In->End;
    auto refill = [&] {
      InflateBits word;
      std::memcpy(&word, next, sizeof word);
      buffer |= word << count;
      uint32_t taken = (WordBits - 1 - count) >> 3;
      next += taken;
      fromBlock += taken;
      count |= WordBits - 8;
    };
    auto take = [&](uint32_t n) {
      auto v = static_cast<uint32_t>(buffer & ((InflateBits{1} << n) - 1));
      buffer >>= n;
      count -= n;
      return v;
    };
    auto symbol = [&](const HuffmanCode& h) {
      if (count < HuffmanMaxBits) refill();
      uint16_t fast = h.Fast[buffer & (HuffmanFastEntries - 1)];
      if (fast != 0) {
        take(fast & 15u);
        return fast >> 4;
      }
      int code = 0;
      int first = 0;
      int index = 0;
      for (int length = 1; length <= HuffmanMaxBits; ++length) {
        code |= static_cast<int>(take(1));
        int n = h.Count[length];
        if (code - n < first) return static_cast<int>(h.Symbols[index + (code - first)]);
        index += n;
        first = (first + n) << 1;
        code <<= 1;
      }
      return -1;
    };
    Step step = CarefulStep;
    while (static_cast<size_t>(end - next) >= 4 * sizeof(InflateBits) &&
           position < InflateWindowBytes - 258) {
      int s = symbol(codes.Literals);
      if (s < 256) {
        if (s < 0 || produced == Total) {
          step = Stop;
          break;
        }
        Bytes->Set(position++, static_cast<uint8_t>(s));
        ++produced;
        continue;
      }
      if (s == 256) {
        step = BlockEnd;
        break;
      }
      s -= 257;
      if (s >= 29) {
        step = Stop;
        break;
      }
      if (count < 5) refill();
      uint32_t length = LengthBase(s) + take(LengthExtraBits(s));
      int d = symbol(codes.Distances);
      if (d < 0 || d >= 30) {
        step = Stop;
        break;
      }
      if (count < 13) refill();
      uint32_t distance = DistanceBase(d) + take(DistanceExtraBits(d));
      if (distance > produced || length > Total - produced) {
        step = Stop;
        break;
      }
      produced += length;
      uint32_t from = (position - distance) & (InflateWindowBytes - 1);
      if (from + length < InflateWindowBytes) {
        Bytes->Repeat(position, from, length);
        position += length;
        continue;
      }
      for (; length > 0; --length) {
        Bytes->Set(position++, Bytes->Get(from));
        from = (from + 1) & (InflateWindowBytes - 1);
      }
    }
    Buffer = buffer;
    Count = count;
    Position = position;
    Produced = produced;
    FromBlock = fromBlock;
    In->Next = next;
    return step;
  }

  void Compressed(const InflateCodes& codes) {
    for (;;) {
      Step step = FastSymbols(codes);
      if (step == BlockEnd) return;
      // Every fault the fast steps find is a stream no encoder writes: no
      // bit they take lies beyond the input's end.
      if (step == Stop) {
        Damaged();
        return;
      }
      int symbol = Symbol(codes.Literals);
      if (symbol == 256) return;
      uint32_t length = 1;
      uint32_t distance = 0;
      if (symbol > 256) {
        symbol -= 257;
        if (symbol >= 29) break;
        length = LengthBase(symbol) + Bits(LengthExtraBits(symbol));
        int d = Symbol(codes.Distances);
        if (d < 0 || d >= 30) break;
        distance = DistanceBase(d) + Bits(DistanceExtraBits(d));
        // A distance before the first byte reaches nothing the stream wrote.
        if (distance > Produced) break;
      }
      // Nothing the stream's end made up is written.
      if (symbol < 0 || Ended() || length > Total - Produced) break;
      Produced += length;
      if (distance == 0) {
        if (!Put(static_cast<uint8_t>(symbol))) return;
        continue;
      }
      // A copy in runs that neither wrap round the window nor pass its end,
      // most of them one run.
      uint32_t from = (Position - distance) & (InflateWindowBytes - 1);
      while (length > 0) {
        uint32_t n = length;
        if (n > InflateWindowBytes - from) n = InflateWindowBytes - from;
        if (n > InflateWindowBytes - Position) n = InflateWindowBytes - Position;
        Bytes->Repeat(Position, from, n);
        from = (from + n) & (InflateWindowBytes - 1);
        length -= n;
        if (!Advance(n)) return;
      }
    }
    Damaged();
  }

  Input* In = nullptr;
  Output* Out = nullptr;
  Window* Bytes = nullptr;
  uint32_t Total = 0;
  uint32_t Produced = 0;
  uint32_t Position = 0;
  InflateBits Buffer = 0;
  uint32_t Count = 0;
  uint32_t Padding = 0;
  uint32_t FromBlock = 0;  // bytes taken from Input's present block
  InflateResult Result = Inflated;
};

}  // namespace inflating

// Decodes the whole stream from in into out through window, at most total
// bytes.
template <class Input, class Window, class Output>
InflateResult Inflate(Input& in, Window& window, Output& out, InflateCodes& codes, uint32_t total) {
  inflating::Decoder<Input, Window, Output> decoder;
  decoder.Start(in, window, out, total);
  return decoder.Run(codes);
}

}  // namespace qvx
