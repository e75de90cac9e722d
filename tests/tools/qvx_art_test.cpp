// qvx-art run as the package build runs it: three grid files in, one screen
// file out, or a message naming the file, line and column of the fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace qvx::testing {
namespace {

using Cell = std::pair<int, int>;  // character code, attribute

const std::string ArtTool = QVX_BUILD_DIR "/tools/qvx-art/qvx-art";

// Line r - 1 of a grid is row r of the picture. The colour grids hold one hexadecimal digit per
// cell; the glyph grid holds UTF-8, so a byte index equals a column only up to the first character
// of several bytes.
struct Grids {
  std::vector<std::string> Glyphs, Foreground, Background;
};

// A picture of blank cells with exactly the cells the installer relies on:
// the smallest picture the tool accepts.
Grids FixedCellsOnly() {
  // Grey 7 on black 0 gives the cells that no region below claims the attribute 07h.
  Grids g{std::vector<std::string>(25, std::string(80, ' ')),
          std::vector<std::string>(25, std::string(80, '7')),
          std::vector<std::string>(25, std::string(80, '0'))};
  // Column and Row count from 1 and give the marker's cell; the gap is the next column and the
  // label starts two columns on.
  struct {
    int Column, Row;
    const char* Label;
  } stages[] = {{40, 10, "user input"},      {60, 10, "validation"},   {40, 11, "path creation"},
                {60, 11, "unpacking files"}, {40, 12, "erasing temp"}, {60, 12, "done!"}};
  // Glyph lines hold UTF-8, so the marker (U+25A0, three bytes) is put in last.
  for (auto& s : stages) {
    std::string& line = g.Glyphs[s.Row - 1];
    // Index Column + 1 is column Column + 2: "erasing temp" beside the marker in column 40 fills
    // columns 42 to 53. As many blanks go as letters come, so the line stays 80 cells long.
    line.replace(s.Column + 1, std::string(s.Label).size(), s.Label);
    // Marker and gap share colour 4. The gap's colour matters although it shows nothing, because
    // the tool compares the attribute of a blank too.
    g.Foreground[s.Row - 1][s.Column - 1] = '4';
    g.Foreground[s.Row - 1][s.Column] = '4';
    for (size_t i = 0; s.Label[i]; ++i) g.Foreground[s.Row - 1][s.Column + 1 + i] = '5';
  }
  // The message window is 35 columns by 5 rows, 175 blank cells in 0Fh, with a prompt in column 45
  // to the left of each row.
  for (int row = 14; row <= 18; ++row) {
    g.Glyphs[row - 1][44] = '>';
    g.Foreground[row - 1][44] = '4';
    for (int c = 46; c <= 80; ++c) g.Foreground[row - 1][c - 1] = 'F';
  }
  for (int row = 7; row <= 8; ++row)
    for (int c = 36; c <= 80; ++c) g.Foreground[row - 1][c - 1] = 'F';
  // Column 60 is replaced before column 40: the three bytes of the left marker would push the
  // right one's cell two bytes along.
  for (int row : {10, 11, 12}) {
    std::string& line = g.Glyphs[row - 1];
    line.replace(59, 1, "\u25A0");
    line.replace(39, 1, "\u25A0");
  }
  return g;
}

// Gives each test a scratch folder of its own, so grids and pictures left by one test cannot be
// taken for another's.
class QvxArtTest : public ::testing::Test {
 protected:
  QvxArtTest() {
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and not a literal.
    char pattern[] = "/tmp/qvx-art-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~QvxArtTest() override { std::filesystem::remove_all(dir_); }

  // The line end also follows the last line. A test passes "\r\n" to write a grid with DOS line
  // ends.
  static void WriteLines(const std::string& path, const std::vector<std::string>& lines,
                         const char* end = "\n") {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << end;
  }

  // Writes the grids and runs the tool; the output holds what it printed.
  int Build(const Grids& g, std::string& output) {
    WriteLines(dir_ + "/glyphs.txt", g.Glyphs);
    WriteLines(dir_ + "/fg.txt", g.Foreground);
    WriteLines(dir_ + "/bg.txt", g.Background);
    return Run(dir_ + "/glyphs.txt " + dir_ + "/fg.txt " + dir_ + "/bg.txt " + Screen(), output);
  }

  // Returns the exit code, or -1 if the command did not exit normally. The arguments go through
  // the shell unquoted, so paths in them must hold no blanks or shell characters. Standard error
  // is joined to the output, which is how the tests see the messages.
  static int Run(const std::string& arguments, std::string& output) {
    FILE* p = popen((ArtTool + " " + arguments + " 2>&1").c_str(), "r");
    // Cleared first, so a caller can use one string for several runs and compare it whole.
    output.clear();
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    // The loop above has read to the end of the output by now; closing earlier could end the tool
    // with a broken pipe and change its status.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Screen() const { return dir_ + "/screen.bin"; }

  std::string dir_;
};

TEST_F(QvxArtTest, BuildsTheFourThousandBytesCellByCell) {
  Grids g = FixedCellsOnly();
  // The line grows to 84 bytes but still holds 80 characters, and it is characters that the tool
  // counts.
  g.Glyphs[0].replace(0, 3, "\u2588\u2591A");  // full block, light shade, A
  g.Foreground[0].replace(0, 3, "Ec9");
  // An attribute is the background digit times 16 plus the foreground digit: 1 and E give 1Eh, 6
  // and c give 6Ch. The small c shows that lower-case digits are taken.
  g.Background[0].replace(0, 3, "167");
  // The row is cut to a single glyph; its other 79 cells count as blanks.
  g.Glyphs[22] = "\u263A";  // code 1
  g.Glyphs.resize(23);      // the last two rows left out: blank
  std::string output;
  ASSERT_EQ(Build(g, output), 0) << output;

  std::string screen = ReadHostFile(Screen());
  ASSERT_EQ(screen.size(), 4000u);
  auto cell = [&](int column, int row) {
    // Two bytes per cell, character first, row after row: cell (80, 25) is at 2 * (24 * 80 + 79) =
    // 3998, the last pair of the 4000 bytes.
    size_t at = 2 * ((row - 1) * 80 + (column - 1));
    // Without the casts a code above 127, such as 219, would come out negative where char is
    // signed.
    return std::pair<int, int>(static_cast<uint8_t>(screen[at]), static_cast<uint8_t>(screen[at + 1]));
  };
  EXPECT_EQ(cell(1, 1), Cell(219, 0x1E));
  EXPECT_EQ(cell(2, 1), Cell(176, 0x6C));
  EXPECT_EQ(cell(3, 1), Cell('A', 0x79));
  EXPECT_EQ(cell(4, 1), Cell(' ', 0x07));
  EXPECT_EQ(cell(1, 23), Cell(1, 0x07));
  EXPECT_EQ(cell(40, 10), Cell(254, 0x04));
  EXPECT_EQ(cell(41, 10), Cell(' ', 0x04));
  EXPECT_EQ(cell(62, 11), Cell('u', 0x05));
  EXPECT_EQ(cell(45, 16), Cell('>', 0x04));
  // Row 25 was left out of the glyph grid only, so its blanks still take their colours from the
  // other two grids.
  EXPECT_EQ(cell(80, 25), Cell(' ', 0x07));
}

TEST_F(QvxArtTest, GlyphLinesMayLoseTrailingBlanksAndUseCrLf) {
  Grids g = FixedCellsOnly();
  // For a line of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole line is erased.
  for (std::string& line : g.Glyphs) line.erase(line.find_last_not_of(' ') + 1);
  WriteLines(dir_ + "/glyphs.txt", g.Glyphs, "\r\n");
  WriteLines(dir_ + "/fg.txt", g.Foreground, "\r\n");
  WriteLines(dir_ + "/bg.txt", g.Background);
  std::string output;
  // Calls Run directly, because Build would write the grids again with plain LF ends.
  EXPECT_EQ(Run(dir_ + "/glyphs.txt " + dir_ + "/fg.txt " + dir_ + "/bg.txt " + Screen(), output), 0)
      << output;
  EXPECT_EQ(ReadHostFile(Screen()).size(), 4000u);
}

// Spoil is a plain function pointer, so the lambdas in the table must capture nothing. Message is
// a part of the expected output; where it ends in a line feed, nothing more may follow on that
// line.
struct FaultCase {
  const char* What;
  void (*Spoil)(Grids&);
  const char* Message;
};

TEST_F(QvxArtTest, RefusesFaultyGridsWithTheirPlace) {
  // Places count from 1 and in characters: index 4 of Glyphs[1] is reported as 2:5. The overlong
  // case spells 'A' (41h) as the two bytes C1 81, which UTF-8 forbids. When both colours of a cell
  // are wrong, the message names the foreground file.
  const FaultCase Cases[] = {
      {"a glyph line of 81 cells", [](Grids& g) { g.Glyphs[2] += "x"; },
       "glyphs.txt:3:81: the line holds more than 80 characters"},
      {"a character outside code page 437", [](Grids& g) { g.Glyphs[1].replace(4, 1, "\u20AC"); },
       "glyphs.txt:2:5: U+20AC is not a glyph of code page 437"},
      {"bytes that are not UTF-8", [](Grids& g) { g.Glyphs[0][9] = '\xFF'; },
       "glyphs.txt:1:10: the line is not valid UTF-8"},
      {"an overlong form of a letter", [](Grids& g) { g.Glyphs[0].replace(9, 1, "\xC1\x81"); },
       "glyphs.txt:1:10: the line is not valid UTF-8"},
      {"26 glyph lines", [](Grids& g) { g.Glyphs.push_back("x"); }, "glyphs.txt: the grid has 26 lines"},
      {"a colour line of 79 digits", [](Grids& g) { g.Foreground[4].pop_back(); },
       "fg.txt:5: the line holds 79 characters"},
      {"a letter that is no digit", [](Grids& g) { g.Foreground[0][0] = 'G'; },
       "fg.txt:1:1: 'G' is not a hexadecimal digit"},
      {"a blinking background", [](Grids& g) { g.Background[20][30] = '8'; },
       "bg.txt:21:31: colour 8 is above 7"},
      {"24 colour lines", [](Grids& g) { g.Background.pop_back(); }, "bg.txt: the grid has 24 lines"},
      {"a marker in the wrong colour", [](Grids& g) { g.Foreground[9][39] = 'C'; },
       "/fg.txt:10:40: the \"user input\" marker (cell (40, 10)): (40, 10) holds character 254 in 0Ch "
       "instead of "
       "character 254 in 04h\n"},
      {"a marker in the wrong colours",
       [](Grids& g) { g.Foreground[9][39] = 'C', g.Background[9][39] = '1'; },
       "/fg.txt:10:40: the \"user input\" marker (cell (40, 10)): (40, 10) holds character 254 in 1Ch "
       "instead "
       "of character 254 in 04h; "},
      // Byte 43 of the line is column 42: the marker before it takes three bytes.
      {"a label changed", [](Grids& g) { g.Glyphs[11].replace(43, 1, "E"); },
       "/glyphs.txt:12:42: the \"erasing temp\" label (columns 42 to 53 of row 12): (42, 12) holds 'E' in "
       "05h instead "
       "of "
       "'e' in 05h\n"},
      {"art in the message window", [](Grids& g) { g.Glyphs[15].replace(79, 1, "\u2588"); },
       "/glyphs.txt:16:80: the message window (columns 46 to 80, rows 14 to 18): (80, 16) holds character "
       "219 in 0Fh "
       "instead of ' ' in 0Fh\n"},
      {"a prompt missing", [](Grids& g) { g.Glyphs[17][44] = ' '; },
       "/glyphs.txt:18:45: the message window's prompts (column 45, rows 14 to 18): (45, 18) holds ' ' in "
       "04h instead "
       "of "
       "'>' in 04h\n"},
      {"a coloured header row", [](Grids& g) { g.Background[6][35] = '1'; },
       "/bg.txt:7:36: the header and the destination row (columns 36 to 80, rows 7 to 8): (36, 7) holds ' ' "
       "in "
       "1Fh "
       "instead of ' ' in 0Fh\n"},
      {"two prompts missing", [](Grids& g) { g.Glyphs[13][44] = g.Glyphs[17][44] = ' '; },
       "/glyphs.txt:14:45: the message window's prompts (column 45, rows 14 to 18): 2 cells differ, the "
       "first (45, 14) "
       "holds ' ' in 04h instead of '>' in 04h\n"},
  };
  for (const FaultCase& c : Cases) {
    SCOPED_TRACE(c.What);
    // Removed before the run, so a picture that an earlier case wrongly produced cannot fail this
    // one as well.
    std::filesystem::remove(Screen());
    Grids g = FixedCellsOnly();
    c.Spoil(g);
    std::string output;
    EXPECT_EQ(Build(g, output), 1);
    EXPECT_NE(output.find(c.Message), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(Screen()));
    // A refused picture must leave neither the output nor a half-written file beside it.
    EXPECT_FALSE(std::filesystem::exists(Screen() + ".partial"));
  }
}

// A picture that keeps none of the fixed cells: one line for each region the
// installer relies on, not one for each of its hundreds of cells.
TEST_F(QvxArtTest, APictureWithoutTheFixedCellsGetsALinePerRegion) {
  Grids blank{std::vector<std::string>(25, std::string(80, ' ')),
              std::vector<std::string>(25, std::string(80, '7')),
              std::vector<std::string>(25, std::string(80, '0'))};
  std::string output;
  EXPECT_EQ(Build(blank, output), 1);
  std::vector<std::string> lines;
  // Only text closed by a line feed becomes a line; an unfinished tail would be dropped.
  for (size_t from = 0, end; (end = output.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(output.substr(from, end - from));
  const char* const regions[] = {"marker", "gap after", "label"};
  const char* const stages[] = {"user input",      "validation",   "path creation",
                                "unpacking files", "erasing temp", "done!"};
  std::vector<std::string> expected;
  // Stages are the outer loop, so the three lines of a stage come together: 6 * 3 lines and the 3
  // below make 21, and the order counts.
  for (const char* stage : stages)
    for (const char* region : regions)
      expected.push_back(std::string(region) == "gap after"
                             ? std::string("the gap after the \"") + stage + "\" marker"
                             : std::string("the \"") + stage + "\" " + region);
  expected.push_back("the message window's prompts");
  expected.push_back("the message window");
  expected.push_back("the header and the destination row");
  // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
  ASSERT_EQ(lines.size(), expected.size()) << output;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("qvx-art: " + dir_ + "/", 0), 0u) << lines[i];
    // The closing " (" keeps "the message window" from matching the line about "the message
    // window's prompts".
    EXPECT_NE(lines[i].find(": " + expected[i] + " ("), std::string::npos) << lines[i];
  }
  // The window's 35 * 5 = 175 cells are blank as they should be and differ in colour alone, yet
  // all of them count.
  EXPECT_NE(output.find("the message window (columns 46 to 80, rows 14 to 18): 175 cells differ, the first "
                        "(46, 14) holds ' ' in 07h instead of ' ' in 0Fh"),
            std::string::npos)
      << output;
  EXPECT_FALSE(std::filesystem::exists(Screen()));
}

TEST_F(QvxArtTest, UsageAndHelp) {
  std::string output;
  // A wrong command line ends with 2, while a fault in the files ends with 1.
  EXPECT_EQ(Run("", output), 2);
  EXPECT_NE(output.find("usage: qvx-art GLYPHS FOREGROUND BACKGROUND OUTPUT"), std::string::npos);
  // A command line short of operands names the ones it lacks.
  struct Short {
    const char* Arguments;
    const char* Message;
  };
  // The operands name no real files: the command line is judged before any of them is opened.
  const Short shorts[] = {
      {"g",
       "qvx-art: missing FOREGROUND (the foreground colour grid), BACKGROUND (the background colour grid) "
       "and OUTPUT (the picture file to write)\n"},
      {"g f b", "qvx-art: missing OUTPUT (the picture file to write)\n"},
      {"g f b o x", "qvx-art: one operand too many: 'x'\n"},
      {"-x g f b", "qvx-art: unknown option '-x'\n"},
  };
  for (const Short& c : shorts) {
    EXPECT_EQ(Run(c.Arguments, output), 2) << c.Arguments;
    // The whole output is compared, so the message must come first and the two usage lines
    // directly after it.
    EXPECT_EQ(output, std::string(c.Message) +
                          "usage: qvx-art GLYPHS FOREGROUND BACKGROUND OUTPUT\nTry 'qvx-art --help'.\n");
  }
  EXPECT_EQ(Run("--help", output), 0);
  EXPECT_NE(output.find("usage:"), std::string::npos);
  EXPECT_EQ(Run("/nonexistent/g /nonexistent/f /nonexistent/b " + Screen(), output), 1);
  EXPECT_NE(output.find("qvx-art: cannot read /nonexistent/g"), std::string::npos);
}

// Host failures name the path and the reason, and end with exit code 1.
TEST_F(QvxArtTest, HostErrorsAreMessagesThatNameThePath) {
  // Leaves three good grids in the folder, so that in each case below just one path is at fault.
  Grids g = FixedCellsOnly();
  std::string output;
  ASSERT_EQ(Build(g, output), 0) << output;
  // The link points to itself, so following it ends in the system's "too many levels" error.
  std::filesystem::create_symlink("loop", dir_ + "/loop");
  std::filesystem::create_directory(dir_ + "/folder");
  int fd = open((dir_ + "/huge.txt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  // 1 << 36 is the 68719476736 bytes the message quotes. Growing the file with ftruncate writes no
  // data, so the test does not need that much disk space.
  EXPECT_EQ(ftruncate(fd, int64_t{1} << 36), 0);
  close(fd);
  // Linux file systems commonly limit a name to 255 bytes, which 300 exceeds.
  const std::string longName = dir_ + "/" + std::string(300, 'n');
  // The trailing blanks separate the operands when the strings are joined into a command line.
  const std::string fg = dir_ + "/fg.txt ", bg = dir_ + "/bg.txt ";
  struct Case {
    std::string Arguments;
    std::string Message;
  };
  // The first four cases spoil the glyph operand, the last three the output operand.
  const Case cases[] = {
      {dir_ + "/folder " + fg + bg + Screen(), "qvx-art: cannot read " + dir_ + "/folder: it is a directory"},
      {dir_ + "/loop " + fg + bg + Screen(),
       "qvx-art: cannot read " + dir_ + "/loop: Too many levels of symbolic links"},
      {longName + " " + fg + bg + Screen(), "qvx-art: cannot read " + longName + ": File name too long"},
      {dir_ + "/huge.txt " + fg + bg + Screen(),
       "qvx-art: cannot read " + dir_ +
           "/huge.txt: it holds 68719476736 bytes, more than a grid of 80x25 "
           "cells takes"},
      {dir_ + "/glyphs.txt " + fg + bg + dir_ + "/none/screen.bin",
       "qvx-art: cannot write " + dir_ + "/none/screen.bin: No such file or directory"},
      {dir_ + "/glyphs.txt " + fg + bg + dir_ + "/folder",
       "qvx-art: cannot write " + dir_ + "/folder: Is a directory"},
      {dir_ + "/glyphs.txt " + fg + bg + longName,
       "qvx-art: cannot write " + longName + ": File name too long"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Arguments, output), 1) << c.Arguments;
    EXPECT_EQ(output, c.Message + "\n") << c.Arguments;
  }
}

TEST_F(QvxArtTest, TheSamplePictureIsBuiltFromPackageArt) {
  std::string output;
  std::string art = QVX_SOURCE_DIR "/package/art/";
  ASSERT_EQ(Run(art + "glyphs.txt " + art + "foreground.txt " + art + "background.txt " + Screen(), output),
            0)
      << output;
  // The package build must already have staged its picture from these same art files; a stage
  // older than the art fails here.
  EXPECT_EQ(ReadHostFile(Screen()), ReadHostFile(QVX_BUILD_DIR "/package-stage/art/screen.bin"));
}

}  // namespace
}  // namespace qvx::testing
