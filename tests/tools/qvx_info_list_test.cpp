// Which files qvx-info lists, in which order, and how the list looks and
// moves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_modes.h"
#include "tests/support/golden_screen.h"
#include "tests/support/test_machine.h"
#include "tools/qvx-info/file_list.h"
#include "tools/qvx-info/layout.h"
#include "tools/qvx-info/list_view.h"

namespace qvx::info {
namespace {

using qvx::testing::TestMachine;

// The tests share this list and folder within one process, so an earlier test's files are still
// here when the next begins. ListFolder has to overwrite them, and a folder that is gone must
// bring Count back to 0.
FileList List;
Folder Here;

class FileListTest : public ::testing::Test {
 protected:
  TestMachine Machine;

  // The mode is set last: the temporary stream closes at the end of its statement, so the bytes
  // are written even when the mode is 0000, and the umask has no say in the result.
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::string path = Machine.DriveC + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
  }
  void List_() {
    UseFolder(Here, String("C:\\"));
    ListFolder(Here, List);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < List.Count; ++i)
      names.emplace_back(reinterpret_cast<const char*>(List.Files[i].Name.Chars), List.Files[i].Name.Size());
    return names;
  }
};

TEST_F(FileListTest, ListsReadableFilesButNotProgramsHiddenOnesOrDirectories) {
  Write("README.TXT", "  \r\n\r\n\t  Hello there   \r\nmore\r\n");
  Write("a.txt", "alpha");
  Write("B.DIZ", "");
  Write("PROG.EXE", "MZ", 0644);
  Write("RUN.bat", "@echo off");
  Write("TOOL.COM", "x");
  Write("script", "#!/bin/sh\n", 0755);
  Write(".hidden", "x");
  Write("\x01X.TXT", "x");
  Write("a:b.txt", "x");
  // These two names mark the limit: 79 characters are listed, 80 are left out without setting Cut
  // or Error.
  Write(std::string(79, 'Z'), "long");
  Write(std::string(80, 'Y'), "too long");
  mkdir((Machine.DriveC + "/SUB.TXT").c_str(), 0755);
  // A link counts as what it points to: LINK.TXT is listed with the text of a.txt, and the
  // dangling one is left out.
  symlink("a.txt", (Machine.DriveC + "/LINK.TXT").c_str());
  symlink("gone", (Machine.DriveC + "/DANGLING.TXT").c_str());

  List_();
  EXPECT_EQ(List.Error, 0);
  EXPECT_FALSE(List.Cut);
  // The order ignores case: by byte value a.txt would come last, after the Z name.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"a.txt", "B.DIZ", "LINK.TXT", "README.TXT", std::string(79, 'Z')}));
  EXPECT_EQ(List.Files[0].Size, 5);
  // Size counts every byte, blanks and line ends too: 4 + 2 + 19 + 6 for the four lines makes 31.
  EXPECT_EQ(List.Files[3].Size, 31);
  // The first line that holds text, without the blanks around it.
  EXPECT_EQ(List.Files[3].Summary, "Hello there");
  EXPECT_EQ(List.Files[0].Summary, "alpha");
  EXPECT_EQ(List.Files[2].Summary, "alpha");
  EXPECT_TRUE(List.Files[1].Summary.Empty());
}

