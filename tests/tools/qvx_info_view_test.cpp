// Reading a file in qvx-info: which rows each key brings, the title's row
// count, and the lines shown for a file that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden_screen.h"
#include "tests/support/test_machine.h"
#include "tools/qvx-info/layout.h"
#include "tools/qvx-info/list_view.h"
#include "tools/qvx-info/text_view.h"

namespace qvx::info {
namespace {

using qvx::testing::TestMachine;

// Scan codes of the extended keys.
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, End = 79, Down = 80, PgDn = 81;

class TextViewTest : public ::testing::Test {
 protected:
  TestMachine Machine;

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Machine.DriveC + "/" + name, std::ios::binary) << bytes;
  }
  void Keys(const std::vector<uint8_t>& scans) {
    for (uint8_t s : scans) Machine.Host.TypeExtended(s);
    Machine.Host.Type("\x1b");
  }
  void View(const char* name) { ViewTextFile(FileName(name), FileName(name)); }
  // The end of the title bar, right-aligned before its last column.
  std::string TitleEnd(size_t n) const { return Machine.RowText(TitleRow).substr(79 - n, n); }
};

std::string Lines(int count) {
  std::string s;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    snprintf(line, sizeof line, "line %03d\r\n", i);
    s += line;
  }
  return s;
}

struct PageCase {
  std::vector<uint8_t> Keys;
  const char* FirstRow;
  const char* Place;
};

TEST_F(TextViewTest, KeysScrollAndPageWithinTheFile) {
  const std::vector<PageCase> cases = {
      {{}, "line 001", "rows 1-23 of 100"},
      {{Down}, "line 002", "rows 2-24 of 100"},
      {{Up}, "line 001", "rows 1-23 of 100"},
      {{PgDn}, "line 024", "rows 24-46 of 100"},
      {{PgDn, PgDn, PgDn, PgDn}, "line 078", "rows 78-100 of 100"},
      {{PgDn, PgDn, PgDn, PgDn, PgDn, Down}, "line 078", "rows 78-100 of 100"},
      {{End}, "line 078", "rows 78-100 of 100"},
      {{End, Up}, "line 077", "rows 77-99 of 100"},
      {{End, Home}, "line 001", "rows 1-23 of 100"},
      {{PgDn, Down, PgUp}, "line 002", "rows 2-24 of 100"},
      {{PgDn, PgUp, PgUp}, "line 001", "rows 1-23 of 100"},
  };
  Write("T.TXT", Lines(100));
  for (const PageCase& c : cases) {
    Keys(c.Keys);
    View("T.TXT");
    std::string keys = ::testing::PrintToString(c.Keys);
    EXPECT_EQ(Machine.RowText(FirstBodyRow, 1, 8), c.FirstRow) << keys;
    EXPECT_EQ(TitleEnd(strlen(c.Place)), c.Place) << keys;
  }
  // The last of 23 rows sits on row 24, right above the help bar.
  Keys({End});
  View("T.TXT");
  EXPECT_EQ(Machine.RowText(FirstBodyRow + BodyRows - 1, 1, 8), "line 100");
}

