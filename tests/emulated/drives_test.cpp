#include "emulated/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class Drives : public ::testing::Test {
 protected:
  testing::TestMachine machine;

  void Touch(const std::string& relative) {
    fs::path p = fs::path(machine.DriveC) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << relative;
  }
  // The host path that a DOS name resolves to, relative to C:'s directory,
  // or the error code as "error N".
  std::string Resolve(const std::string& dos, bool mustExist = true) {
    char host[HostPathMax];
    uint16_t code = ResolveDosPath(reinterpret_cast<const uint8_t*>(dos.data()), static_cast<int>(dos.size()),
                                   mustExist, host);
    if (code) return "error " + std::to_string(code);
    std::string h = host;
    return h.rfind(machine.DriveC, 0) == 0 ? h.substr(machine.DriveC.size()) : h;
  }
};

TEST_F(Drives, LooksNamesUpIgnoringCaseExactMatchFirst) {
  for (const char* name : {"Games/readme.TXT", "Case/read", "Case/Read", "Case/READ", "Case/rEAd"})
    Touch(name);
  struct Case {
    const char* Dos;
    const char* Host;
  } cases[] = {
      {"GAMES\\README.TXT", "/Games/readme.TXT"},
      {"\\games\\Readme.txt", "/Games/readme.TXT"},
      {"CASE\\Read", "/Case/Read"},  // exact
      {"CASE\\rEAd", "/Case/rEAd"},  // exact
      {"CASE\\ReAD", "/Case/READ"},  // "READ" is first in byte order
      {"C:\\CASE\\..\\..\\CASE\\read", "/Case/read"},
      {"CASE\\.\\READ", "/Case/READ"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.Dos), c.Host) << c.Dos;
}

TEST_F(Drives, NamesThatReachNothing) {
  Touch("FILE.TXT");
  Touch(".hidden");
  struct Case {
    const char* Dos;
    bool MustExist;
    const char* Result;
  } cases[] = {
      {"MISSING.TXT", true, "error 2"},
      {"NODIR\\X.TXT", false, "error 3"},
      {"FILE.TXT\\X", false, "error 3"},
      {"A/B", false, "error 3"},
      {"A\x01"
       "B",
       false, "error 3"},
      {"A\\\\B", false, "error 3"},
      {"Q:\\X", false, "error 15"},
      {"1:X", false, "error 15"},
      {"NewFile.Txt", false, "/NewFile.Txt"},
      {"file.txt", false, "/FILE.TXT"},  // an existing case-variant is reused
      {".hidden", true, "/.hidden"},     // hidden only from searches
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.Dos, c.MustExist), c.Result) << c.Dos;
}

TEST_F(Drives, ADirectoryOnTheWayThatLeadsNowhereIsPathNotFound) {
  // A symbolic link whose target has gone names an entry but no directory.
  fs::create_symlink(machine.DriveC + "/nowhere", machine.DriveC + "/GONE");
  EXPECT_EQ(Resolve("GONE\\X.TXT", true), "error 3");
  EXPECT_EQ(Resolve("GONE\\X.TXT", false), "error 3");
  EXPECT_EQ(Resolve("GONE\\SUB\\X.TXT", false), "error 3");
}

TEST_F(Drives, DotDotNeverClimbsAboveTheRoot) {
  Touch("A.TXT");
  EXPECT_EQ(Resolve("..\\..\\A.TXT"), "/A.TXT");
  EXPECT_EQ(Resolve("C:\\..\\.."), "");  // the root itself
}

// Runs MapDrivesFromEnvironment from the given working directory with the
// given settings, putting both back afterwards.
void MapFrom(const std::string& workingDirectory, const char* driveC, const char* driveD) {
  std::string before = fs::current_path();
  fs::current_path(workingDirectory);
  driveC ? setenv("QVX_DRIVE_C", driveC, 1) : unsetenv("QVX_DRIVE_C");
  driveD ? setenv("QVX_DRIVE_d", driveD, 1) : unsetenv("QVX_DRIVE_d");
  MapDrivesFromEnvironment();
  unsetenv("QVX_DRIVE_C");
  unsetenv("QVX_DRIVE_d");
  fs::current_path(before);
}

TEST_F(Drives, EnvironmentMapsLettersAndStartsCInTheWorkingDirectory) {
  Touch("Games/Qvx/x");
  std::string games = machine.DriveC + "/Games/Qvx";

  MapFrom(games, machine.DriveC.c_str(), "/tmp");
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_TRUE(DriveMapped('D'));
  EXPECT_FALSE(DriveMapped('E'));
  EXPECT_EQ(DriveDirectory('C'), String("Games\\Qvx"));
  EXPECT_EQ(DriveDirectory('D'), String(""));

  MapFrom("/", machine.DriveC.c_str(), nullptr);  // outside C:'s directory
  EXPECT_EQ(DriveDirectory('C'), String(""));
  EXPECT_FALSE(DriveMapped('D'));

  MapFrom(games, "/", nullptr);  // the host root, asked for
  std::string below = fs::canonical(games).string().substr(1);
  for (char& c : below) c = c == '/' ? '\\' : c;
  EXPECT_EQ(DriveDirectory('C'), String(below.c_str()));
  char host[HostPathMax];
  CurrentHostDirectory(host);
  EXPECT_EQ(fs::canonical(host), fs::canonical(games));
}

// Without a setting, C: is the folder the program starts in and never the
// host root: C:\ is the working directory, and a path on C: stays below it.
TEST_F(Drives, WithoutASettingCIsTheWorkingDirectory) {
  Touch("Games/Qvx/x");
  std::string games = machine.DriveC + "/Games/Qvx";
  MapFrom(games, nullptr, nullptr);
  EXPECT_TRUE(DriveMapped('C'));
  EXPECT_FALSE(DriveMapped('D'));
  EXPECT_EQ(DriveDirectory('C'), String(""));
  char host[HostPathMax];
  CurrentHostDirectory(host);
  EXPECT_EQ(fs::canonical(host), fs::canonical(games));
  std::string root = fs::canonical(games).string();
  if (root.rfind(machine.DriveC, 0) == 0) root = root.substr(machine.DriveC.size());
  EXPECT_EQ(Resolve("C:\\GAME", false), root + "/GAME");
  EXPECT_EQ(Resolve("C:\\..\\..\\NEW", false), root + "/NEW");
}

}  // namespace
}  // namespace qvx
