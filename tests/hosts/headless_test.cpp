#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "emulated/machine.h"
#include "hosts/headless_host.h"
#include "hosts/hosts.h"
#include "platform/console.h"
#include "platform/video.h"
#include "tests/support/key_waits.h"
#include "tests/support/screen_at_exit.h"

namespace qvx {
namespace {

// A pipe holding the bytes; the writing end is closed unless kept open.
struct Pipe {
  int Read = -1, Write = -1;
  explicit Pipe(const std::string& bytes, bool keepOpen = false) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Read = fds[0];
    Write = fds[1];
    EXPECT_EQ(write(Write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (!keepOpen) {
      close(Write);
      Write = -1;
    }
  }
  ~Pipe() {
    close(Read);
    if (Write >= 0) close(Write);
  }
};

std::string Keys(PipedKeys& keys) {
  std::string out;
  BiosKey k;
  char b[16];
  while (keys.Read(k, true) == KeyPoll::Key) {
    std::snprintf(b, sizeof b, "%02X:%02X ", k.Code, k.Scan);
    out += b;
  }
  return out;
}

TEST(Headless, KeysFromThePipeAreDecoded) {
  struct Case {
    std::string Bytes;
    std::string Keys;
  };
  const Case cases[] = {
      {"a\x1b[Ab\r\n", "61:00 00:48 62:00 0D:00 "},
      {"C:\\GAMES\n", "43:00 3A:00 5C:00 47:00 41:00 4D:00 45:00 53:00 0D:00 "},
      {"\x1b", "1B:00 "},
      {"\x1b\r", "1B:00 0D:00 "},
      {"\x1bx", "00:2D "},
      {"\xc3\xbc\x1bOP", "81:00 00:3B "},
      {"", ""},
  };
  for (const Case& c : cases) {
    Pipe p(c.Bytes);
    PipedKeys keys(p.Read);
    EXPECT_EQ(Keys(keys), c.Keys) << c.Bytes;
    BiosKey k;
    EXPECT_EQ(keys.Read(k, true), KeyPoll::Ended) << "and stays ended";
  }
}

TEST(Headless, ReadsNoFurtherThanTheKeyItGives) {
  // What the installer does not read stays for the program it starts.
  Pipe p("a\x1b[Bxyz");
  PipedKeys keys(p.Read);
  BiosKey k;
  ASSERT_EQ(keys.Read(k, true), KeyPoll::Key);
  ASSERT_EQ(keys.Read(k, true), KeyPoll::Key);
  EXPECT_EQ(k.Scan, 0x50);
  char rest[8] = {};
  EXPECT_EQ(read(p.Read, rest, sizeof rest), 3);
  EXPECT_STREQ(rest, "xyz");
}

TEST(Headless, APollWithoutWaitingAnswersNothingWhenNoByteIsThere) {
  Pipe p("", true);
  PipedKeys keys(p.Read);
  BiosKey k;
  EXPECT_EQ(keys.Read(k, false), KeyPoll::Nothing);
  ASSERT_EQ(write(p.Write, "q", 1), 1);
  ASSERT_EQ(keys.Read(k, false), KeyPoll::Key);
  EXPECT_EQ(k.Code, 'q');
}

// An open pipe that holds nothing more: a poll answers no at once instead of
// waiting for the next byte, and it is not the input's end. Once the input
// ends, the poll that finds the end answers no and the next one breaks.
TEST(Headless, APollOfAnOpenPipeAnswersAtOnceAndIsNotTheEnd) {
  testing::ScreenDumpFile screen = testing::ScreenAtExit(
      [] {
        Pipe p("C:\\GAMES\r", true);
        dup2(p.Read, STDIN_FILENO);
        ResetMachine(&HeadlessHost());
        alarm(20);  // a poll that waits would hang here
        testing::PollLikeTheField(true);
        ConsoleNewLine();
        for (int poll = 0; poll < 2; ++poll)
          if (KeyWaiting()) std::_Exit(2);
        ConsoleWrite("open:");
        if (write(p.Write, "k", 1) != 1) std::_Exit(3);
        ConsoleWrite(testing::WaitForAnyKey());
        ConsoleNewLine();
        close(p.Write);
        p.Write = -1;
        if (KeyWaiting()) std::_Exit(4);
        ConsoleWrite("ended");
        if (!KeyWaiting()) std::_Exit(5);
        TakeKey();
      },
      255);
  ASSERT_TRUE(screen.Read);
  EXPECT_EQ(screen.Rows[0].substr(0, 9), "C:\\GAMES ");
  EXPECT_EQ(screen.Rows[1].substr(0, 7), "open:k ");
  EXPECT_EQ(screen.Rows[2].substr(0, 8), "ended^C ");
}

// Whether a thread of this process sleeps in the kernel.
bool Asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

// A program that polls an open pipe in a loop sleeps until a key comes
// instead of spinning: the key is typed once the polling thread is seen
// asleep, and by then it has polled only a few times.
TEST(Headless, APollLoopSleepsUntilAKeyComes) {
  EXPECT_EXIT(
      {
        Pipe p("", true);
        dup2(p.Read, STDIN_FILENO);
        ResetMachine(&HeadlessHost());
        alarm(20);  // a spinning loop is never seen asleep
        pid_t poller = gettid();
        std::thread typist([&] {
          while (!Asleep(poller)) usleep(1000);
          ssize_t n = write(p.Write, "q", 1);
          (void)n;
        });
        int polls = 1;
        while (!KeyWaiting()) ++polls;
        typist.join();
        uint8_t key = TakeKey();
        std::fprintf(stderr, "%d polls, key %c\n", polls, key);
        std::_Exit(key == 'q' && polls <= 10 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "key q");
}

// A fade as the installer runs it: 64 steps, each a retrace wait and a pass
// over the DAC. On the headless host it costs 64 frames of virtual time and
// no waiting.
TEST(Headless, AFadeTakes64FramesOfVirtualTime) {
  ResetMachine(&HeadlessHost());
  constexpr uint64_t Frame = 1'000'000'000 / 70;
  uint64_t start = HeadlessClock();
  for (int step = 0; step < 64; ++step) {
    while (PortIn(0x3DA) & 8) {
    }
    while (!(PortIn(0x3DA) & 8)) {
    }
    for (int i = 1; i < 256; ++i) {
      uint8_t rgb[3];
      PortOut(0x3C7, static_cast<uint8_t>(i));
      for (uint8_t& c : rgb) c = PortIn(0x3C9);
      PortOut(0x3C8, static_cast<uint8_t>(i));
      for (uint8_t c : rgb) PortOut(0x3C9, c > 0 ? static_cast<uint8_t>(c - 1) : 0);
    }
  }
  EXPECT_EQ(Pc().FramesSeen, 64u);
  EXPECT_GT(HeadlessClock() - start, 63 * Frame);
  EXPECT_LE(HeadlessClock() - start, 64 * Frame + 64);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(Pc().Dac[i][0] | Pc().Dac[i][1] | Pc().Dac[i][2], 0);
  ResetMachine(nullptr);
}

// The destination field, then the release banner's and the completion's waits
// for any key, then the viewer's: the piped keys go one to each, and the wait
// that finds the input used up ends the program with Ctrl-Break.
TEST(Headless, PipedKeysGoToTheirWaitsAndTheEndIsCtrlBreak) {
  testing::ScreenDumpFile screen = testing::ScreenAtExit(
      [] {
        Pipe p("C:\\GAMES\rkk");
        dup2(p.Read, STDIN_FILENO);
        ResetMachine(&HeadlessHost());
        testing::PollLikeTheField(true);
        for (const char* wait : {"banner", "completion", "viewer"}) {
          ConsoleNewLine();
          ConsoleWrite(wait);
          uint8_t key = testing::WaitForAnyKey();
          ConsoleWrite(':');
          ConsoleWrite(key);
        }
      },
      255);
  ASSERT_TRUE(screen.Read);
  EXPECT_EQ(screen.Rows[0].substr(0, 9), "C:\\GAMES ");
  EXPECT_EQ(screen.Rows[1].substr(0, 9), "banner:k ");
  EXPECT_EQ(screen.Rows[2].substr(0, 13), "completion:k ");
  EXPECT_EQ(screen.Rows[3].substr(0, 9), "viewer^C ");
}

}  // namespace
}  // namespace qvx
