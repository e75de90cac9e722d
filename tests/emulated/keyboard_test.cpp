#include "emulated/keyboard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "emulated/machine.h"
#include "platform/console.h"
#include "tests/support/key_waits.h"
#include "tests/support/screen_at_exit.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using testing::TestMachine;

// A transcript of keyboard calls: "w" is KeyWaiting (the next character, 1 or
// 0, the answer), "t" is TakeKey (the next character the code, or "t#48" for a
// code in hexadecimal). Steps are separated by spaces.
struct Transcript {
  const char* Name;
  bool Paced;
  std::vector<BiosKey> Keys;
  const char* Steps;
};

void Play(TestMachine& m, const Transcript& t) {
  m.Host.Paced = t.Paced;
  for (BiosKey k : t.Keys) m.Host.Press(k);
  std::string steps = t.Steps;
  size_t at = 0;
  int n = 0;
  while (at < steps.size()) {
    size_t end = steps.find(' ', at);
    if (end == std::string::npos) end = steps.size();
    std::string step = steps.substr(at, end - at);
    at = end + 1;
    ++n;
    if (step[0] == 'w') {
      bool want = step[1] == '1';
      ASSERT_EQ(KeyWaiting(), want) << t.Name << ": step " << n << " " << step;
    } else {
      int want =
          step[1] == '#' ? std::stoi(step.substr(2), nullptr, 16) : static_cast<unsigned char>(step[1]);
      ASSERT_EQ(TakeKey(), want) << t.Name << ": step " << n << " " << step;
    }
  }
}

BiosKey K(char c) { return BiosKey{static_cast<uint8_t>(c), 0}; }
BiosKey X(uint8_t scan) { return BiosKey{0, scan}; }

TEST(Keyboard, Transcripts) {
  const Transcript cases[] = {
      {"a live key waits until taken", false, {K('a')}, "w1 w1 w1 ta"},
      {"live keys come in together", false, {K('a'), K('b')}, "w1 ta w1 tb"},
      {"an extended key gives 0, then its scan code", false, {X(0x48), K('x')}, "w1 t#0 w1 w1 t#48 w1 tx"},
      {"piped keys come in after an empty poll", true, {K('a'), K('b')}, "w0 w1 w1 ta w0 w1 tb"},
      {"a take on an empty queue takes the next piped key", true, {K('a'), K('b')}, "ta tb"},
      {"an extended piped key", true, {X(0x50)}, "w0 w1 t#0 w1 t#50"},
      {"the poll that finds the end answers no", true, {K('a')}, "w0 w1 ta w0"},
      {"an arrow ends two waits for any key", true, {X(0x4B)}, "w0 w1 t#0 w1 t#4B"},
  };
  for (const Transcript& t : cases) {
    TestMachine m;
    Play(m, t);
  }
}

// Runs a transcript that must end the program with Ctrl-Break, and returns
// the dumped screen.
testing::ScreenDumpFile PlayToBreak(const Transcript& t) {
  SCOPED_TRACE(t.Name);
  TestMachine m;
  return testing::ScreenAtExit([&] { Play(m, t); }, 255);
}

TEST(Keyboard, WaitingOnAfterTheInputHasEndedIsCtrlBreak) {
  const Transcript cases[] = {
      {"a second empty poll after the end", true, {K('a')}, "w0 w1 ta w0 w1 t?"},
      {"a take after the end", true, {K('a')}, "w0 w1 ta w0 t?"},
      {"a take with no input at all", true, {}, "t?"},
      {"a poll loop with no input at all", true, {}, "w0 w1 t?"},
      {"a live keyboard whose input ends", false, {K('a')}, "w1 ta w0 w1 t?"},
      {"a typed Ctrl-C", true, {K('a'), K(3), K('b')}, "w0 w1 ta w0 w1 t?"},
      {"a typed Ctrl-C on a live keyboard", false, {K('a'), K(3), K('b')}, "w1 t?"},
  };
  for (const Transcript& t : cases) {
    testing::ScreenDumpFile screen = PlayToBreak(t);
    ASSERT_TRUE(screen.Read) << t.Name;
    EXPECT_EQ(screen.Rows[0].substr(0, 3), "^C ") << t.Name;
    EXPECT_EQ(screen.CursorColumn, 1) << t.Name;
    EXPECT_EQ(screen.CursorRow, 2) << t.Name;
  }
}

