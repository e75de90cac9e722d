#include "platform/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emulated/drives.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class Directories : public ::testing::Test {
 protected:
  testing::TestMachine machine;
  std::string driveD = machine.DriveC + "/drive-d";

  void SetUp() override {
    fs::create_directories(machine.DriveC + "/Games/Qvx");
    fs::create_directories(driveD + "/Work");
    std::ofstream(machine.DriveC + "/README.TXT") << "r";
    MapDrive('D', driveD.c_str());
  }
  std::string Cwd() {
    String s = CurrentDirectory();
    return std::string(reinterpret_cast<const char*>(s.Chars), s.Size());
  }
};

TEST_F(Directories, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(Cwd(), "C:\\");
  ChangeDirectory("games\\QVX");
  EXPECT_EQ(Cwd(), "C:\\Games\\Qvx");  // the names as the host holds them
  ChangeDirectory("d:work");
  EXPECT_EQ(Cwd(), "D:\\Work");
  ChangeDirectory("C:");
  EXPECT_EQ(Cwd(), "C:\\Games\\Qvx");
  ChangeDirectory("..");
  EXPECT_EQ(Cwd(), "C:\\Games");
  ChangeDirectory("..\\..\\..");
  EXPECT_EQ(Cwd(), "C:\\");
  EXPECT_EQ(DriveDirectory('D'), String("Work"));
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(Directories, ChangeDirectoryFailures) {
  ChangeDirectory("Q:\\");
  EXPECT_EQ(TakeIoResult(), InvalidDrive);
  EXPECT_EQ(Cwd(), "C:\\");

  // The drive stays current although its directory cannot be entered.
  ChangeDirectory("D:\\MISSING");
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_EQ(Cwd(), "D:\\");

  ChangeDirectory("C:\\README.TXT");
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  ChangeDirectory("C:\\NO\\WHERE");
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_EQ(Cwd(), "C:\\");
}

// A path cut to the 127 characters a DOS directory call takes could name
// another directory that exists, and the call would act on it: a longer path
// names no directory at all.
TEST_F(Directories, APathLongerThan127NamesNoDirectory) {
  std::string deep = "C:\\" + std::string(124, 'A');
  fs::create_directory(machine.DriveC + "/" + deep.substr(3));
  ChangeDirectory(String((deep + "\\NOT-THERE").c_str()));
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_EQ(Cwd(), "C:\\");
  ChangeDirectory(String(deep.c_str()));
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Cwd(), deep);

  ChangeDirectory("C:\\");
  std::string parent = "C:\\" + std::string(120, 'B');
  fs::create_directory(machine.DriveC + "/" + parent.substr(3));
  MakeDirectory(String((parent + "\\LONGNAME").c_str()));
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_TRUE(fs::is_empty(machine.DriveC + "/" + parent.substr(3)));
}

TEST_F(Directories, MakeDirectoryCreatesOneLevel) {
  MakeDirectory("C:\\Games\\New");
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_TRUE(fs::is_directory(machine.DriveC + "/Games/New"));
  MakeDirectory("C:\\GAMES\\NEW");
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  MakeDirectory("C:\\MISSING\\NEW");
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  MakeDirectory("C:");
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  MakeDirectory("Q:\\NEW");
  EXPECT_EQ(TakeIoResult(), InvalidDrive);
}

TEST_F(Directories, FindEntryMatchesDirectoriesAndFilesNotHiddenOnes) {
  std::ofstream(machine.DriveC + "/.hidden") << "h";
  fs::create_directory(machine.DriveC + "/.git");
  mkfifo((machine.DriveC + "/PIPE").c_str(), 0644);
  fs::create_symlink("README.TXT", machine.DriveC + "/LINK.TXT");
  struct Case {
    const char* Path;
    uint16_t Code;
  } cases[] = {
      {"C:\\GAMES", 0},
      {"games\\qvx", 0},
      {"README.TXT", 0},
      {"LINK.TXT", 0},
      {"*.TXT", 0},
      {"READ?E.TXT", 0},
      {"r*", 0},
      {"*.*", 0},
      {"GAMES\\*.*", 0},
      {"GAMES\\Q?X.*", 0},
      {"*.DOC", FileNotFound},
      {"READ?.TXT", FileNotFound},
      {".hidden", FileNotFound},
      {".GIT", FileNotFound},
      {".*", FileNotFound},
      {"PIPE", FileNotFound},
      {"MISSING", FileNotFound},
      {"MISSING\\X", PathNotFound},
      {"A/B", PathNotFound},
      {"GAMES\\.", 0},
      {"GAMES\\..", 0},
      {"C:\\.", FileNotFound},  // a root has no entry of its own
      {"C:", FileNotFound},
      {"C:\\", FileNotFound},
      {"Q:\\GAMES", InvalidDrive},
  };
  for (const Case& c : cases) EXPECT_EQ(FindEntry(c.Path), c.Code) << c.Path;
  EXPECT_EQ(TakeIoResult(), 0);
}

}  // namespace
}  // namespace qvx
