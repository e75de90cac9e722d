// The terminal host end to end: the demo program in a pseudo-terminal, its
// screen read back through libvterm cell by cell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "platform/cp437.h"
#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

// clang-format off
constexpr uint32_t Rgb[16] = {
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

// The codes logged on row 13 since the start.
std::string Logged(PtySession& s) { return s.RowText(13); }

// Row 13 keeps the codes of earlier keys, so the wanted text must name them all in order: after k
// and then h it is "6B 68", not "68". Gives up after 3000 ms.
bool LoggedIs(PtySession& s, const std::string& want) {
  return s.WaitFor([&] { return Logged(s) == want; }, 3000);
}

TEST(TerminalScreen, ShowsEveryGlyphInItsColours) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  // The codes run from the top left, 80 to a row: code 7Fh (127) stands in column 127 % 80 + 1 =
  // 48 of row 127 / 80 + 1 = 2.
  for (int i = 0; i < 256; ++i) {
    ScreenCell c = s.Cell(i % 80 + 1, i / 80 + 1);
    // Codes 0, 20h and FFh read back as a space, so their foreground cannot be seen and is not
    // compared.
    bool blank = i == 0 || i == 0x20 || i == 0xFF;
    EXPECT_EQ(c.Char, blank ? uint32_t{' '} : Cp437Glyph(static_cast<uint8_t>(i))) << "code " << i;
    EXPECT_EQ(c.Background, Rgb[0]) << "code " << i;
    if (!blank) {
      EXPECT_EQ(c.Foreground, Rgb[7]) << "code " << i;
    }
    EXPECT_FALSE(c.Indexed);
  }
  // The attribute table begins at cell 400, which is column 1 of row 6. Attributes from 80h up
  // blink and would read differently by phase, so they are left out here.
  for (int a = 0; a < 128; ++a) {
    int cell = 400 + a;
    ScreenCell c = s.Cell(cell % 80 + 1, cell / 80 + 1);
    EXPECT_EQ(c.Background, Rgb[a >> 4]) << "attribute " << a;
    // Where both halves name one colour, as in 11h, the letter cannot be told from its background.
    if ((a & 15) != (a >> 4)) {
      EXPECT_EQ(c.Char, uint32_t('A' + a % 26)) << "attribute " << a;
      EXPECT_EQ(c.Foreground, Rgb[a & 15]) << "attribute " << a;
    }
  }
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  // Cell 540 is column 61 of row 7, and its letter is 'A' + 140 % 26 = 'K'.
  int cell = 400 + 0x8C;  // blinking light red on black
  auto on = [&] { return s.Cell(cell % 80 + 1, cell / 80 + 1).Char == uint32_t('A' + 0x8C % 26); };
  // The phases flip every 16 frames of the 70 Hz clock; the waits only
  // guard against a program that hangs.
  EXPECT_TRUE(s.WaitFor([&] { return on(); }));
  // Waiting for on, off and on again in this order fails a cell that is stuck in either phase.
  EXPECT_TRUE(s.WaitFor([&] { return !on(); }));
  EXPECT_EQ(s.Cell(cell % 80 + 1, cell / 80 + 1).Background, Rgb[0]);
  EXPECT_TRUE(s.WaitFor([&] { return on(); }));
  EXPECT_EQ(s.Cell(cell % 80 + 1, cell / 80 + 1).Foreground, Rgb[12]);
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, CursorFollowsPositionAndShape) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorShape(), 2);  // underline
  s.Type("k");
  ASSERT_TRUE(LoggedIs(s, "6B"));
  EXPECT_TRUE(s.WaitFor([&] { return s.CursorShape() == 1; }));  // block
  EXPECT_EQ(s.CursorColumn(), 4);
  s.Type("h");
  ASSERT_TRUE(LoggedIs(s, "6B 68"));
  EXPECT_TRUE(s.WaitFor([&] { return !s.CursorVisible(); }));
  s.Type("u");
  s.Type("m");
  EXPECT_TRUE(s.WaitFor([&] { return s.CursorVisible() && s.CursorColumn() == 40 && s.CursorRow() == 20; }));
  EXPECT_EQ(s.CursorShape(), 2);
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, DacChangeRepaintsTheCellsThatUseIt) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  s.Type("p");
  EXPECT_TRUE(s.WaitFor([&] { return s.Cell(2, 1).Foreground == 0xFF0000; }));
  // Column 16 of row 6 shows attribute 0Fh: colour 15 must stay as it was while colour 7 changes.
  EXPECT_EQ(s.Cell(400 % 80 + 1 + 0x0F, 400 / 80 + 1).Foreground, Rgb[15]);
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, BellRingsTheTerminal) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  s.Type("g");
  EXPECT_TRUE(s.WaitFor([&] { return s.Bells() == 1; }));
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, FallsBackTo256And16Colours) {
  struct Case {
    std::vector<std::string> Env;
    bool Indexed;
    // Palette numbers when Indexed is true, otherwise 0xRRGGBB. In the 256-colour palette 248 is
    // the grey A8A8A8 and 203 is FF5F5F, close to AAAAAA and FF5555.
    uint32_t Grey, Red;
  };
  const Case cases[] = {
      {{"TERM=xterm-256color", "COLORTERM="}, true, 248, 203},
      {{"TERM=xterm", "COLORTERM="}, true, 7, 9},
      {{"TERM=xterm-direct", "COLORTERM="}, false, 0xAAAAAA, 0xFF5555},
  };
  for (const Case& c : cases) {
    PtySession s;
    ASSERT_TRUE(StartDemo(s, c.Env)) << c.Env[0];
    ScreenCell grey = s.Cell(2, 1);
    EXPECT_EQ(grey.Indexed, c.Indexed) << c.Env[0];
    EXPECT_EQ(grey.Foreground, c.Grey) << c.Env[0];
    int cell = 400 + 0x0C;
    EXPECT_EQ(s.Cell(cell % 80 + 1, cell / 80 + 1).Foreground, c.Red) << c.Env[0];
    EXPECT_EQ(QuitDemo(s), 0);
  }
}

TEST(TerminalScreen, SmallTerminalShowsANoticeUntilItFits) {
  PtySession s(60, 20);
  s.Start({DemoProgram()}, TrueColour);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(1).find("at least 80 x 25") != std::string::npos; }));
  EXPECT_NE(s.RowText(2).find("60 x 20"), std::string::npos);
  // The glyph table can only be awaited after this, since at 60 x 20 the notice stands in its
  // place.
  s.Resize(80, 25);
  ASSERT_TRUE(DemoReady(s));
  EXPECT_EQ(s.Cell(48, 2).Char, 0x2302u);  // code 7Fh
  EXPECT_EQ(QuitDemo(s), 0);
}

TEST(TerminalScreen, ResizeRepaints) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  s.Resize(100, 30);
  s.Type("x");
  ASSERT_TRUE(LoggedIs(s, "78"));
  EXPECT_EQ(s.Cell(48, 2).Char, 0x2302u);
  EXPECT_EQ(QuitDemo(s), 0);
}

}  // namespace
}  // namespace qvx::testing
