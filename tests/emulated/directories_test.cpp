/*
 * Tests the DOS directory calls against real host directories. The fixture builds a small tree,
 * with C: on the test machine's directory and D: on a folder inside it. ChangeDirectory and
 * MakeDirectory report through TakeIoResult, so the tests read it after the calls they judge;
 * FindEntry and the searches return their code directly and leave that result at 0. A search runs
 * from FindFirstEntry through FindNextEntry until a code other than 0, and holds a host directory
 * open until it runs out or EndSearch closes it.
 */
#include "platform/directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulated/drives.h"
#include "platform/runtime_error.h"
#include "tests/support/run_program.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class Directories : public ::testing::Test {
 protected:
  // Must stay declared before driveD, whose initialiser reads DriveC; members are built in the
  // order of declaration.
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

// "d:work" has no backslash after the colon, so it starts from D:'s own current directory, and it
// also makes D: current. "C:" alone just switches back, with Games\Qvx still in place. From
// C:\Games, three ".." steps climb one level and then stay at the root.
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
  // 3 + 124 makes exactly 127 characters, the longest path accepted. With "\NOT-THERE" it is 137,
  // and cut to 127 it would be this existing directory again, so a wrong success would show in
  // Cwd.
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
  // The path has 123 + 9 = 132 characters. Cut to 127 it would end in "\LON" and create that
  // directory, so the parent must still be empty afterwards.
  MakeDirectory(String((parent + "\\LONGNAME").c_str()));
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_TRUE(fs::is_empty(machine.DriveC + "/" + parent.substr(3)));
}

