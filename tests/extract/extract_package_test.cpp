/*
 * Runs ExtractPackage on a table of rows and an archive, TEMPINST.QVX, that holds the files' bytes
 * end to end. Rows are worked in order: a file row takes its size in bytes from the archive, and a
 * directory row is made below the destination and receives the files after it. Before a run a test
 * fills the table, writes the archive into the current directory, makes the destination and queues
 * a key for the final wait. Results are compared as whole host trees, so a stray file shows as
 * well as a missing one; failures run in a child process.
 */
#include "extract/extract_package.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "emulated/drives.h"
#include "installer/package/package_description.h"
#include "platform/directories.h"
#include "platform/runtime_error.h"
#include "screen/progress.h"
#include "tests/support/run_program.h"
#include "tests/support/stop_in_child.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::LimitFileSize;
using testing::OutputToStderr;

// A host tree: relative path to content, directories as "NAME/" with no content.
using Tree = std::map<std::string, std::string>;

// A short form of a table row; UseTable turns it into a PackageEntry and encodes it.
struct Row {
  std::string Name;
  int32_t Size = 0;
  uint8_t Kind = FileKind;
  int32_t Offset = -1;  // -1: the sum of the earlier sizes, as a package build writes it
};

Row File(const std::string& name, int32_t size) { return Row{name, size, FileKind}; }
Row Dir(const std::string& name) { return Row{name, 0, DirectoryKind}; }

// Writes the rows into the program's table; the rest of the 18 rows become
// empty files named PAD in whatever directory is current by then.
void UseTable(std::vector<Row> rows) {
  while (rows.size() < PackageRowCount) rows.push_back(File("PAD", 0));
  int32_t offset = 0;
  for (int n = 0; n < PackageRowCount; ++n) {
    PackageEntry e;
    e.ItemName = rows[n].Name.c_str();
    e.DataSize = rows[n].Size;
    e.Kind = rows[n].Kind;
    // Sizes 3 and 2, a directory and then size 4 get the offsets 0, 3, 0 and 5. An explicit offset
    // replaces the sum for its own row only.
    e.DataOffset = rows[n].Offset >= 0 ? rows[n].Offset : (rows[n].Kind == FileKind ? offset : 0);
    // A directory row holds no bytes in the archive, so it does not move the offset.
    if (rows[n].Kind == FileKind) offset += rows[n].Size;
    EncodeEntry(e, PackageForTests().Table[n]);
  }
}

// Bytes that differ from their neighbours, so a shifted copy shows.
std::string Pattern(size_t n, int seed) {
  // The step of 31 alone would repeat every 256 bytes; i / 251 breaks that period, so a copy
  // shifted by 256 is noticed too. The seed sets files of one package apart.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 31 + i / 251 + static_cast<size_t>(seed)) & 0xFF);
  return s;
}

// The slash on directory keys tells an empty directory from an empty file, which would otherwise
// compare equal.
Tree ReadTree(const std::string& root) {
  Tree t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory())
      t[rel + "/"] = "";
    else
      t[rel] = testing::ReadHostFile(e.path().string());
  }
  return t;
}

void WriteTree(const std::string& root, const Tree& tree) {
  for (const auto& [rel, content] : tree) {
    if (rel.back() == '/') {
      // A directory that is already there is no error, so the order of the entries does not
      // matter.
      fs::create_directories(root + "/" + rel);
    } else {
      // Parents are made on the way, so a tree may list a file without its directory.
      fs::create_directories(fs::path(root + "/" + rel).parent_path());
      std::ofstream(root + "/" + rel, std::ios::binary) << content;
    }
  }
}

class ExtractPackageTest : public ::testing::Test {
 protected:
  testing::TestMachine Machine;

  // Cases in one test share the drive, and a run that stopped leaves its archive and partial files
  // behind for the next.
  void EmptyDrive() const {
    for (const auto& e : fs::directory_iterator(Machine.DriveC)) {
      // Removing a file needs write permission on its directory and not on the file, so a
      // read-only file inside DEST goes once DEST itself is writable.
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(e.path());
    }
  }

  // As the main sequence leaves it: the bar begins at (43, 8), and the final
  // key wait gets its key.
  void Run(const char* destination = "C:\\DEST") {
    // ProgressCursor is shared state that outlives a run, so each run here sets it again; the bar
    // would otherwise depend on the run before.
    ProgressCursor = {43, 8};
    // The key is queued before the call because the run waits for it inside ExtractPackage.
    // Without one the wait ends the program with code 255.
    Machine.Host.Type("k");
    ExtractPackage(destination);
  }
};

