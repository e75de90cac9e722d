#include "emulated/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "emulated/drives.h"
#include "emulated/keyboard.h"
#include "platform/console.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

// Whatever a run left behind, a reset machine starts from power-on: no test
// sees the drives, the break or the error of the one before it.
TEST(Machine, ResetForgetsDrivesBreakAndError) {
  testing::TestMachine m;
  MapDrive('D', m.DriveC.c_str());
  ASSERT_TRUE(SelectDrive('D'));
  Pc().InterruptNoted = 1;
  RaiseBreak();
  Pc().Keys.EndingOnBreak = true;
  SetIoError(5);
  MoveCursor(40, 20);

  ResetMachine(nullptr);
  const Machine& pc = Pc();
  EXPECT_FALSE(DriveMapped('C'));
  EXPECT_FALSE(DriveMapped('D'));
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(pc.InterruptNoted, 0);
  EXPECT_FALSE(pc.Keys.BreakFlag);
  EXPECT_FALSE(pc.Keys.EndingOnBreak);
  EXPECT_EQ(pc.Keys.Count, 0);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(pc.CursorColumn, 1);
  EXPECT_EQ(pc.CursorRow, 1);
  EXPECT_EQ(pc.CursorStart, 6);
  EXPECT_EQ(pc.CursorEnd, 7);
  EXPECT_EQ(pc.TextAttribute, 0x07);
  for (int i = 0; i < VideoBytes; i += 2) {
    ASSERT_EQ(pc.Video[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(pc.Video[i + 1], 0x07) << "cell " << i / 2;
  }
}

// One handler for the process: it notes the signal once for whoever looks
// first and wakes a host that sleeps on the descriptor.
TEST(Machine, SigintIsNotedOnceAndWakesTheHost) {
  testing::TestMachine m;
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  struct sigaction before = {};
  sigaction(SIGINT, nullptr, &before);
  CatchInterrupt();
  WakeOnInterrupt(wake[1]);

  raise(SIGINT);
  WakeOnInterrupt(-1);
  sigaction(SIGINT, &before, nullptr);

  char byte = 0;
  EXPECT_EQ(read(wake[0], &byte, 1), 1);
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_FALSE(TakeInterrupt());
  EXPECT_FALSE(Pc().Keys.BreakFlag) << "the handler itself raises nothing";
  close(wake[0]);
  close(wake[1]);
}

}  // namespace
}  // namespace qvx
