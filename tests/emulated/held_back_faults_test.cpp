// Writes the layer held back that fail after their calls returned: an I/O
// error of the host at one byte of a file, once or lasting, and other
// writers filling the disk meanwhile. The disk must hold a clean prefix of
// the file, nothing may be written to it after the failure, the stop must
// name the write call, and a held-back write that was accepted must have
// its room. The host's errors come from a stand-in for pwrite(2) in this
// test program, which fails the transfer that covers a chosen byte.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "emulated/failure_notes.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "tests/support/child_report.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_machine.h"

namespace {

// The fault to inject: the host transfer of the file with this inode that
// covers byte At fails with EIO, once or every time.
struct Fault {
  ino_t Inode = 0;
  int64_t At = -1;
  bool Lasting = false;
  int Fired = 0;
} Planned;

bool Hits(int fd, size_t n, off_t at) {
  if (Planned.At < 0 || at > Planned.At || at + static_cast<off_t>(n) <= Planned.At) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_ino != Planned.Inode) return false;
  return Planned.Lasting || Planned.Fired == 0;
}

ssize_t FaultyPwrite(int fd, const void* p, size_t n, off_t at) {
  if (Hits(fd, n, at)) {
    ++Planned.Fired;
    errno = EIO;
    return -1;
  }
  return syscall(SYS_pwrite64, fd, p, n, at);
}

}  // namespace

// The stand-ins the layer's calls reach in this program, their parameters
// named as the C library's header names them.
extern "C" ssize_t pwrite(int __fd, const void* __buf, size_t __n, off_t __offset) {
  return FaultyPwrite(__fd, __buf, __n, __offset);
}
extern "C" ssize_t pwrite64(int __fd, const void* __buf, size_t __n, off64_t __offset) {
  return FaultyPwrite(__fd, __buf, __n, __offset);
}

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::ChildReport;
using testing::HostSize;

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

constexpr int64_t RecordBlock = 2048;
constexpr CallSite WriteSite = {0x0203, 5};
constexpr CallSite CloseSite = {0x0203, 6};

class HeldBackFaults : public ::testing::Test {
 protected:
  testing::TestMachine machine;
  // The check on a small disk of its own, where writes are held back.
  static void OnDisk(uint64_t bytes, const std::function<int(const std::string&)>& check) {
    int code = testing::OnScratchDisk(bytes, "", check);
    if (code == testing::NoScratchDisk)
      GTEST_SKIP() << "no scratch disk to be had here: writes are not held back";
    EXPECT_EQ(code, 0);
  }
};

// A file of 1,000,100 bytes (all of it held back until the close) and one
// of 3 MB (the first transfer goes out at a write), written as text byte by
// byte or in records of 2 KB, with the host failing at byte 1,000,000 once
// or for good.
TEST_F(HeldBackFaults, AFailedWriteLeavesACleanPrefixAndStopsAtTheWriteCall) {
  OnDisk(64 << 20, [](const std::string& dir) {
    ChildReport r;
    int n = 0;
    for (int64_t size : {int64_t{1000100}, int64_t{3} << 20}) {
      for (bool text : {true, false}) {
        for (bool lasting : {false, true}) {
          std::string what = std::to_string(size) + (text ? " bytes as text, " : " bytes as records, ") +
                             (lasting ? "lasting" : "once");
          std::string name = "F" + std::to_string(n++) + ".BIN";
          std::string bytes = Pattern(static_cast<size_t>(size), static_cast<unsigned>(n));
          CharFile c;
          RecordFile f;
          if (text)
            CreateCharFile(c, FileName(name.c_str()));
          else
            CreateRecordFile(f, FileName(name.c_str()), 1);
          struct stat st;
          stat((dir + "/" + name).c_str(), &st);
          Planned = Fault{st.st_ino, 1000000, lasting, 0};
          LastWriteSite = WriteSite;
          int64_t calls = text ? size : (size + RecordBlock - 1) / RecordBlock;
          uint16_t first = 0;
          bool later = false;  // a write that reached the host after the failure was taken
          for (int64_t i = 0; i < calls; ++i) {
            // A text file's byte reaches the host only when it fills the buffer.
            bool reaches = !text || (i + 1) % CharBufferSize == 0;
            if (text) {
              WriteChar(c, static_cast<uint8_t>(bytes[static_cast<size_t>(i)]));
            } else {
              int64_t left = size - i * RecordBlock;
              WriteRecords(f, bytes.data() + i * RecordBlock,
                           static_cast<int32_t>(left < RecordBlock ? left : RecordBlock));
            }
            uint16_t code = TakeIoResult();
            if (first && !code && reaches) later = true;
            if (!first) first = code;
          }
          if (text)
            CloseFile(c);
          else
            CloseFile(f);
          bool atClose = false;
          if (!first) {
            atClose = PendingIoError != 0;
            first = PendingIoError;
            r.True(StopSite(CloseSite).Place == WriteSite.Place,
                   what + ": a stop at the close names the write call");
          }
          TakeIoResult();
          Planned = Fault{};
          std::string disk = testing::ReadHostFile(dir + "/" + name);
          r.True(first == WriteFault, what + ": the failure is a write fault, got " + std::to_string(first));
          r.True(!later, what + ": every write after the failure fails too");
          r.True(disk.size() <= 1000000, what + ": nothing from the failing byte on is on disk, " +
                                             std::to_string(disk.size()) + " bytes are");
          r.True(bytes.compare(0, disk.size(), disk) == 0, what + ": the disk holds a clean prefix");
          r.True(atClose == (size < (1 << 20)), what + ": the failure shows when the bytes go out");
          fs::remove(dir + "/" + name);
        }
      }
    }
    return r.Code();
  });
}

// Another writer fills the disk while a transfer is held back: the room of
// what was held back was reserved, so every write that was accepted reaches
// the disk, and the write that finds no room stops with 101 itself.
TEST_F(HeldBackFaults, ReservedRoomHoldsWhileOthersFillTheDisk) {
  OnDisk(24 << 20, [](const std::string& dir) {
    ChildReport r;
    std::string bytes = Pattern(16 << 20, 9);
    RecordFile f;
    CreateRecordFile(f, "MINE.BIN", 1);
    int64_t accepted = 0;
    uint16_t failure = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(bytes.size()) / RecordBlock && !failure; ++i) {
      WriteRecords(f, bytes.data() + i * RecordBlock, RecordBlock);
      failure = TakeIoResult();
      if (!failure) accepted += RecordBlock;
      if (accepted == 512 << 10) {
        r.True(HostSize(dir + "/MINE.BIN") == 0, "half a transfer is held back");
        // The other writer takes every block left.
        int other = open((dir + "/OTHER.BIN").c_str(), O_WRONLY | O_CREAT, 0666);
        std::string block(1 << 16, 'o');
        while (write(other, block.data(), block.size()) > 0) {
        }
        while (write(other, block.data(), 1) > 0) {
        }
        close(other);
      }
    }
    CloseFile(f);
    uint16_t atClose = TakeIoResult();
    r.True(failure == ShortWrite, "a write finds the disk full: " + std::to_string(failure));
    r.True(atClose == 0, "the close writes out what was held back: " + std::to_string(atClose));
    std::string disk = testing::ReadHostFile(dir + "/MINE.BIN");
    r.True(static_cast<int64_t>(disk.size()) >= accepted,
           "every accepted write is on disk: " + std::to_string(disk.size()) + " of " +
               std::to_string(accepted));
    r.True(bytes.compare(0, disk.size(), disk) == 0, "the disk holds a clean prefix");
    return r.Code();
  });
}

}  // namespace
}  // namespace qvx
