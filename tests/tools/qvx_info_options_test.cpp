// The built viewer asked on its command line, as a user asks it: --help and
// --version answer on standard output and start no viewer; anything else is
// a mistake, said on standard error with exit code 2, and no viewer starts
// either.
#include <gtest/gtest.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

class ViewerOptions : public ::testing::Test {
 protected:
  // In a folder of text files, with a screen dump asked for: a viewer that
  // started would show them and write the dump; its input is empty, so it
  // would end on Ctrl-Break.
  RunResult Run(const std::vector<std::string>& args) {
    std::filesystem::create_directories(Folder.Root);
    WriteBytes(Folder.Root / "ABOUT.TXT", "About\r\n");
    RunOptions options;
    options.Directory = Folder.Root.string();
    options.Environment = {{"QVX_SCREEN_DUMP", Dump}};
    return RunWith(std::string(QVX_BUILD_DIR) + "/tools/qvx-info/qvx-info", args, options);
  }

  PackFolder Folder;
  std::string Dump = (Folder.Root / "screen.txt").string();
};

TEST_F(ViewerOptions, HelpSaysWhatItIsItsKeysAndSettings) {
  for (const char* option : {"--help", "-h"}) {
    RunResult r = Run({option});
    EXPECT_EQ(r.ExitCode, 0) << option;
    EXPECT_EQ(r.Out.substr(0, 38), "Usage: qvx-info [OPTION]\n\nThe informat") << option;
    for (const char* part :
         {"Esc", "Enter", "--version", "QVX_DRIVE_x=DIR", "QVX_SCREEN_DUMP=FILE", "Exit codes"})
      EXPECT_NE(r.Out.find(part), std::string::npos) << option << ": " << part;
    EXPECT_EQ(r.Err, "") << option;
    EXPECT_FALSE(fs::exists(Dump)) << option << ": the viewer started";
  }
}

// An answer that standard output does not take is said on standard error,
// with exit code 1.
TEST_F(ViewerOptions, AnAnswerStandardOutputDoesNotTakeIsSaid) {
  for (const char* option : {"--help", "--version"}) {
    RunResult r = RunWith("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full",
                                      std::string(QVX_BUILD_DIR) + "/tools/qvx-info/qvx-info", option});
    EXPECT_EQ(r.ExitCode, 1) << option;
    EXPECT_EQ(r.Err, "qvx-info: cannot write standard output: No space left on device\n") << option;
  }
}

TEST_F(ViewerOptions, AnythingElseIsAWrongCommandLine) {
  struct Case {
    std::vector<std::string> Args;
    const char* Err;
  } cases[] = {
      {{"--frob"}, "qvx-info: unknown option '--frob'\n"},
      {{"-"}, "qvx-info: unknown option '-'\n"},
      {{"--HELP"}, "qvx-info: unknown option '--HELP'\n"},
      {{"ABOUT.TXT"}, "qvx-info: unexpected argument 'ABOUT.TXT'; the viewer shows its own folder\n"},
      {{"--help", "extra"}, "qvx-info: one option at a time; one too many: 'extra'\n"},
      {{"--version", "--help"}, "qvx-info: one option at a time; one too many: '--help'\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, 2) << c.Args[0];
    EXPECT_EQ(r.Out, "") << c.Args[0];
    EXPECT_EQ(r.Err, std::string(c.Err) + "Try 'qvx-info --help'.\n") << c.Args[0];
    EXPECT_FALSE(fs::exists(Dump)) << c.Args[0] << ": the viewer started";
  }
}

}  // namespace
}  // namespace qvx::testing
