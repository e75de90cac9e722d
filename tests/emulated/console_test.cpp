/*
 * Tests the console's writes, cursor moves and colour changes on the emulated PC. A test typically
 * sets a start state in the machine that Pc() returns, calls a console function, and reads back
 * the cursor, the attribute and the cells of the 80 by 25 screen. That machine is shared, so the
 * tables that write to the screen build a new TestMachine for each case. The Ctrl-Break test ends
 * the program, so it runs in a child process and is judged by its exit code and the files it
 * leaves.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "emulated/machine.h"
#include "emulated/screen_dump.h"
#include "tests/support/screen_dump_file.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using testing::TestMachine;

class Console : public ::testing::Test {
 protected:
  TestMachine M;
};

TEST_F(Console, StartsWithTheColoursOfTheCellUnderTheCursor) {
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(Console, MoveCursorIgnoresPlacesOffTheScreen) {
  struct Case {
    int Column, Row;
    int WantColumn, WantRow;
  };
  const Case cases[] = {
      {1, 1, 1, 1},   {80, 25, 80, 25}, {37, 8, 37, 8},  {0, 8, 10, 5},
      {81, 8, 10, 5}, {10, 0, 10, 5},   {10, 26, 10, 5}, {-1, -1, 10, 5},
  };
  for (const Case& c : cases) {
    // The start place goes straight into the machine's fields, so it does not depend on the
    // function under test. A refused move must leave both coordinates alone: (81, 8) stays at (10,
    // 5), not (10, 8).
    Pc().CursorColumn = 10;
    Pc().CursorRow = 5;
    MoveCursor(c.Column, c.Row);
    EXPECT_EQ(CursorColumn(), c.WantColumn) << c.Column << "," << c.Row;
    EXPECT_EQ(CursorRow(), c.WantRow) << c.Column << "," << c.Row;
  }
}

TEST_F(Console, ColoursKeepWhatTheyDoNotSet) {
  struct Case {
    uint8_t Before;
    bool Foreground;
    int Colour;
    uint8_t After;
  };
  // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in
  // bit 7. Foreground 28 is 16 + 12, so 0x07 becomes 0x8C: blink on, colour 12, background 0 kept.
  // Setting a background leaves blink as it was: 0x8F with background 4 gives 0xCF.
  const Case cases[] = {
      {0x07, true, 15, 0x0F}, {0x47, true, 15, 0x4F}, {0xC7, true, 2, 0x42},    // blink cleared
      {0x07, true, 28, 0x8C}, {0x47, true, 16, 0xC0}, {0x47, true, 31, 0xCF},   // 28: blinking light red
      {0x8F, false, 4, 0xCF}, {0x0F, false, 7, 0x7F}, {0x1F, false, 12, 0x4F},  // background mod 8
      {0x4F, false, 0, 0x0F},
  };
  for (const Case& c : cases) {
    Pc().TextAttribute = c.Before;
    if (c.Foreground)
      SetForeground(c.Colour);
    else
      SetBackground(c.Colour);
    EXPECT_EQ(TextAttribute(), c.After)
        << std::hex << int(c.Before) << (c.Foreground ? " fg " : " bg ") << std::dec << c.Colour;
  }
}

TEST_F(Console, WriteActsOnControlCodesAndShowsTheRest) {
  struct Case {
    const char* Name;
    int Column, Row;
    uint8_t Code;
    int WantColumn, WantRow;
    bool Written;  // the code landed in the cell the cursor was on
    int Bells;
  };
  const Case cases[] = {
      {"bell", 10, 3, 7, 10, 3, false, 1},
      {"backspace", 10, 3, 8, 9, 3, false, 0},
      {"backspace at column 1", 1, 3, 8, 1, 3, false, 0},
      {"line feed keeps the column", 10, 3, 10, 10, 4, false, 0},
      {"carriage return", 10, 3, 13, 1, 3, false, 0},
      {"letter", 10, 3, 'A', 11, 3, true, 0},
      {"code 0 is a glyph", 10, 3, 0, 11, 3, true, 0},
      {"smiling face", 10, 3, 1, 11, 3, true, 0},
      {"escape is a glyph", 10, 3, 27, 11, 3, true, 0},
      {"tab is a glyph", 10, 3, 9, 11, 3, true, 0},
      {"form feed is a glyph", 10, 3, 12, 11, 3, true, 0},
      {"last column wraps", 80, 3, 'Z', 1, 4, true, 0},
  };
  for (const Case& c : cases) {
    // A new machine starts the bell count at zero, so the bell of one case does not count in the
    // next.
    TestMachine m;
    // Mark the cells so that an erase would show.
    for (int col = 1; col <= 80; ++col) {
      MoveCursor(col, c.Row);
      Pc().TextAttribute = 0x07;
      ConsoleWrite('.');
    }
    Pc().TextAttribute = 0x1E;
    MoveCursor(c.Column, c.Row);
    ConsoleWrite(c.Code);
    EXPECT_EQ(CursorColumn(), c.WantColumn) << c.Name;
    EXPECT_EQ(CursorRow(), c.WantRow) << c.Name;
    EXPECT_EQ(m.Host.Bells, c.Bells) << c.Name;
    // The whole row is read, not just the cursor's cell, so a backspace that erases or a control
    // code that leaves a glyph would show.
    for (int col = 1; col <= 80; ++col) {
      bool here = c.Written && col == c.Column;
      EXPECT_EQ(m.Char(col, c.Row), here ? c.Code : '.') << c.Name << " column " << col;
      EXPECT_EQ(m.Attr(col, c.Row), here ? 0x1E : 0x07) << c.Name << " column " << col;
    }
  }
}

TEST_F(Console, TextWrapsAfterColumn80) {
  MoveCursor(75, 2);
  ConsoleWrite("0123456789");
  EXPECT_EQ(M.RowText(2, 75, 6), "012345");
  EXPECT_EQ(M.RowText(3, 1, 4), "6789");
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 3);
}

// Fills each row with its own letter in its own attribute.
void FillRows() {
  for (int row = 1; row <= 25; ++row) {
    Pc().TextAttribute = static_cast<uint8_t>(row);
    MoveCursor(1, row);
    // Stops at column 79, because a character in column 80 of row 25 would wrap and scroll the
    // rows just filled.
    for (int col = 1; col < 80; ++col) ConsoleWrite(static_cast<uint8_t>('A' + row - 1));
  }
}

TEST_F(Console, BelowRow25TheScreenScrollsAndTheNewRowIsBlankInTextAttribute) {
  struct Case {
    const char* Name;
    int Column;
    const char* Write;
    int WantColumn;
  };
  const Case cases[] = {
      {"character in column 80", 80, "*", 1},
      {"line feed", 30, "\n", 30},
      {"carriage return and line feed", 30, "\r\n", 1},
      {"text running past column 80", 78, "abcde", 3},
  };
  for (const Case& c : cases) {
    TestMachine m;
    FillRows();
    Pc().TextAttribute = 0x4F;
    MoveCursor(c.Column, 25);
    ConsoleWrite(c.Write);
    EXPECT_EQ(CursorRow(), 25) << c.Name;
    EXPECT_EQ(CursorColumn(), c.WantColumn) << c.Name;
    // Every row moved up by one; the first row is gone.
    for (int row = 1; row <= 23; ++row) {
      // 'A' + row is the letter of the row below: row 1 now shows 'B' with attribute 2.
      EXPECT_EQ(m.Char(1, row), 'A' + row) << c.Name << " row " << row;
      EXPECT_EQ(m.Attr(1, row), row + 1) << c.Name << " row " << row;
    }
    EXPECT_EQ(m.Char(1, 24), 'Y') << c.Name;
    for (int col = 1; col <= 80; ++col) {
      // This skips columns 1 and 2 for "abcde" from column 78: a to c fill the old row, then d and
      // e land on the new one. The line feed also ends past column 1 but writes no glyph, so its
      // whole row must be blank.
      if (c.WantColumn > 1 && col < c.WantColumn && c.Write[0] != '\n') continue;  // written after the scroll
      EXPECT_EQ(m.Char(col, 25), ' ') << c.Name << " column " << col;
      EXPECT_EQ(m.Attr(col, 25), 0x4F) << c.Name << " column " << col;
    }
  }
}

TEST_F(Console, TextPastTheLastCellContinuesOnTheNewRow) {
  MoveCursor(78, 25);
  Pc().TextAttribute = 0x1F;
  ConsoleWrite("abcde");
  EXPECT_EQ(M.RowText(24, 78, 3), "abc");
  EXPECT_EQ(M.RowText(25, 1, 3), "de ");
  EXPECT_EQ(M.Attr(1, 25), 0x1F);
  EXPECT_EQ(M.Attr(3, 25), 0x1F);
}

TEST_F(Console, NewLineGoesToColumn1OfTheNextRow) {
  MoveCursor(40, 7);
  ConsoleNewLine();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 8);
  FillRows();
  MoveCursor(40, 25);
  Pc().TextAttribute = 0x30;
  ConsoleNewLine();
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(M.Char(1, 24), 'Y');
  EXPECT_EQ(M.Attr(80, 25), 0x30);
}

TEST_F(Console, ClearScreenFillsWithSpacesInTextAttribute) {
  FillRows();
  Pc().TextAttribute = 0x9E;
  ClearScreen();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(M.Char(col, row), ' ');
      ASSERT_EQ(M.Attr(col, row), 0x9E);
    }
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

// After Ctrl-Break the next write ends the program: "^C" and a line end in
// place of the character, exit code 255, nothing on standard output.
TEST_F(Console, WriteAfterCtrlBreakEndsWithCaretC) {
  std::string dump = testing::TempFileName("dump");
  std::string out = testing::TempFileName("stdout");
  MoveCursor(5, 10);
  M.Host.Type("xyz");
  // The statement runs in a child process, so neither the exit nor the redirected standard output
  // touches the test's own process. The file names are made beforehand, so both processes use the
  // same ones.
  EXPECT_EXIT(
      {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        SetScreenDumpFile(dump.c_str());
        KeyWaiting();  // takes the first piped key in
        RaiseBreak();
        ConsoleWrite('!');
      },
      ::testing::ExitedWithCode(255), "");
  testing::ScreenDumpFile screen = testing::ReadScreenDump(dump);
  ASSERT_TRUE(screen.Read);
  // Rows counts from 0, so Rows[9] is row 10. The write began in column 5: four blanks, ^C in
  // columns 5 and 6, and no '!' after it.
  EXPECT_EQ(screen.Rows[9].substr(0, 8), "    ^C  ");
  EXPECT_EQ(screen.CursorColumn, 1);
  EXPECT_EQ(screen.CursorRow, 11);
  std::ifstream stdoutFile(out);
  std::stringstream written;
  written << stdoutFile.rdbuf();
  EXPECT_EQ(written.str(), "");
  std::remove(dump.c_str());
  std::remove(out.c_str());
}

}  // namespace
}  // namespace qvx
