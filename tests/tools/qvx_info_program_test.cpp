// The built qvx-info run as the installer runs it: headless, keys on its
// input, the last screen in a dump; it finds its folder from its own path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/screen_dump_file.h"

namespace {

using qvx::testing::ReadScreenDump;
using qvx::testing::RunProgram;
using qvx::testing::TempFileName;

namespace fs = std::filesystem;

class ViewerProgramTest : public ::testing::Test {
 protected:
  // Must stay above Docs, which is built from it: members are initialised in the order they are
  // declared.
  std::string Drive = TempFileName("viewer-drive");
  std::string Docs = Drive + "/QVX/DOCS";
  std::string Dump = TempFileName("viewer-dump");

  void SetUp() override {
    fs::create_directories(Docs);
    // The viewer lists the folder it lies in, so a copy is put beside the test's files and run
    // from there.
    fs::copy_file(QVX_BUILD_DIR "/tools/qvx-info/qvx-info", Docs + "/QVX-INFO.EXE");
    Write("ABOUT.TXT", "About this package\r\nSecond line\r\n");
    Write("KEYS.TXT", "The keys\r\n");
  }
  void TearDown() override {
    // With an error code these calls report a failure instead of throwing, so a dump that was not
    // written does no harm here.
    std::error_code ec;
    fs::remove_all(Drive, ec);
    fs::remove(Dump, ec);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Docs + "/" + name, std::ios::binary) << bytes;
  }
  qvx::testing::ProgramResult Run(const std::string& keys, const std::string& driveC,
                                  const std::string& cwd) {
    // driveC may differ from Drive, where the program lies; that lets a test run it from outside
    // the mapped drive.
    return RunProgram(Docs + "/QVX-INFO.EXE", keys, cwd,
                      {{"QVX_DRIVE_C", driveC}, {"QVX_SCREEN_DUMP", Dump}});
  }
};

TEST_F(ViewerProgramTest, EscFromTheListEndsWithExitCodeZeroAndAClearedScreen) {
  auto result = Run("\x1b", Drive, Drive);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Output, "");
  auto dump = ReadScreenDump(Dump);
  ASSERT_TRUE(dump.Read);
  std::string greyRow;
  for (int c = 0; c < 80; ++c) greyRow += "07";
  // Screen rows count from 1, Rows and Attrs from 0. An attribute is two hex digits a cell, so a
  // grey row is 80 times 07.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(dump.Rows[row - 1], std::string(80, ' ')) << row;
    EXPECT_EQ(dump.Attrs[row - 1], greyRow) << row;
  }
  EXPECT_EQ(dump.CursorColumn, 1);
  EXPECT_EQ(dump.CursorRow, 1);
  EXPECT_EQ(dump.CursorStart, 6);
  EXPECT_EQ(dump.CursorEnd, 7);
}

TEST_F(ViewerProgramTest, ListsItsOwnFolderWhateverTheCurrentDirectory) {
  // No Esc: the input ends at the list, which is Ctrl-Break, and the dump
  // keeps the list.
  auto result = Run("", Drive, "/");
  EXPECT_EQ(result.ExitCode, 255);
  auto dump = ReadScreenDump(Dump);
  ASSERT_TRUE(dump.Read);
  EXPECT_NE(dump.Rows[0].find("C:\\QVX\\DOCS"), std::string::npos) << dump.Rows[0];
  EXPECT_NE(dump.Rows[0].find("2 files"), std::string::npos) << dump.Rows[0];
  // Rows[0] is the title and Rows[1] the column heads, so the files begin at Rows[2], their names
  // in the third column.
  EXPECT_EQ(dump.Rows[2].substr(2, 9), "ABOUT.TXT");
  EXPECT_NE(dump.Rows[2].find("About this package"), std::string::npos);
  EXPECT_EQ(dump.Rows[3].substr(2, 8), "KEYS.TXT");
  // The program itself is not offered for reading.
  for (const std::string& row : dump.Rows) EXPECT_EQ(row.find("QVX-INFO.EXE"), std::string::npos) << row;
}

TEST_F(ViewerProgramTest, EnterReadsTheChosenFileWithTheTerminalKeys) {
  // ESC [ B is the terminal's Down key, so Enter opens the second file, KEYS.TXT. The input then
  // ends in the reader, which gives 255 just as it does in the list.
  auto result = Run("\x1b[B\r", Drive, Drive);
  EXPECT_EQ(result.ExitCode, 255);
  auto dump = ReadScreenDump(Dump);
  ASSERT_TRUE(dump.Read);
  EXPECT_NE(dump.Rows[0].find("KEYS.TXT"), std::string::npos) << dump.Rows[0];
  EXPECT_EQ(dump.Rows[1].substr(0, 8), "The keys");
  EXPECT_EQ(dump.Attr(1, 2), 0x0F);
  EXPECT_EQ(dump.Attr(5, 1), 0x4F);
}

TEST_F(ViewerProgramTest, AFolderOutsideEveryMappedDriveGetsADriveOfItsOwn) {
  std::string elsewhere = TempFileName("viewer-other-c");
  fs::create_directories(elsewhere);
  auto result = Run("", elsewhere, elsewhere);
  // Removed before the checks: a failed ASSERT returns at once, and TearDown does not remove this
  // folder.
  fs::remove_all(elsewhere);
  EXPECT_EQ(result.ExitCode, 255);
  auto dump = ReadScreenDump(Dump);
  ASSERT_TRUE(dump.Read);
  // C: is mapped to the empty folder while the program lies under Drive, so its own folder shows
  // up as Z: instead.
  EXPECT_NE(dump.Rows[0].find("Z:\\"), std::string::npos) << dump.Rows[0];
  EXPECT_EQ(dump.Rows[2].substr(2, 9), "ABOUT.TXT");
}

}  // namespace
