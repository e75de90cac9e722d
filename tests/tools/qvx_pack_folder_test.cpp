// qvx-pack build with a plain folder instead of a manifest, and with a short
// manifest: the folder's files and folders become the rows, the table is
// filled behind the first directory row, and the installer made of it puts
// the folder back byte for byte. Run as a user runs them: the built tool,
// then the installer headless with piped keys on a scratch C: drive.
#include <gtest/gtest.h>
#include <utime.h>

#include "tests/support/screen_dump_file.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// Every regular file below root, by its path relative to root, with its
// bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    files[fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : "")] =
        e.is_directory() ? "" : ReadBytes(e.path());
  return files;
}

// Installs into C:\DEST on the drive folder and ends at the final key wait
// (the input runs out there), the end screen in the dump.
RunResult InstallHeadless(const std::string& installer, const fs::path& drive, const std::string& dump) {
  fs::create_directories(drive);
  RunOptions options;
  options.Input = "C:\\DEST\r ";
  options.Directory = drive.string();
  options.Environment = {{"QVX_DRIVE_C", drive.string()}, {"QVX_SCREEN_DUMP", dump}};
  return RunWith(installer, {}, options);
}

// The message window's lines above the final message, rows 14 to 16 of the
// end screen: the lines of the table's last three rows.
void ExpectLastLines(const std::string& dump, const std::vector<std::string>& lines) {
  ScreenDumpFile screen = ReadScreenDump(dump);
  ASSERT_TRUE(screen.Read);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_NE(screen.Rows[13 + i].find("> " + lines[i] + " "), std::string::npos) << screen.Rows[13 + i];
}

std::string ViewerProgram() { return ReadBytes(std::string(QVX_BUILD_DIR) + "/tools/qvx-info/qvx-info"); }

// A folder to pack, an installer made of it and a C: drive to install on.
class FolderBuild : public ::testing::Test {
 protected:
  RunResult Build(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"build", Folder.string(), "-o", Installer};
    args.insert(args.end(), more.begin(), more.end());
    return RunPack(args);
  }
  RunResult Install() { return InstallHeadless(Installer, Drive, Dump); }
  std::string List() { return RunPack({"list", Installer}).Out; }

  PackFolder Scratch;
  fs::path Folder = Scratch.Root / "mygame";
  std::string Installer = (Scratch.Root / "mygame-install").string();
  fs::path Drive = Scratch.Root / "drive";
  std::string Dump = (Scratch.Root / "screen.txt").string();
};

TEST_F(FolderBuild, TheInstalledTreeIsTheFolderAndTheViewer) {
  WriteBytes(Folder / "README.TXT", "read me\r\n");
  WriteBytes(Folder / "GAME.EXE", Pattern(70000, 1));
  WriteBytes(Folder / "EMPTY.DAT", "");
  WriteBytes(Folder / "DATA/LEVEL1.DAT", Pattern(5000, 2));
  WriteBytes(Folder / "DATA/LEVEL2.DAT", std::string("\x1a\r\n\x00", 4) + Pattern(300, 3));
  WriteBytes(Folder / "DOCS/MANUAL.TXT", "the manual\r\n");
  fs::create_directories(Folder / "SAVES");
  std::map<std::string, std::string> before = Tree(Folder);

  RunResult r = Build();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Root files, then each folder with its files, in name order; the viewer
  // last in DOCS; the filling right behind the first directory row.
  EXPECT_EQ(
      r.Out,
      Folder.string() +
          ": 10 rows given; rows 5 to 12 enter \"DATA\" again to fill the table's 18, which "
          "takes no bytes and changes nothing installed\n" +
          Installer + ": 7 files, 11 directories, payload of " +
          std::to_string(9 + 70000 + 5000 + 304 + 12 + ViewerProgram().size()) + " bytes at offset " +
          std::to_string(fs::file_size(Installer) - 9 - 70000 - 5000 - 304 - 12 - ViewerProgram().size()) +
          "\n");
  std::string list = List();
  for (const char* row :
       {"  1  file  EMPTY.DAT", "  2  file  GAME.EXE", "  3  file  README.TXT", "  4  dir   DATA",
        " 12  dir   DATA", " 13  file  LEVEL1.DAT", " 14  file  LEVEL2.DAT", " 15  dir   DOCS",
        " 16  file  MANUAL.TXT", " 17  file  QVX-INFO.EXE", " 18  dir   SAVES"})
    EXPECT_NE(list.find(std::string("\n") + row + " "), std::string::npos) << row << "\n" << list;
  EXPECT_EQ(RunPack({"check", Installer}).ExitCode, 0);

  r = Install();
  EXPECT_EQ(r.ExitCode, 255) << r.Err;  // Ctrl-Break at the final wait, the input used up
  std::map<std::string, std::string> installed = Tree(Drive / "DEST");
  EXPECT_EQ(installed["DOCS/QVX-INFO.EXE"], ViewerProgram());
  installed.erase("DOCS/QVX-INFO.EXE");
  EXPECT_EQ(installed, before);
  EXPECT_FALSE(fs::exists(Drive / "TEMPINST.QVX"));
  // The end screen shows the package's own last rows, none of the filling.
  ExpectLastLines(Dump, {"DOCS\\MANUAL.TXT", "DOCS\\QVX-INFO.EXE", "SAVES\\"});
  // The picture is named after the folder and speaks to the user who
  // installs, not to a package maker.
  ScreenDumpFile screen = ReadScreenDump(Dump);
  ASSERT_TRUE(screen.Read);
  EXPECT_NE(screen.Rows[1].find("MYGAME"), std::string::npos) << screen.Rows[1];
  EXPECT_NE(screen.Rows[5].find("MYGAME INSTALLER"), std::string::npos) << screen.Rows[5];
  for (const std::string& row : screen.Rows) {
    EXPECT_EQ(row.find("YOUR"), std::string::npos) << row;
    EXPECT_EQ(row.find("qvx-art"), std::string::npos) << row;
  }
}

