// What the terminal host sends for the emulated screen, read back by a small
// model of a terminal: every cell's glyph and colours, no control byte from
// the screen's content, and only the cells that changed.
#include "hosts/terminal_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"

namespace qvx::testing {
namespace {

// Just enough of a terminal for the sequences the screen sends; anything else
// is recorded as an error.
struct TerminalModel {
  // A cell keeps what was last written to it across frames, so a change the screen fails to send
  // shows up as a stale cell.
  uint32_t Glyph[ScreenRows][ScreenColumns] = {};
  uint32_t Foreground[ScreenRows][ScreenColumns] = {};
  uint32_t Background[ScreenRows][ScreenColumns] = {};
  int Row = 0, Column = 0;
  // A glyph in the last column leaves the cursor there with the wrap still due; only an absolute
  // move clears this.
  bool PendingWrap = false;
  // A glyph sent before any colour is selected carries this value, which matches none of the
  // standard palette's colours.
  uint32_t PenForeground = 0xDEAD, PenBackground = 0xDEAD;
  bool CursorVisible = true;
  int CursorStyle = 0;
  int GlyphsWritten = 0;
  std::string Errors;

  void Fail(const std::string& what) {
    // Stops adding once 400 characters are reached, so a badly broken stream can't flood the test
    // output; one message is enough to fail.
    if (Errors.size() < 400) Errors += what + "; ";
  }

  void Put(uint32_t c) {
    if (PendingWrap) Fail("glyph past the right edge");
    Glyph[Row][Column] = c;
    Foreground[Row][Column] = PenForeground;
    Background[Row][Column] = PenBackground;
    ++GlyphsWritten;
    if (Column == ScreenColumns - 1)
      PendingWrap = true;
    else
      ++Column;
  }

  static std::vector<int> Numbers(const std::string& params) {
    // Starting with one zero means the result is never empty, so callers may read element 0 even
    // when the sequence had no parameters.
    std::vector<int> n{0};
    for (char c : params) {
      if (c == ';')
        n.push_back(0);
      else
        n.back() = n.back() * 10 + (c - '0');
    }
    return n;
  }

  void Sgr(const std::string& params) {
    std::vector<int> n = Numbers(params);
    for (size_t i = 0; i < n.size(); ++i) {
      int p = n[i];
      bool background = p == 48 || (p >= 40 && p <= 47) || (p >= 100 && p <= 107);
      uint32_t& pen = background ? PenBackground : PenForeground;
      if (p == 38 || p == 48) {
        // The subparameter count is tested before the components are read: 38;2;170;85;0 needs
        // four values after the 38 and gives 0xAA5500.
        if (i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
          pen = static_cast<uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
          // Skips the operands, which would otherwise be taken as SGR codes of their own.
          i += 4;
        } else if (i + 2 < n.size() && n[i + 1] == 5) {
          pen = static_cast<uint32_t>(n[i + 2]);
          i += 2;
        } else {
          Fail("bad extended colour");
        }
      } else if ((p >= 30 && p <= 37) || (p >= 40 && p <= 47)) {
        pen = static_cast<uint32_t>(p % 10);
      } else if ((p >= 90 && p <= 97) || (p >= 100 && p <= 107)) {
        // The bright ranges hold colours 8 to 15: both 91 and 101 give 1 + 8 = 9, in the
        // terminal's own numbering.
        pen = static_cast<uint32_t>(p % 10 + 8);
      } else if (p != 22 && p != 0) {
        // Codes 0 and 22 are accepted without touching either pen; other codes not handled above
        // are errors.
        Fail("SGR " + std::to_string(p));
      }
    }
  }

