/*
 * Feeds the bytes a terminal sends to a KeyDecoder and compares the keys it gives with the
 * expected codes and scan codes. A key may come out at the byte that completes it, at a timeout
 * once a held Escape is old enough, or at the end of the input. The table tests run whole strings
 * through Decode, where no time passes; the later tests call Feed and Timeout themselves with
 * chosen times. The code page 437 conversions are checked as well, since typed UTF-8 becomes key
 * codes through them.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace qvx {
namespace {

constexpr uint64_t Ms = 1'000'000;

// Lists of keys are compared as text, so a failure prints both lists in readable form. C('a')
// shows as "61:00 " and X(0x48) as "00:48 "; no keys at all give an empty string.
std::string Show(const std::vector<BiosKey>& keys) {
  std::string s;
  char b[16];
  for (BiosKey k : keys) {
    std::snprintf(b, sizeof b, "%02X:%02X ", k.Code, k.Scan);
    s += b;
  }
  return s;
}

// One call may give no key, one or several, so only the first Count entries are taken.
void Append(std::vector<BiosKey>& to, const KeyDecoder::Keys& keys) {
  for (int i = 0; i < keys.Count; ++i) to.push_back(keys.Key[i]);
}

// Feeds the bytes all at the same moment, then ends the input.
std::vector<BiosKey> Decode(const std::string& bytes) {
  // A fresh decoder for each string, so a sequence left unfinished by one case can't reach the
  // next.
  KeyDecoder d;
  std::vector<BiosKey> keys;
  for (unsigned char b : bytes) Append(keys, d.Feed(b, 0));
  // Without this, bytes still held as a possible sequence would be missing: "ESC" alone gives 27
  // here and "ESC [" gives Alt+[, while "ESC [1;" gives nothing.
  Append(keys, d.Finish());
  return keys;
}

// A character key is expected with scan code 0, Enter and Backspace included; a decoder that
// filled in their scan codes would fail the comparison.
BiosKey C(uint8_t code) { return BiosKey{code, 0}; }
// An extended key has code 0 and is told apart by its scan code alone, as X(0x48) for the up
// arrow.
BiosKey X(uint8_t scan) { return BiosKey{0, scan}; }

// Bytes is a std::string because an input may hold a NUL, as the Ctrl-@ case does; that case
// passes the length, since a plain literal would end at the NUL and feed nothing.
struct Case {
  const char* Name;
  std::string Bytes;
  std::vector<BiosKey> Keys;
};

TEST(KeyDecoder, BytesBecomeBiosKeys) {
  // Some literals are split after an escape, as "\x1b" "a", because \x takes every hex digit that
  // follows: "\x1ba" would be the single value 1BA, not Escape and then a.
  const Case cases[] = {
      // Characters and control keys.
      {"printable text", "aZ9 ~", {C('a'), C('Z'), C('9'), C(' '), C('~')}},
      {"carriage return", "\r", {C(13)}},
      {"line feed", "\n", {C(13)}},
      {"CR LF is one Enter", "a\r\nb", {C('a'), C(13), C('b')}},
      {"LF CR is two", "\n\r", {C(13), C(13)}},
      {"two CR LF", "\r\n\r\n", {C(13), C(13)}},
      {"DEL is Backspace", "\x7f", {C(8)}},
      {"BS is Backspace", "\b", {C(8)}},
      {"tab", "\t", {C(9)}},
      {"Ctrl-A", "\x01", {C(1)}},
      {"Ctrl-C", "\x03", {C(3)}},
      {"Ctrl-@", std::string("\0", 1), {X(0x03)}},
      // UTF-8 to code page 437.
      {"two-byte UTF-8", "\xc3\xa9", {C(0x82)}},                        // é
      {"three-byte UTF-8", "\xe2\x96\x91", {C(0xB0)}},                  // ░
      {"box drawing", "\xe2\x95\x94\xe2\x95\x90", {C(0xC9), C(0xCD)}},  // ╔═
      {"control-range glyph", "\xe2\x98\xba", {C(1)}},                  // ☺
      {"no-break space", "\xc2\xa0", {C(0xFF)}},
      {"unmappable character",
       "a\xe2\x82\xac"
       "b",
       {C('a'), C('b')}},  // €
      {"four-byte UTF-8 unmappable", "\xf0\x9f\x98\x80", {}},
      {"stray continuation byte", "\x80x", {C('x')}},
      {"cut-short character", "\xc3x", {C('x')}},
      {"overlong form", "\xc1\x81\xe0\x81\x81", {}},
      {"invalid lead byte", "\xff\xfe", {}},
      // Escape sequences.
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
      {"CSI Home End", "\x1b[H\x1b[F", {X(0x47), X(0x4F)}},
      {"SS3 Home End", "\x1bOH\x1bOF", {X(0x47), X(0x4F)}},
      {"tilde editing keys",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {X(0x47), X(0x52), X(0x53), X(0x4F), X(0x49), X(0x51)}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {X(0x47), X(0x4F)}},
      {"SS3 F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
      {"VT F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(0x40), X(0x41), X(0x42), X(0x43), X(0x44)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {X(0x85), X(0x86)}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
      {"modified keys count as plain", "\x1b[1;5C\x1b[1;2P\x1b[15;3~", {X(0x4D), X(0x3B), X(0x3F)}},
      {"Shift-Tab", "\x1b[Z", {X(0x0F)}},
      {"keypad Enter", "\x1bOM", {C(13)}},
      {"unknown sequences name no key",
       "\x1b[99~\x1b[?1;2c\x1b[I"
       "a",
       {C('a')}},
      {"the numbers between the keys' name none",
       "\x1b[~\x1b[0~\x1b[9~\x1b[10~\x1b[16~\x1b[22~\x1b[25~\x1b[1000~b",
       {C('b')}},
      {"a sequence broken by a control byte", "\x1b[1\rx", {C(13), C('x')}},
      {"an overlong sequence is dropped whole", "\x1b[" + std::string(40, '1') + "~z", {C('z')}},
      // Alt keys and lone Escapes.
      {"Alt+letters",
       "\x1b"
       "a\x1bZ\x1bq",
       {X(0x1E), X(0x2C), X(0x10)}},
      {"Alt+digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0\x1b-\x1b=",
       {X(0x78), X(0x80), X(0x81), X(0x82), X(0x83)}},
      {"lone Escape at the end of input", "\x1b", {C(27)}},
      {"Escape then Enter", "\x1b\r", {C(27), C(13)}},
      {"Escape then space", "\x1b ", {C(27), C(' ')}},
      {"two Escapes then an arrow", "\x1b\x1b\x1b[A", {C(27), C(27), X(0x48)}},
      {"Escape before a character cut short", "\xc3\x1bx", {X(0x2D)}},
      {"ESC [ at the end is Alt+[", "\x1b[", {X(0x1A)}},
      {"ESC O at the end is Alt+O", "\x1bO", {X(0x18)}},
      {"an unfinished sequence at the end names nothing", "\x1b[1;", {}},
      // Bracketed paste types the text.
      {"paste", "\x1b[200~ab\r\nc\x1b[201~", {C('a'), C('b'), C(13), C('c')}},
      {"paste with UTF-8", "\x1b[200~\xc3\xa9\x1b[201~", {C(0x82)}},
      {"escape sequences in a paste are text", "\x1b[200~\x1b[A\x1b[201~", {C(27), C('['), C('A')}},
      {"a false end marker is text", "\x1b[200~\x1b[20x\x1b[201~", {C(27), C('['), C('2'), C('0'), C('x')}},
      {"end marker right after a false start", "\x1b[200~\x1b[2\x1b[201~z", {C(27), C('['), C('2'), C('z')}},
      {"keys after the paste are keys again", "\x1b[200~a\x1b[201~\x1b[A", {C('a'), X(0x48)}},
      {"a paste cut off by the end of input",
       "\x1b[200~ab\x1b[20",
       {C('a'), C('b'), C(27), C('['), C('2'), C('0')}},
      {"a stray end marker names nothing", "\x1b[201~a", {C('a')}},
  };
  // A mismatch doesn't stop the loop, so one run names every failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Decode(c.Bytes)), Show(c.Keys)) << c.Name;
  }
}

TEST(KeyDecoder, EveryGlyphTypesItsOwnCode) {
  // What the terminal shows for a code, pasted back, is that code; code 0
  // shares the space's glyph and comes back as a space.
  for (int code = 0; code < 256; ++code) {
    uint8_t utf8[4];
    int n = EncodeCp437(static_cast<uint8_t>(code), utf8);
    // The glyph's bytes carry no NUL, so their count n is passed. Code 127 goes out as the three
    // bytes of U+2302 and must return as 127, whereas the bare byte 7F is a Backspace, 8.
    std::vector<BiosKey> keys =
        Decode("\x1b[200~" + std::string(reinterpret_cast<char*>(utf8), n) + "\x1b[201~");
    // Stops here on a wrong count, since keys[0] below needs a key to read.
    ASSERT_EQ(keys.size(), 1u) << code;
    EXPECT_EQ(keys[0].Code, code == 0 ? ' ' : code) << code;
  }
}

TEST(Cp437, GlyphsAndTheirUtf8) {
  struct GlyphCase {
    uint8_t Code;
    const char* Utf8;
  };
  // At least one code from each block of Unicode the glyphs come from.
  const GlyphCase cases[] = {
      {0, " "},         {1, "\u263A"},    {2, "\u263B"},    {3, "\u2665"},    {7, "\u2022"},
      {10, "\u25D9"},   {13, "\u266A"},   {27, "\u2190"},   {'A', "A"},       {127, "\u2302"},
      {0x80, "\u00C7"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"}, {0x9F, "\u0192"}, {0xE0, "\u03B1"}, {0x13, "\u203C"},
      {0x12, "\u2195"}, {0xEC, "\u221E"}, {0xF4, "\u2320"}, {0x0B, "\u2642"}, {0x1F, "\u25BC"},
      {0x9B, "\u00A2"},
  };
  for (const GlyphCase& c : cases) {
    uint8_t utf8[4];
    int n = EncodeCp437(c.Code, utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), n), c.Utf8) << int(c.Code);
  }
  // Codes 0 and 32 both show a space, and the way back picks 32. A character with no glyph, such
  // as the euro sign, gives -1.
  EXPECT_EQ(Cp437FromUnicode(0x20), 32);
  EXPECT_EQ(Cp437FromUnicode(0x20AC), -1);
  uint8_t utf8[4];
  EXPECT_EQ(EncodeUtf8(0x1F600, utf8), 4);
  EXPECT_EQ(EncodeUtf8(0xD800, utf8), 3);  // no code point: U+FFFD
  EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), 3), "\uFFFD");
}

// The Escape arrives at 1000 ms and may still begin a sequence, so it is held until 1050. A
// timeout at 1049 gives nothing and leaves it held; one at exactly 1050 gives the key.
TEST(KeyDecoder, ALoneEscapeIsSettledByTheTimeout) {
  KeyDecoder d;
  EXPECT_EQ(d.Feed(0x1B, 1000 * Ms).Count, 0);
  EXPECT_TRUE(d.Holding());
  EXPECT_EQ(d.Deadline(), 1050 * Ms);
  EXPECT_EQ(d.Timeout(1049 * Ms).Count, 0);
  KeyDecoder::Keys keys = d.Timeout(1050 * Ms);
  ASSERT_EQ(keys.Count, 1);
  EXPECT_EQ(keys.Key[0].Code, 27);
  EXPECT_FALSE(d.Holding());
  // Bytes that follow are keys of their own.
  keys = d.Feed('[', 1060 * Ms);
  ASSERT_EQ(keys.Count, 1);
  EXPECT_EQ(keys.Key[0].Code, '[');
}

TEST(KeyDecoder, ASequenceInOneBurstIsOneKey) {
  KeyDecoder d;
  d.Feed(0x1B, 0);
  d.Feed('[', 1 * Ms);
  // At 49 ms the sequence is still within its time, whether that runs from the Escape at 0 or from
  // the bracket at 1, so it must stay whole for the B that completes it.
  EXPECT_EQ(d.Timeout(49 * Ms).Count, 0);
  KeyDecoder::Keys keys = d.Feed('B', 2 * Ms);
  ASSERT_EQ(keys.Count, 1);
  EXPECT_EQ(keys.Key[0].Code, 0);
  EXPECT_EQ(keys.Key[0].Scan, 0x50);
  // The finished sequence leaves nothing behind for a late timeout to turn into a second key.
  EXPECT_EQ(d.Timeout(500 * Ms).Count, 0);
}

TEST(KeyDecoder, TimeoutSettlesAltBracketAndDropsUnfinishedSequences) {
  struct TimeoutCase {
    std::string Bytes;
    std::vector<BiosKey> Keys;
  };
  const TimeoutCase cases[] = {
      {"\x1b", {C(27)}}, {"\x1b[", {X(0x1A)}}, {"\x1bO", {X(0x18)}}, {"\x1b[15", {}}, {"\x1b[[", {}},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder d;
    std::vector<BiosKey> keys;
    for (unsigned char b : c.Bytes) Append(keys, d.Feed(b, 0));
    // All bytes came at time 0, so this is the first moment at which the wait is over.
    Append(keys, d.Timeout(KeyDecoder::EscapeTimeout));
    // The label leaves out the leading Escape, which would garble the terminal's output; for the
    // lone Escape it is empty.
    EXPECT_EQ(Show(keys), Show(c.Keys)) << c.Bytes.substr(1);
    EXPECT_FALSE(d.Holding());
  }
}

// Inside a paste an Escape may be the start of the end marker, however long the rest takes. If the
// timeout at 10 s settled it, a 27 would appear and "[201~" would be typed as text; instead the
// marker completes and b is an ordinary key after the paste.
TEST(KeyDecoder, APasteIsNotCutByTheTimeout) {
  KeyDecoder d;
  std::vector<BiosKey> keys;
  for (unsigned char b : std::string("\x1b[200~a\x1b")) Append(keys, d.Feed(b, 0));
  Append(keys, d.Timeout(10'000 * Ms));
  for (unsigned char b : std::string("[201~b")) Append(keys, d.Feed(b, 10'000 * Ms));
  EXPECT_EQ(Show(keys), Show({C('a'), C('b')}));
}

}  // namespace
}  // namespace qvx