TEST_F(FolderBuild, ADosInstallerCarriesTheDosViewerAndKeepsToDosNames) {
  WriteBytes(Folder / "README.TXT", "read me\r\n");
  WriteBytes(Folder / "DOCS/ABOUT.TXT", "about\r\n");
  Installer = (Scratch.Root / "INSTALL.EXE").string();
  RunResult r = Build({"--target", "dos"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string list = List();
  EXPECT_NE(list.find("program         DOS"), std::string::npos) << list;
  EXPECT_NE(list.find(" 18  file  QVX-INFO.EXE"), std::string::npos) << list;
  EXPECT_EQ(RunPack({"check", Installer}).ExitCode, 0);

  WriteBytes(Folder / "Read me first.txt", "x");
  r = Build({"--target", "dos"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(HasLine(r.Err, (Folder / "Read me first.txt").string() +
                                 ": error: the name holds a space, which DOS names cannot hold; they hold "
                                 "letters, digits and !#$%&'()-@^_`{}~"))
      << r.Err;
}

TEST_F(FolderBuild, TheReleaseComesFromTheOptionsOrTheNewestFile) {
  WriteBytes(Folder / "OLD.TXT", "old");
  WriteBytes(Folder / "NEW.TXT", "new");
  utimbuf old{}, recent{};
  old.actime = old.modtime = 852076800;        // 01-01-97 00:00 UTC
  recent.actime = recent.modtime = 873844260;  // 09-09-97 22:31 UTC
  utime((Folder / "OLD.TXT").c_str(), &old);
  utime((Folder / "NEW.TXT").c_str(), &recent);
  RunOptions utc;
  utc.Environment = {{"TZ", "UTC"}};
  RunResult r = RunPack({"build", Folder.string(), "-o", Installer}, utc);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string list = List();
  EXPECT_NE(list.find("release date    \"09-09-97\"\nrelease time    \"22:31\""), std::string::npos) << list;
  // The same files give the same installer.
  std::string first = ReadBytes(Installer);
  ASSERT_EQ(RunPack({"build", Folder.string(), "-o", Installer}, utc).ExitCode, 0);
  EXPECT_EQ(ReadBytes(Installer), first);

  r = Build({"--releaser", "ACME SOFT", "--date", "05-09-97", "--time=12:00"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  list = List();
  EXPECT_NE(
      list.find("releaser        \"ACME SOFT\"\nrelease date    \"05-09-97\"\nrelease time    \"12:00\""),
      std::string::npos)
      << list;
}

TEST_F(FolderBuild, AnOutputInsideTheFolderIsLeftOut) {
  WriteBytes(Folder / "README.TXT", "read me");
  Installer = (Folder / "INSTALL").string();
  ASSERT_EQ(Build().ExitCode, 0);
  // Built again, the first installer is not packed into the second.
  RunResult r = Build();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(List().find("INSTALL "), std::string::npos) << List();
}

struct FolderRefusal {
  const char* Title;
  std::function<void(const fs::path& folder)> Make;
  std::vector<std::string> Lines;  // each a whole line of the error output; FOLDER stands for the folder
  std::vector<std::string> Options = {};
};

const FolderRefusal FolderRefusals[] = {
    {"more rows than the table holds",
     [](const fs::path& f) {
       for (int i = 0; i < 17; ++i) WriteBytes(f / ("FILE" + std::to_string(i) + ".TXT"), "x");
     },
     {"FOLDER: error: the package needs 19 rows (18 files and 1 directory, the viewer included), and the "
      "package table has 18; pack fewer files or folders"}},
    {"a folder inside a folder",
     [](const fs::path& f) { WriteBytes(f / "DATA/MAPS/ONE.MAP", "x"); },
     {"FOLDER/DATA/MAPS: error: is a folder inside a folder; the installer makes directories only directly "
      "below the destination"}},
    {"a pipe",
     [](const fs::path& f) { fs::create_directories(f), mkfifo((f / "PIPE").c_str(), 0644); },
     {"FOLDER/PIPE: error: is not a regular file or a folder"}},
    {"a name the installer would convert",
     [](const fs::path& f) { WriteBytes(f / "SETUP.EX_", "x"); },
     {"FOLDER/SETUP.EX_: error: the name ends in \"_\", and the installer would convert the file as one "
      "stored widened; rename it, or pack it with a manifest and widen = true"}},
    {"the temp archive's name",
     [](const fs::path& f) { WriteBytes(f / "tempinst.qvx", "x"); },
     {"FOLDER/tempinst.qvx: error: the name is that of the installer's temp file \"TEMPINST.QVX\", which it "
      "overwrites and erases while it unpacks"}},
    {"two names that differ in case only",
     [](const fs::path& f) {
       WriteBytes(f / "DOCS/NOTES.TXT", "x");
       WriteBytes(f / "DOCS/notes.txt", "y");
     },
     {"FOLDER/DOCS/notes.txt: error: row 3 (file \"notes.txt\"): row 2 already gives the file \"NOTES.TXT\" "
      "in this directory, and DOS names do not differ in case: this row would overwrite it",
      "FOLDER/DOCS/NOTES.TXT: note: row 2 (file \"NOTES.TXT\") is here"}},
    {"two folders that differ in case only",
     [](const fs::path& f) {
       WriteBytes(f / "DATA/ONE.DAT", "1");
       WriteBytes(f / "data/TWO.DAT", "2");
     },
     {"FOLDER/data: error: the folder FOLDER/DATA gives the same directory, and DOS names do not differ in "
      "case: the files of both would land in one directory"}},
    {"a releaser too long",
     [](const fs::path& f) { WriteBytes(f / "A.TXT", "x"); },
     {"qvx-pack build --releaser: error: \"ACME SOFTWARE\" has 13 characters; at most 10 fit"},
     {"--releaser", "ACME SOFTWARE"}},
};

void PrintTo(const FolderRefusal& c, std::ostream* out) { *out << c.Title; }

class QvxPackRefusesFolder : public ::testing::TestWithParam<FolderRefusal> {};

TEST_P(QvxPackRefusesFolder, WithItsMessageAndNothingWritten) {
  const FolderRefusal& c = GetParam();
  PackFolder scratch;
  fs::path folder = scratch.Root / "pkg";
  c.Make(folder);
  std::string output = (scratch.Root / "out").string();
  std::vector<std::string> args = {"build", folder.string(), "-o", output};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  RunResult r = RunPack(args);
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, "");
  for (std::string line : c.Lines) {
    for (size_t at; (at = line.find("FOLDER")) != std::string::npos;) line.replace(at, 6, folder.string());
    EXPECT_TRUE(HasLine(r.Err, line)) << line << "\n" << r.Err;
  }
  EXPECT_TRUE(HasLine(r.Err, "qvx-pack: " + folder.string() + " refused; " + output + " not written"))
      << r.Err;
  EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Folders, QvxPackRefusesFolder, ::testing::ValuesIn(FolderRefusals),
                         TitleName<FolderRefusal>);

TEST(QvxPackFolderCommandLine, TheReleaseOptionsAreForAFolderOnly) {
  PackFolder p;
  std::string manifest = p.Write();
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string(), "--date", "01-01-99"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err,
            "qvx-pack build: option '--date' is for a folder; a manifest gives the release information in "
            "[release]\nTry 'qvx-pack build --help'.\n");
  r = RunPack({"build", p.Root.string(), "-o", (p.Root / "out").string(), "--time"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err, "qvx-pack build: option '--time' needs the release time\nTry 'qvx-pack build --help'.\n");
  EXPECT_FALSE(fs::exists(p.Root / "out"));
}

// A manifest of fewer rows than the table's 18.
class ShortManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample shape cut to four files, DOCS and three files in it.
    Package.Rows = SampleRows({100, 200, 300, 400, 500, 600, 700});
    Package.Rows.erase(Package.Rows.begin() + 8, Package.Rows.end() - 1);
  }
  PackFolder Package;
  std::string Installer = (Package.Root / "qvx-install").string();
  fs::path Drive = Package.Root / "drive";
  std::string Dump = (Package.Root / "screen.txt").string();
};

TEST_F(ShortManifest, IsFilledBehindItsFirstDirectoryAndSaysSoInOneLine) {
  std::string manifest = Package.Write();
  RunResult r = RunPack({"build", manifest, "-o", Installer});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')),
            manifest +
                ": 9 rows given; rows 6 to 14 enter \"DOCS\" again to fill the table's 18, which takes "
                "no bytes and changes nothing installed");
  std::string list = RunPack({"list", Installer}).Out;
  for (int row = 5; row <= 14; ++row) {
    char line[40];
    std::snprintf(line, sizeof line, "\n%3d  dir   DOCS ", row);
    EXPECT_NE(list.find(line), std::string::npos) << row << list;
  }
  EXPECT_NE(list.find(" 18  file  QVX-INFO.EXE"), std::string::npos) << list;

  InstallHeadless(Installer, Drive, Dump);
  std::vector<std::string> docs = Entries(Drive / "DEST/DOCS");
  EXPECT_EQ(docs, (std::vector<std::string>{"ABOUT.TXT", "INSTALL.TXT", "KEYS.TXT", "QVX-INFO.EXE"}));
  for (size_t i = 0; i < Package.Rows.size(); ++i) {
    if (Package.Rows[i].Name.empty()) continue;
    EXPECT_EQ(ReadBytes(Drive / "DEST" / (i < 4 ? "" : "DOCS") / Package.Rows[i].Name), Package.Rows[i].Bytes)
        << Package.Rows[i].Name;
  }
  // The end screen: the last three rows are the package's own.
  ExpectLastLines(Dump, {"DOCS\\INSTALL.TXT", "DOCS\\KEYS.TXT", "DOCS\\QVX-INFO.EXE"});
}

TEST_F(ShortManifest, WithoutADirectoryRowIsRefused) {
  Package.Rows.resize(4);
  std::string manifest = Package.Write();
  RunResult r = RunPack({"build", manifest, "-o", Installer});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(HasLine(
      r.Err, manifest + ": error: the package table has 18 rows and 4 are given, none a directory row; "
                        "a short table is filled by entering a directory row again, so give one (the "
                        "file rows after it go into that directory) or all 18 rows"))
      << r.Err;
  EXPECT_FALSE(fs::exists(Installer));
}

TEST_F(ShortManifest, TwoRowsOfOneFileInAnyCaseAreRefusedNamingBothLines) {
  // Row 7 (line 31) gives keys.txt, and row 8 (line 35) KEYS.TXT, in small letters, in DOCS.
  Package.Rows[6] = {"file = \"keys.txt\"\nsource = \"files/KEYS.TXT\"\n", "", ""};
  std::string manifest = Package.Write();
  RunResult r = RunPack({"build", manifest, "-o", Installer});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(HasLine(r.Err, manifest +
                                 ":35: error: row 8 (file \"KEYS.TXT\"): row 7 already gives the file "
                                 "\"keys.txt\" in this directory, and DOS names do not differ in case: "
                                 "this row would overwrite it"))
      << r.Err;
  EXPECT_TRUE(HasLine(r.Err, manifest + ":31: note: row 7 (file \"keys.txt\") is here")) << r.Err;
  // The same name in another directory is no clash.
  Package.Rows[6] = {"file = \"readme.txt\"\nsource = \"files/README.TXT\"\n", "", ""};
  r = RunPack({"build", Package.Write(), "-o", Installer});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
}

}  // namespace
}  // namespace qvx::testing
