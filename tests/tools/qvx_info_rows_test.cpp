// How qvx-info turns a file into screen rows: line ends, tabs, long lines,
// and files too large to be held whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tools/qvx-info/text_rows.h"

namespace qvx::info {
namespace {

using qvx::testing::TestMachine;

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string RowString(const Row& r) { return std::string(reinterpret_cast<const char*>(r.Cells), r.Length); }

// Every row of the file, read a page at a time as the viewer does.
std::vector<std::string> AllRows(TextRows& t) {
  FindRows(t, INT32_MAX);
  std::vector<std::string> rows;
  static Row page[23];
  for (int32_t first = 0; first < t.KnownRows; first += 23) {
    int n = ReadRows(t, first, page, 23);
    for (int i = 0; i < n && first + i < t.KnownRows; ++i) rows.push_back(RowString(page[i]));
  }
  return rows;
}

TextRows Rows;

class TextRowsTest : public ::testing::Test {
 protected:
  TestMachine Machine;

  std::vector<std::string> RowsOf(const std::string& bytes) {
    WriteHostFile(Machine.DriveC + "/T.TXT", bytes);
    OpenTextRows(Rows, FileName("C:\\T.TXT"));
    EXPECT_EQ(Rows.Error, 0);
    std::vector<std::string> rows = AllRows(Rows);
    CloseTextRows(Rows);
    return rows;
  }
};

struct RowCase {
  const char* Title;
  std::string Bytes;
  std::vector<std::string> Rows;
};

TEST_F(TextRowsTest, LineEndsTabsAndLongLines) {
  const std::string eighty(80, 'x');
  const std::vector<RowCase> cases = {
      {"empty file", "", {}},
      {"no line end at the end", "abc", {"abc"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF alone", "one\ntwo", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"empty lines", "\r\n\r\n\nx", {"", "", "", "x"}},
      {"tab to the next eighth column", "a\tb\t\tc", {"a       b               c"}},
      {"tab at the right edge fills the row",
       std::string(78, '-') + "\tz",
       {std::string(78, '-') + "  ", "z"}},
      {"a line of exactly 80 columns is one row", eighty + "\r\nnext", {eighty, "next"}},
      {"a longer line goes on in the next row", eighty + "yz\n", {eighty, "yz"}},
      {"a line of 160 columns is two rows", eighty + eighty + "\n", {eighty, eighty}},
      {"control bytes are glyphs",
       std::string("\x01\x1a\x07\x08\x1b\xff", 6),
       {std::string("\x01\x1a\x07\x08\x1b\xff", 6)}},
      {"CR LF split by a full row stays one line end", eighty + "\r\n", {eighty}},
  };
  for (const RowCase& c : cases) EXPECT_EQ(RowsOf(c.Bytes), c.Rows) << c.Title;
}

TEST_F(TextRowsTest, AMissingFileHasNoRowsAndSaysWhy) {
  OpenTextRows(Rows, FileName("C:\\NONE.TXT"));
  EXPECT_EQ(Rows.Error, 2);
  EXPECT_TRUE(Rows.AllKnown);
  EXPECT_EQ(Rows.KnownRows, 0);
  CloseTextRows(Rows);
}

// A file of numbered lines, more than the row table can mark one by one.
std::string NumberedLines(int count) {
  std::string s;
  char line[32];
  for (int i = 0; i < count; ++i) {
    snprintf(line, sizeof line, "%07d\r\n", i);
    s += line;
  }
  return s;
}

TEST_F(TextRowsTest, ALargeFileIsFoundAsFarAsNeededAndReachedAnywhere) {
  constexpr int Lines = 300000;  // 2.7 MB, above the size that is counted at once
  WriteHostFile(Machine.DriveC + "/BIG.TXT", NumberedLines(Lines));
  OpenTextRows(Rows, FileName("C:\\BIG.TXT"));
  ASSERT_EQ(Rows.Error, 0);
  EXPECT_FALSE(Rows.AllKnown);
  EXPECT_EQ(Rows.KnownRows, 0);

  FindRows(Rows, 47);
  EXPECT_EQ(Rows.KnownRows, 47);
  EXPECT_FALSE(Rows.AllKnown);

  FindRows(Rows, INT32_MAX);
  EXPECT_TRUE(Rows.AllKnown);
  EXPECT_EQ(Rows.KnownRows, Lines);
  // The table of row starts stayed within its size by marking fewer rows.
  EXPECT_LE(Rows.MarkCount, RowMarks);
  EXPECT_GT(Rows.Stride, 16);

  Row page[3];
  for (int32_t r : {0, 1, 4095, 65536, 123457, Lines - 3}) {
    ASSERT_EQ(ReadRows(Rows, r, page, 3), 3) << r;
    char want[32];
    snprintf(want, sizeof want, "%07d", r);
    EXPECT_EQ(RowString(page[0]), want);
    snprintf(want, sizeof want, "%07d", r + 2);
    EXPECT_EQ(RowString(page[2]), want);
    EXPECT_EQ(RowOffset(Rows, r), r * 9);
  }
  EXPECT_EQ(ReadRows(Rows, Lines - 1, page, 3), 1);
  CloseTextRows(Rows);
}

TEST_F(TextRowsTest, AFileThatShrinksWhileReadEndsWhereItsBytesEnd) {
  std::string path = Machine.DriveC + "/SHRINK.TXT";
  WriteHostFile(path, NumberedLines(200000));
  OpenTextRows(Rows, FileName("C:\\SHRINK.TXT"));
  ASSERT_FALSE(Rows.AllKnown);
  ASSERT_EQ(truncate(path.c_str(), 9 * 10 + 4), 0);
  FindRows(Rows, INT32_MAX);
  EXPECT_TRUE(Rows.AllKnown);
  EXPECT_EQ(Rows.KnownRows, 11);
  EXPECT_EQ(Rows.Error, 0);
  Row last[2];
  ASSERT_EQ(ReadRows(Rows, 10, last, 2), 1);
  EXPECT_EQ(RowString(last[0]), "0000");
  CloseTextRows(Rows);
}

TEST_F(TextRowsTest, ASmallFileIsCountedWhenOpened) {
  WriteHostFile(Machine.DriveC + "/S.TXT", NumberedLines(1000));
  OpenTextRows(Rows, FileName("C:\\S.TXT"));
  EXPECT_TRUE(Rows.AllKnown);
  EXPECT_EQ(Rows.KnownRows, 1000);
  CloseTextRows(Rows);
}

// Where each row begins, by the rules taken one byte at a time.
std::vector<int32_t> RowStarts(const std::string& s) {
  std::vector<int32_t> starts;
  size_t i = 0;
  while (i < s.size()) {
    starts.push_back(static_cast<int32_t>(i));
    int column = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '\n') {
        ++i;
        break;
      }
      if (c == '\r') {
        ++i;
        if (i < s.size() && s[i] == '\n') ++i;
        break;
      }
      if (column == 80) break;
      ++i;
      column = c == '\t' ? std::min(80, (column / 8 + 1) * 8) : column + 1;
    }
  }
  return starts;
}

// Texts of several megabytes, so that rows meet the ends of the blocks read:
// lines of every length around a row's width, made of plain bytes, tabs,
// lone CRs and control bytes, ended by LF or CR LF.
std::string MixedText(uint32_t seed, int tabsIn, int longIn, bool crlf) {
  std::mt19937 random(seed);
  std::string s;
  while (s.size() < (5u << 19)) {
    int length = random() % longIn == 0 ? static_cast<int>(random() % 400) : static_cast<int>(random() % 90);
    for (int i = 0; i < length; ++i) {
      auto pick = static_cast<unsigned>(random() % 1000);
      if (pick < static_cast<unsigned>(tabsIn)) {
        s += '\t';
      } else if (pick == 999) {
        s += '\r';
      } else if (pick == 998) {
        s += static_cast<char>(random() % 14);
      } else {
        s += static_cast<char>(' ' + random() % 95);
      }
    }
    s += crlf ? "\r\n" : "\n";
  }
  return s;
}

// Found a few thousand rows at a time or all at once, the rows begin where the rules say:
// their number, and where each of a spread of them begins.
TEST_F(TextRowsTest, RowsFoundInStepsOrAtOnceBeginWhereTheRulesSay) {
  struct Mix {
    uint32_t Seed;
    int TabsIn;  // per thousand bytes
    int LongIn;  // one line in this many is long
    bool Crlf;
  };
  for (Mix mix : {Mix{1, 0, 50, true}, Mix{2, 0, 3, false}, Mix{3, 30, 20, true}, Mix{4, 200, 4, false},
                  Mix{5, 5, 1000000, true}}) {
    std::string text = MixedText(mix.Seed, mix.TabsIn, mix.LongIn, mix.Crlf);
    std::vector<int32_t> starts = RowStarts(text);
    auto count = static_cast<int32_t>(starts.size());
    WriteHostFile(Machine.DriveC + "/MIX.TXT", text);
    for (bool stepwise : {false, true}) {
      std::string what = "mix " + std::to_string(mix.Seed) + (stepwise ? ", step by step" : ", at once");
      OpenTextRows(Rows, FileName("C:\\MIX.TXT"));
      std::mt19937 steps(mix.Seed);
      if (stepwise) {
        for (int32_t want = 1; !Rows.AllKnown; want += static_cast<int32_t>(steps() % 3000)) {
          FindRows(Rows, want);
          if (!Rows.AllKnown) {
            ASSERT_EQ(Rows.KnownRows, want) << what;
          }
        }
      }
      FindRows(Rows, INT32_MAX);
      ASSERT_EQ(Rows.KnownRows, count) << what;
      for (int32_t r = 0; r < count; r += 1 + static_cast<int32_t>(steps() % 4000))
        ASSERT_EQ(RowOffset(Rows, r), starts[static_cast<size_t>(r)]) << what << ", row " << r;
      EXPECT_EQ(RowOffset(Rows, count - 1), starts.back()) << what;
      CloseTextRows(Rows);
    }
  }
}

}  // namespace
}  // namespace qvx::info