// The field polls until Enter has been read and no key waits; the waits for
// any key poll, then take. Piped keys must reach the wait they were typed for.
TEST(Keyboard, PipedKeysReachTheWaitTheyWereTypedFor) {
  TestMachine m;
  m.Host.Type("C:\\GAMES\rkk");
  EXPECT_EQ(testing::PollLikeTheField(), "C:\\GAMES\r");
  EXPECT_EQ(testing::WaitForAnyKey(), 'k');
  EXPECT_EQ(testing::WaitForAnyKey(), 'k');
  EXPECT_EQ(m.Host.KeysLeft(), 0u);
}

TEST(Keyboard, SigintIsCtrlBreakAtTheNextKeyboardCall) {
  TestMachine m;
  m.Host.Type("abc");
  testing::ScreenDumpFile screen = testing::ScreenAtExit(
      [] {
        CatchInterrupt();
        KeyWaiting();
        raise(SIGINT);
        if (!KeyWaiting()) std::_Exit(2);  // the break key is waiting
        TakeKey();
      },
      255);
  ASSERT_TRUE(screen.Read);
  EXPECT_EQ(screen.Rows[0].substr(0, 3), "^C ");
}

// A live keyboard whose keys arrive at given times on the virtual clock.
TEST(Keyboard, LivePollsSleepUntilAKeyArrives) {
  TestMachine m;
  m.Host.Paced = false;
  m.Host.Press(K('q'), 100'000'000);  // a tenth of a second
  int polls = 1;
  while (!KeyWaiting()) ++polls;
  EXPECT_EQ(TakeKey(), 'q');
  // The first empty poll answers at once; the next one sleeps until the key
  // comes, so the wait costs two polls, not a busy loop.
  EXPECT_EQ(m.Host.Clock, 100'000'000u);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(m.Host.Idles, 1);
  EXPECT_GE(m.Host.Presents, polls - 1);
}

TEST(Keyboard, LiveTakeWaitsWithoutSpinning) {
  TestMachine m;
  m.Host.Paced = false;
  m.Host.Press(X(0x3B), 50'000'000);
  EXPECT_EQ(TakeKey(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(TakeKey(), 0x3B);
  EXPECT_EQ(m.Host.Clock, 50'000'000u);
  EXPECT_LE(m.Host.Reads, 10);
}

TEST(Keyboard, TheQueueHolds16KeysAndLeavesTheRestWithTheHost) {
  TestMachine m;
  m.Host.Paced = false;
  std::string typed = "abcdefghijklmnopqrstuvwxyz";
  m.Host.Type(typed);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(Pc().Keys.Count, KeyQueueSize);
  EXPECT_EQ(m.Host.KeysLeft(), typed.size() - KeyQueueSize);
  std::string got;
  while (KeyWaiting()) got += static_cast<char>(TakeKey());
  EXPECT_EQ(got, typed);
}

TEST(Keyboard, RaiseBreakEmptiesTheQueueAndQueuesTheBreakKey) {
  TestMachine m;
  m.Host.Paced = false;
  m.Host.Type("abc");
  m.Host.TypeExtended(0x48);
  ASSERT_TRUE(KeyWaiting());
  RaiseBreak();
  EXPECT_EQ(Pc().Keys.Count, 1);
  EXPECT_EQ(Pc().Keys.Queue[Pc().Keys.Head].Code, 0);
  EXPECT_EQ(Pc().Keys.Queue[Pc().Keys.Head].Scan, 0);
  EXPECT_TRUE(Pc().Keys.BreakFlag);
  EXPECT_TRUE(KeyWaiting());
}

}  // namespace
}  // namespace qvx
