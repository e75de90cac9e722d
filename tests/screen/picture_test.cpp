/*
 * Checks the 80 by 25 text picture and the drawing helpers used on it by reading characters and
 * attributes back from the emulated machine. The tests put a picture on the screen and look at its
 * cells, draw a stage marker over it, or write messages on blank rows. Cursor position and text
 * attribute are shared console state, so several tests also check what a call leaves in force for
 * the next write.
 */
#include "screen/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulated/machine.h"
#include "platform/console.h"
#include "tests/screen/sample_picture.h"

namespace qvx::testing {
namespace {

class PictureTest : public ScreenTest {};

TEST_F(PictureTest, CopiesAllFourThousandBytesAndLeavesCursorAndColoursAlone) {
  uint8_t* picture = PackageForTests().ScreenPicture;
  // i * 7 alone repeats every 256 bytes; adding i / 256 makes each block differ, so a copy shifted
  // by a whole block fails. Byte 0 is 0, while byte 256 is 1792 + 1, stored as 1.
  for (int i = 0; i < ScreenPictureBytes; ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 256);
  MoveCursor(12, 19);
  SetForeground(14);
  SetBackground(1);

  ShowScreenPicture();

  EXPECT_EQ(std::memcmp(Pc().Video, picture, ScreenPictureBytes), 0);
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 19);
  // Background 1 in the high half and foreground 14 in the low half give 0x1E.
  EXPECT_EQ(TextAttribute(), 0x1E);
}

// Column and Row count from 1 and name the marker's cell. The label starts two columns to the
// right, behind one space: the marker at column 40 has its label from column 42.
struct Stage {
  int Column;
  int Row;
  const char* Label;
};
constexpr Stage Stages[] = {
    {40, 10, "user input"},      {60, 10, "validation"},   {40, 11, "path creation"},
    {60, 11, "unpacking files"}, {40, 12, "erasing temp"}, {60, 12, "done!"},
};

TEST_F(PictureTest, SamplePictureHoldsTheCellsTheInstallerReliesOn) {
  UseSamplePicture();
  ShowScreenPicture();
  for (const Stage& s : Stages) {
    SCOPED_TRACE(s.Label);
    EXPECT_EQ(machine_.Char(s.Column, s.Row), 254);
    EXPECT_EQ(machine_.Attr(s.Column, s.Row), 0x04);
    EXPECT_EQ(machine_.Char(s.Column + 1, s.Row), ' ');
    EXPECT_EQ(machine_.Attr(s.Column + 1, s.Row), 0x04);
    int length = static_cast<int>(std::strlen(s.Label));
    EXPECT_EQ(machine_.RowText(s.Row, s.Column + 2, length), s.Label);
    for (int c = s.Column + 2; c < s.Column + 2 + length; ++c) EXPECT_EQ(machine_.Attr(c, s.Row), 0x05) << c;
  }
  // The message window's rows: a prompt sign in column 45, then blank white-on-black cells to the
  // right edge. Text written there relies on these cells being empty.
  for (int row = 14; row <= 18; ++row) {
    EXPECT_EQ(machine_.Char(45, row), '>') << row;
    EXPECT_EQ(machine_.Attr(45, row), 0x04) << row;
    for (int column = 46; column <= 80; ++column) {
      EXPECT_EQ(machine_.Char(column, row), ' ') << column << "," << row;
      EXPECT_EQ(machine_.Attr(column, row), 0x0F) << column << "," << row;
    }
  }
  // Rows 7 and 8 must be blank from column 36 on, since the header, the destination field and the
  // progress bar are drawn there.
  for (int row = 7; row <= 8; ++row)
    for (int column = 36; column <= 80; ++column) {
      EXPECT_EQ(machine_.Char(column, row), ' ') << column << "," << row;
      EXPECT_EQ(machine_.Attr(column, row), 0x0F) << column << "," << row;
    }
}

TEST_F(PictureTest, SamplePictureIsArtAboveTwoBlankRowsAndNeverBlinks) {
  UseSamplePicture();
  ShowScreenPicture();
  for (int row = 24; row <= 25; ++row) EXPECT_EQ(machine_.RowText(row), std::string(80, ' ')) << row;
  int art_cells = 0;
  bool colours[16] = {};
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // Bit 7 of an attribute makes the cell blink in text mode, so a picture using it would
      // flicker.
      EXPECT_EQ(machine_.Attr(column, row) & 0x80, 0) << column << "," << row;
      uint8_t c = machine_.Char(column, row);
      // Shades, full block and half blocks.
      if ((c >= 176 && c <= 178) || (c >= 219 && c <= 223)) {
        ++art_cells;
        // The low four bits are the foreground colour, which gives the 16 slots of the array.
        colours[machine_.Attr(column, row) & 15] = true;
      }
    }
  int colours_used = 0;
  for (bool used : colours) colours_used += used;
  // Both limits are lower bounds, so the artwork can change without touching this test as long as
  // it stays rich enough.
  EXPECT_GT(art_cells, 200);
  EXPECT_GE(colours_used, 4);
}

struct ShapeCase {
  uint8_t Shape;
  uint8_t Start;
  uint8_t End;
};