// Run in a child that meets file modes, so that the superuser runs it too.
TEST_F(FileListTest, AFileThatCannotBeOpenedIsListedWithTheReason) {
  Write("SECRET.TXT", "x", 0000);
  // The child fills its own copy of List, which the parent cannot see, so the finding travels in
  // the exit code: 0 for one file with error 5, 1 for anything else, 2 when the file modes could
  // not be put in force. _exit skips destructors, which leaves Machine's to the parent.
  EXPECT_EXIT(
      {
        if (!testing::MeetFileModes()) _exit(2);
        List_();
        _exit(List.Count == 1 && List.Files[0].Error == 5 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FileListTest, AFileThatCannotBeReadShowsWhyInPlaceOfItsFirstLine) {
  static FileList list;
  list.Count = 2;
  list.Files[0].Name = FileName("LOCKED.TXT");
  list.Files[0].Error = 5;
  list.Files[1].Name = FileName("OTHER.TXT");
  list.Files[1].Error = 161;
  UseFolder(Here, String("C:\\"));
  DrawListPage(Here, list, ListPage{});
  // These 30 cells end just before the closing bracket; the 29 read from the next row take in the
  // bracket and the blank after it.
  EXPECT_EQ(Machine.RowText(FirstListRow, SummaryColumn, 30), "(cannot be read: access denied");
  // Attr takes the column first, RowText the row. A fresh ListPage chooses file 0, so the bar's
  // colour replaces the note's here.
  EXPECT_EQ(Machine.Attr(SummaryColumn + 1, FirstListRow), Selected);
  EXPECT_EQ(Machine.RowText(FirstListRow + 1, SummaryColumn, 29), "(cannot be read: read fault) ");
  EXPECT_EQ(Machine.Attr(SummaryColumn + 1, FirstListRow + 1), NoteText);
}

TEST_F(FileListTest, AFullListKeepsTheFirstNamesWhateverTheOrderOnDisk) {
  char name[32];
  // Writes MaxListed + 5 files, highest number first, so that keeping the first ones created would
  // give the wrong list. Numbers of three digits sort as names in the order of their values.
  for (int i = MaxListed + 4; i >= 0; --i) {
    snprintf(name, sizeof name, "F%03d.TXT", i);
    Write(name, "x");
  }
  List_();
  EXPECT_TRUE(List.Cut);
  ASSERT_EQ(List.Count, MaxListed);
  EXPECT_EQ(List.Files[0].Name, "F000.TXT");
  snprintf(name, sizeof name, "F%03d.TXT", MaxListed - 1);
  EXPECT_EQ(List.Files[MaxListed - 1].Name, name);
}

TEST_F(FileListTest, AFolderThatIsGoneSaysSo) {
  UseFolder(Here, String("C:\\NOWHERE"));
  ListFolder(Here, List);
  EXPECT_NE(List.Error, 0);
  EXPECT_EQ(List.Count, 0);
  DrawListPage(Here, List, ListPage{});
  EXPECT_EQ(Machine.RowText(FirstListRow, 2, 43), "This folder cannot be read: file not found.");
}

// The title bar with the folder and the count, the column heads, the files
// in light red, magenta and white with the red bar on the chosen one (the
// second), and the help bar, white keys and grey words on red.
TEST_F(FileListTest, TheListShowsNameSizeAndFirstLineWithTheBarOnTheChosenFile) {
  Write("ABOUT.TXT", "What QVX is\r\n");
  Write("FILES.TXT", std::string(12345, 'f'));
  List_();
  DrawListPage(Here, List, ListPage{1, 0});
  EXPECT_TRUE(testing::ScreenIs(R"(
 QVX-INFO │ C:\                                                         2 files
  File                       Bytes  First line
  ABOUT.TXT                     13  What QVX is
  FILES.TXT                 12,345  ffffffffffffffffffffffffffffffffffffffffffff




















 ↑↓ choose  Enter read  Esc quit
4F4F4F4F4F4F4F4F4F4F474F
0F0F050505050F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F05050505050F0F050505050505050505050F
0F0F0C0C0C0C0C0C0C0C0C0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F05050F
4F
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
4F4F4F4F4747474747474F4F4F4F4F4F4F4F474747474F4F4F4F4F4F474747474F
cursor 1 1 06 07
)"));
}

TEST_F(FileListTest, AnEmptyFolderSaysThereIsNothingToRead) {
  List_();
  DrawListPage(Here, List, ListPage{});
  EXPECT_EQ(Machine.RowText(FirstListRow, 2, 39), "There are no text files in this folder.");
  // Columns count from 1: the text fills 73 to 79 and column 80 stays blank.
  EXPECT_EQ(Machine.RowText(TitleRow, 73, 7), "0 files");
}

// The title keeps two cells between what it shows and the place at its
// right end; a path too long for that is cut from the left behind a mark.
TEST_F(FileListTest, TheTitleKeepsAGapBeforeThePlaceAndCutsALongPathFromTheLeft) {
  struct Case {
    std::string What, Place, Row;
  };
  // This path takes 59 cells. The row spends 12 on the program's name and the bar, 2 on the gap
  // and 1 on the last blank. Beside an 8-cell place 57 are left, the mark and 56 of the path;
  // beside the 32-cell place 33 are left, the mark and 32.
  const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG";
  const std::vector<Case> cases = {
      {"C:\\QVX\\DOCS", "12 files", " QVX-INFO \xb3 C:\\QVX\\DOCS" + std::string(48, ' ') + "12 files "},
      // 57 cells between the bar and the gap: the path fits exactly.
      {deep.substr(deep.size() - 57), "12 files",
       " QVX-INFO \xb3 " + deep.substr(deep.size() - 57) + "  12 files "},
      {deep, "12 files", " QVX-INFO \xb3 \xae" + deep.substr(deep.size() - 56) + "  12 files "},
      {deep, "1,234 files shown, more left out",
       " QVX-INFO \xb3 \xae" + deep.substr(deep.size() - 32) + "  1,234 files shown, more left out "},
  };
  for (const Case& c : cases) {
    DrawTitle(c.What.c_str(), c.Place.c_str());
    EXPECT_EQ(Machine.RowText(TitleRow), c.Row) << c.What << " | " << c.Place;
  }
}

TEST_F(FileListTest, ADeepFolderKeepsItsLastNamesApartFromTheCount) {
  // 56 characters, just what fits after the mark beside "12 files": of the whole path only the
  // drive and its backslash are lost.
  std::string below = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GG";
  ASSERT_EQ(std::system(("mkdir -p " + Machine.DriveC + "/" + below).c_str()), 0);
  for (int n = 1; n <= 12; ++n) Write(below + "/FILE" + std::to_string(n) + ".TXT", "x");
  UseFolder(Here, String("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG"));
  ListFolder(Here, List);
  DrawListPage(Here, List, ListPage{});
  EXPECT_EQ(Machine.RowText(TitleRow),
            " QVX-INFO \xb3 \xae"
            "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG  12 files ");
}

TEST_F(FileListTest, ALongNameIsCutWithAMark) {
  Write("A-RATHER-LONG-NAME-INDEED.TXT", "x");
  List_();
  DrawListPage(Here, List, ListPage{});
  // The name has 29 characters; the 18 cells of NameWidth hold 17 of them and the mark.
  EXPECT_EQ(Machine.RowText(FirstListRow + 1 - 1, 3, NameWidth), "A-RATHER-LONG-NAM\xaf");
}

struct MoveCase {
  std::vector<int> Keys;
  int Chosen;
  int Top;
};

TEST(ListPageMoves, KeysMoveTheBarAndThePageFollows) {
  static FileList thirty;
  thirty.Count = 30;
  for (int i = 0; i < 30; ++i) {
    char name[32];
    // Files 0 to 19 begin with A and 20 to 29 with N, so a letter key has several names to step
    // through.
    snprintf(name, sizeof name, "%c%02d.TXT", i < 20 ? 'A' : 'N', i);
    thirty.Files[i].Name = FileName(name);
  }
  // A page shows 22 files, so Top ends at 30 - 22 = 8. Page Down goes from 0 to 22 and moves Top
  // to 1, just enough to show it; a second one stops at 29. Page Up from 29 gives 7, above Top, so
  // Top becomes 7 as well. A letter, in either case, goes to the next name that begins with it:
  // 'N' then 'n' gives 20, then 21, and from 29 the search wraps round to 20. 'z' matches nothing
  // and moves nothing.
  const std::vector<MoveCase> cases = {
      {{}, 0, 0},
      {{KeyDown}, 1, 0},
      {{KeyUp}, 0, 0},
      {{KeyEnd}, 29, 8},
      {{KeyEnd, KeyDown}, 29, 8},
      {{KeyEnd, KeyHome}, 0, 0},
      {{KeyPageDown}, 22, 1},
      {{KeyPageDown, KeyPageDown}, 29, 8},
      {{KeyEnd, KeyPageUp}, 7, 7},
      {{KeyEnd, KeyPageUp, KeyPageUp}, 0, 0},
      {{'n'}, 20, 0},
      {{'N', 'n'}, 21, 0},
      {{KeyEnd, 'N'}, 20, 8},
      {{'z'}, 0, 0},
      {{KeyEnd, 'a'}, 0, 0},
  };
  for (const MoveCase& c : cases) {
    ListPage page;
    for (int key : c.Keys) MoveListPage(thirty, page, key);
    EXPECT_EQ(page.Chosen, c.Chosen) << ::testing::PrintToString(c.Keys);
    EXPECT_EQ(page.Top, c.Top) << ::testing::PrintToString(c.Keys);
  }
}

}  // namespace
}  // namespace qvx::info
