// Installers made by qvx-pack from small manifests, run headless as a user
// runs them: the payload reaches TEMPINST.QVX byte for byte, an empty payload
// ends quietly, a payload cut short stops before anything is installed, and a
// failed file operation stops with its code and says why on standard error.
#include <gtest/gtest.h>

#include "tests/support/screen_dump_file.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// A package of the sample's shape whose file rows have the given sizes,
// packed into an installer beside a C: drive folder that the run uses as its
// current directory.
class InstallerRun : public ::testing::Test {
 protected:
  void Pack(const std::vector<size_t>& sizes) {
    Package.Rows = SampleRows(sizes);
    RunResult r = RunPack({"build", Package.Write(), "-o", Installer});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    fs::create_directories(Drive);
  }
  // Runs the installer with no keys: it ends at its first key wait, the
  // destination field, unless it stops before.
  RunResult RunInstaller(bool asOrdinaryUser = false, const std::string& program = "",
                         const std::string& keys = "") {
    RunOptions options;
    options.Input = keys;
    options.Directory = Drive.string();
    options.Environment = {{"QVX_DRIVE_C", Drive.string()}, {"QVX_SCREEN_DUMP", Dump}};
    options.AsOrdinaryUser = asOrdinaryUser;
    return RunWith(program.empty() ? Installer : program, {}, options);
  }
  std::string Archive() const { return ReadBytes(Drive / "TEMPINST.QVX"); }

  PackFolder Package;
  std::string Installer = (Package.Root / "qvx-install").string();
  fs::path Drive = Package.Root / "drive";
  std::string Dump = (Package.Root / "screen.txt").string();
};

constexpr int CtrlBreak = 255;
const char* const Separated = "separated installation package archive from executable...";
const char* const IndexRead = "file allocation index read...";

bool ScreenShows(const ScreenDumpFile& screen, const std::string& text) {
  for (const std::string& row : screen.Rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(InstallerRun, AnEmptyPayloadEndsQuietlyAfterTheFirstMessage) {
  Pack({});
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  ASSERT_TRUE(fs::exists(Drive / "TEMPINST.QVX"));
  EXPECT_EQ(fs::file_size(Drive / "TEMPINST.QVX"), 0u);
  EXPECT_EQ(Entries(Drive), std::vector<std::string>{"TEMPINST.QVX"});

  ScreenDumpFile screen = ReadScreenDump(Dump);
  ASSERT_TRUE(screen.Read);
  EXPECT_TRUE(ScreenShows(screen, Separated));
  EXPECT_FALSE(ScreenShows(screen, IndexRead));
  EXPECT_FALSE(ScreenShows(screen, "user input"));  // the picture never came
  EXPECT_EQ(screen.CursorStart, 0x20);              // hidden, and left so
}

TEST_F(InstallerRun, AOneBytePayloadStopsAtTheSecondRead) {
  Pack({1});
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, 100);
  EXPECT_EQ(r.Out, "Runtime error 100 at 0202:0004.\r\n");
  EXPECT_EQ(Archive(), Package.Payload());
  ScreenDumpFile screen = ReadScreenDump(Dump);
  EXPECT_TRUE(ScreenShows(screen, Separated));
  EXPECT_FALSE(ScreenShows(screen, IndexRead));
}

TEST_F(InstallerRun, TwoBytesAreEnoughToGoOn) {
  Pack({2});
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, CtrlBreak);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Archive(), Package.Payload());
}

// Payload lengths around the 2048-byte block: full blocks only, a short last
// block, and the 98,599 bytes of 48 full blocks and one of 295.
TEST_F(InstallerRun, EveryPayloadLengthReachesTheArchiveByteForByte) {
  const std::vector<std::vector<size_t>> cases = {
      {2047},
      {2048},
      {2049},
      {1000, 3096},  // 4096, across two files
      {9598, 12000, 3001, 4000, 5000, 6000, 7000, 8000, 9000, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 5000},
  };
  for (const std::vector<size_t>& sizes : cases) {
    size_t total = 0;
    for (size_t s : sizes) total += s;
    Pack(sizes);
    fs::remove(Drive / "TEMPINST.QVX");
    RunResult r = RunInstaller();
    EXPECT_EQ(r.ExitCode, CtrlBreak) << total << " bytes: " << r.Out;
    EXPECT_EQ(Archive().size(), total);
    EXPECT_TRUE(Archive() == Package.Payload()) << total << " bytes";
  }
}

TEST_F(InstallerRun, APayloadLongerThanTheTableIsCopiedInFull) {
  Pack({100, 200});
  std::string extra = Pattern(5000, 99);
  std::ofstream(Installer, std::ios::binary | std::ios::app) << extra;
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, CtrlBreak);
  EXPECT_EQ(Archive(), Package.Payload() + extra);
}

