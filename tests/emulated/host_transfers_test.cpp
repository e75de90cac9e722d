// The large host transfers behind the file calls: every call answered as the
// host would answer it call by call, the same failures at the same calls
// with the same bytes on disk (a full disk, a quota, the file-size limit, a
// read error), and what is held back on disk before any way out.
#include "emulated/host_transfers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/quota.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "emulated/drives.h"
#include "emulated/host_errors.h"
#include "emulated/keyboard.h"
#include "emulated/machine.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "tests/support/child_report.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::ChildReport;
using testing::HostSize;
using testing::OnScratchDisk;

std::string Pattern(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostTransfers : public ::testing::Test {
 protected:
  testing::TestMachine machine;

  // The check in a child process on a scratch disk of the given size (a file
  // system whose free space is exact, so that writes are held back), or
  // where none can be had, on the test's own drive.
  void OnDisk(uint64_t bytes, const std::function<int(const std::string&)>& check) {
    int code = OnScratchDisk(bytes, "", check);
    if (code == testing::NoScratchDisk) code = InChild([&] { return check(machine.DriveC); });
    EXPECT_EQ(code, 0);
  }
  static int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  // The check on a scratch disk only: the condition it makes needs one.
  void OnlyOnDisk(uint64_t bytes, const std::string& options,
                  const std::function<int(const std::string&)>& check) {
    int code = OnScratchDisk(bytes, options, check);
    if (code == testing::NoScratchDisk)
      GTEST_SKIP() << "no scratch disk with \"" << options << "\" to be had here";
    EXPECT_EQ(code, 0);
  }
};

// Random writes, seeks and reads of one- and two-byte records, small and
// larger than a transfer, against what a file on the host would answer.
TEST_F(HostTransfers, RecordCallsAnswerAsTheHostWould) {
  OnDisk(64 << 20, [](const std::string& dir) {
    ChildReport r;
    std::mt19937 random(14);
    for (uint16_t size : {uint16_t{1}, uint16_t{2}}) {
      std::string model;
      int64_t at = 0;
      RecordFile f;
      CreateRecordFile(f, "MODEL.BIN", size);
      for (int step = 0; step < 400; ++step) {
        int32_t count = static_cast<int32_t>(random() % 3000);
        if (random() % 40 == 0) count = static_cast<int32_t>(600000 + random() % 100000);
        std::string where = " at step " + std::to_string(step);
        switch (random() % 5) {
          case 0: {
            std::string bytes = Pattern(static_cast<size_t>(count) * size, static_cast<uint32_t>(step));
            WriteRecords(f, bytes.data(), count);
            if (model.size() < static_cast<size_t>(at)) model.resize(static_cast<size_t>(at), '\0');
            model.replace(static_cast<size_t>(at), bytes.size(), bytes);
            at += static_cast<int64_t>(bytes.size());
            r.Same(TakeIoResult(), 0, "write" + where);
            break;
          }
          case 1: {
            int32_t n = static_cast<int32_t>(random() % (model.size() / size + 50));
            SeekRecord(f, n);
            at = int64_t{n} * size;
            r.Same(TakeIoResult(), 0, "seek" + where);
            break;
          }
          case 2:
          case 3: {
            std::string got(static_cast<size_t>(count) * size, '\0');
            int32_t records = -1;
            bool counted = random() % 2;
            ReadRecords(f, got.data(), count, counted ? &records : nullptr);
            int64_t have = std::max<int64_t>(
                0, std::min<int64_t>(int64_t{count} * size, static_cast<int64_t>(model.size()) - at));
            int32_t whole = static_cast<int32_t>(have / size);
            uint16_t code = TakeIoResult();
            if (counted) {
              r.Same(records, whole, "records read" + where);
              r.Same(code, 0, "counted read" + where);
            } else {
              r.Same(code, whole < count ? ShortRead : 0, "read" + where);
            }
            r.True(got.compare(0, static_cast<size_t>(have), model, static_cast<size_t>(at),
                               static_cast<size_t>(have)) == 0,
                   "bytes read" + where);
            at += have;
            break;
          }
          default:
            break;
        }
        r.Same(RecordCount(f), static_cast<int32_t>(model.size() / size), "count" + where);
        r.Same(RecordPosition(f), static_cast<int32_t>(at / size), "position" + where);
        r.Same(RecordFileAtEnd(f), at >= static_cast<int64_t>(model.size()), "at end" + where);
        r.Same(TakeIoResult(), 0, "answers" + where);
      }
      CloseFile(f);
      r.Same(TakeIoResult(), 0, "close");
      r.True(Read(dir + "/MODEL.BIN") == model, "the bytes on disk, records of " + std::to_string(size));
    }
    return r.Code();
  });
}

// Held-back bytes reach the disk at the close and before any other file is
// opened or created; until then the layer answers for them.
TEST_F(HostTransfers, HeldBackBytesGoOutAtTheCloseAndBeforeTheNextFile) {
  OnlyOnDisk(64 << 20, "", [](const std::string& dir) {
    ChildReport r;
    std::string bytes = Pattern(6144, 1);
    RecordFile f;
    CreateRecordFile(f, "FIRST.BIN", 1);
    WriteRecords(f, bytes.data(), 6144);
    r.Same(RecordCount(f), 6144, "the count");
    r.Same(HostSize(dir + "/FIRST.BIN"), 0u, "held back");
    CharFile next;
    CreateCharFile(next, "NEXT.TXT");
    r.True(Read(dir + "/FIRST.BIN") == bytes, "out before the next file is created");
    for (int i = 0; i < 1000; ++i) WriteChar(next, static_cast<uint8_t>(bytes[static_cast<size_t>(i)]));
    r.Same(HostSize(dir + "/NEXT.TXT"), 0u, "text buffers held back");
    CharFile reader;
    OpenCharFile(reader, "FIRST.BIN");
    r.Same(HostSize(dir + "/NEXT.TXT"), 896u, "out before the next file is opened");
    CloseFile(next);
    r.True(Read(dir + "/NEXT.TXT") == bytes.substr(0, 1000), "out at the close");
    CloseFile(reader);
    CloseFile(f);
    r.Same(TakeIoResult(), 0, "no error");
    return r.Code();
  });
}

// Every way out writes out what is held back: the records written and the
// text buffers written out are on disk, as they were when each call went to
// the host at once; the text file's unfinished buffer is not.
TEST_F(HostTransfers, EveryWayOutWritesOutWhatIsHeldBack) {
  struct WayOut {
    const char* Name;
    std::function<void()> Take;
    int Status;  // exit code, or 128 plus the signal
  };
  static const WayOut Ways[] = {
      {"the end", [] { EndProgram(0); }, 0},
      {"a runtime error",
       [] {
         SetIoError(AccessDenied);
         CheckIo({0x0400, 1});
       },
       5},
      {"Ctrl-Break",
       [] {
         RaiseBreak();
         HonourBreak();
       },
       255},
      {"SIGTERM",
       [] {
         WriteOutOnEndingSignals();
         raise(SIGTERM);
       },
       128 + SIGTERM},
      {"SIGHUP",
       [] {
         WriteOutOnEndingSignals();
         raise(SIGHUP);
       },
       128 + SIGHUP},
      {"a program started",
       [] {
         StartProgram("C:\\SIZES.BAT", Text<126>());
         _exit(0);
       },
       0},
  };
  OnDisk(64 << 20, [](const std::string& dir) {
    ChildReport r;
    std::string bytes = Pattern(5000, 2);
    std::ofstream(dir + "/SIZES.BAT") << "#!/bin/sh\nstat -c %s RECORDS.BIN TEXT.TXT > SIZES.TXT\n";
    fs::permissions(dir + "/SIZES.BAT", fs::perms::owner_all);
    for (const WayOut& way : Ways) {
      fs::remove(dir + "/SIZES.TXT");
      std::fflush(nullptr);
      pid_t child = fork();
      if (child == 0) {
        (void)!freopen("/dev/null", "w", stdout);
        RecordFile f;
        CreateRecordFile(f, "RECORDS.BIN", 1);
        CharFile t;
        CreateCharFile(t, "TEXT.TXT");
        WriteRecords(f, bytes.data(), 5000);
        for (int i = 0; i < 300; ++i) WriteChar(t, static_cast<uint8_t>(bytes[static_cast<size_t>(i)]));
        way.Take();
        _exit(99);
      }
      int status = 0;
      waitpid(child, &status, 0);
      int ended = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      std::string name = way.Name;
      r.Same(ended, way.Status, "the status after " + name);
      r.True(Read(dir + "/RECORDS.BIN") == bytes, "the records after " + name);
      r.True(Read(dir + "/TEXT.TXT") == bytes.substr(0, 256), "the text after " + name);
      if (name == "a program started")
        r.Same(Read(dir + "/SIZES.TXT"), std::string("5000\n256\n"), "what it saw");
    }
    return r.Code();
  });
}

// One file written until the host refuses, in calls of the given size, the
// way the installer writes: records of 2 KB or a text file byte by byte.
struct Fill {
  int64_t FailedCall = -1;  // 0-based; -1: none failed
  uint16_t Code = 0;
  uint64_t OnDisk = 0;
  bool HeldBack = false;  // the disk held fewer bytes than written at some point
};

constexpr int64_t RecordBlock = 2048;

Fill FillWithCalls(const std::string& dir, const std::string& name, const std::string& bytes, bool text) {
  Fill fill;
  RecordFile r;
  CharFile c;
  if (text)
    CreateCharFile(c, FileName(name.c_str()));
  else
    CreateRecordFile(r, FileName(name.c_str()), 1);
  int64_t calls =
      text ? static_cast<int64_t>(bytes.size()) : static_cast<int64_t>(bytes.size()) / RecordBlock;
  for (int64_t i = 0; i < calls && fill.FailedCall < 0; ++i) {
    if (text)
      WriteChar(c, static_cast<uint8_t>(bytes[static_cast<size_t>(i)]));
    else
      WriteRecords(r, bytes.data() + i * RecordBlock, RecordBlock);
    if (uint16_t code = TakeIoResult()) {
      fill.FailedCall = i;
      fill.Code = code;
    }
    int64_t written = text ? i + 1 : (i + 1) * RecordBlock;
    if (written == 3 << 20) fill.HeldBack = HostSize(dir + "/" + name) < static_cast<uint64_t>(written);
  }
  if (text)
    CloseFile(c);
  else
    CloseFile(r);
  TakeIoResult();
  fill.OnDisk = HostSize(dir + "/" + name);
  return fill;
}

// The same writes straight to the host, each block as one write call, as the
// layer made them when it held nothing back: the reference.
Fill FillWithHostWrites(const std::string& path, const std::string& bytes, bool text) {
  Fill fill;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int64_t block = text ? CharBufferSize : RecordBlock;
  for (int64_t at = 0; at + block <= static_cast<int64_t>(bytes.size()); at += block) {
    int64_t done = 0;
    while (done < block) {
      ssize_t k = write(fd, bytes.data() + at + done, static_cast<size_t>(block - done));
      if (k <= 0) break;
      done += k;
    }
    if (done < block) {
      // A text file's buffer goes out at its 128th byte.
      fill.FailedCall = text ? at + block - 1 : at / block;
      fill.Code = ShortWrite;
      break;
    }
  }
  close(fd);
  fill.OnDisk = HostSize(path);
  return fill;
}

// Runs the same fill as host writes and as file calls and compares: the
// failing call, its code and the bytes on disk.
void CompareFills(ChildReport& r, const std::string& dir, const std::string& bytes, bool text,
                  const std::string& what) {
  Fill want = FillWithHostWrites(dir + "/REFERENCE.BIN", bytes, text);
  fs::remove(dir + "/REFERENCE.BIN");
  Fill got = FillWithCalls(dir, "FILLED.BIN", bytes, text);
  std::string kind = what + (text ? ", text" : ", records");
  r.True(want.FailedCall >= 0, "the reference filled the disk (" + kind + ")");
  r.Same(got.FailedCall, want.FailedCall, "the failing call (" + kind + ")");
  r.Same(got.Code, uint16_t{ShortWrite}, "its code (" + kind + ")");
  r.Same(got.OnDisk, want.OnDisk, "the bytes on disk (" + kind + ")");
  r.True(Read(dir + "/FILLED.BIN") == bytes.substr(0, got.OnDisk), "which bytes (" + kind + ")");
  r.True(got.HeldBack, "bytes were held back early on (" + kind + ")");
  fs::remove(dir + "/FILLED.BIN");
}

// A full disk, alone and after another file took most of it (as the temp
// archive does before the files are written).
TEST_F(HostTransfers, AFullDiskStopsTheSameCallWithTheSameBytes) {
  OnlyOnDisk(24 << 20, "", [](const std::string& dir) {
    ChildReport r;
    std::string bytes = Pattern(32 << 20, 3);
    for (bool text : {false, true}) CompareFills(r, dir, bytes, text, "an empty disk");
    Fill first = FillWithCalls(dir, "FIRST.BIN", bytes.substr(0, 9 << 20), false);
    r.Same(first.FailedCall, int64_t{-1}, "the first file fits");
    for (bool text : {false, true}) CompareFills(r, dir, bytes, text, "after another file");
    return r.Code();
  });
}

TEST_F(HostTransfers, TheFileSizeLimitStopsTheSameCallWithTheSameBytes) {
  OnDisk(64 << 20, [](const std::string& dir) {
    ChildReport r;
    rlimit limit{(5 << 20) + 1000, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    signal(SIGXFSZ, SIG_IGN);
    std::string bytes = Pattern(8 << 20, 4);
    for (bool text : {false, true}) CompareFills(r, dir, bytes, text, "the file-size limit");
    return r.Code();
  });
}

// A user quota on a scratch disk; needs root and a tmpfs with quotas.
TEST_F(HostTransfers, AQuotaStopsTheSameCallWithTheSameBytes) {
  if (geteuid() != 0) GTEST_SKIP() << "setting a quota needs root";
  OnlyOnDisk(64 << 20, "usrquota", [](const std::string& dir) {
    ChildReport r;
    constexpr uid_t User = 4242;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    struct if_dqblk limit = {};
    limit.dqb_bhardlimit = 20 << 10;  // 20 MiB in blocks of 1 KiB
    limit.dqb_valid = QIF_BLIMITS;
    if (syscall(SYS_quotactl_fd, fd, QCMD(Q_SETQUOTA, USRQUOTA), User, &limit) != 0 ||
        fchown(fd, User, User) != 0 || setgid(User) != 0 || setuid(User) != 0)
      return testing::NoScratchDisk;
    close(fd);
    std::string bytes = Pattern(32 << 20, 5);
    for (bool text : {false, true}) CompareFills(r, dir, bytes, text, "a quota");
    return r.Code();
  });
}

// A file whose host reads fail part of the way in: /proc/self/mem over a
// mapping with nothing mapped behind it. The host gives the bytes before the
// hole and fails at it, the read-ahead too; the call that needs the bytes
// past the hole reports the failure.
TEST_F(HostTransfers, AReadErrorStopsTheSameCall) {
  // An address a seek of one-byte records reaches: below 2 GiB.
  constexpr uintptr_t At = 0x50000000;
  auto address = [](uintptr_t a) { return reinterpret_cast<void*>(a); };  // NOLINT(performance-no-int-to-ptr)
  constexpr size_t Mapped = 5 << 19;                                      // 2.5 MiB
  // Calls of a size that the end of the mapping falls inside of.
  constexpr int64_t Block = 3000;
  void* area = mmap(address(At), Mapped, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  void* behind = mmap(address(At + (3 << 20)), 1 << 20, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (area != address(At) || behind == MAP_FAILED) GTEST_SKIP() << "the address range is taken";
  munmap(behind, 1 << 20);
  std::string bytes = Pattern(Mapped, 6);
  std::memcpy(area, bytes.data(), Mapped);

  // The reference: the host's answers to reads of 2 KB one after another.
  int fd = open("/proc/self/mem", O_RDONLY);
  int64_t failedCall = -1;
  int failure = 0;
  for (int64_t i = 0; failedCall < 0; ++i) {
    char block[Block];
    int64_t done = 0;
    while (done < Block) {
      ssize_t k = pread(fd, block + done, static_cast<size_t>(Block - done),
                        static_cast<off_t>(At + static_cast<uintptr_t>(i * Block + done)));
      if (k <= 0) {
        failedCall = i;
        failure = errno;
        break;
      }
      done += k;
    }
  }
  close(fd);
  ASSERT_EQ(failedCall, static_cast<int64_t>(Mapped / Block));
  ASSERT_NE(Mapped % Block, 0u);

  MapDrive('P', "/proc/self");
  RecordFile f;
  OpenRecordFile(f, "P:\\MEM", 1);
  SeekRecord(f, static_cast<int32_t>(At));
  ASSERT_EQ(TakeIoResult(), 0);
  std::string got;
  int64_t failed = -1;
  uint16_t code = 0;
  for (int64_t i = 0; i < failedCall + 2 && failed < 0; ++i) {
    char block[Block];
    ReadRecords(f, block, Block);
    code = TakeIoResult();
    if (code)
      failed = i;
    else
      got.append(block, Block);
  }
  CloseFile(f);
  munmap(area, Mapped);
  EXPECT_EQ(failed, failedCall);
  EXPECT_EQ(code, DosErrorFromHost(failure, HostOp::Read));
  EXPECT_TRUE(got == bytes.substr(0, got.size()));
}

// Two handles on one file see each other's writes at once, as on the host.
TEST_F(HostTransfers, TwoHandlesOnOneFileSeeEachOther) {
  std::string bytes = Pattern(6000, 7);
  RecordFile writer;
  CreateRecordFile(writer, "SHARED.BIN", 1);
  WriteRecords(writer, bytes.data(), 5000);
  RecordFile reader;
  OpenRecordFile(reader, "SHARED.BIN", 1);
  EXPECT_EQ(RecordCount(reader), 5000);
  std::string got(5000, '\0');
  ReadRecords(reader, got.data(), 5000);
  EXPECT_TRUE(got == bytes.substr(0, 5000));
  WriteRecords(writer, bytes.data() + 5000, 1000);
  EXPECT_EQ(RecordCount(reader), 6000);
  EXPECT_FALSE(RecordFileAtEnd(reader));
  ReadRecords(reader, got.data(), 1000);
  EXPECT_TRUE(got.substr(0, 1000) == bytes.substr(5000, 1000));
  EXPECT_EQ(HostSize(machine.DriveC + "/SHARED.BIN"), 6000u);
  CloseFile(reader);
  CloseFile(writer);
  EXPECT_EQ(TakeIoResult(), 0);
}

// CopyChars moves what a loop of ReadChar and WriteChar would: the same bytes
// in each file and the reading file's buffer left the same after each one,
// for files of every size around the edges of a buffer and of a transfer,
// and on past the end of what is read.
TEST_F(HostTransfers, CopyCharsMovesWhatTheByteLoopWould) {
  OnDisk(64 << 20, [](const std::string& dir) {
    ChildReport r;
    std::string archive = Pattern((3 << 20) + 999, 8);
    std::ofstream(dir + "/ONE.ARC", std::ios::binary) << archive;
    std::ofstream(dir + "/TWO.ARC", std::ios::binary) << archive;
    const int32_t Sizes[] = {0,   1,      126, 127,    128, 129, 255, 256, 1000, 1 << 20, (1 << 20) + 77,
                             999, 300001, 5,   2 << 20};
    CharFile fast, slow;
    OpenCharFile(fast, "ONE.ARC");
    OpenCharFile(slow, "TWO.ARC");
    int n = 0;
    for (int32_t size : Sizes) {
      std::string a = "A" + std::to_string(n), b = "B" + std::to_string(n++);
      CharFile to;
      CreateCharFile(to, FileName(a.c_str()));
      for (int32_t left = size; left > 0; --left) {
        left -= CopyChars(fast, to, left);
        if (left == 0) break;
        WriteChar(to, ReadChar(fast));
      }
      CloseFile(to);
      CreateCharFile(to, FileName(b.c_str()));
      for (int32_t i = 0; i < size; ++i) WriteChar(to, ReadChar(slow));
      CloseFile(to);
      r.Same(TakeIoResult(), 0, "no error, file " + a);
      r.True(Read(dir + "/" + a) == Read(dir + "/" + b), "the same bytes, file " + a);
      r.Same(HostSize(dir + "/" + a), static_cast<uint64_t>(size), "the size, file " + a);
      bool same = fast.Next == slow.Next && fast.Fill == slow.Fill && fast.AtEnd == slow.AtEnd &&
                  std::memcmp(fast.Buffer, slow.Buffer, fast.Fill) == 0;
      r.True(same, "the reading buffer after file " + a);
    }
    CloseFile(fast);
    CloseFile(slow);
    return r.Code();
  });
}

}  // namespace
}  // namespace qvx
