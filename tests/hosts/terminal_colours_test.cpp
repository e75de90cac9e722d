/*
 * Checks how environment strings select a colour depth, and how six-bit palette components become
 * the colour number and the parameters a terminal receives. The tests compare against tables of
 * expected values, so a changed mapping fails at the entry concerned. The palette test must load
 * the standard palette before it reads any entry.
 */
#include "hosts/terminal_colours.h"

#include <gtest/gtest.h>

namespace qvx::testing {
namespace {

TEST(TerminalColours, DepthFromTheEnvironment) {
  struct Case {
    const char* Colorterm;
    const char* Term;
    ColourDepth Depth;
  };
  // COLORTERM is decisive when it names direct colour: "truecolor" wins over a TERM that alone
  // would give 256 colours.
  const Case cases[] = {
      {"truecolor", "xterm-256color", ColourDepth::Direct},
      {"24bit", "xterm", ColourDepth::Direct},
      {nullptr, "xterm-direct", ColourDepth::Direct},
      {nullptr, "xterm-256color", ColourDepth::Indexed256},
      {"", "screen-256color", ColourDepth::Indexed256},
      {nullptr, "xterm", ColourDepth::Basic16},
      {nullptr, "linux", ColourDepth::Basic16},
      {nullptr, nullptr, ColourDepth::Basic16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourDepthFor(c.Colorterm, c.Term), c.Depth)
        << (c.Colorterm ? c.Colorterm : "-") << " " << (c.Term ? c.Term : "-");
}

TEST(TerminalColours, SixBitComponentsSpanTheEightBitRange) {
  EXPECT_EQ(EightBit(0), 0);
  // Scaling is by 255/63, so 21 becomes 85; shifting left by two would stop at 252 for 63.
  EXPECT_EQ(EightBit(21), 0x55);
  EXPECT_EQ(EightBit(42), 0xAA);
  EXPECT_EQ(EightBit(63), 0xFF);
}

TEST(TerminalColours, StandardColoursInEachDepth) {
  Machine pc;
  LoadStandardPalette(pc);
  // clang-format off
  //                          colour:  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
  constexpr uint32_t Basic[16]     = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,10,11,12,13,14,15};
  // Nearest entry of the 256-colour palette: 0x555555 takes grey 240 (level 88), closer than the
  // cube's level 95.
  constexpr uint32_t Indexed[16]   = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  constexpr uint32_t Direct[16]    = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                                      0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                                      0xFFFF55, 0xFFFFFF};
  // clang-format on
  for (int i = 0; i < 16; ++i) {
    const uint8_t* rgb = pc.Dac[DacEntryOf(i)];
    EXPECT_EQ(TerminalColour(ColourDepth::Basic16, rgb), Basic[i]) << i;
    EXPECT_EQ(TerminalColour(ColourDepth::Indexed256, rgb), Indexed[i]) << i;
    EXPECT_EQ(TerminalColour(ColourDepth::Direct, rgb), Direct[i]) << i;
  }
}

TEST(TerminalColours, SixteenColourNumbersSwapRedAndBlue) {
  struct Case {
    uint32_t Colour;
    bool Background;
    const char* Sgr;
  };
  // Blue is bit 0 here but bit 2 in SGR, so 6 (110) becomes 3 (011), giving background 43.
  const Case cases[] = {
      {1, false, "34"}, {4, false, "31"}, {6, true, "43"}, {9, false, "94"}, {12, true, "101"}};
  for (const Case& c : cases) {
    TerminalOutput out;
    ColourParameters(out, ColourDepth::Basic16, c.Colour, c.Background);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Size())), c.Sgr);
  }
}

}  // namespace
}  // namespace qvx::testing