// The title bar with the file's name and the rows shown, the text in white
// on black, the help bar with the keys.
TEST_F(TextViewTest, TheTitleNamesTheFileAndTheHelpBarTheKeys) {
  Write("ABOUT.TXT", "What QVX is\r\n");
  Keys({});
  View("ABOUT.TXT");
  EXPECT_TRUE(testing::ScreenIs(R"(
 QVX-INFO │ ABOUT.TXT                                             rows 1-1 of 1
What QVX is






















 ↑↓ scroll  PgUp PgDn page  Home End start, end  Esc back
4F4F4F4F4F4F4F4F4F4F474F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
4F4F4F4F4747474747474F4F4F4F4F4F4F4F4F4F4F4F474747474F4F4F4F4F4F4F4F4F4F4F474747474747474747474F4F4F4F4F4F474747474F
cursor 1 1 06 07
)"));
}

TEST_F(TextViewTest, AShortFileDoesNotScroll) {
  Write("S.TXT", Lines(5));
  Keys({Down, PgDn, End});
  View("S.TXT");
  EXPECT_EQ(Machine.RowText(FirstBodyRow, 1, 8), "line 001");
  EXPECT_EQ(Machine.RowText(FirstBodyRow + 4, 1, 8), "line 005");
  EXPECT_EQ(Machine.RowText(FirstBodyRow + 5), std::string(80, ' '));
  EXPECT_EQ(TitleEnd(13), "rows 1-5 of 5");
}

// No row count in the title; the reason in light red and the way back.
TEST_F(TextViewTest, AMissingFileGetsAClearLine) {
  Keys({PgDn, End});
  View("GONE.TXT");
  EXPECT_TRUE(testing::ScreenIs(R"(
 QVX-INFO │ GONE.TXT

 GONE.TXT cannot be read: file not found.

 Press Esc to go back to the list.



















 ↑↓ scroll  PgUp PgDn page  Home End start, end  Esc back
4F4F4F4F4F4F4F4F4F4F474F
0F
0F0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0C0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
0F
4F4F4F4F4747474747474F4F4F4F4F4F4F4F4F4F4F4F474747474F4F4F4F4F4F4F4F4F4F4F474747474747474747474F4F4F4F4F4F474747474F
cursor 1 1 06 07
)"));
}

TEST_F(TextViewTest, AnEmptyFileSaysSo) {
  Write("E.TXT", "");
  Keys({});
  View("E.TXT");
  EXPECT_EQ(Machine.RowText(FirstBodyRow + 1, 2, 19), "This file is empty.");
}

TEST_F(TextViewTest, ALargeFileShowsHowFarInWhileItsEndIsUnknown) {
  std::string big;
  for (int i = 0; i < 140000; ++i) big += "0123456789\n";  // 1.5 MB
  Write("BIG.TXT", big);
  Keys({PgDn});
  View("BIG.TXT");
  EXPECT_EQ(TitleEnd(14), "rows 24-46  0%");
  Keys({End});
  View("BIG.TXT");
  EXPECT_EQ(TitleEnd(31), "rows 139,978-140,000 of 140,000");
}

// Files past 2 and 4 GiB (sparse, so they take no room): the size is not
// taken for a negative or a small one, and the page shows the file's start.
TEST_F(TextViewTest, AFileOfSeveralGibibytesShowsItsFirstPage) {
  struct Case {
    int64_t Size;
    const char* Place;
  };
  const Case cases[] = {
      {int64_t{3} << 30, "rows 2-24  0%"},
      {(int64_t{4} << 30) + 100, "rows 2-24  0%"},
  };
  for (const Case& c : cases) {
    Write("HUGE.TXT", "the first line\nthe second line\n");
    ASSERT_EQ(truncate((Machine.DriveC + "/HUGE.TXT").c_str(), c.Size), 0);
    Keys({Down});
    View("HUGE.TXT");
    EXPECT_EQ(Machine.RowText(FirstBodyRow, 1, 15), "the second line") << c.Size;
    EXPECT_EQ(TitleEnd(strlen(c.Place)), c.Place) << c.Size;
    // The rest of the page is rows of code 0, one row per 80 of them.
    EXPECT_EQ(Machine.RowText(FirstBodyRow + 22), std::string(80, '\0')) << c.Size;
  }
}

TEST_F(TextViewTest, TheListOpensTheChosenFileAndComesBackToIt) {
  Write("A.TXT", "first\r\n");
  Write("B.TXT", "second\r\n");
  static Folder here;
  UseFolder(here, String("C:\\"));
  // Down to B.TXT, read it, back, and leave.
  Machine.Host.TypeExtended(Down);
  Machine.Host.Type("\r");
  Machine.Host.Type("\x1b\x1b");
  BrowseFolder(here);
  EXPECT_EQ(Machine.RowText(FirstListRow + 1, 3, 5), "B.TXT");
  EXPECT_EQ(Machine.Attr(3, FirstListRow + 1), Selected);
}

}  // namespace
}  // namespace qvx::info
