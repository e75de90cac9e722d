// qvx-pack as a package maker uses it: the installers it writes byte for
// byte, the manifests it refuses with their messages, and list and check on
// good and tampered installers.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// The package description block of a finished installer.
const PackageBlock* BlockOf(const std::string& installer) {
  // The comparison casts the installer's char to an unsigned byte first. Where char is signed, a
  // byte of 80h or above would otherwise be promoted to a negative int and would not equal the
  // uint8_t of the signature, so a signature holding such a byte could not be found.
  auto same = [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; };
  auto it = std::search(installer.begin(), installer.end(), std::begin(PackageSignature),
                        std::end(PackageSignature), same);
  // Text without the signature gives a null pointer, so the callers put an ASSERT_NE before their
  // first use of the block. Without it a failed build would crash the test program instead of
  // failing one test.
  if (it == installer.end()) return nullptr;
  // The result points into the caller's string and owns nothing. It is good for as long as that
  // string lives and is not resized, which is why the tests keep the file's bytes in a named
  // variable and do not pass the result of ReadBytes directly. The first match of the signature is
  // the one used.
  return reinterpret_cast<const PackageBlock*>(&*it);
}

// Splits text at its line feeds. A line feed at the very end opens no further line, so the size of
// the result is the number of messages printed: "a\nb\n" gives two entries, and empty text gives
// none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when one line of text is the manifest's path, a line number and then
// exactly message.
bool HasMessage(const std::string& text, const std::string& manifest, const std::string& message) {
  // Goes through the error output line by line and compares whole lines, so a message that merely
  // contains the expected text does not count. Lines that do not begin with the manifest's path,
  // such as the closing "refused" line, are passed over.
  for (const std::string& line : Lines(text)) {
    if (line.rfind(manifest + ":", 0) != 0) continue;
    std::string rest = line.substr(manifest.size() + 1);
    // The index of the first character that is no digit is also the number of digits. For
    // "MANIFEST:14: error: x" the rest is "14: error: x" and digits is 2, so four characters go,
    // the number and the ": " behind it, and "error: x" is left to compare.
    size_t digits = rest.find_first_not_of("0123456789");
    // The npos test has to come first, because compare throws when its start lies behind the end
    // of the string, as it would for a rest of nothing but digits. A message about the manifest as
    // a whole has no line number; its rest begins with a space, and the second branch takes that
    // off. The line number itself is not judged here, so a test that cares about it compares the
    // full text.
    if (digits != std::string::npos && digits > 0 && rest.compare(digits, 2, ": ") == 0)
      rest = rest.substr(digits + 2);
    else if (rest.rfind(' ', 0) == 0)
      rest = rest.substr(1);
    if (rest == message) return true;
  }
  return false;
}

// Takes one finished installer apart piece by piece: where the payload lies, the table rows, the
// scrambled releaser, the picture, and last the file's mode and its neighbours. The tests after
// this one rely on the same layout and look at just the part they change.
TEST(QvxPackBuild, WritesTheProgramWithItsBlockFilledInAndThePayloadBehind) {
  PackFolder p;
  std::string manifest = p.Write();
  std::string output = (p.Root / "qvx-install").string();
  RunResult r = RunPack({"build", manifest, "-o", output});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");

  std::string installer = ReadBytes(output);
  const PackageBlock* block = BlockOf(installer);
  ASSERT_NE(block, nullptr);
  int32_t payloadOffset = DecodeInt32(block->PayloadOffset);
  // The payload has to be the last thing in the file, so its offset and its length add up to the
  // file's size. This is an ASSERT because the substr below throws when the offset lies behind the
  // end.
  ASSERT_EQ(static_cast<size_t>(payloadOffset) + p.Payload().size(), installer.size());
  EXPECT_EQ(installer.substr(static_cast<size_t>(payloadOffset)), p.Payload());
  EXPECT_EQ(r.Out, output + ": 17 files, 1 directory, payload of 1000 bytes at offset " +
                       std::to_string(payloadOffset) + "\n");

  // DataOffset is the running sum of the sizes; a directory row has 0 and 0.
  struct Expected {
    const char* Name;
    int32_t Offset, Size;
    uint8_t Kind;
  };
  // The first four files hold 100, 200, 300 and 400 bytes, which puts their offsets at 0, 100, 300
  // and 600. The directory row in between has offset 0 but does not reset the sum: ABOUT.TXT,
  // which follows it, stands at 600 + 400 = 1000. It is empty, and an empty file still gets the
  // offset reached so far.
  const Expected rows[] = {{"README.TXT", 0, 100, 1},
                           {"LICENSE.TXT", 100, 200, 1},
                           {"WHATSNEW.TXT", 300, 300, 1},
                           {"FILE_ID.DIZ", 600, 400, 1},
                           {"DOCS", 0, 0, 0},
                           {"ABOUT.TXT", 1000, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    PackageEntry e = DecodeEntry(block->Table[i]);
    EXPECT_TRUE(e.ItemName == rows[i].Name) << "row " << i + 1;
    EXPECT_EQ(e.DataOffset, rows[i].Offset) << "row " << i + 1;
    EXPECT_EQ(e.DataSize, rows[i].Size) << "row " << i + 1;
    EXPECT_EQ(e.Kind, rows[i].Kind) << "row " << i + 1;
  }
  // Table counts from 0 while the tool's messages count rows from 1, so index 17 is row 18, the
  // last of the table.
  EXPECT_TRUE(DecodeEntry(block->Table[17]).ItemName == "QVX-INFO.EXE");
  // The bytes behind a name are zero.
  for (int b = 1 + 10; b < ItemNameBytes; ++b) EXPECT_EQ(block->Table[0][b], 0) << b;

  // The releaser is stored with length 10, each byte the character plus the
  // scramble constant, the rest the constant itself.
  const uint8_t* release = block->Release;
  // The length byte is stored plain; just the ten bytes behind it are scrambled. It says 10
  // although the name has 8 characters, because the name is filled up with zero bytes before the
  // constant is added.
  EXPECT_EQ(release[0], 10);
  std::string name = "QVX TEAM";
  for (int i = 0; i < 10; ++i) {
    // Index 8 and 9 lie behind the eight characters of "QVX TEAM", so they stand for the zero
    // filling, and their stored byte is the constant itself. The cast back to uint8_t in the
    // comparison below lets the sum wrap at 256 as it does in a stored byte.
    uint8_t c = i < 8 ? static_cast<uint8_t>(name[static_cast<size_t>(i)]) : 0;
    EXPECT_EQ(release[1 + i], static_cast<uint8_t>(c + ReleaserScramble)) << i;
  }
  ReleaseInfoRecord info = DecodeReleaseInfo(release);
  EXPECT_TRUE(info.ReleaseTime == "22:31");
  EXPECT_TRUE(info.ReleaseDate == "05-09-97");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->ScreenPicture), 4000), p.Picture);

  struct stat st;
  ASSERT_EQ(stat(output.c_str(), &st), 0);
  // The mask keeps the set-user, set-group and sticky bits in the comparison along with the nine
  // permission bits. The installer has to come out executable, since its user runs it directly,
  // and without any special bit.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // The full listing of the folder shows more than the installer's presence: a temporary file left
  // beside the output would appear here as a fifth name.
  EXPECT_EQ(Entries(p.Root), (std::vector<std::string>{"art", "files", "manifest.toml", "qvx-install"}));
}

// Three builds of one manifest into three files must agree, so neither the output's name nor the
// time of the build may find its way into the installer. The three runs also cover the spellings
// of the output option: -o behind the manifest, --output in front of it, and --output= with the
// name attached.
TEST(QvxPackBuild, TheSameInputsGiveTheSameBytes) {
  PackFolder p;
  std::string manifest = p.Write();
  ASSERT_EQ(RunPack({"build", manifest, "-o", (p.Root / "one").string()}).ExitCode, 0);
  ASSERT_EQ(RunPack({"build", "--output", (p.Root / "two").string(), manifest}).ExitCode, 0);
  ASSERT_EQ(RunPack({"build", manifest, "--output=" + (p.Root / "three").string()}).ExitCode, 0);
  std::string one = ReadBytes(p.Root / "one");
  // Without this check three empty files would compare equal and the test would pass on a build
  // that writes nothing.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, ReadBytes(p.Root / "two"));
  EXPECT_EQ(one, ReadBytes(p.Root / "three"));
}

TEST(QvxPackBuild, ReplacesAnExistingOutput) {
  PackFolder p;
  std::string manifest = p.Write();
  // The old output is 100000 bytes of 'x'. Had the new installer been written over its front, with
  // a longer old file showing behind it, the last 1000 bytes would be 'x' and not the payload,
  // which is what the final comparison below would notice.
  WriteBytes(p.Root / "qvx-install", std::string(100000, 'x'));
  ASSERT_EQ(RunPack({"build", manifest, "-o", (p.Root / "qvx-install").string()}).ExitCode, 0);
  std::string installer = ReadBytes(p.Root / "qvx-install");
  EXPECT_NE(BlockOf(installer), nullptr);
  EXPECT_EQ(installer.substr(installer.size() - 1000), p.Payload());
}

