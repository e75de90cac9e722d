// INSTALLER --target DIR, run as a user runs it: the package lands in the
// host directory DIR byte for byte, with no screen, no key read and no
// viewer started; the temp archive is made in DIR's parent and erased; a
// failure says what any run says; and a DIR that cannot be the destination
// is refused before anything is written.
#include <gtest/gtest.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// The package's viewer leaves a mark in the folder it is started in, so a
// started viewer cannot go unseen.
constexpr char MarkingViewer[] = "#!/bin/sh\necho started >>\"$PWD/VIEWER-STARTED\"\n";

class TargetInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    Package.Rows = SampleRows({100, 2000, 30000, 7});
    Package.Rows.back().Bytes = MarkingViewer;
    ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
    fs::create_directories(Work);
    // Readable and writable by the ordinary user some cases run as.
    chmod(Work.c_str(), 0777);
  }
  // From Work, with no keys on the input: a run that read a key would end
  // on Ctrl-Break. A C: mapped elsewhere is not where the install goes.
  RunResult Target(const std::vector<std::string>& args, RunOptions options = {}) {
    options.Directory = Work.string();
    options.Environment["QVX_DRIVE_C"] = Elsewhere.string();
    std::vector<std::string> all = {"--target"};
    all.insert(all.end(), args.begin(), args.end());
    return RunWith(Installer, all, options);
  }
  // The installed tree matches the package byte for byte.
  void ExpectInstalled(const fs::path& dir) {
    size_t file = 0;
    fs::path at = dir;
    for (const PackRow& row : Package.Rows) {
      if (row.Name.empty()) {
        at = dir / "DOCS";
        continue;
      }
      EXPECT_EQ(ReadBytes(at / row.Name), row.Bytes) << row.Name;
      ++file;
    }
    EXPECT_EQ(file, 17u);
  }

  PackFolder Package;
  std::string Installer = (Package.Root / "game-setup").string();
  fs::path Work = Package.Root / "work";
  fs::path Elsewhere = Package.Root / "elsewhere";
};

TEST_F(TargetInstall, InstallsIntoTheDirectoryWithNoScreenNoKeysAndNoViewer) {
  fs::create_directories(Work / "apps");
  fs::create_directories(Elsewhere);
  RunResult r = Target({"apps/My Game"});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "");
  ExpectInstalled(Work / "apps" / "My Game");
  // Made as named, the temp archive gone from beside it, nothing elsewhere,
  // and no viewer started anywhere.
  EXPECT_EQ(Entries(Work / "apps"), std::vector<std::string>{"My Game"});
  EXPECT_EQ(Entries(Work), std::vector<std::string>{"apps"});
  EXPECT_EQ(Entries(Elsewhere), std::vector<std::string>{});
  EXPECT_EQ(Entries(Work / "apps" / "My Game" / "DOCS").size(), 13u);
}

// An existing directory takes the install as it stands, its own files kept,
// whatever the case of its name and however it is written.
TEST_F(TargetInstall, AnExistingDirectoryIsUsedAsItStands) {
  fs::create_directories(Work / "games" / "tetris");
  WriteBytes(Work / "games" / "tetris" / "SAVE.DAT", "kept");
  for (const char* given : {"games/tetris", "games/tetris/", "./games/tetris/.", "games/../games/tetris"}) {
    RunResult r = Target({given});
    EXPECT_EQ(r.ExitCode, 0) << given << ": " << r.Out << r.Err;
    EXPECT_EQ(r.Err, "") << given;
    ExpectInstalled(Work / "games" / "tetris");
    EXPECT_EQ(ReadBytes(Work / "games" / "tetris" / "SAVE.DAT"), "kept");
    EXPECT_EQ(Entries(Work / "games"), std::vector<std::string>{"tetris"}) << given;
  }
  // The absolute form, and --target=DIR.
  RunOptions options;
  options.Directory = "/";
  EXPECT_EQ(RunWith(Installer, {"--target=" + (Work / "games" / "tetris").string()}, options).ExitCode, 0);
  EXPECT_EQ(Entries(Work / "games"), std::vector<std::string>{"tetris"});
}

// Refused before anything is written: one line on standard error naming
// DIR and why, exit code 3, the folders as they were.
TEST_F(TargetInstall, ADirectoryThatCannotBeTheDestinationIsRefused) {
  fs::create_directories(Work / "apps");
  WriteBytes(Work / "apps" / "NOTES", "a file");
  fs::create_directories(Work / "cases" / "GAME");
  struct Case {
    std::string Dir;
    std::string Reason;
  } cases[] = {
      {"missing/game", "missing does not exist; --target makes only the last directory"},
      {"apps/NOTES", (Work / "apps" / "NOTES").string() + " is not a directory"},
      {"apps/NOTES/game", "apps/NOTES is not a directory"},
      {"/", "the host root cannot be the destination; name a directory below it"},
      {"apps/.hidden", "no DOS path reaches " + (Work / "apps" / ".hidden").string() +
                           ": a name that begins with a dot is a hidden entry, which DOS does not find"},
      {"cases/game", "no DOS path reaches " + (Work / "cases" / "game").string() + ": DOS finds " +
                         (Work / "cases" / "GAME").string() +
                         " for it, a name that differs from it only in case"},
      {"apps/tempinst.qvx", (Work / "apps" / "tempinst.qvx").string() +
                                " has the temp archive's name, TEMPINST.QVX, which the installer writes "
                                "beside it"},
      {"apps/caf\xE9",
       "no DOS path reaches " + (Work / "apps" / "caf\xE9").string() +
           ": its name has no DOS form (a character outside code page 437, or too long a path)"},
  };
  for (const Case& c : cases) {
    RunResult r = Target({c.Dir});
    EXPECT_EQ(r.ExitCode, 3) << c.Dir;
    EXPECT_EQ(r.Out, "") << c.Dir;
    EXPECT_EQ(r.Err, "game-setup: --target " + c.Dir + " refused: " + c.Reason + "\n") << c.Dir;
    EXPECT_EQ(Entries(Work), (std::vector<std::string>{"apps", "cases"})) << c.Dir;
    EXPECT_EQ(Entries(Work / "apps"), std::vector<std::string>{"NOTES"}) << c.Dir;
    EXPECT_EQ(Entries(Work / "cases"), std::vector<std::string>{"GAME"}) << c.Dir;
    EXPECT_EQ(Entries(Work / "cases" / "GAME"), std::vector<std::string>{}) << c.Dir;
  }
}