TEST_F(InstallerRun, AnExistingArchiveIsOverwritten) {
  Pack({3000});
  WriteBytes(Drive / "TEMPINST.QVX", Pattern(200000, 7));
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, CtrlBreak);
  EXPECT_EQ(Archive(), Package.Payload());
}

TEST_F(InstallerRun, AnInstallerOnTheDriveReadsItselfThroughItsDosName) {
  Pack({3000, 10});
  fs::create_directories(Drive / "SETUP");
  fs::copy_file(Installer, Drive / "SETUP/qvx-install");
  RunResult r = RunInstaller(false, (Drive / "SETUP/qvx-install").string());
  EXPECT_EQ(r.ExitCode, CtrlBreak);
  EXPECT_EQ(Archive(), Package.Payload());
}

TEST_F(InstallerRun, AReadOnlyArchiveStopsTheInstallerWithCode5) {
  Pack({3000});
  WriteBytes(Drive / "TEMPINST.QVX", "older");
  chmod((Drive / "TEMPINST.QVX").c_str(), 0444);
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0201:0004.\r\n");
  EXPECT_EQ(r.Err, "qvx-install: runtime error 005 at 0201:0004: cannot create C:\\TEMPINST.QVX (" +
                       (Drive / "TEMPINST.QVX").string() +
                       "): it is read-only: the host file has no owner-write bit\n");
  EXPECT_EQ(Archive(), "older");
  EXPECT_FALSE(ScreenShows(ReadScreenDump(Dump), Separated));
}

// Neither temp file is ever written through a link at its name: the file the
// link names keeps its bytes, and the installer stops as at a read-only file.
TEST_F(InstallerRun, ALinkAtATempFilesNameStopsTheInstallerWithCode5) {
  Pack({3000});
  fs::path victim = Package.Root / "victim";
  WriteBytes(victim, "kept");
  fs::create_symlink(victim, Drive / "TEMPINST.QVX");
  RunResult r = RunInstaller();
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0201:0004.\r\n");
  EXPECT_EQ(ReadBytes(victim), "kept");
  EXPECT_TRUE(fs::is_symlink(Drive / "TEMPINST.QVX"));

  // The conversion's scratch file, in the directory of the widened file.
  fs::remove(Drive / "TEMPINST.QVX");
  Package.Rows = SampleRows({3000});
  Package.Rows[0].Toml = "file = \"README.TX_\"\nsource = \"files/README.TXT\"\nwiden = true\n";
  ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
  fs::create_directories(Drive / "DEST");
  fs::create_symlink(victim, Drive / "DEST/TEMPUNP.TMP");
  RunOptions options;
  options.Directory = Drive.string();
  options.Environment = {{"QVX_DRIVE_C", Drive.string()}};
  options.Input = "C:\\DEST\rk";
  r = RunWith(Installer, {}, options);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0204:0002.\r\n");
  EXPECT_EQ(ReadBytes(victim), "kept");
  EXPECT_EQ(ReadBytes(Drive / "DEST/README.TX_").size(), 6000u);
}

// Keys typed into a pipe that stays open: the field ends at its Enter, since
// a poll never waits for more input, and each later wait takes the key typed
// once the installer has come to it. The input's end at the last wait is
// Ctrl-Break.
TEST_F(InstallerRun, KeysFromAnOpenPipeReachTheirWaitsAsTheyAreTyped) {
  Pack({3000, 10});
  RunOptions options;
  options.Directory = Drive.string();
  options.Environment = {{"QVX_DRIVE_C", Drive.string()}, {"QVX_SCREEN_DUMP", Dump}};
  options.Typist = [&](int input) {
    Type(input, "C:\\DEST\r");
    EXPECT_TRUE(WaitFor([&] { return fs::is_directory(Drive / "DEST"); })) << "the field did not end";
    EXPECT_FALSE(fs::exists(Drive / "DEST/README.TXT")) << "unpacked before the banner's key";
    Type(input, "k");
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(Drive / "TEMPINST.QVX"); })) << "not unpacked";
  };
  RunResult r = RunWith(Installer, {}, options);
  EXPECT_EQ(r.ExitCode, CtrlBreak);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ReadBytes(Drive / "DEST/README.TXT"), Package.Rows[0].Bytes);
  EXPECT_EQ(ReadBytes(Drive / "DEST/LICENSE.TXT"), Package.Rows[1].Bytes);
  EXPECT_TRUE(ScreenShows(ReadScreenDump(Dump), "done!  press any key to exit!"));
}