// Each case gives the tree below the destination before and after. In the widened case the row
// takes all 6 packed bytes from the archive, though 3 reach the disk: 0x0041 gives A, 0x0142 is
// 322 and gives 67 or C, and 0xFFFF gives 0xFF. AFTER then has to start at "zz".
TEST_F(ExtractPackageTest, UnpacksRowsIntoTheDestinationTree) {
  struct Case {
    const char* What;
    std::vector<Row> Rows;
    std::string Payload;
    Tree Before;  // below the destination
    Tree After;
  };
  // clang-format off
  const Case cases[] = {
    {"files before the first directory row land in the destination, later ones in the directory",
     {File("README.TXT", 3), File("LICENSE.TXT", 2), Dir("DOCS"), File("ABOUT.TXT", 4)},
     "aaabbcccc", {},
     {{"README.TXT", "aaa"}, {"LICENSE.TXT", "bb"}, {"DOCS/", ""}, {"DOCS/ABOUT.TXT", "cccc"},
      {"DOCS/PAD", ""}}},
    {"a file row of size 0 makes an empty file and reads nothing",
     {File("EMPTY", 0), File("FULL", 3)},
     "xyz", {},
     {{"EMPTY", ""}, {"FULL", "xyz"}, {"PAD", ""}}},
    {"a negative size counts as none",
     {File("NEG", -5), File("FULL", 3)},
     "xyz", {},
     {{"NEG", ""}, {"FULL", "xyz"}, {"PAD", ""}}},
    {"a directory row reads nothing",
     {File("A", 2), Dir("D"), File("B", 2)},
     "12ab", {},
     {{"A", "12"}, {"D/", ""}, {"D/B", "ab"}, {"D/PAD", ""}}},
    {"a second directory row is made beside the first",
     {Dir("ONE"), File("X", 1), Dir("TWO"), File("Y", 1)},
     "xy", {},
     {{"ONE/", ""}, {"ONE/X", "x"}, {"TWO/", ""}, {"TWO/Y", "y"}, {"TWO/PAD", ""}}},
    {"bytes 26, 13, 10, 0 and 255 arrive unchanged",
     {File("BIN", 9)},
     std::string("\x1a\r\n\0\xff\x1a\x1a\n\r", 9), {},
     {{"BIN", std::string("\x1a\r\n\0\xff\x1a\x1a\n\r", 9)}, {"PAD", ""}}},
    {"a payload longer than the table leaves its rest unread",
     {File("A", 3)},
     "abcdefgh", {},
     {{"A", "abc"}, {"PAD", ""}}},
    {"an existing directory is entered, its files kept or overwritten",
     {Dir("DOCS"), File("OLD.TXT", 3)},
     "new", {{"DOCS/", ""}, {"DOCS/KEEP.TXT", "keep"}, {"DOCS/OLD.TXT", "a much longer old text"}},
     {{"DOCS/", ""}, {"DOCS/KEEP.TXT", "keep"}, {"DOCS/OLD.TXT", "new"}, {"DOCS/PAD", ""}}},
    {"a directory row met again enters the directory it made",
     {Dir("A"), File("F", 1), Dir("A"), File("G", 1)},
     "fg", {},
     {{"A/", ""}, {"A/F", "f"}, {"A/G", "g"}, {"A/PAD", ""}}},
    {"changed DataOffset values change nothing",
     {Row{"A", 2, FileKind, 1000}, Row{"D", 0, DirectoryKind, 77}, Row{"B", 3, FileKind, 0}},
     "aabbb", {},
     {{"A", "aa"}, {"D/", ""}, {"D/B", "bbb"}, {"D/PAD", ""}}},
    {"a name ending in _ is converted from its widened form",
     {File("PIC.DA_", 6), File("AFTER", 2)},
     std::string("A\0B\x01\xff\xff", 6) + "zz", {},
     {{"PIC.DAC", "AC\xff"}, {"AFTER", "zz"}, {"PAD", ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EmptyDrive();
    // The destination has to exist, since the run changes into it before it makes any file.
    fs::create_directory(Machine.DriveC + "/DEST");
    WriteTree(Machine.DriveC + "/DEST", c.Before);
    // The unnamed stream is closed at the end of the statement, so the whole payload is on disk
    // before the run opens it.
    std::ofstream(Machine.DriveC + "/TEMPINST.QVX", std::ios::binary) << c.Payload;
    UseTable(c.Rows);

    Run();

    EXPECT_EQ(ReadTree(Machine.DriveC + "/DEST"), c.After);
    EXPECT_FALSE(fs::exists(Machine.DriveC + "/TEMPINST.QVX"));
    // The run made the destination and its directories current on the way, so this shows that it
    // came back.
    EXPECT_TRUE(CurrentDirectory() == "C:\\");
    // No code may stay pending, or the next check in the program would stop for a failure that is
    // not its own.
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

// With all 18 rows given, UseTable adds no PAD file.
TEST_F(ExtractPackageTest, EighteenRowsOfRealSizes) {
  // The shape of a real package: four files, a directory, thirteen files.
  std::vector<Row> rows;
  std::string payload;
  Tree after;
  for (int n = 1; n <= 18; ++n) {
    // The directory is row 5, so files 1 to 4 belong in the destination and files 6 to 18 in DOCS.
    if (n == 5) {
      rows.push_back(Dir("DOCS"));
      after["DOCS/"] = "";
      continue;
    }
    std::string name = "FILE" + std::to_string(n) + ".DAT";
    // The remainder spreads the sizes unevenly: file 7 has 8659 bytes, file 8 has 895 and file 15
    // has 553. A wrong count in one file would shift the start of the next.
    std::string bytes = Pattern(static_cast<size_t>(n * 1237 % 9001), n);
    rows.push_back(File(name, static_cast<int32_t>(bytes.size())));
    payload += bytes;
    after[(n > 5 ? "DOCS/" : "") + name] = bytes;
  }
  fs::create_directory(Machine.DriveC + "/DEST");
  std::ofstream(Machine.DriveC + "/TEMPINST.QVX", std::ios::binary) << payload;
  UseTable(rows);

  Run();

  EXPECT_EQ(ReadTree(Machine.DriveC + "/DEST"), after);
  EXPECT_FALSE(fs::exists(Machine.DriveC + "/TEMPINST.QVX"));
}

TEST_F(ExtractPackageTest, MakesTheStartDirectoryAndDriveCurrentAgain) {
  // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the X
  // characters.
  char pattern[] = "/tmp/qvx-test-d-XXXXXX";
  std::string driveD = mkdtemp(pattern);
  fs::create_directory(driveD + "/OUT");
  MapDrive('D', driveD.c_str());
  fs::create_directory(Machine.DriveC + "/START");
  // The archive lies in START and not in the root, so it is found only through the current
  // directory.
  std::ofstream(Machine.DriveC + "/START/TEMPINST.QVX", std::ios::binary) << "abc";
  ChangeDirectory("C:\\START");
  // Takes the code of the directory change, so that a failed setup is not mistaken for a failed
  // extraction.
  ASSERT_EQ(TakeIoResult(), 0);
  UseTable({File("A", 1), Dir("SUB"), File("B", 2)});

  // The destination is on another drive, so coming back takes both the drive and its directory.
  Run("D:\\OUT");

  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_TRUE(CurrentDirectory() == "C:\\START");
  EXPECT_EQ(ReadTree(driveD + "/OUT"), (Tree{{"A", "a"}, {"SUB/", ""}, {"SUB/B", "bc"}, {"SUB/PAD", ""}}));
  // Only START is left: the archive was erased from the directory where the run began, though the
  // files went to D.
  EXPECT_EQ(ReadTree(Machine.DriveC), (Tree{{"START/", ""}}));
  fs::remove_all(driveD);
}

TEST_F(ExtractPackageTest, ReportsEveryRowOnTheScreen) {
  std::vector<Row> rows;
  // Fifteen rows with a directory as the fifth leave 14 files of one byte, which are the 14 x in
  // the archive.
  for (int n = 1; n <= 15; ++n) rows.push_back(n == 5 ? Dir("DOCS") : File("F" + std::to_string(n), 1));
  rows.push_back(File("SIXTEEN.TXT", 2));
  rows.push_back(Dir("DATA"));
  rows.push_back(File("LAST.DA_", 2));
  fs::create_directory(Machine.DriveC + "/DEST");
  // The zero is written as a character of its own, since inside the literal it would end the text.
  // With the A before it, it forms the word 0x0041 for LAST.DA_.
  std::ofstream(Machine.DriveC + "/TEMPINST.QVX", std::ios::binary) << std::string(14, 'x') << "ssA" << '\0';
  UseTable(rows);

  Run();

  // The last three rows' lines, the directory below the destination in front
  // of a file's name, and the widened file under the name it was packed with.
  const char* window[] = {
      "DOCS\\SIXTEEN.TXT                ",  //
      "DATA\\                           ",  //
      "DATA\\LAST.DA_                   ",  //
      "                                ",   //
      "done!  press any key to exit!   ",
  };
  // The message window is 32 columns wide, 47 to 78, and too low for 18 rows, so the earlier lines
  // must have scrolled out of the five checked here.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Machine.RowText(14 + k, 47, 32), window[k]) << "message row " << 14 + k;
    for (int c = 47; c <= 78; ++c) EXPECT_EQ(Machine.Attr(c, 14 + k), 0x0F) << c << "," << 14 + k;
  }
  // The full bar is 25 cells from column 43 to 67, and "[100%]" takes the next six.
  EXPECT_EQ(Machine.RowText(8, 43, 31), std::string(25, '\xb0') + "[100%]");
  for (int c = 43; c <= 67; ++c) EXPECT_EQ(Machine.Attr(c, 8), 0x40) << "bar cell " << c;
  // The screen keeps the packed name LAST.DA_, while the disk holds only the converted file.
  EXPECT_EQ(ReadTree(Machine.DriveC + "/DEST/DATA"), (Tree{{"LAST.DAC", "A"}}));
  // The markers of the end: path creation, unpacking and erasing done,
  // "done!" blinking.
  EXPECT_EQ(Machine.Attr(40, 11), 0x0C);
  EXPECT_EQ(Machine.Attr(60, 11), 0x0C);
  EXPECT_EQ(Machine.Attr(40, 12), 0x0C);
  EXPECT_EQ(Machine.Attr(60, 12), 0x8C);
}

TEST_F(ExtractPackageTest, WaitsForTheFinalKeyOnlyWhenEverythingIsDone) {
  fs::create_directory(Machine.DriveC + "/DEST");
  std::ofstream(Machine.DriveC + "/TEMPINST.QVX", std::ios::binary) << "ab";
  UseTable({File("A", 2)});

  // No key comes: the wait ends the program as Ctrl-Break does.
  EXPECT_EXIT(ExtractPackage("C:\\DEST"), ::testing::ExitedWithCode(255), "");

  // The program ended inside the wait, yet the files are complete and the archive is gone, so no
  // work is left for after the key.
  EXPECT_EQ(ReadTree(Machine.DriveC), (Tree{{"DEST/", ""}, {"DEST/A", "ab"}, {"DEST/PAD", ""}}));
}

// Each failure ends the program with the runtime error's number as exit code, and the call site in
// the message tells which step it was. Files finished before the stop stay, and so does the
// archive when there was one, so the comparison covers the whole drive and not just the
// destination.
TEST_F(ExtractPackageTest, FailuresStopAndLeaveWhatWasDone) {
  struct Case {
    const char* What;
    std::vector<Row> Rows;
    std::string Payload;
    Tree Before;  // the whole drive, the archive added unless NoArchive
    const char* Destination;
    int ExitCode;
    // A pattern anchored at both ends, so it has to match the whole of the child's error output
    // and not a part of it.
    const char* Message;
    Tree After;                 // the whole drive
    std::string ReadOnly = "";  // NOLINT(readability-redundant-string-init): made read-only before the run
    bool NoArchive = false;
    // 0 sets no limit. The limit holds for each file by itself and not for the sum of them.
    rlim_t FileSizeLimit = 0;
  };
  // 600 bytes for A and 5000 for B. Under a limit of 1000, A is written whole and B stops at a
  // write with its first 1000 bytes on disk.
  const std::string big = Pattern(5600, 3);
  // 1050 bytes against a limit of 1030: the writes themselves succeed, and the error appears only
  // when the close sends out the last bytes. That is why the site ends in 0006 here and in 0005
  // for the larger file.
  const std::string closing = Pattern(1050, 4);
  // The words 0x0041 and 0x0142 narrow to "AC", the content left in TEMPUNP.TMP when the converted
  // name is taken. The length is given because the text contains a zero byte.
  const std::string widened("A\0B\x01", 4);
  // clang-format off
  const Case cases[] = {
    {"an ordinary file accepted as the destination stops at the change into it",
     {File("A", 1)}, "a", {{"PLAIN.TXT", "text"}}, "C:\\PLAIN.TXT",
     3, "^Runtime error 003 at 0203:0002\\.\r\n$",
     {{"PLAIN.TXT", "text"}, {"TEMPINST.QVX", "a"}}},
    {"a directory row naming an existing file stops at the change into it",
     {File("A", 2), Dir("DOCS"), File("B", 1)}, "aab", {{"DEST/", ""}, {"DEST/DOCS", "a file"}}, "C:\\DEST",
     3, "^Runtime error 003 at 0203:0009\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", "aa"}, {"DEST/DOCS", "a file"}, {"TEMPINST.QVX", "aab"}}},
    {"a read-only file of a row's name stops its creation",
     {File("A", 1), File("RO.TXT", 2)}, "xyz", {{"DEST/", ""}, {"DEST/A", "old"}, {"DEST/RO.TXT", "keep"}},
     "C:\\DEST", 5, "^Runtime error 005 at 0203:0003\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", "x"}, {"DEST/RO.TXT", "keep"}, {"TEMPINST.QVX", "xyz"}}, "DEST/RO.TXT"},
    {"a directory of a row's name stops its creation",
     {File("SUB", 2)}, "xy", {{"DEST/", ""}, {"DEST/SUB/", ""}}, "C:\\DEST",
     5, "^Runtime error 005 at 0203:0003\\.\r\n$",
     {{"DEST/", ""}, {"DEST/SUB/", ""}, {"TEMPINST.QVX", "xy"}}},
    {"a temp archive gone missing stops before anything is made",
     {File("A", 1)}, "", {{"DEST/", ""}}, "C:\\DEST",
     2, "^Runtime error 002 at 0203:0001\\.\r\n$",
     {{"DEST/", ""}}, "", true},
    {"a full disk stops at the write whose block cannot go out",
     {File("A", 600), File("B", 5000)}, big, {{"DEST/", ""}}, "C:\\DEST",
     101, "^Runtime error 101 at 0203:0005\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", big.substr(0, 600)}, {"DEST/B", big.substr(600, 1000)}, {"TEMPINST.QVX", big}},
     "", false, 1000},
    {"a full disk stops at the close that writes the last block",
     {File("A", 1050)}, closing, {{"DEST/", ""}}, "C:\\DEST",
     101, "^Runtime error 101 at 0203:0006\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", closing.substr(0, 1030)}, {"TEMPINST.QVX", closing}},
     "", false, 1030},
    // The check before the extraction found every row's bytes in the
    // archive: one that ends early was cut since, and no row is filled with
    // the 26 that reading past the end gives.
    {"an archive cut shorter than the table stops at the read past its end",
     {File("A", 5), File("B", 3)}, "xy", {{"DEST/", ""}}, "C:\\DEST",
     100, "^Runtime error 100 at 0203:0004\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", ""}, {"TEMPINST.QVX", "xy"}}},
    {"an archive cut at a row's end stops at the next row's first read",
     {File("A", 2), Dir("D"), File("B", 3)}, "xy", {{"DEST/", ""}}, "C:\\DEST",
     100, "^Runtime error 100 at 0203:0004\\.\r\n$",
     {{"DEST/", ""}, {"DEST/A", "xy"}, {"DEST/D/", ""}, {"DEST/D/B", ""}, {"TEMPINST.QVX", "xy"}}},
    {"an existing converted name stops the conversion, both files kept",
     {File("PIC.DA_", 4)}, widened, {{"DEST/", ""}, {"DEST/PIC.DAC", "old"}}, "C:\\DEST",
     5, "^Runtime error 005 at 0204:0008\\.\r\n$",
     {{"DEST/", ""}, {"DEST/PIC.DA_", widened}, {"DEST/PIC.DAC", "old"}, {"DEST/TEMPUNP.TMP", "AC"},
      {"TEMPINST.QVX", widened}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EmptyDrive();
    WriteTree(Machine.DriveC, c.Before);
    if (!c.NoArchive) std::ofstream(Machine.DriveC + "/TEMPINST.QVX", std::ios::binary) << c.Payload;
    // Comes after WriteTree, which needs to write the file first.
    if (!c.ReadOnly.empty()) chmod((Machine.DriveC + "/" + c.ReadOnly).c_str(), 0444);
    // The table is filled in the parent, and the child that runs the extraction starts with a copy
    // of it.
    UseTable(c.Rows);

    // The child exits in the middle of the run, but its files are on the real disk, where the
    // parent can read them. The size limit is set inside the child as well, so the parent can
    // still write the next case's files in full.
    EXPECT_EXIT(
        {
          OutputToStderr();
          if (c.FileSizeLimit) LimitFileSize(c.FileSizeLimit);
          Run(c.Destination);
        },
        ::testing::ExitedWithCode(c.ExitCode), c.Message);

    EXPECT_EQ(ReadTree(Machine.DriveC), c.After);
  }
}

}  // namespace
}  // namespace qvx