// A link that another user planted in a folder others can write, as DIR or
// as one of its parents, is refused before anything is written, with 5: it
// would lead the install (and the temp archive) wherever that user chose.
TEST_F(TargetInstall, ALinkAnotherUserPlantedOnTheWayIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root here: not tried";
  fs::create_directories(Work / "shared");
  chmod((Work / "shared").c_str(), 0777);
  fs::create_directories(Package.Root / "private" / "game");
  fs::create_directory_symlink(Package.Root / "private", Work / "shared" / "link");
  ASSERT_EQ(lchown((Work / "shared" / "link").c_str(), 65534, 65534), 0);
  for (const char* dir : {"shared/link", "shared/link/", "shared/link/game", "shared/link/new"}) {
    RunResult r = Target({dir});
    EXPECT_EQ(r.ExitCode, 5) << dir;
    EXPECT_EQ(r.Out, "") << dir;
    EXPECT_EQ(r.Err, std::string("game-setup: --target ") + dir +
                         " refused: shared/link: it is a link that another user made in a folder others can "
                         "write, which is never followed\n")
        << dir;
    EXPECT_EQ(Entries(Work / "shared"), std::vector<std::string>{"link"}) << dir;
    EXPECT_EQ(Entries(Package.Root / "private"), std::vector<std::string>{"game"}) << dir;
    EXPECT_EQ(Entries(Package.Root / "private" / "game"), std::vector<std::string>{}) << dir;
  }
  // The user's own link is followed.
  ASSERT_EQ(lchown((Work / "shared" / "link").c_str(), 0, 0), 0);
  EXPECT_EQ(Target({"shared/link/game"}).ExitCode, 0);
  ExpectInstalled(Package.Root / "private" / "game");
}

// The temp archive's folder (DIR's parent) not writable stops the install
// as any run stops: the DOS failure line and code, the reason beside it,
// nothing in DIR. Once the folder is writable again, the same command
// installs.
TEST_F(TargetInstall, AParentThatTakesNoTempArchiveStopsAsAnyRunDoes) {
  if (geteuid() != 0 && access("/", W_OK) == 0) GTEST_SKIP() << "needs an ordinary user's rights";
  fs::create_directories(Work / "locked" / "game");
  chmod((Work / "locked" / "game").c_str(), 0777);
  chmod((Work / "locked").c_str(), 0555);
  RunOptions options;
  options.AsOrdinaryUser = true;
  RunResult r = Target({"locked/game"}, options);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out.substr(0, 20), "Runtime error 005 at") << r.Out;
  EXPECT_NE(r.Err.find("cannot create C:\\TEMPINST.QVX (" + (Work / "locked").string() + "/TEMPINST.QVX)"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Entries(Work / "locked" / "game"), std::vector<std::string>{});

  chmod((Work / "locked").c_str(), 0777);
  r = Target({"locked/game"}, options);
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ExpectInstalled(Work / "locked" / "game");
  EXPECT_EQ(Entries(Work / "locked"), std::vector<std::string>{"game"});
}

// A failure during the unpacking: the same line and code as any run, the
// temp archive left in the parent as any run leaves it.
TEST_F(TargetInstall, AFailureWhileUnpackingSaysWhatAnyRunSays) {
  fs::create_directories(Work / "apps" / "game");
  WriteBytes(Work / "apps" / "game" / "LICENSE.TXT", "read only");
  chmod((Work / "apps" / "game" / "LICENSE.TXT").c_str(), 0444);
  RunResult r = Target({"apps/game"});
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out.substr(0, 20), "Runtime error 005 at") << r.Out;
  EXPECT_NE(r.Err.find("D:\\GAME\\LICENSE.TXT (" + (Work / "apps" / "game" / "LICENSE.TXT").string() + ")"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadBytes(Work / "apps" / "game" / "LICENSE.TXT"), "read only");
  EXPECT_TRUE(fs::exists(Work / "apps" / "TEMPINST.QVX"));
}

TEST_F(TargetInstall, ATargetWithoutItsDirectoryIsAWrongCommandLine) {
  struct Case {
    std::vector<std::string> Args;
    const char* Err;
  } cases[] = {
      {{"--target"},
       "game-setup: option needs a directory: '--target'; --target DIR installs into the host "
       "directory DIR\n"},
      {{"--target="},
       "game-setup: option needs a directory: '--target='; --target DIR installs into the host "
       "directory DIR\n"},
      {{"--target", ""},
       "game-setup: option needs a directory: '--target'; --target DIR installs into the host "
       "directory DIR\n"},
      {{"--target", "a", "b"}, "game-setup: one option at a time; one too many: 'b'\n"},
      {{"--target=a", "b"}, "game-setup: one option at a time; one too many: 'b'\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.Directory = Work.string();
    RunResult r = RunWith(Installer, c.Args, options);
    EXPECT_EQ(r.ExitCode, 2) << c.Args.size();
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, std::string(c.Err) + "Try 'game-setup --help'.\n");
    EXPECT_EQ(Entries(Work), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace qvx::testing
