// The decoder of compressed payloads against the encoders that write deflate:
// every stream they make decodes to its bytes, and no stream, cut, changed or
// made up, makes it write past the total, read past its input or hang.
#include "inflate/inflate.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qvx::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream in blocks of Block bytes, as a file is read.
struct VectorInput {
  const Bytes& Stream;
  size_t Block;
  const uint8_t* Next = nullptr;
  const uint8_t* End = nullptr;
  size_t At = 0;  // where the next block begins
  bool More() {
    if (At >= Stream.size()) return false;
    Next = Stream.data() + At;
    At += std::min(Block, Stream.size() - At);
    End = Stream.data() + At;
    return true;
  }
  size_t Read() const { return Next == nullptr ? 0 : static_cast<size_t>(Next - Stream.data()); }
};

struct VectorOutput {
  Bytes Got;
  int Writes = 0;
  bool Write(const InflateWindow& window, uint32_t n) {
    EXPECT_LE(n, InflateWindowBytes);
    Got.insert(Got.end(), window.Bytes, window.Bytes + n);
    ++Writes;
    return true;
  }
};

struct Decoded {
  InflateResult Result;
  Bytes Got;
  size_t Read;
};

Decoded Decode(const Bytes& stream, uint32_t total, size_t block = SIZE_MAX) {
  static InflateWindow window;
  static InflateCodes codes;
  VectorInput in{stream, block};
  VectorOutput out;
  InflateResult r = Inflate(in, window, out, codes, total);
  return {r, out.Got, in.Read()};
}

