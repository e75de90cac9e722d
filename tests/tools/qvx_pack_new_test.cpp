// qvx-pack new as a first-time package maker uses it: the folder it writes
// builds at once, the installer made of it installs and starts the viewer,
// and a folder that is taken, or a write that fails, leaves nothing behind.
#include <gtest/gtest.h>

#include "tests/support/screen_dump_file.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

const std::string ArtTool = QVX_BUILD_DIR "/tools/qvx-art/qvx-art";
const std::string Viewer = QVX_BUILD_DIR "/tools/qvx-info/qvx-info";

// What a new package holds, below its folder.
const std::vector<std::string> PackageFiles = {
    "README.md",      "art/background.txt",   "art/foreground.txt",      "art/glyphs.txt",
    "art/screen.bin", "files/DOCS/ABOUT.TXT", "files/DOCS/QVX-INFO.EXE", "files/README.TXT",
    "manifest.toml"};

std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

bool ScreenShows(const ScreenDumpFile& screen, const std::string& text) {
  for (const std::string& row : screen.Rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST(QvxPackNew, WritesAPackageThatBuildsAndInstallsAsItIs) {
  PackFolder p;
  fs::path dir = p.Root / "mypkg";
  RunResult made = RunPack({"new", dir.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  EXPECT_EQ(made.Err, "");
  EXPECT_EQ(made.Out, dir.string() + ": a new package of 18 rows; " + dir.string() +
                          "/README.md says what to change\nbuild its installer with: qvx-pack build " +
                          dir.string() + "/manifest.toml -o " + dir.string() + "-install\n");
  EXPECT_EQ(FilesBelow(dir), PackageFiles);

  // The viewer is the one this build made, ready to run.
  EXPECT_EQ(ReadBytes(dir / "files/DOCS/QVX-INFO.EXE"), ReadBytes(Viewer));
  EXPECT_NE(fs::status(dir / "files/DOCS/QVX-INFO.EXE").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  // The grids are the picture: qvx-art makes the same screen file of them,
  // so editing them starts from what the installer shows.
  std::string remade = (p.Root / "remade.bin").string();
  RunResult art = RunWith(ArtTool, {(dir / "art/glyphs.txt").string(), (dir / "art/foreground.txt").string(),
                                    (dir / "art/background.txt").string(), remade});
  ASSERT_EQ(art.ExitCode, 0) << art.Err;
  EXPECT_EQ(ReadBytes(remade), ReadBytes(dir / "art/screen.bin"));

  std::string installer = dir.string() + "-install";
  RunResult built = RunPack({"build", (dir / "manifest.toml").string(), "-o", installer});
  ASSERT_EQ(built.ExitCode, 0) << built.Err;
  EXPECT_EQ(built.Err, "");  // not even the warning of a missing viewer
  RunResult checked = RunPack({"check", installer});
  EXPECT_EQ(checked.ExitCode, 0) << checked.Out;

  fs::path drive = p.Root / "drive";
  fs::create_directories(drive);
  RunOptions run;
  run.Directory = drive.string();
  run.Environment = {{"QVX_DRIVE_C", drive.string()}};
  run.Input = "C:\\PKG\rkk\x1b";
  RunResult installed = RunWith(installer, {}, run);
  EXPECT_EQ(installed.ExitCode, 0) << installed.Out;
  EXPECT_EQ(installed.Out, "");
  EXPECT_EQ(Entries(drive), std::vector<std::string>{"PKG"});
  EXPECT_EQ(FilesBelow(drive / "PKG"),
            (std::vector<std::string>{"DOCS/ABOUT.TXT", "DOCS/QVX-INFO.EXE", "README.TXT"}));
  for (const char* f : {"README.TXT", "DOCS/ABOUT.TXT", "DOCS/QVX-INFO.EXE"})
    EXPECT_EQ(ReadBytes(drive / "PKG" / f), ReadBytes(dir / "files" / f)) << f;

  // The installed viewer lists the package's documentation; without keys it
  // ends at its first key wait, with its list on the screen.
  std::string dump = (p.Root / "viewer.txt").string();
  run.Input = "";
  run.Environment["QVX_SCREEN_DUMP"] = dump;
  RunResult viewed = RunWith((drive / "PKG/DOCS/QVX-INFO.EXE").string(), {}, run);
  EXPECT_EQ(viewed.ExitCode, 255);
  ScreenDumpFile screen = ReadScreenDump(dump);
  ASSERT_TRUE(screen.Read);
  EXPECT_TRUE(ScreenShows(screen, "ABOUT.TXT")) << screen.Rows[2];
  EXPECT_TRUE(ScreenShows(screen, "C:\\PKG\\DOCS")) << screen.Rows[0];
}

TEST(QvxPackNew, TakesAnEmptyFolderEvenTheCurrentOne) {
  PackFolder p;
  fs::create_directories(p.Root / "here");
  RunOptions options;
  options.Directory = (p.Root / "here").string();
  RunResult r = RunPack({"new", "."}, options);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(FilesBelow(p.Root / "here"), PackageFiles);
  EXPECT_NE(r.Out.find("qvx-pack build ./manifest.toml -o here-install\n"), std::string::npos) << r.Out;
}

struct Taken {
  const char* Title;
  std::function<void(const fs::path&)> Prepare;  // given the folder to name
  std::string Message;                           // with DIR for the folder's name
  bool AsOrdinaryUser = false;
};

const Taken Takens[] = {
    {"a folder that holds a file", [](const fs::path& dir) { WriteBytes(dir / "notes.txt", "mine"); },
     "qvx-pack: error: DIR already holds files; name a new folder for the package, or an empty one\n"},
    {"a folder that holds an empty folder", [](const fs::path& dir) { fs::create_directories(dir / "sub"); },
     "qvx-pack: error: DIR already holds files; name a new folder for the package, or an empty one\n"},
    {"a file", [](const fs::path& dir) { WriteBytes(dir, "mine"); },
     "qvx-pack: error: DIR is not a folder; name a new folder for the package\n"},
    {"a folder below a missing one", nullptr,
     "qvx-pack: error: cannot make DIR: the folder PARENT does not exist\n"},
    {"a folder in a folder without write permission",
     [](const fs::path& dir) {
       fs::create_directories(dir.parent_path());
       fs::permissions(dir.parent_path(),
                       fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                       fs::perm_options::remove);
     },
     "qvx-pack: error: cannot make DIR: Permission denied\n", true},
};

class QvxPackNewRefuses : public ::testing::TestWithParam<Taken> {};

TEST_P(QvxPackNewRefuses, WithItsMessageAndNothingChanged) {
  const Taken& t = GetParam();
  PackFolder p;
  fs::path dir = p.Root / "parent" / "mypkg";
  if (t.Prepare) {
    fs::create_directories(dir.parent_path());
    t.Prepare(dir);
  }
  std::vector<std::string> before;
  if (fs::is_directory(dir)) before = Entries(dir);
  RunOptions options;
  options.AsOrdinaryUser = t.AsOrdinaryUser;
  RunResult r = RunPack({"new", dir.string()}, options);
  std::string message = t.Message;
  message.replace(message.find("DIR"), 3, dir.string());
  if (size_t at = message.find("PARENT"); at != std::string::npos)
    message.replace(at, 6, dir.parent_path().string());
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, message);
  if (fs::is_directory(dir)) {
    EXPECT_EQ(Entries(dir), before);
  }
  if (!t.Prepare) {
    EXPECT_FALSE(fs::exists(dir.parent_path()));
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, QvxPackNewRefuses, ::testing::ValuesIn(Takens), TitleName<Taken>);

// A disk that fills up part way: the folder goes back to how it was found,
// gone when the command made it, empty when it was found empty.
TEST(QvxPackNew, AFailedWriteLeavesNothingOfThePackage) {
  for (bool foundEmpty : {false, true}) {
    PackFolder p;
    fs::path dir = p.Root / "mypkg";
    if (foundEmpty) fs::create_directories(dir);
    RunOptions options;
    options.FileSizeLimit = 8192;  // the viewer is larger
    RunResult r = RunPack({"new", dir.string()}, options);
    EXPECT_EQ(r.ExitCode, 1) << foundEmpty;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.rfind("qvx-pack: error: " + dir.string() + " not written: cannot write " + dir.string() +
                              "/files/DOCS/QVX-INFO.EXE: ",
                          0),
              0u)
        << r.Err;
    EXPECT_EQ(fs::exists(dir), foundEmpty);
    if (foundEmpty) {
      EXPECT_EQ(Entries(dir), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace qvx::testing
