// The destination loop on the real field: what the user types, what the
// field shows when a path is refused, and the directory finally accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulated/machine.h"
#include "installer/run_installer.h"
#include "platform/directories.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;

std::string Shown(const Machine& pc, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c)
    s += static_cast<char>(pc.Video[((row - 1) * 80 + c - 1) * 2]);
  return s;
}

std::string AsString(const String& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

// A live keyboard: the typed keys have arrived by the time the installer
// looks for keys. At a pause the user waits until all typed before has been
// read, and the first look then finds nothing, as when the user watches the
// field come back before typing again. The machine as it stood at every look
// is kept, so a test can see the field while it reads keys.
class Destination : public ::testing::Test {
 protected:
  Destination() {
    Watcher.Paced = false;
    Watcher.KeepMachineAtReads = true;
  }

  void MakeHostDirectory(const std::string& below) { fs::create_directories(Base.DriveC + "/" + below); }
  void ChangeTo(const char* dosPath) {
    ChangeDirectory(String(dosPath));
    ASSERT_EQ(TakeIoResult(), 0);
  }
  // The 43 field cells, fill cells written '~', when the user began typing
  // again after the n-th pause.
  std::string FieldAfterPause(size_t n) const {
    if (n >= Watcher.AfterPause.size()) return "no pause " + std::to_string(n);
    std::string s = Shown(Watcher.AtReads[Watcher.AfterPause[n]], 8, 37, 43);
    for (char& c : s)
      if (static_cast<uint8_t>(c) == 176) c = '~';
    return s;
  }
  bool HostDirectory(const std::string& below) const { return fs::is_directory(Base.DriveC + "/" + below); }

  TestMachine Base;  // a fresh machine and drive
  testing::RecordingHost& Watcher = Base.Host;
};

std::string Field(const std::string& shown) { return shown + std::string(43 - shown.size(), '~'); }

TEST_F(Destination, EnterTakesTheCurrentDirectory) {
  MakeHostDirectory("WORK");
  ChangeTo("C:\\WORK");
  Watcher.Type("\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\WORK");
}

TEST_F(Destination, UnderlineCursorWhileReadingHiddenAfter) {
  MakeHostDirectory("GAMES");
  Watcher.Type("C:\\GAMES\r");
  AcceptDestination();
  ASSERT_FALSE(Watcher.AtReads.empty());
  for (const Machine& seen : Watcher.AtReads) {
    EXPECT_EQ(seen.CursorStart, 6);
    EXPECT_EQ(seen.CursorEnd, 7);
  }
  EXPECT_EQ(Pc().CursorStart, 0x20);
  EXPECT_EQ(Pc().CursorEnd, 0);
}

TEST_F(Destination, TrailingBackslashAndLowerCase) {
  MakeHostDirectory("GAMES");
  Watcher.Type("c:\\games\\\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
}

TEST_F(Destination, RelativePathIsCreatedBelowTheCurrentDirectory) {
  MakeHostDirectory("WORK");
  ChangeTo("C:\\WORK");
  Watcher.Type("new\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\WORK\\NEW");
  EXPECT_TRUE(HostDirectory("WORK/NEW"));
}

TEST_F(Destination, ExistingFileIsAccepted) {
  std::ofstream(Base.DriveC + "/FILE.TXT") << "x";
  Watcher.Type("C:\\FILE.TXT\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\FILE.TXT");
}

// A path whose parent is missing comes back expanded for editing; five
// Backspaces make it one that can be created.
TEST_F(Destination, MissingParentComesBackExpanded) {
  Watcher.Type("no\\such\r");
  Watcher.Pause();
  Watcher.Type("\b\b\b\b\b\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\NO");
  EXPECT_TRUE(HostDirectory("NO"));
  EXPECT_FALSE(HostDirectory("NO/SUCH"));
  // While the second field read its keys it showed the path as expanded.
  EXPECT_EQ(FieldAfterPause(0), Field("C:\\NO\\SUCH"));
}

// A drive root loses its backslash, and the bare drive is neither found nor
// created: the field comes back holding exactly "C:".
TEST_F(Destination, DriveRootIsRefused) {
  Watcher.Type("C:\\\r");
  Watcher.Pause();
  Watcher.Type("\b\bC:\\GAMES\r");
  AcceptDestination();
  EXPECT_EQ(FieldAfterPause(0), Field("C:"));
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
  EXPECT_TRUE(HostDirectory("GAMES"));
}

TEST_F(Destination, EnterAtTheRootIsRefused) {
  Watcher.Type("\r");
  Watcher.Pause();
  Watcher.Type("\b\bC:\\GAMES\r");
  AcceptDestination();
  EXPECT_EQ(FieldAfterPause(0), Field("C:"));
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
}

// An expanded path longer than the field comes back cut to the 43 characters
// the field shows, and Enter then takes what is shown.
TEST_F(Destination, LongExpandedPathComesBackCutToTheField) {
  std::string deep(38, 'A');
  MakeHostDirectory(deep);
  ChangeTo(("C:\\" + deep).c_str());
  Watcher.Type("no\\sub\r");
  Watcher.Pause();
  Watcher.Type("\r");
  AcceptDestination();
  std::string cut = ("C:\\" + deep + "\\NO\\SUB").substr(0, 43);
  EXPECT_EQ(FieldAfterPause(0), cut);
  EXPECT_EQ(AsString(DestinationPath), cut);
  EXPECT_TRUE(HostDirectory(deep + "/N"));
}

}  // namespace
}  // namespace qvx
