// Why, said beside the DOS screen: the built installer, run headless, writes
// one line to standard error for each refused destination and for the
// runtime-error stop, or appends them to the file QVX_LOG names, while
// standard output keeps the failure line alone; and a standard descriptor
// closed at the start takes none of it into a file opened later.
#include <gtest/gtest.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

class InstallerDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    Package.Rows = SampleRows({100, 200});
    ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
    fs::create_directories(Drive);
  }
  RunResult Run(const std::string& keys, RunOptions options = {}) {
    options.Input = keys;
    options.Directory = Drive.string();
    options.Environment["QVX_DRIVE_C"] = Drive.string();
    return RunWith(Installer, {}, options);
  }
  std::string Host(const std::string& relative) const { return (Drive / relative).string(); }

  PackFolder Package;
  std::string Installer = (Package.Root / "qvx-install").string();
  fs::path Drive = Package.Root / "drive";
};

// Erases what the field shows (it comes back with the refused path) and
// types the next destination.
std::string Retype(const std::string& path) { return std::string(60, '\b') + path + "\r"; }

// Four mistakes a new user makes, then the input ends at the field.
const std::string Mistakes =
    "D:\\QVX\r" + Retype("C:\\GAMES\\QVX") + Retype("/tmp/x") + Retype("C:\\NOTE.TXT\\QVX");

// What the installer says of them, with C: at drive.
std::string MistakeLines(const std::string& drive) {
  return "qvx-install: destination D:\\QVX refused: drive D: is not mapped; map it to a host directory with "
         "QVX_DRIVE_D=DIR\n"
         "qvx-install: destination C:\\GAMES\\QVX refused: C:\\GAMES (" +
         drive +
         "/GAMES) does not exist; a destination is made only where its parent directory exists\n"
         "qvx-install: destination C:\\/TMP/X refused: the name \"/TMP/X\" holds /; DOS separates the names "
         "of a "
         "path with \\ (a host directory is reached through a drive: QVX_DRIVE_x=DIR)\n"
         "qvx-install: destination C:\\NOTE.TXT\\QVX refused: C:\\NOTE.TXT (" +
         drive +
         "/NOTE.TXT) is a file, not a directory; a destination is made only where its parent directory "
         "exists\n";
}

TEST_F(InstallerDiagnostics, EachRefusedDestinationSaysWhyOnStandardError) {
  WriteBytes(Drive / "NOTE.TXT", "a note");
  RunResult r = Run(Mistakes);
  EXPECT_EQ(r.ExitCode, 255);  // the input ended at the field
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, MistakeLines(Drive.string()));
  // Nothing was made on the way.
  EXPECT_EQ(Entries(Drive), (std::vector<std::string>{"NOTE.TXT", "TEMPINST.QVX"}));
}

// Enter in the drive's root, or the root typed: the field comes back with
// the bare drive, and the line says why rather than the host's "File exists".
TEST_F(InstallerDiagnostics, ADriveRootIsRefusedAsARoot) {
  RunResult r = Run("\r" + Retype("c:\\"));
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(r.Out, "");
  std::string line =
      "qvx-install: destination C: refused: a drive's root cannot be the destination; type a directory "
      "below it, such as C:\\QVX\n";
  EXPECT_EQ(r.Err, line + line);
}

TEST_F(InstallerDiagnostics, TheRuntimeErrorStopNamesTheDosNameTheHostPathAndTheReason) {
  fs::create_directories(Drive / "DEST");
  WriteBytes(Drive / "DEST/README.TXT", "keep");
  chmod(Host("DEST/README.TXT").c_str(), 0444);
  RunResult r = Run("C:\\DEST\rk");
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0203:0003.\r\n");
  EXPECT_EQ(r.Err, "qvx-install: runtime error 005 at 0203:0003: cannot create C:\\DEST\\README.TXT (" +
                       Host("DEST/README.TXT") +
                       "): it is read-only: the host file has no owner-write bit\n");

  // The host's own reason when the host refuses.
  fs::remove(Host("DEST/README.TXT"));
  fs::remove(Host("TEMPINST.QVX"));
  chmod(Host("DEST").c_str(), 0555);
  chmod(Package.Root.c_str(), 0777);
  chmod(Drive.c_str(), 0777);
  RunOptions asUser;
  asUser.AsOrdinaryUser = true;
  r = Run("C:\\DEST\rk", asUser);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0203:0003.\r\n");
  EXPECT_EQ(r.Err, "qvx-install: runtime error 005 at 0203:0003: cannot create C:\\DEST\\README.TXT (" +
                       Host("DEST/README.TXT") + "): Permission denied\n");
}

TEST_F(InstallerDiagnostics, QvxLogAppendsTheLinesToAFileInstead) {
  WriteBytes(Drive / "NOTE.TXT", "a note");
  std::string log = (Package.Root / "install.log").string();
  RunOptions logged;
  logged.Environment["QVX_LOG"] = log;
  for (int run = 1; run <= 2; ++run) {
    RunResult r = Run(Mistakes, logged);
    EXPECT_EQ(r.ExitCode, 255);
    EXPECT_EQ(r.Err, "");
  }
  std::string lines = MistakeLines(Drive.string());
  EXPECT_EQ(ReadBytes(log), lines + lines);

  // A log that cannot be opened is said so, and the lines go to standard
  // error after all.
  logged.Environment["QVX_LOG"] = Package.Root.string();
  RunResult r = Run("D:\\QVX\r", logged);
  EXPECT_EQ(r.Err, "qvx-install: QVX_LOG: cannot open " + Package.Root.string() +
                       ": Is a directory; these lines go to standard error\n"
                       "qvx-install: destination D:\\QVX refused: drive D: is not mapped; map it to a host "
                       "directory with QVX_DRIVE_D=DIR\n");
}

// Standard output closed at the start: the log, opened later, would take
// its number and receive the failure line meant for it.
TEST_F(InstallerDiagnostics, AClosedStandardDescriptorLeadsNothingIntoAFile) {
  fs::create_directories(Drive / "DEST");
  WriteBytes(Drive / "DEST/README.TXT", "keep");
  chmod(Host("DEST/README.TXT").c_str(), 0444);
  std::string log = (Package.Root / "install.log").string();
  RunOptions closed;
  closed.Environment["QVX_LOG"] = log;
  closed.Closed = {STDOUT_FILENO};
  RunResult r = Run("C:\\DEST\rk", closed);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(ReadBytes(log),
            "qvx-install: runtime error 005 at 0203:0003: cannot create C:\\DEST\\README.TXT (" +
                Host("DEST/README.TXT") + "): it is read-only: the host file has no owner-write bit\n");

  // Every standard descriptor closed: no keys, so the input has ended at the
  // field; the temp archive holds the payload and nothing else.
  closed.Closed = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  closed.Environment.erase("QVX_LOG");
  r = Run("", closed);
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(ReadBytes(Drive / "TEMPINST.QVX"), Package.Payload());
}

// Standard error a pipe nobody reads: the lines are lost, and the run goes
// on to its end and its own exit code.
TEST_F(InstallerDiagnostics, AClosedPipeForTheLinesEndsNothing) {
  fs::create_directories(Drive / "DEST");
  WriteBytes(Drive / "DEST/README.TXT", "keep");
  chmod(Host("DEST/README.TXT").c_str(), 0444);
  RunOptions closed;
  closed.ErrorClosed = true;
  RunResult r = Run("D:\\QVX\r" + Retype("C:\\DEST") + "k", closed);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Out, "Runtime error 005 at 0203:0003.\r\n");
}

}  // namespace
}  // namespace qvx::testing