  // Expects whole sequences in one call, since no parser state is kept between calls: an escape
  // sequence split over two would be reported as unterminated.
  void Feed(const uint8_t* d, int n) {
    for (int i = 0; i < n;) {
      uint8_t b = d[i];
      if (b == 0x1B) {
        if (i + 1 >= n || d[i + 1] != '[') {
          Fail("ESC without [");
          return;
        }
        int j = i + 2;
        bool isPrivate = j < n && d[j] == '?';
        if (isPrivate) ++j;
        std::string params;
        while (j < n && ((d[j] >= '0' && d[j] <= '9') || d[j] == ';')) params += static_cast<char>(d[j++]);
        bool space = j < n && d[j] == ' ';
        if (space) ++j;
        if (j >= n || d[j] < 0x40 || d[j] > 0x7E) {
          Fail("unterminated CSI");
          return;
        }
        uint8_t final = d[j];
        std::vector<int> v = Numbers(params);
        if (isPrivate && (final == 'h' || final == 'l')) {
          // Only mode 25, cursor visibility, is tracked; other private modes pass without effect.
          if (v[0] == 25) CursorVisible = final == 'h';
        } else if (space && final == 'q') {
          CursorStyle = v[0];
        } else if (final == 'H') {
          // Positions arrive one-based, and a missing or zero parameter counts as 1: "5;10" gives
          // row 4, column 9, and an empty list gives the top left corner.
          Row = std::max(v[0], 1) - 1;
          Column = v.size() > 1 ? std::max(v[1], 1) - 1 : 0;
          PendingWrap = false;
        } else if (final == 'C') {
          // With a wrap due, Column still names the last cell, so a relative move has no
          // dependable starting point.
          if (PendingWrap) Fail("CUF from the right edge");
          Column += std::max(v[0], 1);
        } else if (final == 'm') {
          Sgr(params);
        } else {
          Fail(std::string("CSI final ") + static_cast<char>(final));
        }
        i = j + 1;
        continue;
      }
      if (b < 0x20 || b == 0x7F) {
        // Recorded and stepped over, so the rest of the frame is still checked.
        Fail("control byte " + std::to_string(b));
        ++i;
        continue;
      }
      uint32_t c = b;
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // Keeps the payload bits of a UTF-8 lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three
      // or four bytes. E2 96 91 starts with 2 and ends as 0x2591.
      if (length > 1) c = b & (0x3F >> (length - 1));
      for (int k = 1; k < length; ++k) c = c << 6 | (d[i + k] & 0x3F);
      // These code points arrive as two bytes, each above 0x7F, so the control byte test above
      // can't catch them.
      if (c >= 0x80 && c <= 0x9F) Fail("C1 control " + std::to_string(c));
      Put(c);
      i += length;
    }
  }
};

// A screen painting into a buffer that nothing writes out.
struct Painter {
  TerminalOutput Out;
  TerminalScreen Screen;
  TerminalModel Model;
  explicit Painter(ColourDepth depth) : Screen(depth) {}
  // Paints and feeds the model; the number of glyphs sent.
  int Paint(const Machine& pc, bool blinkOff = false) {
    int before = Model.GlyphsWritten;
    // Out is reused, so the previous frame's bytes must go first or the model would be fed them
    // again and the glyph count would be wrong.
    Out.Discard();
    Screen.Paint(pc, blinkOff, Out);
    Model.Feed(Out.Data(), Out.Size());
    return Model.GlyphsWritten - before;
  }
};

bool Blank(uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

uint32_t Rgb(const Machine& pc, int colour) {
  // The colour number is not the DAC index: light red, 12, lives in entry 0x3C, so the lookup goes
  // through the table.
  const uint8_t* c = pc.Dac[TextColourDacEntry[colour & 15]];
  return static_cast<uint32_t>(EightBit(c[0]) << 16 | EightBit(c[1]) << 8 | EightBit(c[2]));
}

// Every cell as a 24-bit terminal must show it.
void ExpectShows(const Painter& p, const Machine& pc, bool blinkOff, const std::string& when) {
  ASSERT_EQ(p.Model.Errors, "") << when;
  // Stops after five wrong cells, as one fault can spoil the whole screen.
  int wrong = 0;
  for (int i = 0; i < ScreenColumns * ScreenRows && wrong < 5; ++i) {
    int row = i / ScreenColumns, column = i % ScreenColumns;
    uint8_t code = pc.Video[2 * i], attribute = pc.Video[2 * i + 1];
    // The low four bits are the foreground, the next three the background and the top bit blinks:
    // 0x8C is blinking light red on black.
    uint32_t fg = Rgb(pc, attribute & 15), bg = Rgb(pc, attribute >> 4 & 7);
    if ((attribute & 0x80) && blinkOff) fg = bg;
    bool blank = Blank(code) || fg == bg;
    uint32_t glyph = blank ? uint32_t{' '} : Cp437Glyph(code);
    // A blank cell's foreground can't be seen, so the screen is free to leave it at whatever the
    // pen held.
    bool right = p.Model.Glyph[row][column] == glyph && p.Model.Background[row][column] == bg &&
                 (blank || p.Model.Foreground[row][column] == fg);
    if (!right) {
      ++wrong;
      ADD_FAILURE() << when << ": cell (" << column + 1 << ", " << row + 1 << ") code " << int(code)
                    << " attribute " << int(attribute);
    }
  }
}

Machine& FreshMachine() {
  // One shared machine: each call resets it, so a reference from an earlier call sees the reset
  // too.
  static Machine pc;
  pc = Machine{};
  for (int i = 0; i < VideoBytes; i += 2) {
    pc.Video[i] = ' ';
    pc.Video[i + 1] = 0x07;
  }
  LoadStandardPalette(pc);
  return pc;
}

TEST(TerminalScreenPaint, NoScreenContentSendsAControlByte) {
  const ColourDepth depths[] = {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16};
  for (ColourDepth depth : depths) {
    // Seeded anew for each depth, so all three go through the same changes.
    std::mt19937 random(7);
    Machine& pc = FreshMachine();
    // Cell k gets code k and attribute k + 77, both modulo 256, so every code, control codes
    // included, is on the first frame.
    for (int i = 0; i < VideoBytes; ++i) pc.Video[i] = static_cast<uint8_t>(i / 2 % 256 + (i & 1) * 77);
    Painter p(depth);
    for (int frame = 0; frame < 40; ++frame) {
      // The phase flips every three frames: 0 to 2 on, 3 to 5 off.
      bool blinkOff = frame / 3 % 2 == 1;
      p.Paint(pc, blinkOff);
      std::string when = "depth " + std::to_string(int(depth)) + " frame " + std::to_string(frame);
      // The expected colours are 24-bit values, so cells can be compared in direct colour only;
      // the other depths check for errors alone.
      if (depth == ColourDepth::Direct)
        ExpectShows(p, pc, blinkOff, when);
      else
        ASSERT_EQ(p.Model.Errors, "") << when;
      int changes = static_cast<int>(random() % 300);
      for (int c = 0; c < changes; ++c) pc.Video[random() % VideoBytes] = static_cast<uint8_t>(random());
      if (frame % 4 == 0) {
        int entry = static_cast<int>(random() % 64);
        for (int k = 0; k < 3; ++k) pc.Dac[entry][k] = static_cast<uint8_t>(random() % 64);
      }
      pc.CursorColumn = static_cast<uint8_t>(1 + random() % 80);
      pc.CursorRow = static_cast<uint8_t>(1 + random() % 25);
      // Values from 32 to 39 have bit 0x20 set, so hidden cursors occur among the visible ones.
      pc.CursorStart = static_cast<uint8_t>(random() % 40);
    }
  }
}

TEST(TerminalScreenPaint, SendsOnlyChangedCells) {
  Machine& pc = FreshMachine();
  const char text[] = "Hello, world";
  for (int i = 0; text[i]; ++i) pc.Video[2 * (80 + i)] = static_cast<uint8_t>(text[i]);
  Painter p(ColourDepth::Direct);
  // Nothing has been sent before the first paint, so it must send every cell, blank ones included.
  EXPECT_EQ(p.Paint(pc), 80 * 25);
  EXPECT_EQ(p.Paint(pc), 0);
  EXPECT_EQ(p.Out.Size(), 0) << "an unchanged frame sends nothing";
  pc.Video[2 * 81] = 'a';
  EXPECT_EQ(p.Paint(pc), 1);
  pc.CursorColumn = 30;
  // A cursor move sends bytes but no glyph; column 30 is one-based, hence 29 in the model.
  EXPECT_EQ(p.Paint(pc), 0);
  EXPECT_EQ(p.Model.Row, 0);
  EXPECT_EQ(p.Model.Column, 29);
  ExpectShows(p, pc, false, "after the changes");
}

TEST(TerminalScreenPaint, DacChangeRepaintsOnlyTheCellsShowingIt) {
  Machine& pc = FreshMachine();
  for (int i = 0; i < 40; ++i) {
    // A visible glyph is needed here, because a foreground change doesn't alter how a blank looks.
    pc.Video[2 * i] = 'x';
    pc.Video[2 * i + 1] = i < 10 ? 0x0C : 0x07;  // ten light red, thirty grey
  }
  Painter p(ColourDepth::Direct);
  p.Paint(pc);
  pc.Dac[0x3C][0] = 30;  // light red's entry
  EXPECT_EQ(p.Paint(pc), 10);
  ExpectShows(p, pc, false, "after the DAC change");
  pc.Dac[0][2] = 20;  // black, the background of every cell
  // The background shows in blanks as well, so all 2000 cells are due again.
  EXPECT_EQ(p.Paint(pc), 80 * 25);
  ExpectShows(p, pc, false, "after the background change");
}

TEST(TerminalScreenPaint, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  Machine& pc = FreshMachine();
  pc.Video[0] = 'A';
  // Both cells have the same colours and differ only in the blink bit, so exactly one glyph is
  // sent at each phase change.
  pc.Video[1] = 0x8C;
  pc.Video[2] = 'B';
  pc.Video[3] = 0x0C;
  Painter p(ColourDepth::Direct);
  p.Paint(pc, false);
  EXPECT_EQ(p.Model.Glyph[0][0], uint32_t{'A'});
  EXPECT_EQ(p.Paint(pc, true), 1);
  EXPECT_EQ(p.Model.Glyph[0][0], uint32_t{' '});
  EXPECT_EQ(p.Model.Glyph[0][1], uint32_t{'B'});
  EXPECT_TRUE(p.Screen.Blinking());
  EXPECT_EQ(p.Paint(pc, false), 1);
  EXPECT_EQ(p.Model.Glyph[0][0], uint32_t{'A'});
}

TEST(TerminalScreenPaint, CursorShapeFromTheScanLines) {
  struct Case {
    uint8_t Start, End;
    CursorLook Look;
    bool Visible;
    int Style;
  };
  // Bit 0x20 of the start line hides the cursor whatever the other bits say (0x26 is 0x20 with 6),
  // and so does a start below the end line, as in 7 to 6. Style 0 is the model's initial value: a
  // hidden cursor needs no shape.
  const Case cases[] = {
      {6, 7, CursorLook::Underline, true, 3},   {0, 7, CursorLook::Block, true, 1},
      {4, 7, CursorLook::Block, true, 1},       {0x20, 0, CursorLook::Hidden, false, 0},
      {0x26, 7, CursorLook::Hidden, false, 0},  {7, 6, CursorLook::Hidden, false, 0},
      {13, 14, CursorLook::Underline, true, 3},
  };
  for (const Case& c : cases) {
    Machine& pc = FreshMachine();
    pc.CursorStart = c.Start;
    pc.CursorEnd = c.End;
    EXPECT_EQ(CursorLookFor(pc), c.Look) << int(c.Start) << "," << int(c.End);
    // A new painter for each case, so that no style or visibility is left over from the one
    // before.
    Painter p(ColourDepth::Direct);
    p.Paint(pc);
    EXPECT_EQ(p.Model.CursorVisible, c.Visible) << int(c.Start) << "," << int(c.End);
    EXPECT_EQ(p.Model.CursorStyle, c.Style) << int(c.Start) << "," << int(c.End);
  }
}

}  // namespace
}  // namespace qvx::testing