TEST_F(PictureTest, CursorShapesGoToTheCursorTypeService) {
  // Start and End are the cursor's first and last scan lines. Hidden sets bit 5 of the start
  // value, which turns the cursor off instead of choosing a line.
  constexpr ShapeCase Cases[] = {
      {Block, 0, 7},
      {Underline, 6, 7},
      {Hidden, 0x20, 0},
      {LowerHalf, 4, 7},
  };
  for (const ShapeCase& c : Cases) {
    SetCursorShape(c.Shape);
    EXPECT_EQ(Pc().CursorStart, c.Start) << int{c.Shape};
    EXPECT_EQ(Pc().CursorEnd, c.End) << int{c.Shape};
  }
}

TEST_F(PictureTest, StageMarkerRecoloursOnlyItsCellAndLeavesItsColoursInForce) {
  UseSamplePicture();
  ShowScreenPicture();

  // Foreground 28 is 16 + 12: the 16 becomes the blink bit 0x80 and the 12 stays as light red,
  // giving 0x8C.
  DrawStageMarker(40, 10, 28, 0);
  EXPECT_EQ(machine_.Char(40, 10), 254);
  EXPECT_EQ(machine_.Attr(40, 10), 0x8C);  // active: blinking light red
  EXPECT_EQ(CursorColumn(), 41);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(TextAttribute(), 0x8C);

  // Drawing the same cell again without the 16 clears the blink. The space and label beside it
  // must keep the picture's own colours.
  DrawStageMarker(40, 10, 12, 0);
  EXPECT_EQ(machine_.Attr(40, 10), 0x0C);  // done: light red
  EXPECT_EQ(TextAttribute(), 0x0C);
  EXPECT_EQ(machine_.Char(41, 10), ' ');
  EXPECT_EQ(machine_.Attr(41, 10), 0x04);
  EXPECT_EQ(machine_.RowText(10, 42, 10), "user input");
  for (int c = 42; c <= 51; ++c) EXPECT_EQ(machine_.Attr(c, 10), 0x05);
}

struct BrightCase {
  const char* Message;
  const char* Bright;  // 'B' where the character shows in colour + 8
  uint8_t ForegroundAfter;
};

// The first character and each one directly after a space are bright, even when that character is
// itself a space. In "ab  cd" the first space is plain, the second is bright, and so is the c.
TEST_F(PictureTest, BrightInitials) {
  constexpr BrightCase Cases[] = {
      {"separated installation package archive from executable...",
       "B.........B............B.......B.......B....B............", 2},
      {"ab  cd", "B..BB.", 2},
      {"", "", 2},
      // A trailing space only sets the flag; the bright colour would come
      // with a following character, so one space after a letter leaves the
      // base colour and a second space the bright one.
      {"ab ", "B..", 2},
      {"ab  ", "B..B", 10},
      {" ", "B", 10},
  };
  int row = 2;
  for (const BrightCase& c : Cases) {
    SCOPED_TRACE(c.Message);
    ++row;  // each case on a row of its own, blank since power-on
    MoveCursor(3, row);
    // Foreground 7 differs from the message colour 2, so the empty message also proves that the
    // base colour is set when no character is written.
    SetForeground(7);
    SetBackground(1);  // the background in force stays under the message

    WriteWithBrightInitials(c.Message, 2);

    int length = static_cast<int>(std::strlen(c.Message));
    EXPECT_EQ(machine_.RowText(row, 3, length), c.Message);
    // Bright adds 8 to the base colour: 2 becomes 10, which on background 1 is 0x1A, against 0x12
    // for the plain characters.
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(machine_.Attr(3 + i, row), c.Bright[i] == 'B' ? 0x1A : 0x12) << "character " << i;
    EXPECT_EQ(machine_.Char(3 + length, row), ' ');  // nothing behind the message
    EXPECT_EQ(machine_.Attr(3 + length, row), 0x07);
    EXPECT_EQ(CursorColumn(), 3 + length);
    EXPECT_EQ(CursorRow(), row);
    // The colour left in force is that of the last character written, or the base colour after an
    // empty message.
    EXPECT_EQ(TextAttribute(), 0x10 | c.ForegroundAfter);
  }
}

TEST_F(PictureTest, CursorAndColourWrappersForwardToTheConsole) {
  PlaceCursor(70, 22);
  // Zero is no valid screen position, so the values read below must have come from the call.
  uint8_t column = 0, row = 0;
  ReadCursorPosition(column, row);
  EXPECT_EQ(column, 70);
  EXPECT_EQ(row, 22);
  PlaceCursor(0, 5);  // off the screen: ignored
  PlaceCursor(81, 5);
  ReadCursorPosition(column, row);
  EXPECT_EQ(column, 70);
  EXPECT_EQ(row, 22);

  // 28 splits into blink and 12; with background 4 that is 0x80 + 0x40 + 0x0C. In the second call
  // background 9 keeps just its low bits, 1, so it cannot set the blink bit.
  SetTextColours(28, 4);
  EXPECT_EQ(TextAttribute(), 0xCC);  // blinking light red on red
  SetTextColours(15, 9);             // a background counts by its low three bits
  EXPECT_EQ(TextAttribute(), 0x1F);
}

}  // namespace
}  // namespace qvx::testing
