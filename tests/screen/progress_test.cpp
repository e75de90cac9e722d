#include "screen/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulated/machine.h"
#include "platform/console.h"
#include "platform/directories.h"
#include "screen/picture.h"
#include "tests/screen/sample_picture.h"

namespace qvx::testing {
namespace {

constexpr const char* FinalMessage = "done!  press any key to exit! ";

PackageEntry Entry(const std::string& name, uint8_t kind) {
  PackageEntry e;
  e.ItemName.Assign(name.c_str());
  e.Kind = kind;
  e.DataSize = kind == FileKind ? 10 : 0;
  return e;
}

// The picture on screen and the progress cursor where the main sequence puts
// it, with the destination C:\GAMES current.
class ProgressTest : public ScreenTest {
 protected:
  void SetUp() override {
    UseSamplePicture();
    ShowScreenPicture();
    ProgressCursor = {43, 8};
    std::filesystem::create_directories(machine_.DriveC + "/GAMES/DOCS");
    ChangeDirectory(Destination);
  }

  void EnterDocs() { ChangeDirectory(String("C:\\GAMES\\DOCS")); }

  // The 32 cells of a window row, which must all be white on black.
  std::string WindowRow(int row) {
    for (int c = 47; c <= 78; ++c) EXPECT_EQ(machine_.Attr(c, row), 0x0F) << c << "," << row;
    return machine_.RowText(row, 47, 32);
  }

  void ExpectWindow(const std::vector<std::string>& lines) {
    for (int k = 1; k <= 5; ++k) {
      std::string want = lines[k - 1].substr(0, 32);
      want.resize(32, ' ');
      EXPECT_EQ(WindowRow(13 + k), want) << "window row " << k;
    }
  }

  // Filled cells, then empty ones, all black on red; the frame in red and
  // the three percentage characters in light red.
  void ExpectBar(int filled, const std::string& percent) {
    for (int c = 43; c <= 67; ++c) {
      EXPECT_EQ(machine_.Char(c, 8), c < 43 + filled ? 176 : ' ') << "bar column " << c;
      EXPECT_EQ(machine_.Attr(c, 8), 0x40) << "bar column " << c;
    }
    EXPECT_EQ(machine_.RowText(8, 68, 6), "[" + percent + "%]");
    EXPECT_EQ(machine_.Attr(68, 8), 0x04);
    for (int c = 69; c <= 71; ++c) EXPECT_EQ(machine_.Attr(c, 8), percent == "..." ? 0x04 : 0x0C) << c;
    EXPECT_EQ(machine_.Attr(72, 8), 0x04);
    EXPECT_EQ(machine_.Attr(73, 8), 0x04);
  }

  uint8_t Marker(int column, int row) {
    EXPECT_EQ(machine_.Char(column, row), 254);
    return machine_.Attr(column, row);
  }

  const String Destination = String("C:\\GAMES");
};

std::string Percent(int value) {
  std::string digits = std::to_string(value);
  return std::string(3 - digits.size(), '.') + digits;
}

TEST_F(ProgressTest, EighteenRowsFromEmptyBarToFinalMessage) {
  // Names of differing lengths, so a shorter line must cover a longer one.
  std::vector<PackageEntry> rows = {
      Entry("README.TXT", FileKind), Entry("A_RATHER_LONG_NAME_FOR_A_LICENSE.TXT", FileKind),
      Entry("NEW.TXT", FileKind), Entry("FILE_ID.DIZ", FileKind), Entry("DOCS", DirectoryKind)};
  for (int i = 6; i <= 18; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "F%02d.TXT" : "FILE%02d.DOC", i);
    rows.push_back(Entry(name, FileKind));
  }
  std::vector<std::string> shown;
  for (int i = 0; i < 18; ++i)
    shown.push_back(i < 4 ? Str(rows[i].ItemName) : i == 4 ? "DOCS\\" : "DOCS\\" + Str(rows[i].ItemName));

  BeginProgress();
  ClearMessageWindow();
  ExpectBar(0, "...");
  ExpectWindow({"", "", "", "", ""});

  for (int n = 1; n <= 18; ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    if (n == 6) EnterDocs();
    ShowEntryLine(rows[n - 1], Destination);
    AdvanceProgress(n);
    ExpectBar(n, Percent(4 * n));
    EXPECT_EQ(ProgressCursor.Column, 43 + n);
    EXPECT_EQ(ProgressCursor.Row, 8);
    std::vector<std::string> window;
    int first = n <= 5 ? 1 : n - 4;
    for (int k = 0; k < 5; ++k) window.push_back(first + k <= n ? shown[first + k - 1] : "");
    ExpectWindow(window);
  }

