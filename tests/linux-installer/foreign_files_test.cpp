// The built installer against what others put in its way: a FIFO at a
// file it writes or named by QVX_LOG or QVX_SCREEN_DUMP, an empty temp
// archive that another user made in a shared folder, and a temp archive cut
// while the installer runs. Every run has a time limit, so a run that
// waits for ever fails instead of hanging the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

constexpr uid_t Nobody = 65534;

class ForeignFilesInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    Package.Rows = SampleRows({3000, 200, 300, 70000});
    ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
    fs::create_directories(Drive / "DEST/DOCS");
  }
  // The installer, stopped by SIGKILL (exit 137) should it still run after
  // 20 seconds.
  RunResult Run(const std::string& keys, RunOptions options = {}) {
    options.Input = keys;
    options.Directory = Drive.string();
    options.Environment["QVX_DRIVE_C"] = Drive.string();
    return RunWith("/usr/bin/timeout", {"-s", "KILL", "20", Installer}, options);
  }
  std::string Host(const std::string& relative) const { return (Drive / relative).string(); }
  std::string File(int n) const { return Package.Rows[static_cast<size_t>(n)].Bytes; }

  PackFolder Package;
  std::string Installer = (Package.Root / "qvx-install").string();
  fs::path Drive = Package.Root / "drive";
};

TEST_F(ForeignFilesInstall, AFifoAtAFileItWritesStopsWith5AtOnce) {
  for (const char* item : {"DEST/README.TXT", "DEST/DOCS/QVX-INFO.EXE"}) {
    SCOPED_TRACE(item);
    ASSERT_EQ(mkfifo(Host(item).c_str(), 0666), 0);
    RunResult r = Run("C:\\DEST\rkk");
    EXPECT_EQ(r.ExitCode, 5);
    EXPECT_EQ(r.Out, "Runtime error 005 at 0203:0003.\r\n");
    EXPECT_NE(r.Err.find("it is no regular file (a FIFO, a socket or a device)"), std::string::npos) << r.Err;
    struct stat st;
    ASSERT_EQ(lstat(Host(item).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(Host(item));
  }
}

TEST_F(ForeignFilesInstall, AFifoNamedByTheVariablesIsSaidSoAndTheInstallGoesOn) {
  std::string fifo = (Package.Root / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const char* variable : {"QVX_LOG", "QVX_SCREEN_DUMP"}) {
    SCOPED_TRACE(variable);
    RunOptions options;
    options.Environment[variable] = fifo;
    RunResult r = Run("C:\\DEST\rkk", options);
    EXPECT_EQ(r.ExitCode, 0);
    std::string said = std::string("qvx-install: ") + variable + ": cannot " +
                       (variable == std::string("QVX_LOG") ? "open " : "write ") + fifo +
                       ": it is a FIFO or a socket, which is never written to or waited on";
    EXPECT_NE(r.Err.find(said), std::string::npos) << r.Err;
    EXPECT_EQ(ReadBytes(Drive / "DEST/README.TXT"), File(0));
  }
}

// Another user's empty TEMPINST.QVX in a folder everyone may write: the
// installer run as root refuses it, and it stays the other user's, empty.
TEST_F(ForeignFilesInstall, ATempArchiveAnotherUserMadeIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "no second user to be had without root: not tried";
  chmod(Package.Root.c_str(), 0755);
  chmod(Drive.c_str(), 01777);
  RunOptions other;
  other.AsOrdinaryUser = true;
  ASSERT_EQ(RunWith("/usr/bin/touch", {Host("TEMPINST.QVX")}, other).ExitCode, 0);
  RunResult r = Run("C:\\DEST\rkk");
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0201:0004.\r\n");
  EXPECT_EQ(r.Err, "qvx-install: runtime error 005 at 0201:0004: cannot create C:\\TEMPINST.QVX (" +
                       Host("TEMPINST.QVX") +
                       "): another user owns it, and a temp file is only ever one that the running user "
                       "owns\n");
  struct stat st;
  ASSERT_EQ(stat(Host("TEMPINST.QVX").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, Nobody);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_FALSE(fs::exists(Drive / "DEST/README.TXT"));
}

// The temp archive cut after the check, while the release banner waits:
// the extraction stops at its read past the new end, with 100, and no file
// is filled with 26.
TEST_F(ForeignFilesInstall, ATempArchiveCutWhileInstallingStopsWith100) {
  fs::remove_all(Drive / "DEST");
  RunOptions options;
  options.Typist = [&](int input) {
    Type(input, "C:\\DEST\r");
    // The destination is made once the check is long done.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Drive / "DEST"); }));
    fs::resize_file(Drive / "TEMPINST.QVX", 3100);
    Type(input, "kk");
  };
  RunResult r = Run("", options);
  EXPECT_EQ(r.ExitCode, 100);
  EXPECT_EQ(r.Out, "Runtime error 100 at 0203:0004.\r\n");
  EXPECT_NE(r.Err.find("ends before the package's files"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadBytes(Drive / "DEST/README.TXT"), File(0));
  std::string second = ReadBytes(Drive / "DEST/LICENSE.TXT");
  EXPECT_EQ(second, File(1).substr(0, second.size()));
  EXPECT_EQ(second.find('\x1a'), std::string::npos);
}

}  // namespace
}  // namespace qvx::testing