// Nobody reads the installer's output any more (a closed pipe): the failure
// message is lost, but its code is still the exit code.
TEST_F(InstallerRun, AFailureIntoAClosedOutputStillEndsWithItsCode) {
  Pack({3000});
  WriteBytes(Drive / "TEMPINST.QVX", "older");
  chmod((Drive / "TEMPINST.QVX").c_str(), 0444);
  RunOptions options;
  options.Directory = Drive.string();
  options.Environment = {{"QVX_DRIVE_C", Drive.string()}, {"QVX_SCREEN_DUMP", Dump}};
  options.OutputClosed = true;
  RunResult r = RunWith(Installer, {}, options);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(Archive(), "older");
  EXPECT_TRUE(ReadScreenDump(Dump).Read) << "the dump is still written on the way out";
}

TEST_F(InstallerRun, AnUnwritableDirectoryStopsTheInstallerWithCode5) {
  Pack({3000});
  chmod(Drive.c_str(), 0555);
  fs::remove(Dump);
  chmod(Package.Root.c_str(), 0777);  // the dump is written by the ordinary user
  RunResult r = RunInstaller(true);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0201:0004.\r\n");
  EXPECT_EQ(r.Err, "qvx-install: runtime error 005 at 0201:0004: cannot create C:\\TEMPINST.QVX (" +
                       (Drive / "TEMPINST.QVX").string() + "): Permission denied\n");
  EXPECT_EQ(Entries(Drive), std::vector<std::string>{});
}

// A download cut short: the payload lacks the end of the last file. The
// installer stops before the picture, with the temp archive left as every
// stop leaves it, and no file written.
TEST_F(InstallerRun, APayloadShorterThanTheFilesStopsWith100BeforeAnyFile) {
  Pack({1000, 2000, 3000});
  std::string whole = ReadBytes(Installer);
  // Two bytes are the least that get past the file allocation index.
  for (size_t missing : {size_t{1}, size_t{2999}, size_t{5998}}) {
    WriteBytes(Installer, whole.substr(0, whole.size() - missing));
    chmod(Installer.c_str(), 0755);
    RunResult r = RunInstaller(false, "", "C:\\DEST\rkk");
    EXPECT_EQ(r.ExitCode, 100) << missing;
    EXPECT_EQ(r.Out, "Runtime error 100 at 0202:0006.\r\n");
    std::string held = std::to_string(6000 - missing);
    EXPECT_EQ(r.Err,
              "qvx-install: runtime error 100 at 0202:0006: C:\\TEMPINST.QVX (" +
                  (Drive / "TEMPINST.QVX").string() + ") holds " + held +
                  " bytes of payload, but the package's files need 6000: the installer is cut short (an "
                  "incomplete download?); nothing was installed\n");
    EXPECT_EQ(Archive(), Package.Payload().substr(0, 6000 - missing));
    EXPECT_EQ(Entries(Drive), std::vector<std::string>{"TEMPINST.QVX"});
    ScreenDumpFile screen = ReadScreenDump(Dump);
    EXPECT_TRUE(ScreenShows(screen, Separated));
    EXPECT_FALSE(ScreenShows(screen, "user input"));  // the picture never came
  }
}

// One changed byte anywhere in the payload, the first, one inside, the last:
// the installer stops after the copy, before the picture, with 154, the data error, says on
// standard error that it is damaged, and installs nothing.
TEST_F(InstallerRun, AChangedPayloadByteStopsWith154BeforeThePicture) {
  Pack({1000, 2000, 3000});
  std::string whole = ReadBytes(Installer);
  size_t payloadStart = whole.size() - 6000;
  for (size_t at : {payloadStart, payloadStart + 2500, whole.size() - 1}) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    WriteBytes(Installer, changed);
    chmod(Installer.c_str(), 0755);
    RunResult r = RunInstaller(false, "", "C:\\DEST\rkk");
    EXPECT_EQ(r.ExitCode, 154) << at;
    EXPECT_EQ(r.Out, "Runtime error 154 at 0201:000B.\r\n");
    EXPECT_NE(r.Err.find("qvx-install: runtime error 154 at 0201:000B: the installer is damaged: the payload "
                         "copied into C:\\TEMPINST.QVX (" +
                         (Drive / "TEMPINST.QVX").string() + ") has the CRC-32 "),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("run the installer with --check to see more\n"), std::string::npos) << r.Err;
    EXPECT_EQ(Archive(), changed.substr(payloadStart));
    EXPECT_EQ(Entries(Drive), std::vector<std::string>{"TEMPINST.QVX"});
    // The separation did not end as it should, so it does not say it did.
    ScreenDumpFile screen = ReadScreenDump(Dump);
    EXPECT_FALSE(ScreenShows(screen, Separated));
    EXPECT_FALSE(ScreenShows(screen, "user input"));  // the picture never came
  }
  // Bytes added behind the payload as built are copied, not judged.
  WriteBytes(Installer, whole + "appended");
  chmod(Installer.c_str(), 0755);
  EXPECT_EQ(RunInstaller().ExitCode, CtrlBreak);
}

}  // namespace
}  // namespace qvx::testing
