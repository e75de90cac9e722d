// The options the installer answers on Linux, run as a user runs them: each
// writes its answer and nothing else, never starts an install, and --list
// and --check say exactly what qvx-pack's list and check say.
#include <gtest/gtest.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

class InstallerOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
    fs::create_directories(Drive);
  }
  // In the drive's folder, with a screen dump asked for: an install would
  // leave its temp archive there and write the dump.
  RunResult Run(const std::vector<std::string>& args) {
    RunOptions options;
    options.Directory = Drive.string();
    options.Environment = {{"QVX_DRIVE_C", Drive.string()}, {"QVX_SCREEN_DUMP", Dump}};
    return RunWith(Installer, args, options);
  }
  // Nothing of an install happened.
  void ExpectNoInstall(const std::string& what) {
    EXPECT_EQ(Entries(Drive), std::vector<std::string>{}) << what;
    EXPECT_FALSE(fs::exists(Dump)) << what;
  }

  PackFolder Package;
  // Named as a package's installer would be: the answers use the name.
  std::string Installer = (Package.Root / "game-setup").string();
  fs::path Drive = Package.Root / "drive";
  std::string Dump = (Package.Root / "screen.txt").string();
};

TEST_F(InstallerOptions, HelpSaysWhatItIsTheKeysTheSettingsAndTheExitCodes) {
  for (const char* option : {"--help", "-h"}) {
    RunResult r = Run({option});
    EXPECT_EQ(r.ExitCode, 0) << option;
    EXPECT_EQ(r.Out.substr(0, 36), "Usage: game-setup [OPTION]\n\nThe inst") << option;
    for (const char* part :
         {"C:\\QVX", "Ctrl-C", "--list", "--check", "--version", "QVX_DRIVE_x=DIR", "QVX_SCREEN_DUMP=FILE",
          "QVX_LOG=FILE", "Exit codes: 0 installed", "255 Ctrl-Break"})
      EXPECT_NE(r.Out.find(part), std::string::npos) << option << ": " << part;
    EXPECT_EQ(r.Err, "") << option;
    ExpectNoInstall(option);
  }
}

TEST_F(InstallerOptions, VersionNamesTheProgramAndThePackagesRelease) {
  RunResult r = Run({"--version"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, std::string("game-setup (QVX installer) ") + QVX_VERSION +
                       "\npackage released by QVX TEAM on 05-09-97 at 22:31\n");
  EXPECT_EQ(r.Err, "");
  ExpectNoInstall("--version");
}

// An answer that standard output does not take is said on standard error,
// with exit code 1.
TEST_F(InstallerOptions, AnAnswerStandardOutputDoesNotTakeIsSaid) {
  for (const char* option : {"--help", "--version"}) {
    RunResult r = RunWith("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", Installer, option});
    EXPECT_EQ(r.ExitCode, 1) << option;
    EXPECT_EQ(r.Err, "game-setup: cannot write standard output: No space left on device\n") << option;
  }
}

TEST_F(InstallerOptions, ListAndCheckSayWhatQvxPackSays) {
  for (const char* command : {"list", "check"}) {
    RunResult own = Run({std::string("--") + command});
    RunResult pack = RunPack({command, Installer});
    EXPECT_EQ(own.ExitCode, 0) << command;
    EXPECT_EQ(own.Out, pack.Out) << command;
    EXPECT_EQ(own.Err, "") << command;
    ExpectNoInstall(command);
  }
  EXPECT_NE(Run({"--check"}).Out.find("all 7 checks hold\n"), std::string::npos);
}

// The installer computes the checksum with its own table, qvx-pack with
// zlib; both find the same eight changed bytes.
TEST_F(InstallerOptions, CheckFindsAChangedPayloadAsQvxPackDoes) {
  std::string bytes = ReadBytes(Installer);
  for (size_t i = bytes.size() - 600; i < bytes.size() - 592; ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ 0x20);
  WriteBytes(Installer, bytes);
  chmod(Installer.c_str(), 0755);
  RunResult own = Run({"--check"});
  RunResult pack = RunPack({"check", Installer});
  EXPECT_EQ(own.ExitCode, 1);
  EXPECT_EQ(own.Out, pack.Out);
  EXPECT_NE(own.Out.find("FAIL  payload checksum: CRC-32 "), std::string::npos) << own.Out;
  EXPECT_NE(own.Out.find("1 of 7 checks failed\n"), std::string::npos) << own.Out;
  ExpectNoInstall("--check");
}

TEST_F(InstallerOptions, AnythingElseIsAWrongCommandLine) {
  struct Case {
    std::vector<std::string> Args;
    const char* Err;
  } cases[] = {
      {{"--frob"}, "game-setup: unknown option '--frob'\n"},
      {{"-"}, "game-setup: unknown option '-'\n"},
      {{"--HELP"}, "game-setup: unknown option '--HELP'\n"},
      {{"C:\\QVX"},
       "game-setup: unexpected argument 'C:\\QVX'; the installer takes no arguments, only an option\n"},
      {{"--list", "--check"}, "game-setup: one option at a time; one too many: '--check'\n"},
      {{"--help", "extra"}, "game-setup: one option at a time; one too many: 'extra'\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, 2) << c.Args[0];
    EXPECT_EQ(r.Out, "") << c.Args[0];
    EXPECT_EQ(r.Err, std::string(c.Err) + "Try 'game-setup --help'.\n") << c.Args[0];
    ExpectNoInstall(c.Args[0]);
  }
}

// The report reads the program's own file, so a changed name or a start
// through a link makes no difference, and a file that cannot be read says so.
TEST_F(InstallerOptions, ListReadsTheProgramsOwnFileWhateverItsName) {
  fs::create_symlink(Installer, Package.Root / "linked");
  RunResult r = RunWith((Package.Root / "linked").string(), {"--list"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')), (Package.Root / "linked").string());
  EXPECT_EQ(r.Out.substr(r.Out.find('\n')), RunPack({"list", Installer}).Out.substr(Installer.size()));
}

}  // namespace
}  // namespace qvx::testing
