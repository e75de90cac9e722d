/*
 * Runs the DOS-style file calls, both for records and for single characters, against real files in
 * the host directory that stands for drive C. A test places host files directly, makes the calls
 * under DOS names, then compares the host's bytes and the result code. The calls under test store
 * a failure instead of returning it; TakeIoResult hands the stored code over and clears it. The
 * first failure stays until then, so one check can cover a whole run of calls, and a forgotten
 * check would leak a code into the next one.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "emulated/drives.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  testing::TestMachine machine;

  // Gives a host path, so the name needs the exact case and forward slashes; the calls under test
  // take DOS names instead.
  std::string Host(const std::string& name) { return machine.DriveC + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed before Put returns. An existing file
    // is emptied first.
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(Host(name), std::ios::binary);
    // A file that cannot be opened also reads as an empty string, so an empty result does not
    // prove that the file exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Files, RecordFileWritesSeeksAndReads) {
  RecordFile f;
  CreateRecordFile(f, "DATA.BIN", 1);
  WriteRecords(f, "abcde", 5);
  EXPECT_EQ(RecordCount(f), 5);
  // Positions count from 0: three records from position 2 are "cde", which ends exactly at the end
  // of the file.
  SeekRecord(f, 2);
  char got[3];
  ReadRecords(f, got, 3);
  EXPECT_EQ(std::string(got, 3), "cde");
  EXPECT_TRUE(RecordFileAtEnd(f));
  SeekRecord(f, 10);  // past the end is allowed
  EXPECT_EQ(RecordPosition(f), 10);
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("DATA.BIN"), "abcde");
}

// A host file past 4 GiB (sparse): its size and a position near its end, in
// records of either size.
TEST_F(Files, LongCountsAndPositionsReachPast4GiB) {
  // Even, so both record sizes divide it. With 2-byte records the count is 2147483651 and the tail
  // starts at record 2147483648, both still too large for a signed 32-bit number.
  constexpr int64_t Size = (int64_t{4} << 30) + 6;
  Put("HUGE.DAT", "");
  // truncate lengthens the file without writing its 4 GiB; the append that follows puts the six
  // real bytes at the very end.
  ASSERT_EQ(truncate(Host("HUGE.DAT").c_str(), Size - 6), 0);
  std::ofstream(Host("HUGE.DAT"), std::ios::binary | std::ios::app) << "tail!!";
  for (uint16_t size : {uint16_t{1}, uint16_t{2}}) {
    RecordFile f;
    OpenRecordFile(f, "HUGE.DAT", size);
    EXPECT_EQ(LongRecordCount(f), Size / size);
    SeekLongRecord(f, (Size - 6) / size);
    char got[6] = {};
    // Six records of one byte or three of two: six bytes either way.
    ReadRecords(f, got, 6 / size);
    EXPECT_EQ(std::string(got, 6), "tail!!");
    EXPECT_TRUE(RecordFileAtEnd(f));
    CloseFile(f);
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

TEST_F(Files, TwoByteRecordsOfAnOddLengthFile) {
  Put("WIDE_", "AaBbC");
  RecordFile f;
  OpenRecordFile(f, "WIDE_", 2);
  EXPECT_EQ(RecordCount(f), 2);
  uint16_t words[8];
  // Starts at a value no read gives, so that a count left unset would show.
  int32_t got = -1;
  // With a count to fill in, a short read is reported there and leaves no result code, as the
  // check after the close confirms.
  ReadRecords(f, words, 8, &got);
  EXPECT_EQ(got, 2);  // the last byte is consumed but not counted
  EXPECT_TRUE(RecordFileAtEnd(f));
  ReadRecords(f, words, 8, &got);
  EXPECT_EQ(got, 0);
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(Files, ShortReadWithoutCountIs100) {
  Put("ONE.BIN", "x");
  RecordFile f;
  OpenRecordFile(f, "ONE.BIN", 1);
  char b[2];
  ReadRecords(f, b, 1);
  EXPECT_EQ(TakeIoResult(), 0);
  // The only byte is gone, and with no count passed the short read becomes the result code.
  ReadRecords(f, b, 1);
  EXPECT_EQ(TakeIoResult(), ShortRead);
  ReadRecords(f, b, -3);  // a negative count can never be satisfied
  EXPECT_EQ(TakeIoResult(), ShortRead);
  CloseFile(f);
}

TEST_F(Files, ReadCharGivesBytesUnchangedThen26ForEver) {
  // The explicit length keeps the final zero byte, which a plain C string would lose.
  Put("T.TXT", std::string("A\x1A\r\n\0", 5));
  CharFile f;
  OpenCharFile(f, "t.txt");
  std::string seen;
  // Nine reads of a five-byte file: its own bytes first, then 26 four times. The 1Ah inside the
  // file does not end it.
  for (int i = 0; i < 9; ++i) seen += static_cast<char>(ReadChar(f));
  EXPECT_EQ(seen, std::string("A\x1A\r\n\0\x1A\x1A\x1A\x1A", 9));
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
}

// The host gets whole buffers of 128 bytes (at once, or later in a larger
// transfer) and the rest at the close.
TEST_F(Files, WriteCharGoesOutInBlocksAndAtClose) {
  CharFile f;
  CreateCharFile(f, "OUT.BIN");
  std::string bytes;
  // 7 and 256 share no factor, so the first 256 bytes take every byte value once.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
  for (int i = 0; i < 127; ++i) WriteChar(f, static_cast<uint8_t>(bytes[i]));
  EXPECT_EQ(fs::file_size(Host("OUT.BIN")), 0u);
  for (int i = 127; i < 300; ++i) WriteChar(f, static_cast<uint8_t>(bytes[i]));
  // 300 bytes are two buffers of 128 and 44 over; those 44 may not be on the host before the
  // close.
  auto onHost = fs::file_size(Host("OUT.BIN"));
  EXPECT_TRUE(onHost == 0u || onHost == 256u) << onHost;
  EXPECT_EQ(Get("OUT.BIN"), bytes.substr(0, onHost));
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("OUT.BIN"), bytes);
}

TEST_F(Files, CreateEmptiesAnExistingCaseVariant) {
  Put("README.TXT", "old contents");
  CharFile f;
  CreateCharFile(f, "readme.txt");
  WriteChar(f, 'n');
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("README.TXT"), "n");
  // On a case-sensitive host, a create that ignored the variant would leave a second file here.
  EXPECT_FALSE(fs::exists(Host("readme.txt")));
}

TEST_F(Files, OpenFailuresAndTheirCodes) {
  fs::create_directory(Host("SUB"));
  struct Case {
    const char* Name;
    bool Create;
    uint16_t Code;
  } cases[] = {
      {"NONE.TXT", false, FileNotFound},    {"NODIR\\X.TXT", false, PathNotFound},
      {"NODIR\\X.TXT", true, PathNotFound}, {"SUB", false, AccessDenied},
      {"SUB", true, AccessDenied},          {"Q:\\X.TXT", false, InvalidDrive},
  };
  for (const Case& c : cases) {
    CharFile f;
    c.Create ? CreateCharFile(f, c.Name) : OpenCharFile(f, c.Name);
    EXPECT_EQ(TakeIoResult(), c.Code) << c.Name;
    // A failed open or create must leave no handle behind.
    EXPECT_EQ(f.Handle, -1);
  }
}

TEST_F(Files, ReadOnlyFileIsNeitherEmptiedNorErasedEvenByRoot) {
  Put("LOCKED.DAT", "keep");
  // The host lets root write despite these bits, so under root the refusal has to come from the
  // file layer itself.
  fs::permissions(Host("LOCKED.DAT"), fs::perms::owner_read | fs::perms::group_read);
  CharFile c;
  CreateCharFile(c, "LOCKED.DAT");
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  RecordFile r;
  CreateRecordFile(r, "locked.dat", 1);
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  // Deleting on the host depends on the folder's permissions, not the file's, so this refusal is
  // the layer's own rule too.
  EraseFile(r);
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  EXPECT_EQ(Get("LOCKED.DAT"), "keep");

  OpenRecordFile(r, "LOCKED.DAT", 1);  // reading is allowed
  char b[4];
  ReadRecords(r, b, 4);
  CloseFile(r);
  EXPECT_EQ(TakeIoResult(), 0);
}

// What may lie at the name of a temp file, and what its creation must do:
// refuse everything through which another file would be emptied or written
// (the victim keeps its bytes), and empty a plain leftover of its own.
TEST_F(Files, ATempFileIsNeverWrittenThroughAnotherName) {
  struct Case {
    const char* What;
    std::function<void()> Place;  // puts something at C:\TEMPUNP.TMP
    uint16_t Code;
  };
  const Case cases[] = {
      {"a link to a file", [this] { fs::create_symlink(Host("VICTIM"), Host("TEMPUNP.TMP")); }, AccessDenied},
      {"a link in another case", [this] { fs::create_symlink("VICTIM", Host("tempunp.tmp")); }, AccessDenied},
      {"a dangling link", [this] { fs::create_symlink(Host("NEW"), Host("TEMPUNP.TMP")); }, AccessDenied},
      {"a link to a directory", [this] { fs::create_directory_symlink(Host("SUB"), Host("TEMPUNP.TMP")); },
       AccessDenied},
      {"a second name of a file", [this] { fs::create_hard_link(Host("VICTIM"), Host("TEMPUNP.TMP")); },
       AccessDenied},
      {"a pipe", [this] { mkfifo(Host("TEMPUNP.TMP").c_str(), 0666); }, AccessDenied},
      {"a leftover of its own", [this] { Put("TEMPUNP.TMP", "old"); }, 0},
      {"nothing", [] {}, 0},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link itself and not its target, so each case starts clean whatever the
    // one before it placed.
    fs::remove_all(Host("TEMPUNP.TMP"));
    fs::remove_all(Host("tempunp.tmp"));
    fs::remove_all(Host("NEW"));
    fs::create_directories(Host("SUB"));
    Put("VICTIM", "keep");
    c.Place();
    RecordFile f;
    CreateTempRecordFile(f, "TEMPUNP.TMP", 1);
    // After a refused create, this write and the close work on a file that is not open. The
    // create's code came first, so it is the one checked below.
    WriteRecords(f, "new", 3);
    CloseFile(f);
    EXPECT_EQ(TakeIoResult(), c.Code) << c.What;
    EXPECT_EQ(Get("VICTIM"), "keep") << c.What;
    // Creating through the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(Host("NEW"))) << c.What;
    EXPECT_TRUE(fs::is_empty(Host("SUB"))) << c.What;
    if (c.Code == 0) {
      EXPECT_EQ(Get("TEMPUNP.TMP"), "new") << c.What;
    }
  }
}

// Links the user placed stay followed: one on the way to a temp file, and one
// at the name of any other file.
TEST_F(Files, OtherLinksAreFollowed) {
  fs::create_directories(Host("REAL"));
  fs::create_directory_symlink(Host("REAL"), Host("LINKED"));
  RecordFile f;
  // Only the folder part of this path is a link; the temp file's own name is new.
  CreateTempRecordFile(f, "LINKED\\TEMPUNP.TMP", 1);
  WriteRecords(f, "abc", 3);
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("REAL/TEMPUNP.TMP"), "abc");

  Put("TARGET.TXT", "old");
  fs::create_symlink(Host("TARGET.TXT"), Host("README.TXT"));
  CreateRecordFile(f, "README.TXT", 1);
  WriteRecords(f, "new", 3);
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("TARGET.TXT"), "new");
}

TEST_F(Files, RenameNeverReplacesAnExistingName) {
  Put("TEMPUNP.TMP", "new");
  Put("readme.c", "old");
  RecordFile f;
  // Rename and erase go by Name alone, so the file need not be opened first.
  f.Name = "TEMPUNP.TMP";
  // The existing name differs only in case. A plain rename on a case-sensitive host would succeed
  // and leave two files with one DOS name.
  RenameFile(f, "README.C");
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  EXPECT_EQ(Get("TEMPUNP.TMP"), "new");
  EXPECT_EQ(Get("readme.c"), "old");

  // The refused rename left Name as it was, so the same variable can be renamed again.
  RenameFile(f, "OTHER.C");
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Get("OTHER.C"), "new");
  EXPECT_FALSE(fs::exists(Host("TEMPUNP.TMP")));
  // A rename that succeeds updates Name, which the erase below relies on.
  EXPECT_EQ(f.Name, FileName("OTHER.C"));

  EraseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_FALSE(fs::exists(Host("OTHER.C")));
  EraseFile(f);
  EXPECT_EQ(TakeIoResult(), FileNotFound);
}

TEST_F(Files, RenameToAnotherDriveIs17) {
  Put("A.TXT", "a");
  // Both drives lead to the same host directory, where the host's rename would work, so the
  // refusal must rest on the drives.
  MapDrive('D', machine.DriveC.c_str());
  RecordFile f;
  f.Name = "A.TXT";
  RenameFile(f, "D:\\B.TXT");
  EXPECT_EQ(TakeIoResult(), NotSameDevice);
  EXPECT_TRUE(fs::exists(Host("A.TXT")));
}

TEST_F(Files, ProgramsAreCreatedExecutable) {
  // The umask belongs to the whole process: it is fixed here to make the modes predictable (0777
  // becomes 0755, 0666 becomes 0644) and put back before the checks.
  mode_t old = umask(022);
  for (const char* name : {"SETUP.EXE", "run.bat", "README.TXT"}) {
    RecordFile f;
    CreateRecordFile(f, name, 1);
    CloseFile(f);
  }
  umask(old);
  EXPECT_EQ(TakeIoResult(), 0);
  auto mode = [&](const char* n) { return fs::status(Host(n)).permissions() & fs::perms::all; };
  EXPECT_EQ(mode("SETUP.EXE"), static_cast<fs::perms>(0755));
  EXPECT_EQ(mode("run.bat"), static_cast<fs::perms>(0755));
  EXPECT_EQ(mode("README.TXT"), static_cast<fs::perms>(0644));
}

TEST_F(Files, FirstErrorSinceTheLastCheckWins) {
  CharFile f;
  OpenCharFile(f, "NONE.TXT");
  OpenCharFile(f, "NODIR\\NONE.TXT");
  // The value is the same as at the end of a file; only the result code tells the two apart.
  EXPECT_EQ(ReadChar(f), 26);  // not open
  EXPECT_EQ(TakeIoResult(), FileNotFound);
  EXPECT_EQ(ReadChar(f), 26);
  EXPECT_EQ(TakeIoResult(), InvalidHandle);
  EXPECT_EQ(TakeIoResult(), 0);
}

// A write beyond the file-size limit is a full disk: the program stops with
// 101 and the bytes that fitted stay on disk.
TEST_F(Files, FileSizeLimitIsAFullDisk) {
  // Runs in the child process of EXPECT_EXIT, so the redirected output, the lowered limit and the
  // exit do not touch the other tests.
  auto fill = [](bool records) {
    freopen("/dev/null", "w", stdout);  // the failure message is another test's
    rlimit limit{100, 100};
    // A write that starts at the limit raises SIGXFSZ, which by default kills the process; the
    // exit code expected below needs that signal not to do so.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string block(200, 'x');
    if (records) {
      RecordFile r;
      CreateRecordFile(r, "FULL.BIN", 1);
      WriteRecords(r, block.data(), 200);
    } else {
      CharFile c;
      CreateCharFile(c, "FULL.BIN");
      // The first full buffer of 128 bytes already crosses the limit of 100.
      for (char ch : block) WriteChar(c, static_cast<uint8_t>(ch));
    }
    // Ends the program with the stored code; exit code 0 below is reached only when no failure was
    // stored.
    CheckIo({0x0400, 1});
    _exit(0);
  };
  EXPECT_EXIT(fill(true), ::testing::ExitedWithCode(ShortWrite), "");
  EXPECT_EQ(fs::file_size(Host("FULL.BIN")), 100u);
  EXPECT_EXIT(fill(false), ::testing::ExitedWithCode(ShortWrite), "");
  EXPECT_EQ(fs::file_size(Host("FULL.BIN")), 100u);
}

}  // namespace
}  // namespace qvx