Bytes Libdeflate(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// zlib's raw deflate, with a strategy: fixed codes only, Huffman codes only,
// runs only, or the default.
Bytes Zlib(const Bytes& data, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
  Bytes out(deflateBound(&z, data.size()) + data.size() / 8 + 64);  // room for stored blocks too
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Text(size_t n) {
  std::string words = "the temp archive is read strictly in sequence; QVX unpacks every row. ";
  Bytes b;
  std::mt19937 random(7);
  while (b.size() < n) {
    size_t from = random() % words.size();
    for (size_t i = from; i < words.size() && b.size() < n; ++i) b.push_back(static_cast<uint8_t>(words[i]));
  }
  return b;
}

Bytes Noise(size_t n, uint32_t seed = 1) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(random());
  return b;
}

struct Sample {
  const char* Name;
  Bytes Data;
};

std::vector<Sample> Samples() {
  Bytes runs(100000, 'A');
  for (size_t i = 0; i < runs.size(); i += 997) runs[i] = 'B';
  Bytes far = Noise(40000, 3);  // repeats lie 40,000 bytes back: beyond the window
  Bytes farther = far;
  far.insert(far.end(), farther.begin(), farther.end());
  Bytes window = Noise(32768, 5);  // a repeat exactly one window back
  Bytes again = window;
  window.insert(window.end(), again.begin(), again.end());
  return {{"nothing", {}},
          {"one byte", {0x5A}},
          {"text", Text(300000)},
          {"noise", Noise(70000)},
          {"runs", runs},
          {"repeats past the window", far},
          {"a repeat one window back", window}};
}

// The lengths and distances the symbols stand for, as deflate's tables give
// them: the first value of each symbol and its extra bits.
TEST(Inflate, EachSymbolStandsForDeflatesLengthsAndDistances) {
  // clang-format off
  const uint32_t lengthBase[29] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  const uint32_t lengthExtra[29] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  const uint32_t distanceBase[30] = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  const uint32_t distanceExtra[30] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // clang-format on
  using namespace inflating;
  for (uint32_t s = 0; s < inflating::LongestLengthSymbol; ++s) {
    EXPECT_EQ(3 + BaseOf(s, LengthGroupBits), lengthBase[s]) << "length symbol " << 257 + s;
    EXPECT_EQ(ExtraBits(s, LengthGroupBits), lengthExtra[s]) << "length symbol " << 257 + s;
  }
  EXPECT_EQ(LongestLength, lengthBase[LongestLengthSymbol]);
  for (uint32_t d = 0; d < 30; ++d) {
    EXPECT_EQ(1 + BaseOf(d, DistanceGroupBits), distanceBase[d]) << "distance symbol " << d;
    EXPECT_EQ(ExtraBits(d, DistanceGroupBits), distanceExtra[d]) << "distance symbol " << d;
  }
}

TEST(Inflate, EveryEncodersStreamDecodesToItsBytes) {
  for (const Sample& s : Samples()) {
    auto total = static_cast<uint32_t>(s.Data.size());
    std::vector<std::pair<std::string, Bytes>> streams = {
        {"libdeflate 0 (stored blocks)", Libdeflate(s.Data, 0)},
        {"libdeflate 1", Libdeflate(s.Data, 1)},
        {"libdeflate 12", Libdeflate(s.Data, 12)},
        {"zlib 9", Zlib(s.Data, 9, Z_DEFAULT_STRATEGY)},
        {"zlib fixed codes", Zlib(s.Data, 6, Z_FIXED)},
        {"zlib Huffman only", Zlib(s.Data, 6, Z_HUFFMAN_ONLY)},
        {"zlib runs", Zlib(s.Data, 6, Z_RLE)},
        {"zlib stored", Zlib(s.Data, 0, Z_DEFAULT_STRATEGY)}};
    for (const auto& [how, stream] : streams) {
      Decoded d = Decode(stream, total);
      EXPECT_EQ(d.Result, Inflated) << s.Name << ", " << how;
      EXPECT_TRUE(d.Got == s.Data) << s.Name << ", " << how << ": " << d.Got.size() << " bytes";
      EXPECT_EQ(d.Read, stream.size()) << s.Name << ", " << how;
    }
  }
}

// The input comes in blocks, as the file is read: a word read at once
// never reaches past a block's end, the bytes straddling two blocks and the
// stored blocks read straight from the input decode alike. The bytes behind
// the stream stay unread as far as they lie in the last block read; those
// read before it can only be fewer than a word.
TEST(Inflate, InputInBlocksOfAnySizeDecodesAlike) {
  Bytes data = Text(90000);
  Bytes noise = Noise(5000, 9);
  data.insert(data.end(), noise.begin(), noise.end());
  for (int level : {0, 1, 12}) {
    Bytes stream = Libdeflate(data, level);
    size_t streams = stream.size();
    stream.insert(stream.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (size_t block : {1, 2, 3, 7, 8, 9, 2048}) {
      Decoded d = Decode(stream, static_cast<uint32_t>(data.size()), block);
      EXPECT_EQ(d.Result, Inflated) << "level " << level << ", blocks of " << block;
      EXPECT_TRUE(d.Got == data) << "level " << level << ", blocks of " << block;
      EXPECT_GE(d.Read, streams) << "level " << level << ", blocks of " << block;
      EXPECT_LT(d.Read, streams + sizeof(InflateBits)) << "level " << level << ", blocks of " << block;
      Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(streams / 2));
      EXPECT_EQ(Decode(cut, static_cast<uint32_t>(data.size()), block).Result, InflateEndedEarly)
          << "level " << level << ", blocks of " << block;
    }
  }
}

// A long payload is packed as streams one after the other; bytes behind the
// last one are never read.
TEST(Inflate, StreamsOneAfterTheOtherMakeOnePayload) {
  Bytes a = Text(50000);
  Bytes b = Noise(40000);
  Bytes stream = Libdeflate(a, 12);
  Bytes second = Libdeflate(b, 12);
  stream.insert(stream.end(), second.begin(), second.end());
  size_t streams = stream.size();
  stream.insert(stream.end(), {1, 2, 3});
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  Decoded d = Decode(stream, static_cast<uint32_t>(both.size()));
  EXPECT_EQ(d.Result, Inflated);
  EXPECT_TRUE(d.Got == both);
  EXPECT_EQ(d.Read, streams);
}

// Cut anywhere, a stream ends early and says so, having written no more
// than the bytes before the cut decode to.
TEST(Inflate, AStreamCutAnywhereEndsEarly) {
  Bytes data = Text(70000);
  for (int level : {0, 1, 12}) {
    Bytes whole = Libdeflate(data, level);
    for (size_t cut = 0; cut < whole.size(); cut += cut < 64 ? 1 : 97) {
      Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      Decoded d = Decode(part, static_cast<uint32_t>(data.size()));
      EXPECT_EQ(d.Result, InflateEndedEarly) << "level " << level << ", cut at " << cut;
      EXPECT_LE(d.Got.size(), data.size());
      EXPECT_TRUE(std::equal(d.Got.begin(), d.Got.end(), data.begin())) << "a prefix, cut at " << cut;
    }
  }
}

// More bytes than the table's files hold is a damaged payload, found before
// a byte past the total is written.
TEST(Inflate, NeverWritesPastTheTotal) {
  Bytes data = Text(100000);
  for (int level : {0, 12}) {
    Bytes stream = Libdeflate(data, level);
    for (uint32_t total : {0u, 1u, 32767u, 32768u, 99999u}) {
      Decoded d = Decode(stream, total);
      EXPECT_EQ(d.Result, InflateDamaged) << "level " << level << ", total " << total;
      EXPECT_LE(d.Got.size(), total);
    }
  }
}

// Streams no encoder writes: each is refused as damaged.
TEST(Inflate, StreamsNoEncoderWritesAreDamaged) {
  struct Case {
    const char* Name;
    Bytes Stream;
  };
  const Case cases[] = {
      // The final bit, then block type 3.
      {"block type 3", {0x07}},
      // A stored block whose length's complement does not match.
      {"a stored length without its complement", {0x01, 0x05, 0x00, 0x00, 0x00}},
      // Fixed codes: a match of length 3 at distance 1 before any byte.
      // Bits: final 1, type 01, length code 257 (0000001), distance 0 (00000).
      {"a distance before the first byte", {0x03, 0x02, 0x00, 0x00}},
      // A dynamic block whose code-length code gives 19 codes of length 1.
      {"an over-full code",
       {0x05, 0xE0, 0xFF, 0x24, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49}},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(c.Stream, 1000);
    EXPECT_EQ(d.Result, InflateDamaged) << c.Name;
    EXPECT_LE(d.Read, c.Stream.size());
  }
}

// Any byte changed: the decoder ends with some result, within the total and
// the input; the checksum of the installer tells a wrong tree from a good one.
TEST(Inflate, AChangedByteEndsWithinTheTotalAndTheInput) {
  Bytes data = Text(60000);
  Bytes whole = Libdeflate(data, 12);
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    Bytes changed = whole;
    size_t at = random() % changed.size();
    changed[at] = static_cast<uint8_t>(changed[at] ^ (1u << (random() % 8)));
    Decoded d = Decode(changed, static_cast<uint32_t>(data.size()));
    EXPECT_LE(d.Got.size(), data.size()) << at;
    EXPECT_LE(d.Read, changed.size()) << at;
    if (d.Result == Inflated) {
      EXPECT_EQ(d.Got.size(), data.size()) << "a stream that ends well wrote every byte";
    }
  }
}

}  // namespace
}  // namespace qvx::testing
