/*
 * Checks the text form of the emulated screen: 25 lines of glyphs in UTF-8, 25 lines of attributes
 * in hex and one cursor line. The first tests format the machine into a buffer and compare it line
 * by line. The others name a file with SetScreenDumpFile and let FinishMachine or EndProgram write
 * it, so the name has to be set before the end.
 */
#include "emulated/screen_dump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulated/machine.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/video.h"
#include "tests/support/screen_dump_file.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using testing::TestMachine;

// The newline that ends the text opens no further line, so a full dump gives 51 entries and not
// 52.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ScreenDump, RowsOfGlyphsThenAttributesThenTheCursor) {
  TestMachine m;
  Pc().TextAttribute = 0x1E;
  ConsoleWrite("Hi");
  uint8_t* video = TextVideoMemory();
  // Codes that would upset a text file if copied raw: 0 has to come out as a blank, and 13 as a
  // note sign instead of a carriage return.
  const uint8_t row2[] = {0, 1, 0xB0, 0xC9, 0xFF, '~', 127, 13};
  for (int i = 0; i < 8; ++i) {
    // A cell is two bytes, glyph then attribute, so ScreenColumns * 2 skips the 160 bytes of the
    // first row.
    video[ScreenColumns * 2 + i * 2] = row2[i];
    video[ScreenColumns * 2 + i * 2 + 1] = static_cast<uint8_t>(0xA0 + i);
  }
  video[VideoBytes - 2] = 'Z';
  video[VideoBytes - 1] = 0xCF;
  MoveCursor(80, 25);
  // Bit 5 of 0x2D hides the cursor, yet the dump still gives its position and both scan line
  // values.
  SetCursorType(0x2D, 0x0E);

  static char out[ScreenDumpMax];
  int n = FormatScreenDump(Pc(), out);
  std::string text(out, n);
  ASSERT_EQ(text.back(), '\n');
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "Hi" + std::string(78, ' '));
  // Eight glyphs and 72 blanks make 80 cells; the line is longer in bytes, since several glyphs
  // take two or three.
  EXPECT_EQ(lines[1], " \u263A\u2591\u2554\u00A0~\u2302\u266A" + std::string(72, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "Z");
  EXPECT_EQ(
      lines[25], "1E1E" + [] {
        std::string s;
        for (int i = 2; i < 80; ++i) s += "07";
        return s;
      }());
  EXPECT_EQ(lines[26].substr(0, 18), "A0A1A2A3A4A5A6A707");
  // Two digits a cell put column 79 at offset 156, so this is the untouched cell 79 followed by
  // the 0xCF of cell 80.
  EXPECT_EQ(lines[49].substr(156), "07CF");
  for (int row = 25; row < 50; ++row) EXPECT_EQ(lines[row].size(), 160u) << row;
  EXPECT_EQ(lines[50], "cursor 80 25 2D 0E");
}

TEST(ScreenDump, AScreenOfWideGlyphsFitsTheBuffer) {
  TestMachine m;
  uint8_t* video = TextVideoMemory();
  // The 2000 glyphs alone take 6000 bytes here, against 2000 on a plain ASCII screen.
  for (int i = 0; i < VideoBytes; i += 2) video[i] = 0xDB;  // three bytes of UTF-8 each
  MoveCursor(10, 12);
  static char out[ScreenDumpMax];
  int n = FormatScreenDump(Pc(), out);
  EXPECT_LE(n, ScreenDumpMax);
  EXPECT_EQ(Lines(std::string(out, n)).back(), "cursor 10 12 06 07");
}

TEST(ScreenDump, FinishMachineWritesTheNamedFile) {
  TestMachine m;
  std::string path = testing::TempFileName("dump");
  ConsoleWrite("written");
  SetScreenDumpFile(path.c_str());
  FinishMachine();
  testing::ScreenDumpFile dump = testing::ReadScreenDump(path);
  ASSERT_TRUE(dump.Read);
  EXPECT_EQ(dump.Rows[0].substr(0, 8), "written ");
  EXPECT_EQ(dump.Attr(1, 1), 0x07);
  // Seven letters written from column 1 leave the cursor in column 8.
  EXPECT_EQ(dump.CursorColumn, 8);
  EXPECT_EQ(dump.CursorRow, 1);
  EXPECT_EQ(m.Host.Presents, 1);
  std::remove(path.c_str());
}

TEST(ScreenDump, ARelativeNameIsTakenFromTheWorkingDirectoryWhenNamed) {
  TestMachine m;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(m.DriveC);
  SetScreenDumpFile("screen.txt");
  // Moves away between naming and writing: a name resolved only at the write would land in the
  // root directory.
  std::filesystem::current_path("/");
  FinishMachine();
  // The working directory belongs to the whole process, so it is put back before the check.
  std::filesystem::current_path(before);
  EXPECT_TRUE(testing::ReadScreenDump(m.DriveC + "/screen.txt").Read);
}

TEST(ScreenDump, NoNameNoFile) {
  TestMachine m;
  SetScreenDumpFile("");
  FinishMachine();  // nothing to write, nothing fails
  EXPECT_EQ(m.Host.Presents, 1);
}

TEST(ScreenDump, EndProgramWritesTheDumpAndReplacesAnOldOne) {
  TestMachine m;
  std::string path = testing::TempFileName("dump");
  {
    std::ofstream old(path);
    // Longer than the new dump, which is 25 lines of 81 bytes, 25 of 161 and the cursor line. A
    // file overwritten without being cut would keep a tail of x.
    old << std::string(20000, 'x');
  }
  EXPECT_EXIT(
      {
        SetScreenDumpFile(path.c_str());
        ConsoleWrite("bye");
        EndProgram(7);
      },
      ::testing::ExitedWithCode(7), "");
  std::string text = FileText(path);
  EXPECT_EQ(text.substr(0, 4), "bye ");
  EXPECT_LT(text.size(), 20000u);
  EXPECT_TRUE(testing::ReadScreenDump(path).Read);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qvx