TEST(QvxPackBuild, WidenStoresEachSourceByteAsALittleEndianWord) {
  PackFolder p;
  // The length is given because the first byte is a zero, at which a plain C string would end. The
  // four bytes cover zero, an ordinary letter and two values with the top bit set; FFh and 80h
  // show that widening adds a zero byte and does not extend the sign.
  std::string bytes("\x00\x41\xFF\x80", 4);
  p.Rows[1] = {"file = \"DATA.BI_\"\nsource = \"files/DATA.BIN\"\nwiden = true\n", "DATA.BIN", bytes};
  // The same bytes under a name that also ends in an underscore, but without widen. They must be
  // stored as they are: the build widens on the manifest's word and not because of the name.
  p.Rows[2] = {"file = \"KEEP.BI_\"\nsource = \"files/KEEP.BIN\"\n", "KEEP.BIN", bytes};
  ASSERT_EQ(RunPack({"build", p.Write(), "-o", (p.Root / "out").string()}).ExitCode, 0);
  std::string installer = ReadBytes(p.Root / "out");
  const PackageBlock* block = BlockOf(installer);
  ASSERT_NE(block, nullptr);
  PackageEntry widened = DecodeEntry(block->Table[1]);
  PackageEntry kept = DecodeEntry(block->Table[2]);
  // Row 1 takes the first 100 bytes. The widened file follows at 100 with 4 * 2 = 8 bytes, so the
  // kept one starts at 108 with its 4. The table holds the size as stored, not the size of the
  // source, and the offsets behind a widened file build on that.
  EXPECT_EQ(widened.DataSize, 8);
  EXPECT_EQ(kept.DataOffset, 108);
  EXPECT_EQ(kept.DataSize, 4);
  size_t payload = static_cast<size_t>(DecodeInt32(block->PayloadOffset));
  // Twelve bytes from payload offset 100 span both files, 8 widened and 4 plain, so the comparison
  // also shows that nothing lies between them.
  EXPECT_EQ(installer.substr(payload + 100, 12), std::string("\x00\x00\x41\x00\xFF\x00\x80\x00", 8) + bytes);
}

TEST(QvxPackBuild, SourceDefaultsToTheItemNameBesideTheManifest) {
  PackFolder p;
  // This row names no source, so the tool has to look for a file called PLAIN.TXT. The test puts
  // it into the manifest's own folder, while the sample's other sources lie below files/. The tool
  // is not started in that folder here, so the name has to be taken relative to the manifest.
  p.Rows[0] = {"file = \"PLAIN.TXT\"\n", "", ""};
  WriteBytes(p.Root / "PLAIN.TXT", "beside the manifest");
  ASSERT_EQ(RunPack({"build", p.Write(), "-o", (p.Root / "out").string()}).ExitCode, 0);
  std::string installer = ReadBytes(p.Root / "out");
  const PackageBlock* block = BlockOf(installer);
  ASSERT_NE(block, nullptr);
  // The text has 19 characters. As row 1 it begins at payload offset 0, so the payload's first 19
  // bytes are the whole file.
  EXPECT_EQ(DecodeEntry(block->Table[0]).DataSize, 19);
  EXPECT_EQ(installer.substr(static_cast<size_t>(DecodeInt32(block->PayloadOffset)), 19),
            "beside the manifest");
}

TEST(QvxPackBuild, WarnsWithoutTheViewerButStillBuilds) {
  PackFolder p;
  // Row 18 becomes a file of another name, which leaves the DOCS directory without the viewer.
  // That is a warning and no error: the exit code stays 0 and the output is written, unlike the
  // refusals further down.
  p.Rows[17] = {"file = \"VIEWER.EXE\"\nsource = \"files/VIEWER.EXE\"\n", "VIEWER.EXE", "x"};
  std::string manifest = p.Write();
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err,
            manifest +
                ": warning: no directory row \"DOCS\" followed by the file \"QVX-INFO.EXE\"; the installer "
                "ends by starting DOCS\\QVX-INFO.EXE in the destination and will find nothing to start\n");
  EXPECT_TRUE(fs::exists(p.Root / "out"));
}