  FinishProgress();
  ExpectBar(25, "100");
  ExpectWindow({shown[15], shown[16], shown[17], "", FinalMessage});
  EXPECT_EQ(machine_.RowText(18, 47, 32), std::string(FinalMessage) + "  ");
  // The picture's blank columns right of the window are untouched.
  for (int row = 14; row <= 18; ++row) EXPECT_EQ(machine_.RowText(row, 79, 2), "  ");
}

TEST_F(ProgressTest, WindowRowsAfterRowsFourFiveAndSixAndTheirSlots) {
  BeginProgress();
  ClearMessageWindow();
  for (int n = 1; n <= 4; ++n) ShowEntryLine(Entry("R" + std::to_string(n), FileKind), Destination);
  ExpectWindow({"R1", "R2", "R3", "R4", ""});
  ShowEntryLine(Entry("R5", FileKind), Destination);
  // Shown before the scroll; the slots are scrolled behind the scenes.
  ExpectWindow({"R1", "R2", "R3", "R4", "R5"});
  ShowEntryLine(Entry("R6", FileKind), Destination);
  ExpectWindow({"R2", "R3", "R4", "R5", "R6"});
}

struct EntryCase {
  const char* Directory;  // current directory
  const char* Destination;
  const char* Name;
  uint8_t Kind;
  const char* Shown;
};

TEST_F(ProgressTest, EntryLines) {
  std::filesystem::create_directories(machine_.DriveC + "/GAMES/DOCS/SUB");
  const EntryCase Cases[] = {
      {"C:\\GAMES", "C:\\GAMES", "README.TXT", FileKind, "README.TXT"},
      {"C:\\GAMES\\DOCS", "C:\\GAMES", "ABOUT.TXT", FileKind, "DOCS\\ABOUT.TXT"},
      {"C:\\GAMES\\DOCS\\SUB", "C:\\GAMES", "X.TXT", FileKind, "DOCS\\SUB\\X.TXT"},
      {"C:\\GAMES\\DOCS", "c:\\games", "about.txt", FileKind,
       "DOCS\\about.txt"},  // only the paths are upper-cased
      {"C:\\GAMES", "C:\\GAMES", "DOCS", DirectoryKind, "DOCS\\"},
      {"C:\\GAMES\\DOCS", "C:\\GAMES", "DOCS", DirectoryKind, "DOCS\\"},
      {"C:\\GAMES", "C:\\GAMES", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.TXT", FileKind,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
  };
  for (const EntryCase& c : Cases) {
    SCOPED_TRACE(c.Shown);
    ChangeDirectory(String(c.Directory));
    BeginProgress();
    ShowEntryLine(Entry(c.Name, c.Kind), String(c.Destination));
    ExpectWindow({c.Shown, "", "", "", ""});
    EXPECT_EQ(TextAttribute(), 0x0F);
  }
}

TEST_F(ProgressTest, RowOfAnotherKindShowsNoLineButTakesItsSlot) {
  BeginProgress();
  ShowEntryLine(Entry("ODD", 2), Destination);
  ShowEntryLine(Entry("NEXT", FileKind), Destination);
  ExpectWindow({"", "NEXT", "", "", ""});
}

TEST_F(ProgressTest, FinishFillsTheBarToTwentyFiveCellsWhateverTheRowsDrew) {
  for (int drawn : {0, 1, 18, 24, 25}) {
    SCOPED_TRACE(drawn);
    ProgressCursor = {43, 8};
    BeginProgress();
    for (int n = 1; n <= drawn; ++n) AdvanceProgress(n);
    FinishProgress();
    ExpectBar(25, "100");
    EXPECT_EQ(machine_.Char(68, 8), '[');  // nothing written past the bar
  }
}

TEST_F(ProgressTest, MarkersMoveThroughTheLastStages) {
  const uint8_t Pending = 0x04, Active = 0x8C, Done = 0x0C;
  BeginProgress();
  EXPECT_EQ(Marker(40, 11), Active);  // path creation
  EXPECT_EQ(Marker(60, 11), Active);  // unpacking files
  EXPECT_EQ(Marker(40, 12), Pending);
  EXPECT_EQ(Marker(60, 12), Pending);

  FinishProgress();
  EXPECT_EQ(Marker(40, 12), Done);  // erasing temp, straight from pending
  EXPECT_EQ(Marker(40, 11), Active);
  EXPECT_EQ(Marker(60, 12), Pending);

  machine_.Host.Type("k");
  ShowCompletion();
  EXPECT_EQ(Marker(40, 11), Done);
  EXPECT_EQ(Marker(60, 11), Done);
  EXPECT_EQ(Marker(60, 12), Active);  // done! stays active
  EXPECT_EQ(Marker(40, 10), Pending);
  EXPECT_EQ(Marker(60, 10), Pending);
  // The colours left in force for the final clearing of the screen.
  EXPECT_EQ(TextAttribute(), 0x8C);
}

TEST_F(ProgressTest, CompletionWaitEndsAtOnceOnAHalfReadExtendedKey) {
  machine_.Host.TypeExtended(0x48);  // up arrow
  machine_.Host.Type("x");
  EXPECT_EQ(TakeKey(), 0);  // the release banner reads only its first code
  ShowCompletion();         // takes the scan code
  EXPECT_EQ(TakeKey(), 'x');
}

}  // namespace
}  // namespace qvx::testing