TEST_F(Directories, MakeDirectoryCreatesOneLevel) {
  MakeDirectory("C:\\Games\\New");
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_TRUE(fs::is_directory(machine.DriveC + "/Games/New"));
  // The name exists in another letter case, which counts as existing.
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
  // The wildcards ignore case, and "?" stands for one character here: "READ?E.TXT" finds
  // README.TXT but "READ?.TXT" does not. ".*" also accepts a name without an extension, so "Q?X.*"
  // finds Qvx. A missing last name gives FileNotFound, while a missing directory before it, or a
  // "/" in the name, gives PathNotFound.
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

// Every entry a search finds, sorted (the host's order is its own), each as
// its name and, after a colon, its attribute bits in hex and a P for a
// program; or the error code the search ended with, as "error N".
std::vector<std::string> Search(const char* path, uint8_t attributes) {
  std::vector<std::string> found;
  DirectorySearch search;
  FoundEntry entry;
  uint16_t code = FindFirstEntry(search, path, attributes, entry);
  for (; code == 0; code = FindNextEntry(search, entry)) {
    char bits[8];
    snprintf(bits, sizeof bits, ":%02X%s", entry.Attributes, entry.Program ? "P" : "");
    found.push_back(std::string(reinterpret_cast<const char*>(entry.Name.Chars), entry.Name.Size()) + bits);
  }
  EndSearch(search);
  std::sort(found.begin(), found.end());
  // NoMoreFiles is the normal end and adds nothing, so an empty list means a search that worked
  // and matched nothing. The error is added after the sort and therefore comes last.
  if (code != NoMoreFiles) found.push_back("error " + std::to_string(code));
  return found;
}

TEST_F(Directories, ASearchFindsWhatItsPatternAndAttributesAskFor) {
  std::string c = machine.DriveC;
  std::ofstream(c + "/.hidden") << "h";
  fs::create_directory(c + "/.git");
  std::ofstream(c + "/Games/NOTES.TXT") << "n";
  std::ofstream(c + "/LOCKED.TXT") << "l";
  fs::permissions(c + "/LOCKED.TXT", fs::perms::owner_read);
  std::ofstream(c + "/run") << "#!/bin/sh\n";
  fs::permissions(c + "/run", fs::perms::owner_all);
  mkfifo((c + "/PIPE").c_str(), 0644);
  fs::create_symlink("README.TXT", c + "/LINK.TXT");
  fs::create_symlink("gone", c + "/DANGLING.TXT");
  std::ofstream(c + "/" + std::string(79, 'L')) << "fits";
  std::ofstream(c + "/" + std::string(80, 'M')) << "too long";
  std::string longest = std::string(79, 'L') + ":00";

  using Names = std::vector<std::string>;
  // The attribute bits widen a search and do not narrow it: plain files are found with 0 and still
  // appear when directories are asked for. An entry with two special bits needs both: .git is 10 +
  // 02 = 12 in hex, so HiddenAttribute alone finds .hidden but not .git. The pipe, the dangling
  // link and the 80-character name stay out of all the results.
  struct Case {
    const char* Path;
    uint8_t Attributes;
    Names Found;
  } cases[] = {
      // The names as the host holds them, in any order.
      {"*.*", 0, {longest, "LINK.TXT:00", "LOCKED.TXT:01", "README.TXT:00", "run:00P"}},
      {"*.TXT", 0, {"LINK.TXT:00", "LOCKED.TXT:01", "README.TXT:00"}},
      {"readme.txt", 0, {"README.TXT:00"}},
      {"R*", 0, {"README.TXT:00", "run:00P"}},
      {"*.*",
       DirectoryAttribute,
       {"Games:10", longest, "LINK.TXT:00", "LOCKED.TXT:01", "README.TXT:00", "run:00P", "drive-d:10"}},
      {"*.*",
       HiddenAttribute,
       {".hidden:02", longest, "LINK.TXT:00", "LOCKED.TXT:01", "README.TXT:00", "run:00P"}},
      {".*", HiddenAttribute | DirectoryAttribute, {".git:12", ".hidden:02"}},
      {"GAMES", 0, {}},
      {"GAMES", DirectoryAttribute, {"Games:10"}},
      {"games\\*.*", 0, {"NOTES.TXT:00"}},
      {"C:\\GAMES\\*.*", DirectoryAttribute, {"NOTES.TXT:00", "Qvx:10"}},
      {"D:*.*", DirectoryAttribute, {"Work:10"}},
      {"*.DOC", 0, {}},
      {"PIPE", 0, {}},
      {"C:\\", DirectoryAttribute, {}},
      {"MISSING\\*.*", 0, {"error 3"}},
      {"README.TXT\\*.*", 0, {"error 3"}},
      {"Q:\\*.*", 0, {"error 15"}},
  };
  for (Case& k : cases) {
    // Search sorts by byte value, so the expected names are sorted the same way before the
    // comparison; this is why the table is not const.
    std::sort(k.Found.begin(), k.Found.end());
    EXPECT_EQ(Search(k.Path, k.Attributes), k.Found) << k.Path;
  }
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(Directories, ASearchGivesSizesBeyondFourGigabytesAndWalksLargeDirectories) {
  std::string big = machine.DriveC + "/Games/BIG.DAT";
  std::ofstream(big) << "";
  ASSERT_EQ(truncate(big.c_str(), (int64_t{5} << 30) + 7), 0);  // sparse: takes no disk
  DirectorySearch search;
  FoundEntry entry;
  ASSERT_EQ(FindFirstEntry(search, "C:\\GAMES\\BIG.DAT", 0, entry), 0);
  // A size kept in 32 bits would come out as 1 GB + 7, that is 1073741831.
  EXPECT_EQ(entry.Size, (uint64_t{5} << 30) + 7);
  EndSearch(search);

  // More entries than one read of the host directory brings.
  for (int i = 0; i < 500; ++i) std::ofstream(machine.DriveC + "/Games/Qvx/F" + std::to_string(i) + ".TXT");
  // An entry lost or returned twice would change the count, and so would a failed search, whose
  // error adds one more string.
  EXPECT_EQ(Search("GAMES\\QVX\\F*.TXT", 0).size(), 500u);
}

TEST_F(Directories, ASearchHoldsItsDirectoryOnlyUntilItEnds) {
  int before = testing::OpenDescriptors();
  DirectorySearch search;
  FoundEntry entry;
  EndSearch(search);  // a search never started holds nothing
  ASSERT_EQ(FindFirstEntry(search, "*.*", DirectoryAttribute, entry), 0);
  EXPECT_EQ(testing::OpenDescriptors(), before + 1);
  // A new start lets go of the search it replaces.
  ASSERT_EQ(FindFirstEntry(search, "*.*", DirectoryAttribute, entry), 0);
  // A start that left the earlier directory open would make this before + 2.
  EXPECT_EQ(testing::OpenDescriptors(), before + 1);
  EndSearch(search);
  EndSearch(search);
  EXPECT_EQ(testing::OpenDescriptors(), before);
  // One that runs to its end has let go by then.
  uint16_t code = FindFirstEntry(search, "*.*", 0, entry);
  while (code == 0) code = FindNextEntry(search, entry);
  EXPECT_EQ(code, NoMoreFiles);
  EXPECT_EQ(FindNextEntry(search, entry), NoMoreFiles);
  EXPECT_EQ(testing::OpenDescriptors(), before);
  // The directory exists and just the pattern matches nothing, so the code is NoMoreFiles. No
  // EndSearch follows, so the call itself must have let go of the directory.
  EXPECT_EQ(FindFirstEntry(search, "MISSING.*", 0, entry), NoMoreFiles);
  EXPECT_EQ(testing::OpenDescriptors(), before);
}

}  // namespace
}  // namespace qvx