TEST(QvxPackBuild, TheViewerRowsMatchWithoutRegardToCase) {
  PackFolder p;
  // Row 5 is the directory and row 18 the viewer, both now in small letters. An empty error output
  // means that neither the warning nor an error came up, so the tool has recognised the pair.
  p.Rows[4] = {"dir = \"docs\"\n", "", ""};
  p.Rows[17] = {"file = \"qvx-info.exe\"\nsource = \"files/V\"\n", "V", "x"};
  RunResult r = RunPack({"build", p.Write(), "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
}

// A row of the sample shape replaced by toml; the test's files stay.
std::function<void(PackFolder&)> Row(int n, const std::string& toml) {
  // Returns a change to be carried out later on a fresh PackFolder, before its Write puts the
  // manifest on disk. The row number counts from 1 as in the tool's messages, hence the n - 1. The
  // lambda copies n and toml because the table that holds it outlives the arguments.
  return [n, toml](PackFolder& p) { p.Rows[static_cast<size_t>(n - 1)] = {toml, "", ""}; };
}
std::function<void(PackFolder&)> Release(const std::string& releaser, const std::string& date,
                                         const std::string& time) {
  // Replaces the whole head of the manifest, not only the release fields, so the picture line has
  // to be repeated or the build would fail for a second reason. The values go between the quotes
  // as they are; a quote or a backslash in one would change the TOML itself. Note the order of the
  // arguments: the date stands before the time, both here and in the manifest.
  return [=](PackFolder& p) {
    p.Head = "picture = \"art/screen.bin\"\n[release]\nreleaser = \"" + releaser + "\"\ndate = \"" + date +
             "\"\ntime = \"" + time + "\"\n";
  };
}
std::function<void(PackFolder&)> Cell(int column, int row, int ch, int attr) {
  // Changes the picture in memory, so it takes effect with the next Write. Column and row count
  // from 1, as in the tool's messages: Cell(60, 11, ...) is reported as cell (60, 11).
  return [=](PackFolder& p) { PutCell(p.Picture, column, row, ch, attr); };
}
std::function<void(PackFolder&)> SparseSource(int n, const std::string& name, int64_t size,
                                              bool widen = false) {
  // Sets row n to a file of the given size that consists of one hole. Unlike Row, this touches the
  // disk as soon as it is called, since the file has to exist when the tool looks at its size.
  // ftruncate sets the length without writing data, so gigabyte sizes take next to no time or
  // space on file systems that support holes.
  return [=](PackFolder& p) {
    p.Rows[static_cast<size_t>(n - 1)] = {
        "file = \"" + name + "\"\nsource = \"big/" + name + "\"\n" + (widen ? "widen = true\n" : ""), "", ""};
    fs::create_directories(p.Root / "big");
    int fd = open((p.Root / "big" / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
  };
}

// One way to spoil the sample manifest and the message it must bring. Message is normally a full
// line to be matched exactly. Two values are marks and not messages: "PASS-THE-LIMIT" and "TOML"
// stand for cases whose exact text depends on the program's size or on the TOML reader, and the
// test body treats them separately.
struct Refusal {
  const char* Title;
  std::function<void(PackFolder&)> Change;
  std::string Message;  // one line of the error output, after "MANIFEST:LINE: "
  bool AsOrdinaryUser = false;
};

// Each entry is applied to a fresh sample of its own, so the refusal comes from that one change.
// Where a row's name is at fault, the message quotes it with special characters escaped: a
// backslash appears doubled and a tab as \x09. New entries need a Change that leaves the rest of
// the sample valid.
const Refusal Refusals[] = {
    {"nineteen rows",
     [](PackFolder& p) {
       // The sample already fills the 18 rows of the table, so one more is enough to go over. The
       // row is a valid directory in itself, which leaves the count as the thing to complain
       // about.
       p.Rows.push_back({"dir = \"MORE\"\n", "", ""});
     },
     "error: the package table has exactly 18 rows; the manifest gives 19 [[row]] tables; put fewer files in "
     "the "
     "package"},
    {"a row of neither kind", Row(3, "source = \"files/README.TXT\"\n"),
     "error: row 3: is neither a file row (file = \"NAME\") nor a directory row (dir = \"NAME\")"},
    {"a row of both kinds", Row(3, "file = \"A\"\ndir = \"B\"\n"),
     "error: row 3: holds both file and dir; a row is a file row or a directory row"},
    {"an empty name", Row(5, "dir = \"\"\n"), "error: row 5 (dir \"\"): dir: the name is empty"},
    {"a name of 80 characters", Row(5, "dir = \"" + std::string(80, 'D') + "\"\n"),
     "error: row 5 (dir \"" + std::string(80, 'D') + "\"): dir: the name has 80 characters; at most 79 fit"},
    {"a backslash", Row(5, "dir = 'A\\B'\n"),
     "error: row 5 (dir \"A\\\\B\"): dir: the name holds '\\'; an item is one name without drive or "
     "directory"},
    {"a slash", Row(2, "file = \"A/B\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"A/B\"): file: the name holds '/'; an item is one name without drive or directory"},
    {"a colon", Row(2, "file = \"C:X\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"C:X\"): file: the name holds ':'; an item is one name without drive or directory"},
    {"a wildcard in a directory row", Row(5, "dir = \"D*\"\n"),
     "error: row 5 (dir \"D*\"): dir: the name holds '*', a wildcard of DOS searches"},
    {"a wildcard in a file row", Row(2, "file = \"A?.TXT\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"A?.TXT\"): file: the name holds '?', a wildcard of DOS searches"},
    {"a control character", Row(2, "file = \"A\\tB\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"A\\x09B\"): file: the name holds the control character 9"},
    {"a name outside ASCII", Row(2, "file = \"\xC3\x9C.TXT\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"\\xC3\\x9C.TXT\"): file: the name holds a character outside printable ASCII"},
    // The installer's own temp files, in any case and as either kind of row.
    {"the temp archive's name", Row(2, "file = \"TEMPINST.QVX\"\nsource = \"files/README.TXT\"\n"),
     "error: row 2 (file \"TEMPINST.QVX\"): file: the name is that of the installer's temp file "
     "\"TEMPINST.QVX\", which it overwrites and erases while it unpacks"},
    {"the scratch file's name in small letters",
     Row(7, "file = \"tempunp.tmp\"\nsource = \"files/README.TXT\"\n"),
     "error: row 7 (file \"tempunp.tmp\"): file: the name is that of the installer's temp file "
     "\"TEMPUNP.TMP\", which it overwrites and erases while it unpacks"},
    {"a directory of a temp file's name", Row(5, "dir = \"TempInst.Qvx\"\n"),
     "error: row 5 (dir \"TempInst.Qvx\"): dir: the name is that of the installer's temp file "
     "\"TEMPINST.QVX\", which it overwrites and erases while it unpacks"},
    {"a dot", Row(5, "dir = \".\"\n"), "error: row 5 (dir \".\"): dir: \".\" names no item of its own"},
    {"two dots", Row(5, "dir = \"..\"\n"), "error: row 5 (dir \"..\"): dir: \"..\" names no item of its own"},
    {"a missing source", Row(2, "file = \"GONE.TXT\"\nsource = \"files/GONE.TXT\"\n"),
     "error: row 2 (file \"GONE.TXT\"): source: \"files/GONE.TXT\" cannot be read: No such file or "
     "directory"},
    {"a missing default source", Row(2, "file = \"GONE.TXT\"\n"),
     "error: row 2 (file \"GONE.TXT\"): source: \"GONE.TXT\" cannot be read: No such file or directory"},
    {"a directory as source", Row(2, "file = \"ART\"\nsource = \"art\"\n"),
     "error: row 2 (file \"ART\"): source: \"art\" is a directory, not a file"},
    {"an unreadable source",
     [](PackFolder& p) {
       // The source lies in a folder of its own and loses its permission bits after it is written.
       // The superuser may read such a file all the same, so this case asks to be run as an
       // ordinary user; otherwise the build would succeed wherever the tests run as root.
       p.Rows[1] = {"file = \"SECRET.TXT\"\nsource = \"secret/SECRET.TXT\"\n", "", ""};
       WriteBytes(p.Root / "secret/SECRET.TXT", "x");
       chmod((p.Root / "secret/SECRET.TXT").c_str(), 0);
     },
     "error: row 2 (file \"SECRET.TXT\"): source: \"secret/SECRET.TXT\" cannot be read: Permission denied",
     true},
    {"a source over 2147483647 bytes", SparseSource(2, "HUGE.DAT", int64_t{1} << 31),
     "error: row 2 (file \"HUGE.DAT\"): source: \"big/HUGE.DAT\" is 2147483648 bytes; an item holds at most "
     "2147483647"},
    {"a widened source over 2147483647 bytes", SparseSource(2, "HUGE.DA_", int64_t{1} << 30, true),
     "error: row 2 (file \"HUGE.DA_\"): source: \"big/HUGE.DA_\" is 1073741824 bytes (2147483648 widened); "
     "an "
     "item holds at most 2147483647"},
    {"sizes whose sum passes what the installer can read",
     [](PackFolder& p) {
       // Both files are within the limit for one item, and even their sum is. Row 1 has 100 bytes,
       // so row 3 ends at 100 + 1073741824 + 1073740824 = 2147482748, which is 899 below
       // 2147483647. What goes over is the position in the installer file, where the program
       // stands in front of the payload. This makes sure that the program's size is counted in.
       SparseSource(2, "HALF1.DAT", 1 << 30)(p);
       SparseSource(3, "HALF2.DAT", (1 << 30) - 1000)(p);
     },
     "PASS-THE-LIMIT"},
    {"a releaser of 11 characters", Release("QVX TEAM XX", "05-09-97", "22:31"),
     "error: release.releaser: \"QVX TEAM XX\" has 11 characters; at most 10 fit"},
    {"a date of 9 characters", Release("QVX", "05-09-997", "22:31"),
     "error: release.date: \"05-09-997\" has 9 characters; at most 8 fit"},
    {"a time of 6 characters", Release("QVX", "05-09-97", "22:31h"),
     "error: release.time: \"22:31h\" has 6 characters; at most 5 fit"},
    {"a release field missing", [](PackFolder& p) { p.Head = "picture = \"art/screen.bin\"\n[release]\n"; },
     "error: release.releaser: missing"},
    {"a picture of 3999 bytes", [](PackFolder& p) { p.Picture.pop_back(); },
     "error: picture: \"art/screen.bin\": holds 3999 bytes; a screen picture is exactly 4000 (80x25 cells of "
     "character and attribute)"},
    {"a missing picture",
     [](PackFolder& p) { p.Head.replace(p.Head.find("art/screen.bin"), 14, "art/nope.bin"); },
     "error: picture: \"art/nope.bin\" cannot be read: No such file or directory"},
    {"a blinking cell", Cell(3, 2, 0xB1, 0x97),
     "error: picture: \"art/screen.bin\": 1 cell with the blink bit set, the first at (3, 2) in 97h; the "
     "picture's attributes must not blink"},
    {"a marker cell in the wrong colour", Cell(60, 11, 254, 0x0C),
     "error: picture: \"art/screen.bin\": the \"unpacking files\" marker (cell (60, 11)): (60, 11) holds "
     "character 254 in 0Ch instead of character 254 in 04h"},
    {"the gap after a marker", Cell(41, 12, 0xB1, 0x04),
     "error: picture: \"art/screen.bin\": the gap after the \"erasing temp\" marker (cell (41, 12)): (41, "
     "12) "
     "holds character 177 in 04h instead of ' ' in 04h"},
    {"a label letter", Cell(66, 12, '?', 0x05),
     "error: picture: \"art/screen.bin\": the \"done!\" label (columns 62 to 66 of row 12): (66, 12) holds "
     "'?' "
     "in 05h instead of '!' in 05h"},
    {"a prompt", Cell(45, 18, '>', 0x0F),
     "error: picture: \"art/screen.bin\": the message window's prompts (column 45, rows 14 to 18): (45, 18) "
     "holds '>' in 0Fh instead of '>' in 04h"},
    {"art in the message window", Cell(80, 14, 0xDB, 0x0F),
     "error: picture: \"art/screen.bin\": the message window (columns 46 to 80, rows 14 to 18): (80, 14) "
     "holds "
     "character 219 in 0Fh instead of ' ' in 0Fh"},
    {"art in the destination row",
     [](PackFolder& p) {
       // Two cells of the same region are changed. The tool is to report the region once, with the
       // number of cells that differ and the first of them, and not to print one message for each
       // cell.
       PutCell(p.Picture, 36, 8, ' ', 0x4F);
       PutCell(p.Picture, 79, 8, ' ', 0x4F);
     },
     "error: picture: \"art/screen.bin\": the header and the destination row (columns 36 to 80, rows 7 to "
     "8): 2 "
     "cells differ, the first (36, 8) holds ' ' in 4Fh instead of ' ' in 0Fh"},
    {"widen on a name without an underscore",
     Row(2, "file = \"README.TXT\"\nsource = \"files/README.TXT\"\nwiden = true\n"),
     "error: row 2 (file \"README.TXT\"): widen: only a file whose name ends in \"_\" is stored widened; the "
     "installer converts no other"},
    {"a misspelt field", Row(2, "file = \"README.TXT\"\nsorce = \"files/README.TXT\"\n"),
     "error: row 2 (file \"README.TXT\"): sorce: unknown field; a row holds file or dir, and a file row "
     "source and "
     "widen"},
    {"a source on a directory row", Row(5, "dir = \"DOCS\"\nsource = \"files\"\n"),
     "error: row 5 (dir \"DOCS\"): source: a directory row takes no source"},
    {"a name that is no string", Row(5, "dir = 5\n"), "error: row 5: dir: must be a string in double quotes"},
    {"broken TOML", [](PackFolder& p) { p.Head += "releaser = \n"; }, "TOML"},
    // The installer would stop there: its rename never replaces a file, and
    // a directory cannot be made over one.
    {"a converted name an earlier row takes",
     [](PackFolder& p) {
       // Row 2 takes the name first, in small letters, and row 3 would reach it by its conversion:
       // SETUP.EX_ becomes SETUP.EXC. The two names differ in case alone, so the clash is found
       // only if the comparison ignores case. The order matters too, as the message is about the
       // later row and points back to the earlier one.
       Row(2, "file = \"setup.exc\"\nsource = \"files/README.TXT\"\n")(p);
       Row(3, "file = \"SETUP.EX_\"\nsource = \"files/README.TXT\"\nwiden = true\n")(p);
     },
     "error: row 3 (file \"SETUP.EX_\"): converted, it takes the name \"SETUP.EXC\", which row 2 already "
     "gives a file in this directory; the installer's rename never replaces a file"},
    {"a directory over an earlier file", Row(4, "file = \"Docs\"\nsource = \"files/README.TXT\"\n"),
     "error: row 5 (dir \"DOCS\"): row 4 already gives a file this name in the destination, so the "
     "installer cannot make the directory"},
};

// GoogleTest calls this to show the parameter of a failed test; without it, the output would be a
// dump of the struct's bytes. It has to stay in the namespace of Refusal, because it is found by
// the type of its argument.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.Title; }

class QvxPackRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(QvxPackRefuses, WithItsMessageAndNothingWritten) {
  const Refusal& c = GetParam();
  PackFolder p;
  // The change comes before Write, since most changes alter only the description in memory: its
  // rows, its head or its picture. Applied afterwards, they would not reach the manifest on disk
  // and the build would succeed.
  c.Change(p);
  std::string manifest = p.Write();
  // An older installer already stands at the output's name. A refused build must neither empty nor
  // replace it, which the last two checks of this test confirm.
  WriteBytes(p.Root / "out/qvx-install", "the installer before");
  // The folder is opened to everyone so that a run as an ordinary user could write its output
  // there. With that possible, a refusal in such a case comes from the source and not from the
  // output folder.
  chmod((p.Root / "out").c_str(), 0777);
  RunOptions options;
  options.AsOrdinaryUser = c.AsOrdinaryUser;
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out/qvx-install").string()}, options);

  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, "");
  if (c.Message == "PASS-THE-LIMIT") {
    // The limit depends on the size of the program in front of the payload.
    EXPECT_NE(
        r.Err.find("error: row 3 (file \"HALF2.DAT\"): the payload reaches 2147482748 bytes here; behind the "
                   "program's "),
        std::string::npos)
        << r.Err;
  } else if (c.Message == "TOML") {
    EXPECT_NE(r.Err.find(manifest + ":7:"), std::string::npos) << r.Err;
  } else {
    // Matches the message without its line number. The numbers are covered by the tests below that
    // compare them, so this table does not have to change when the sample manifest gains a line.
    EXPECT_TRUE(HasMessage(r.Err, manifest, c.Message)) << r.Err;
  }
  EXPECT_NE(r.Err.find("qvx-pack: " + manifest + " refused; " + (p.Root / "out/qvx-install").string() +
                       " not written\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadBytes(p.Root / "out/qvx-install"), "the installer before");
  // The old file is the sole entry of the folder, so a refused run has left no temporary file
  // beside it.
  EXPECT_EQ(Entries(p.Root / "out"), std::vector<std::string>{"qvx-install"});
}

INSTANTIATE_TEST_SUITE_P(Manifests, QvxPackRefuses, ::testing::ValuesIn(Refusals), TitleName<Refusal>);

// The manifest's text is looked at before the TOML reader gets it: UTF-8
// throughout, and nothing beyond ASCII outside strings and comments. A fault
// is one message with its line, and nothing is written.
TEST(QvxPackBuild, AManifestIsUtf8WithAsciiOutsideStringsAndComments) {
  struct Case {
    const char* What;
    std::string Text;       // a line of its own after the manifest's second line
    std::string Message;    // after the line number
    bool AtTheEnd = false;  // instead the manifest's last bytes
  };
  const std::string NotUtf8 = ": error: the manifest is not UTF-8: ";
  const std::string Outside = " stands outside a string or a comment, where TOML allows only ASCII";
  // The values in the messages follow from the UTF-8 bit layout, in which a continuation byte
  // carries 6 bits. C0h A2h gives 0 * 64 + 22h = U+0022, which fits in one byte, so two are
  // overlong. EDh A0h 80h gives D000h + 20h * 64 = U+D800, the first surrogate. F4h 90h 80h 80h
  // gives 100000h + 10000h = 110000h, one past the last valid value. Such forms have to be caught
  // even inside a comment, where the TOML grammar would not care about the text.
  const Case cases[] = {
      {"a byte that begins no character", "# \xFF", NotUtf8 + "byte FFh begins no character"},
      {"a stray continuation byte", "# a\x80", NotUtf8 + "byte 80h continues no character"},
      {"an overlong NUL", "# \xC0\x80", NotUtf8 + "bytes C0h 80h are an overlong form of U+0000"},
      {"an overlong quote in a string", "x = \"\xC0\xA2\"",
       NotUtf8 + "bytes C0h A2h are an overlong form of U+0022"},
      {"an overlong slash", "# \xE0\x80\xAF", NotUtf8 + "bytes E0h 80h AFh are an overlong form of U+002F"},
      {"an overlong euro sign", "# \xF0\x82\x82\xAC",
       NotUtf8 + "bytes F0h 82h 82h ACh are an overlong form of U+20AC"},
      {"a high surrogate", "# \xED\xA0\x80",
       NotUtf8 + "bytes EDh A0h 80h stand for U+D800, a surrogate, which is no character"},
      {"a low surrogate in a string", "x = '\xED\xBF\xBF'",
       NotUtf8 + "bytes EDh BFh BFh stand for U+DFFF, a surrogate, which is no character"},
      {"a value past U+10FFFF", "# \xF4\x90\x80\x80",
       NotUtf8 + "bytes F4h 90h 80h 80h stand for a value past U+10FFFF"},
      {"a character cut short by a line end", "# \xE2\x82",
       NotUtf8 + "the character that byte E2h begins is cut short"},
      {"a character cut short by a letter", "x = \"\xF0\x9F\x98x\"",
       NotUtf8 + "the character that byte F0h begins is cut short"},
      {"a character cut short by the end", "# \xF0\x9F\x98",
       NotUtf8 + "the character that byte F0h begins is cut short", true},
      {"a letter beyond ASCII as a key", "\xC3\xA9 = 1", ": error: U+00E9" + Outside},
      {"a space beyond ASCII", "x = 1\xC2\xA0", ": error: U+00A0" + Outside},
      {"a letter behind a string", "x = \"a\\\"\" \xE2\xB1\xA0", ": error: U+2C60" + Outside},
      {"a letter behind a multi-line string", "x = '''a''''\xC3\xA9", ": error: U+00E9" + Outside},
      {"a letter beyond ASCII in single quotes", "x = 'caf\xC3\xA9'",
       ": error: U+00E9 stands in a string in single quotes, which cannot write it for the TOML reader; "
       "put the string in double quotes"},
      {"a backslash before a letter beyond ASCII", "x = \"\\\xC3\xA9\"",
       ": error: a backslash stands before a character beyond ASCII, which begins no escape"},
      // The TOML reader's own messages count columns in the manifest's
      // characters, whatever it was handed.
      {"a number run into a string", "x = 99\"\xC3\xB6\"",
       ":7: error: Error while parsing decimal integer: expected digit, saw '\"'"},
      {"a word behind a string of letters beyond ASCII", "x = \"\xC3\xA9\xF0\x9F\x93\xA6\" y",
       ":10: error: Error while parsing key-value pair: expected a comment or whitespace, saw 'y'"},
  };
  for (const Case& c : cases) {
    PackFolder p;
    std::string text = p.ManifestText();
    uint32_t line = 3;
    if (c.AtTheEnd) {
      text += c.Text;
      // The added bytes contain no line feed and stand at the very end, so their line number is
      // one more than the number of line feeds before them.
      line = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    } else {
      text.insert(text.find('\n', text.find('\n') + 1) + 1, c.Text + "\n");
    }
    // Write has to come first, as it lays out the package's files and the regular manifest; the
    // changed text then replaces that manifest. The other way round, the fault would be
    // overwritten and the build would succeed.
    std::string manifest = p.Write();
    WriteBytes(manifest, text);
    RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
    EXPECT_EQ(r.ExitCode, 1) << c.What;
    EXPECT_EQ(Lines(r.Err), (std::vector<std::string>{manifest + ":" + std::to_string(line) + c.Message,
                                                      "qvx-pack: " + manifest + " refused; " +
                                                          (p.Root / "out").string() + " not written"}))
        << c.What;
    EXPECT_FALSE(fs::exists(p.Root / "out")) << c.What;
  }

  // Inside strings and comments every character is welcome, and so is a
  // byte order mark at the start; the rules of each field still hold.
  PackFolder p;
  // A byte order mark counts as one only at the very start of the file, so the new comment line
  // goes in front of the head and not behind it. The literal is broken before the letter e because
  // e is a hex digit and would otherwise be read as part of the escape \x9F.
  p.Head =
      "\xEF\xBB\xBF# Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x94 \"\xF0\x9F\x93\xA6\"\n" +
      p.Head;
  // These are U+2028, U+0085 and U+FEFF inside a comment. Unicode treats the first two as line
  // breaks, but TOML does not, so the comment must run on to the line feed. If the tool ended it
  // earlier, the rest would stand outside a comment and be refused.
  p.Rows[0].Toml += "# \xE2\x80\xA8 \xC2\x85 \xEF\xBB\xBF\n";
  p.Rows[1] = {
      "file = \"LICENSE.TXT\"\nsource = \"files/\xC3\x9C"
      "BER \\u00E9\xF0\x9F\x93\xA6.TXT\"\n",
      "\xC3\x9C"
      "BER \xC3\xA9\xF0\x9F\x93\xA6.TXT",
      "the bytes of a file with a name beyond ASCII"};
  std::string manifest = p.Write();
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(ReadBytes(p.Root / "out").find(p.Payload()), std::string::npos);
  // The letter is valid UTF-8 inside a string, so the check of the manifest's text lets it
  // through. The refusal now comes from the rule for the release fields, which take printable
  // ASCII, and the message shows the letter as its two bytes.
  Release("\xC3\x9C", "05-09-97", "22:31")(p);
  manifest = p.Write();
  r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(HasMessage(r.Err, manifest,
                         "error: release.releaser: \"\\xC3\\x9C\" holds a character outside printable ASCII"))
      << r.Err;
}

TEST(QvxPackBuild, MessagesNameTheLineOfTheField) {
  PackFolder p;
  // The name of row 2 is good and only its source is missing. The number expected is therefore
  // that of the source line, 14, and not 12, where the row's table begins, or 13, where its name
  // stands.
  p.Rows[1] = {"file = \"README.TXT\"\nsource = \"files/GONE.TXT\"\n", "", ""};
  std::string manifest = p.Write();
  // The head takes lines 1 to 6, row 1 lines 7 to 10; row 2 is a blank line,
  // "[[row]]", its file and its source.
  const int sourceLine = 14;
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_NE(r.Err.find(manifest + ":" + std::to_string(sourceLine) +
                       ": error: row 2 (file \"README.TXT\"): source:"),
            std::string::npos)
      << r.Err;
}

TEST(QvxPackBuild, ReportsEveryProblemAtOnce) {
  PackFolder p;
  // Three faults in three different parts of the package: a releaser of 16 characters, a slash in
  // the name of row 3 and a marker cell holding the wrong character. Each gives one line, and the
  // closing line about the refusal makes four. A tool that stopped at its first problem would
  // print two.
  Release("A VERY LONG NAME", "05-09-97", "22:31")(p);
  Row(3, "file = \"A/B\"\nsource = \"files/README.TXT\"\n")(p);
  Cell(40, 10, 'X', 0x04)(p);
  std::string manifest = p.Write();
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Lines(r.Err).size(), 4u) << r.Err;
  EXPECT_FALSE(fs::exists(p.Root / "out"));
}

// Without a source the file is looked up under the item's name, so a bad
// name is one problem, not a second one about a file it cannot name.
TEST(QvxPackBuild, ABadNameWithoutASourceIsReportedOnce) {
  PackFolder p;
  // The name's line is number 13, after the 6 lines of the head, the 4 of row 1, a blank line and
  // the row's header. The whole error output is compared, so a second message about a missing file
  // "A/B.TXT" would fail the test.
  Row(2, "file = \"A/B.TXT\"\n")(p);
  std::string manifest = p.Write();
  std::string output = (p.Root / "out").string();
  RunResult r = RunPack({"build", manifest, "-o", output});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Lines(r.Err), (std::vector<std::string>{
                              manifest + ":13: error: row 2 (file \"A/B.TXT\"): file: the name holds '/'; an "
                                         "item is one name without drive or directory",
                              "qvx-pack: " + manifest + " refused; " + output + " not written"}));
}

TEST(QvxPackBuild, AWriteFailureLeavesNothingBehind) {
  PackFolder p;
  // The viewer alone has 300000 bytes, more than the limit of 200000 set below. The write
  // therefore breaks off part way however large the program in front of the payload is.
  p.Rows[17] = {"file = \"QVX-INFO.EXE\"\nsource = \"files/QVX-INFO.EXE\"\n", "QVX-INFO.EXE",
                Pattern(300000, 5)};
  std::string manifest = p.Write();
  WriteBytes(p.Root / "out/qvx-install", "the installer before");
  RunOptions options;
  options.FileSizeLimit = 200000;  // shows as a full disk
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out/qvx-install").string()}, options);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, "qvx-pack: error: " + (p.Root / "out/qvx-install").string() +
                       " not written: write failed: File too large\n");
  // The failure comes after writing has begun, and yet the old installer is whole and alone in its
  // folder. That holds only if the new bytes go to another file first and take the output's name
  // when they are complete.
  EXPECT_EQ(ReadBytes(p.Root / "out/qvx-install"), "the installer before");
  EXPECT_EQ(Entries(p.Root / "out"), std::vector<std::string>{"qvx-install"});
}

TEST(QvxPackBuild, TheManifestAndTheOutputMustBeFiles) {
  PackFolder p;
  std::string manifest = p.Write();
  std::string folder = p.Root.string();
  // A folder is packed as it is; a package folder holds a manifest, which
  // the refusal points to.
  RunResult r = RunPack({"build", folder, "-o", folder + "/out"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(HasLine(r.Err, folder +
                                 "/manifest.toml: warning: packed as a file of the folder; to build the "
                                 "package it describes, name it: qvx-pack build " +
                                 folder + "/manifest.toml -o OUTPUT"))
      << r.Err;
  EXPECT_TRUE(HasLine(r.Err, "qvx-pack: " + folder + " refused; " + folder + "/out not written")) << r.Err;
  // A manifest that does not exist is reported with the path as given and the system's own reason.
  // Only the first line is compared here.
  r = RunPack({"build", folder + "/none.toml", "-o", folder + "/out"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')),
            folder + "/none.toml: error: the manifest cannot be read: No such file or directory");
  // The manifest is the good one written at the start, so what stops this build is the output,
  // which names the existing folder files. The message comes without the closing "refused" line,
  // since the manifest was not at fault.
  r = RunPack({"build", manifest, "-o", folder + "/files"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "qvx-pack: error: " + folder + "/files is a directory; name the installer to write with -o\n");
  EXPECT_FALSE(fs::exists(p.Root / "out"));
}

// A path the host cannot look up or a file too large to hold ends the build
// with a message naming the path and exit code 1, never with an abort.
TEST(QvxPackBuild, HostErrorsAreMessagesThatNameThePath) {
  struct Case {
    const char* What;
    std::string Manifest;  // below the package folder
    std::string Output;
    std::string Message;  // one line of the error output
  };
  // The common Linux file systems take names of up to 255 bytes, so a single component of 300
  // fails as soon as it is looked up. It serves once as the output and once as the manifest.
  const std::string longName(300, 'n');
  const std::vector<Case> cases = {
      {"an output name over 255 bytes", "manifest.toml", longName,
       "qvx-pack: error: ROOT/" + longName + " not written: File name too long"},
      {"an output that is a link loop", "manifest.toml", "loop",
       "qvx-pack: error: ROOT/loop not written: Too many levels of symbolic links"},
      {"an output below a link loop", "manifest.toml", "loop/qvx-install",
       "qvx-pack: error: ROOT/loop/qvx-install not written: Too many levels of symbolic links"},
      {"a manifest name over 255 bytes", longName, "out",
       "ROOT/" + longName + ": error: the manifest cannot be read: File name too long"},
      {"a manifest that is a link loop", "loop", "out",
       "ROOT/loop: error: the manifest cannot be read: Too many levels of symbolic links"},
      {"a huge manifest", "huge.toml", "out",
       "ROOT/huge.toml: error: the manifest holds 68719476736 bytes, more than the 1048576 a manifest may "
       "hold"},
      {"a huge picture", "big-picture.toml", "out",
       "ROOT/big-picture.toml:1: error: picture: \"huge.bin\": holds 68719476736 bytes; a screen picture is "
       "exactly 4000 (80x25 cells of character and attribute)"},
  };
  PackFolder p;
  p.Write();
  std::string root = p.Root.string();
  // The link points to its own name, so following it does not come to an end and the system gives
  // up with an error. The same link is used as a file and as a folder in the path.
  fs::create_symlink("loop", p.Root / "loop");
  for (const char* huge : {"huge.toml", "huge.bin"}) {
    int fd = open((p.Root / huge).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // The length is 2^36 = 68719476736 bytes, made as a hole. Reading such a file into memory
    // would exhaust it on most machines, so the tool has to look at the size before it reads.
    EXPECT_EQ(ftruncate(fd, int64_t{1} << 36), 0);
    close(fd);
  }
  std::string head = p.Head;
  // The 14 is the length of "art/screen.bin". The second manifest differs from the first in its
  // picture alone, and the head is put back afterwards so that the package's description again
  // matches manifest.toml.
  p.Head.replace(p.Head.find("art/screen.bin"), 14, "huge.bin");
  p.Write("big-picture.toml");
  p.Head = head;
  for (const Case& c : cases) {
    RunResult r = RunPack({"build", root + "/" + c.Manifest, "-o", root + "/" + c.Output});
    EXPECT_EQ(r.ExitCode, 1) << c.What << ": " << r.Err;
    std::string message = c.Message;
    for (size_t at; (at = message.find("ROOT")) != std::string::npos;) message.replace(at, 4, root);
    // Line feeds around both texts make this a comparison of whole lines. The one put in front of
    // the error output lets its first line match too.
    EXPECT_NE(("\n" + r.Err).find("\n" + message + "\n"), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.What;
  }
  // After all the cases the folder holds what the test itself put there: neither an output nor a
  // temporary file has been added, and the link is still in place.
  EXPECT_EQ(Entries(p.Root), (std::vector<std::string>{"art", "big-picture.toml", "files", "huge.bin",
                                                       "huge.toml", "loop", "manifest.toml"}));
}

TEST(QvxPackBuild, ASourceThatIsNoRegularFileIsRefused) {
  PackFolder p;
  std::string manifest = p.Write();
  // The regular source has to go first, because mkfifo fails on a name that exists. Opening a pipe
  // for reading normally waits for a writer, and there is none here, so a tool that opened its
  // source before asking for its type would hang instead of printing this message.
  fs::remove(p.Root / "files/QVX-INFO.EXE");
  ASSERT_EQ(mkfifo((p.Root / "files/QVX-INFO.EXE").c_str(), 0644), 0);
  RunResult r = RunPack({"build", manifest, "-o", (p.Root / "out").string()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(
      HasMessage(r.Err, manifest,
                 "error: row 18 (file \"QVX-INFO.EXE\"): source: \"files/QVX-INFO.EXE\" is not a regular "
                 "file"))
      << r.Err;
  EXPECT_FALSE(fs::exists(p.Root / "out"));
}

// The output is replaced by a rename, which would swap a device or a pipe
// (-o /dev/null, as root) for a regular file.
TEST(QvxPackBuild, AnOutputThatIsNoRegularFileIsLeftAlone) {
  PackFolder p;
  std::string manifest = p.Write();
  std::string output = (p.Root / "pipe").string();
  ASSERT_EQ(mkfifo(output.c_str(), 0644), 0);
  RunResult r = RunPack({"build", manifest, "-o", output});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "qvx-pack: error: " + output + " is not a regular file; name the installer to write with -o\n");
  // lstat looks at the name itself and does not follow a link, so the check also fails if the pipe
  // has been replaced by a link to something else.
  struct stat st {};
  ASSERT_EQ(lstat(output.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(QvxPackBuild, AnInterruptedRunLeavesNothingBehind) {
  PackFolder p;
  // The viewer becomes a hole of 1500 MiB, that is 1572864000 bytes. This is below the limit for
  // an item, so the manifest is accepted, and yet large enough that the copy is still running when
  // the signal arrives.
  SparseSource(18, "QVX-INFO.EXE", int64_t{1500} << 20)(p);
  std::string manifest = p.Write();
  fs::create_directories(p.Root / "out");
  std::string output = (p.Root / "out/qvx-install").string();
  // Watched before the start, so that the temporary file's creation cannot
  // come unseen.
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // From here on the kernel queues the creation of a file in the folder, even if it happens before
  // the poll below is reached. The folder is watched and not the file, since the name of the
  // temporary file is not known here.
  ASSERT_GE(inotify_add_watch(watch, (p.Root / "out").c_str(), IN_CREATE), 0);
  pid_t pid = fork();
  // The child starts the tool directly and not through RunPack, because the parent needs its
  // process id to send the signal while it runs. Its output goes to /dev/null, as nothing of it is
  // compared.
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(PackTool().c_str(), PackTool().c_str(), "build", manifest.c_str(), "-o", output.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the buffers that the child inherited from the test program, which would otherwise print
    // their contents twice. No file is created then, so the poll below runs into its limit and the
    // test fails.
    _exit(127);
  }
  // Stop it as soon as its temporary file shows, well before it can finish.
  // The limit is only there against a hang.
  pollfd created{watch, POLLIN, 0};
  // poll gives 1 when the event has come, 0 when the 60 seconds are over and -1 on an error, so
  // only the first counts as having seen the tool write. The result is judged after the child has
  // been stopped and collected, so that a failure leaves no process behind.
  bool writing = poll(&created, 1, 60'000) == 1;
  close(watch);
  kill(pid, SIGINT);
  int status = 0;
  // The wait must come before the look into the folder: the child removes its temporary file after
  // the signal has been sent, and until it has ended the file may still be there.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(writing);
  // The tool must end by the signal itself and not with an exit code of its own, as that is how a
  // shell or a make learns that the run was interrupted. A build that had finished before the
  // signal would fail here as well.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(Entries(p.Root / "out"), std::vector<std::string>{});
}

TEST(QvxPackCommandLine, HelpAndUsageErrors) {
  // A command line and what it must bring. OutStart is compared with the beginning of the standard
  // output only, so the help texts may grow below their usage line. Err is the complete error
  // output. Help asked for ends with 0, and a command line the tool cannot use ends with 2, which
  // keeps it apart from the 1 of a refused package.
  struct Case {
    std::vector<std::string> Args;
    int ExitCode;
    std::string OutStart, Err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: qvx-pack COMMAND [ARGUMENTS]\n", ""},
      {{"-h"}, 0, "Usage: qvx-pack COMMAND [ARGUMENTS]\n", ""},
      {{"build", "--help"}, 0, "Usage: qvx-pack build MANIFEST -o OUTPUT [--target linux|dos]\n", ""},
      {{"list", "--help"}, 0, "Usage: qvx-pack list INSTALLER\n", ""},
      {{"check", "-h"}, 0, "Usage: qvx-pack check INSTALLER\n", ""},
      {{"new", "--help"}, 0, "Usage: qvx-pack new DIR [--target linux|dos]\n", ""},
      {{"new"}, 2, "", "qvx-pack new: no folder given\nTry 'qvx-pack new --help'.\n"},
      {{"new", "a", "b"},
       2,
       "",
       "qvx-pack new: one folder only; 'b' is one too many\nTry 'qvx-pack new --help'.\n"},
      {{"new", "--force", "a"},
       2,
       "",
       "qvx-pack new: unknown option '--force'\nTry 'qvx-pack new --help'.\n"},
      {{"pack"}, 2, "", "qvx-pack: unknown command 'pack'\nTry 'qvx-pack --help'.\n"},
      {{"--verbose"}, 2, "", "qvx-pack: unknown option '--verbose'\nTry 'qvx-pack --help'.\n"},
      {{"build", "m.toml", "-o", "out", "-v"},
       2,
       "",
       "qvx-pack build: unknown option '-v'\nTry 'qvx-pack build --help'.\n"},
      {{"build", "m.toml"},
       2,
       "",
       "qvx-pack build: no output given; name it with -o OUTPUT\nTry 'qvx-pack build --help'.\n"},
      {{"build", "-o"},
       2,
       "",
       "qvx-pack build: option '-o' needs the output's name\nTry 'qvx-pack build --help'.\n"},
      {{"build", "a.toml", "b.toml", "-o", "x"},
       2,
       "",
       "qvx-pack build: one manifest or folder only; 'b.toml' is one too many\nTry 'qvx-pack build "
       "--help'.\n"},
      {{"list"}, 2, "", "qvx-pack list: no installer given\nTry 'qvx-pack list --help'.\n"},
      {{"check", "--all", "x"},
       2,
       "",
       "qvx-pack check: unknown option '--all'\nTry 'qvx-pack check --help'.\n"},
  };
  for (const Case& c : cases) {
    RunResult r = RunPack(c.Args);
    std::string args;
    for (const std::string& a : c.Args) args += a + " ";
    EXPECT_EQ(r.ExitCode, c.ExitCode) << args;
    EXPECT_EQ(r.Out.substr(0, c.OutStart.size()), c.OutStart) << args;
    EXPECT_EQ(r.Err, c.Err) << args;
  }
  // Without a command the same usage line appears, but as an error: on standard error, with exit
  // code 2 and nothing on standard output. The 36 is the length of that line with its line feed.
  RunResult bare = RunPack({});
  EXPECT_EQ(bare.ExitCode, 2);
  EXPECT_EQ(bare.Out, "");
  EXPECT_EQ(bare.Err.substr(0, 36), "Usage: qvx-pack COMMAND [ARGUMENTS]\n");
}

// An installer built from the sample-shaped fixture, for list and check.
class QvxPackReadBack : public ::testing::Test {
 protected:
  // Builds a new installer for each test and notes where its block lies. The ASSERT on the build
  // stops the set-up early, in which case GoogleTest does not run the test's body on an installer
  // that is not there.
  void SetUp() override {
    ASSERT_EQ(RunPack({"build", Package.Write(), "-o", Installer}).ExitCode, 0);
    Bytes = ReadBytes(Installer);
    const PackageBlock* block = BlockOf(Bytes);
    ASSERT_NE(block, nullptr);
    // The block's place is kept as a distance from the start and not as a pointer, because Bytes
    // may move in memory when a test makes it longer. PayloadOffset is likewise a copy of the
    // value as built, so it stays the reference after a test has changed the stored one.
    BlockAt = static_cast<size_t>(reinterpret_cast<const char*>(block) - Bytes.data());
    PayloadOffset = DecodeInt32(block->PayloadOffset);
  }
  // Rewrites the installer with a change to its bytes.
  void Tamper(const std::function<void(std::string&)>& change) {
    // The change is made to the bytes in memory and the whole file is then written anew. Bytes is
    // not reset in between, so a second call builds on the first, and a test that uses two has to
    // allow for what the first one added.
    change(Bytes);
    WriteBytes(Installer, Bytes);
  }
  // Works the address out anew at each call. The pointer must not be used after Bytes has been
  // resized, so a change either writes through the block or alters the length, not first the
  // length and then the block.
  uint8_t* Block() { return reinterpret_cast<uint8_t*>(Bytes.data() + BlockAt); }

  PackFolder Package;
  // Installer is initialised from Package.Root, and members are initialised in the order of their
  // declaration, so Package has to stay above it.
  std::string Installer = (Package.Root / "qvx-install").string();
  std::string Bytes;
  size_t BlockAt = 0;
  int32_t PayloadOffset = 0;
};

// The CRC-32 of zip and gzip, as eight upper-case hex digits.
std::string CrcText(const std::string& bytes) {
  char text[16];
  // The value is filled up with zeros to eight digits, so a checksum of 1A2Bh reads 00001A2B, as
  // the tool prints it. crc32_z takes its length as a size_t, which spares a cast of the string's
  // size.
  std::snprintf(text, sizeof text, "%08lX",
                crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  return text;
}

TEST_F(QvxPackReadBack, ListShowsTheTableTheReleaseAndThePayload) {
  RunResult r = RunPack({"list", Installer});
  EXPECT_EQ(r.ExitCode, 0);
  // The payload's offset is the size of the program in front of it and changes with each build of
  // the tool, so it is taken from the block. The rest of the listing is fixed by the sample.
  std::string offset = std::to_string(PayloadOffset);
  EXPECT_EQ(r.Out, Installer +
                       "\n\n"
                       "row  kind  name                  offset        size\n"
                       "  1  file  README.TXT                 0         100\n"
                       "  2  file  LICENSE.TXT              100         200\n"
                       "  3  file  WHATSNEW.TXT             300         300\n"
                       "  4  file  FILE_ID.DIZ              600         400\n"
                       "  5  dir   DOCS                       0           0\n"
                       "  6  file  ABOUT.TXT               1000           0\n"
                       "  7  file  INSTALL.TXT             1000           0\n"
                       "  8  file  KEYS.TXT                1000           0\n"
                       "  9  file  DRIVES.TXT              1000           0\n"
                       " 10  file  PACKAGE.TXT             1000           0\n"
                       " 11  file  MANIFEST.TXT            1000           0\n"
                       " 12  file  ERRORS.TXT              1000           0\n"
                       " 13  file  SCREEN.TXT              1000           0\n"
                       " 14  file  VIEWER.TXT              1000           0\n"
                       " 15  file  FAQ.TXT                 1000           0\n"
                       " 16  file  HISTORY.TXT             1000           0\n"
                       " 17  file  FILES.TXT               1000           0\n"
                       " 18  file  QVX-INFO.EXE            1000           0\n"
                       "\n"
                       "program         Linux (ELF)\n"
                       "releaser        \"QVX TEAM\"\n"
                       "release date    \"05-09-97\"\n"
                       "release time    \"22:31\"\n"
                       "payload offset  " +
                       offset +
                       "\n"
                       "payload         1000 bytes; the file rows' sizes add up to 1000\n"
                       "payload CRC-32  " +
                       CrcText(Package.Payload()) + ", as the build wrote it\n");
  EXPECT_EQ(r.Err, "");

  // Bytes behind the payload leave its checksum as it was; a changed byte
  // of it does not.
  Tamper([](std::string& b) { b += "extra"; });
  // With five bytes added, the payload is listed as 1005 bytes and the difference to the table as
  // (+5). The checksum still agrees, which means that it is taken over the 1000 bytes that the
  // build wrote and not up to the end of the file.
  r = RunPack({"list", Installer});
  EXPECT_NE(r.Out.find("payload         1005 bytes; the file rows' sizes add up to 1000 (+5)\n"
                       "payload CRC-32  " +
                       CrcText(Package.Payload()) + ", as the build wrote it\n"),
            std::string::npos)
      << r.Out;
  std::string changed = Package.Payload();
  changed[500] = static_cast<char>(changed[500] ^ 1);
  // The five extra bytes are still at the end, so the payload starts 1005 bytes before it. The
  // index size - 5 - 500 is therefore 500 bytes into the payload, the same byte that was changed
  // in the copy above.
  Tamper([](std::string& b) { b[b.size() - 5 - 500] = static_cast<char>(b[b.size() - 5 - 500] ^ 1); });
  r = RunPack({"list", Installer});
  EXPECT_NE(r.Out.find("payload CRC-32  " + CrcText(changed) + "; the build wrote " +
                       CrcText(Package.Payload()) + "\n"),
            std::string::npos)
      << r.Out;
}

TEST_F(QvxPackReadBack, CheckPassesAGoodInstaller) {
  // The report is compared as a whole: one line for each of the seven checks, in their order, and
  // the sum at the end. A new check changes both this text and the "1 of 7" expected by the test
  // of the overwritten bytes.
  RunResult r = RunPack({"check", Installer});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(
      r.Out,
      "ok    package table: 18 rows, 17 files and 1 directory; each offset the sum of the sizes before it\n"
      "ok    release information: releaser \"QVX TEAM\" (stored scrambled), date \"05-09-97\", time "
      "\"22:31\"\n"
      "ok    payload offset: " +
          std::to_string(PayloadOffset) +
          ", where the program image ends\n"
          "ok    payload: 1000 bytes, the file rows' sizes added up\n"
          "ok    payload checksum: CRC-32 " +
          CrcText(Package.Payload()) +
          " over 1000 bytes, as the build wrote it\n"
          "ok    viewer: DOCS\\QVX-INFO.EXE in row 18\n"
          "ok    picture: the markers, labels, prompts and blank regions hold their fixed cells; nothing "
          "blinks\n"
          "all 7 checks hold\n");
}

// One change to a good installer and the text that check must print about it. Change is given the
// block and the whole file, and uses whichever it needs. In Finding the words OFFSET and OFFSET+1
// stand for numbers that are known only when the installer has been built.
struct Tampering {
  const char* Title;
  std::function<void(uint8_t* block, std::string& bytes)> Change;
  std::string Finding;
};

// The places follow from the block's layout: the signature, the 18 table entries, the release
// record and the picture. Within an entry the name field starts at 0 with its length byte, the
// offset is at 80, the size at 84 and the kind at 88. So SignatureBytes + 2 * PackageEntryBytes +
// 80 is the offset of row 3. If the layout changes, these numbers have to follow it.
const Tampering Tamperings[] = {
    {"an offset",
     [](uint8_t* b, std::string&) { EncodeInt32(99, b + SignatureBytes + 2 * PackageEntryBytes + 80); },
     "FAIL  package table: row 3 (file \"WHATSNEW.TXT\"): offset 99 is not 300, the sum of the sizes before "
     "it\n"},
    {"a kind", [](uint8_t* b, std::string&) { b[SignatureBytes + 4 * PackageEntryBytes + 88] = 2; },
     "FAIL  package table: row 5 (\"DOCS\"): kind 2 is neither 1 (file) nor 0 (directory)\n"},
    {"a directory's size",
     [](uint8_t* b, std::string&) { EncodeInt32(5, b + SignatureBytes + 4 * PackageEntryBytes + 84); },
     "FAIL  package table: row 5 (dir \"DOCS\"): a directory row has offset 0 and size 0, not 0 and 5\n"},
    {"a name", [](uint8_t* b, std::string&) { b[SignatureBytes + 1 + 2] = '/'; },
     "FAIL  package table: row 1 (file \"RE/DME.TXT\"): the name holds '/'; an item is one name without "
     "drive or "
     "directory\n"},
    {"a plain releaser",
     [](uint8_t* b, std::string&) {
       // Writes the name as plain text where the scrambled one belongs, and leaves the length byte
       // at 10. Decoding takes the constant off bytes that never had it added, which turns the Q
       // into B4h and the two zero bytes at the end into "cc". The finding quotes just that, with
       // a hint at the cause.
       uint8_t* r = b + SignatureBytes + PackageRowCount * PackageEntryBytes;
       std::memcpy(r + 1, "QVX TEAM\0\0", 10);
     },
     "FAIL  release information: releaser: decoded, \"\\xB4\\xB9\\xBB\\x83\\xB7\\xA8\\xA4\\xB0cc\" holds a "
     "character "
     "outside printable ASCII; is it stored scrambled?\n"},
    {"a long time",
     [](uint8_t* b, std::string&) { b[SignatureBytes + PackageRowCount * PackageEntryBytes + 11] = 6; },
     "FAIL  release information: time: stored length 6 is over 5\n"},
    {"the payload offset",
     [](uint8_t* b, std::string&) {
       // Adds one to the stored value in place, so the change works for a program of whatever
       // size. The finding names both numbers through its two placeholders.
       uint8_t* offset = b + offsetof(PackageBlock, PayloadOffset);
       EncodeInt32(DecodeInt32(offset) + 1, offset);
     },
     "FAIL  payload offset: OFFSET+1 is not OFFSET, the size of the program image\n"},
    {"a byte more", [](uint8_t*, std::string& bytes) { bytes += 'x'; },
     "FAIL  payload: 1001 bytes, 1 byte more than the file rows' sizes add up to\n"},
    {"a byte less", [](uint8_t*, std::string& bytes) { bytes.pop_back(); },
     "FAIL  payload: 999 bytes, 1 byte short of the file rows' sizes (1000)\n"},
    {"a payload cut short", [](uint8_t*, std::string& bytes) { bytes.resize(bytes.size() - 300); },
     "FAIL  payload checksum: the payload holds 700 bytes, fewer than the 1000 the build wrote: the "
     "installer "
     "is cut short\n"},
    {"the stored length",
     [](uint8_t* b, std::string&) { EncodeInt32(999, b + offsetof(PackageBlock, PayloadLength)); },
     "FAIL  payload checksum: the build wrote 999 bytes, but the file rows' sizes add up to 1000\n"},
    {"the viewer's name",
     [](uint8_t* b, std::string&) { b[SignatureBytes + 17 * PackageEntryBytes + 1] = 'W'; },
     "FAIL  viewer: no directory row \"DOCS\" followed by the file \"QVX-INFO.EXE\", which the installer "
     "starts "
     "at its end\n"},
    {"a temp file's name",
     [](uint8_t* b, std::string&) {
       // Clears the whole name field first, because the old name, WHATSNEW.TXT, is one character
       // longer than the new one and its last letter would stay behind. The new name has 11
       // characters, so its length byte is 0Bh and 12 bytes are copied.
       uint8_t* name = b + SignatureBytes + 2 * PackageEntryBytes;
       std::memset(name, 0, ItemNameBytes);
       std::memcpy(name,
                   "\x0B"
                   "tempunp.tmp",
                   12);
     },
     "FAIL  package table: row 3 (file \"tempunp.tmp\"): the name is that of the installer's temp file "
     "\"TEMPUNP.TMP\", which it overwrites and erases while it unpacks\n"},
    {"a directory over a file",
     [](uint8_t* b, std::string&) {
       // Row 1 becomes a file called "docs", which collides with the directory DOCS of row 5
       // although the case differs. The literal is in two parts because the d would otherwise be
       // read as a further hex digit of \x04. Four characters and the length byte make the 5 bytes
       // copied.
       uint8_t* name = b + SignatureBytes;
       std::memset(name, 0, ItemNameBytes);
       std::memcpy(name,
                   "\x04"
                   "docs",
                   5);
     },
     "FAIL  package table: row 5 (dir \"DOCS\"): row 1 already gives a file this name in the destination, "
     "so the installer cannot make the directory\n"},
    {"a marker",
     [](uint8_t* b, std::string&) {
       // Finds column 40 of row 10 in the picture, both counted from 0 here: 9 * 80 + 39 = 759
       // cells come before it, at 2 bytes each. The character is at 1518 and its attribute one
       // behind, at 1519. Only the attribute changes, so the finding shows the right character,
       // 254, in the wrong colour.
       b[SignatureBytes + PackageRowCount * PackageEntryBytes + ReleaseInfoBytes + (9 * 80 + 39) * 2 + 1] =
           0x8C;
     },
     "FAIL  picture: the \"user input\" marker (cell (40, 10)): (40, 10) holds character 254 in 8Ch instead "
     "of "
     "character 254 in 04h\n"},
};

void PrintTo(const Tampering& t, std::ostream* out) { *out << t.Title; }

// Joins the fixture that builds the installer with GoogleTest's parameter interface.
// WithParamInterface is used and not TestWithParam, because the latter is itself derived from Test
// and the class would then have two Test bases.
class QvxPackCheckFinds : public QvxPackReadBack, public ::testing::WithParamInterface<Tampering> {};

TEST_P(QvxPackCheckFinds, TheTamperedPart) {
  const Tampering& t = GetParam();
  // Block() is worked out before the change runs, while Bytes is still as built. The entries that
  // alter the file's length leave the block pointer unused, so none of them writes through it
  // after the string has moved.
  Tamper([&](std::string& bytes) { t.Change(Block(), bytes); });
  RunResult r = RunPack({"check", Installer});
  EXPECT_EQ(r.ExitCode, 1);
  std::string finding = t.Finding;
  std::string offset = std::to_string(PayloadOffset);
  // The longer placeholder has to be replaced first, since OFFSET is also the beginning of
  // OFFSET+1. With an offset of 5000, "OFFSET+1 is not OFFSET" becomes "5001 is not OFFSET" and
  // then "5001 is not 5000". The other order would leave "5000+1" in the text.
  if (size_t at = finding.find("OFFSET+1"); at != std::string::npos)
    finding.replace(at, 8, std::to_string(PayloadOffset + 1));
  if (size_t at = finding.find("OFFSET"); at != std::string::npos) finding.replace(at, 6, offset);
  // Looks for the finding within the report and does not compare the whole, because one change can
  // fail more than one check. A payload that is a byte short, for example, is wrong in its size
  // and also too short for its checksum.
  EXPECT_NE(r.Out.find(finding), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(Installers, QvxPackCheckFinds, ::testing::ValuesIn(Tamperings),
                         TitleName<Tampering>);

// Eight bytes in the middle of the payload, its length unchanged: only the
// checksum can tell.
TEST_F(QvxPackReadBack, CheckFindsEightOverwrittenPayloadBytes) {
  std::string changed = Package.Payload();
  // Inverting a byte flips its eight bits, so the new value differs from the old one whatever it
  // was. Writing a fixed value could by chance match what the pattern already holds.
  for (size_t i = 400; i < 408; ++i) changed[i] = static_cast<char>(~changed[i]);
  // The payload is the last 1000 bytes of the file and is replaced by as many, so the file's size,
  // the table and the offset stay right. That is why the payload's size is still reported as "ok"
  // below.
  Tamper([&](std::string& b) { b.replace(b.size() - changed.size(), changed.size(), changed); });
  RunResult r = RunPack({"check", Installer});
  EXPECT_EQ(r.ExitCode, 1);
  std::string finding = "FAIL  payload checksum: CRC-32 " + CrcText(changed) +
                        " over the payload's 1000 bytes, not " + CrcText(Package.Payload()) +
                        " as the build wrote it: bytes of the payload have changed\n";
  EXPECT_NE(r.Out.find(finding), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("ok    payload: 1000 bytes"), std::string::npos) << r.Out;
  // The last line counts the failures, and 21 is its length with the line feed. One failure means
  // that the changed bytes disturb no check but the checksum.
  EXPECT_EQ(r.Out.substr(r.Out.size() - 21), "1 of 7 checks failed\n");
}

TEST(QvxPackReadBackErrors, PathsTheHostCannotLookUp) {
  PackFolder p;
  fs::create_symlink("loop", p.Root / "loop");
  const std::string longName = (p.Root / std::string(300, 'n')).string();
  // Both commands open their installer with the same rules, so each path is tried with list and
  // with check and must bring the same message and exit code 1. The reason given is the system's,
  // which tells a link loop from a name that is too long.
  for (const char* command : {"list", "check"}) {
    RunResult r = RunPack({command, (p.Root / "loop").string()});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "qvx-pack: error: cannot read " + (p.Root / "loop").string() +
                         ": Too many levels of symbolic links\n");
    r = RunPack({command, longName});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "qvx-pack: error: cannot read " + longName + ": File name too long\n");
  }
}

TEST(QvxPackReadBackErrors, FilesThatAreNoInstallers) {
  PackFolder p;
  // A file that can be read but lacks the signature gets a message of its own, apart from the one
  // for a file that does not exist. In the first case standard output must be empty too, so no
  // part of a listing or a report comes out before the file is known to be an installer.
  WriteBytes(p.Root / "text.txt", "just some text");
  for (const char* command : {"list", "check"}) {
    RunResult r = RunPack({command, (p.Root / "text.txt").string()});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "qvx-pack: error: " + (p.Root / "text.txt").string() +
                         " is no QVX installer: it carries no package description block\n");
    r = RunPack({command, (p.Root / "missing").string()});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "qvx-pack: error: cannot read " + (p.Root / "missing").string() +
                         ": No such file or directory\n");
  }
}

}  // namespace
}  // namespace qvx::testing
