#include <gtest/gtest.h>

#include "emulated/machine.h"
#include "platform/video.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using testing::TestMachine;

constexpr uint64_t Second = 1'000'000'000;

// The first nanosecond of frame n.
uint64_t FrameStart(uint64_t n) { return (n * Second + 69) / 70; }

void WaitRetrace() {
  while (PortIn(0x3DA) & 8) {
  }
  while (!(PortIn(0x3DA) & 8)) {
  }
}

TEST(Vga, StandardPaletteShowsTheSixteenTextColours) {
  TestMachine m;
  struct Entry {
    int Colour;
    uint8_t R, G, B;
  };
  // Text colour, through the attribute palette to its DAC entry.
  const Entry cases[] = {
      {0, 0, 0, 0},     {1, 0, 0, 42},    {2, 0, 42, 0},    {3, 0, 42, 42},
      {4, 42, 0, 0},    {5, 42, 0, 42},   {6, 42, 21, 0},   {7, 42, 42, 42},
      {8, 21, 21, 21},  {9, 21, 21, 63},  {10, 21, 63, 21}, {11, 21, 63, 63},
      {12, 63, 21, 21}, {13, 63, 21, 63}, {14, 63, 63, 21}, {15, 63, 63, 63},
  };
  for (const Entry& e : cases) {
    const uint8_t* dac = Pc().Dac[TextColourDacEntry[e.Colour]];
    EXPECT_EQ(dac[0], e.R) << e.Colour;
    EXPECT_EQ(dac[1], e.G) << e.Colour;
    EXPECT_EQ(dac[2], e.B) << e.Colour;
  }
  for (int i = 64; i < 256; ++i) EXPECT_EQ(Pc().Dac[i][0] | Pc().Dac[i][1] | Pc().Dac[i][2], 0) << i;
}

TEST(Vga, DacWriteCycleSetsRedGreenBlueThenMovesOn) {
  TestMachine m;
  PortOut(0x3C8, 5);
  const uint8_t values[] = {1, 2, 3, 0xFF, 0x40, 63, 9};
  for (uint8_t v : values) PortOut(0x3C9, v);
  EXPECT_EQ(Pc().Dac[5][0], 1);
  EXPECT_EQ(Pc().Dac[5][1], 2);
  EXPECT_EQ(Pc().Dac[5][2], 3);
  EXPECT_EQ(Pc().Dac[6][0], 63);  // six bits kept
  EXPECT_EQ(Pc().Dac[6][1], 0);
  EXPECT_EQ(Pc().Dac[6][2], 63);
  EXPECT_EQ(Pc().Dac[7][0], 9);
  EXPECT_EQ(Pc().Dac[7][1], 42);  // the cycle has reached only red of entry 7
  EXPECT_EQ(PortIn(0x3C8), 7);
}

TEST(Vga, DacReadCycleAndANewIndexRestartsIt) {
  TestMachine m;
  PortOut(0x3C7, 0x3E);         // yellow, then white
  EXPECT_EQ(PortIn(0x3C7), 3);  // set for reading
  EXPECT_EQ(PortIn(0x3C9), 63);
  EXPECT_EQ(PortIn(0x3C9), 63);
  EXPECT_EQ(PortIn(0x3C9), 21);
  EXPECT_EQ(PortIn(0x3C9), 63);
  EXPECT_EQ(PortIn(0x3C9), 63);
  PortOut(0x3C7, 0x14);  // restarts at red of the new entry
  EXPECT_EQ(PortIn(0x3C9), 42);
  EXPECT_EQ(PortIn(0x3C9), 21);
  EXPECT_EQ(PortIn(0x3C9), 0);
  PortOut(0x3C8, 0);
  EXPECT_EQ(PortIn(0x3C7), 0);  // set for writing
}

TEST(Vga, DacIndexWrapsFrom255To0) {
  TestMachine m;
  Pc().Dac[0][0] = 11;
  PortOut(0x3C7, 255);
  for (int i = 0; i < 3; ++i) PortIn(0x3C9);
  EXPECT_EQ(PortIn(0x3C9), 11);
  PortOut(0x3C8, 255);
  for (int i = 0; i < 4; ++i) PortOut(0x3C9, 33);
  EXPECT_EQ(Pc().Dac[255][2], 33);
  EXPECT_EQ(Pc().Dac[0][0], 33);
}

TEST(Vga, OtherPortsReadFFAndIgnoreWrites) {
  TestMachine m;
  PortOut(0x3C6, 0);
  PortOut(0x3D4, 0x0A);
  EXPECT_EQ(PortIn(0x3C6), 0xFF);
  EXPECT_EQ(PortIn(0x60), 0xFF);
}

TEST(Vga, RetraceWaitsSleepAndCountOneFrameEach) {
  TestMachine m;
  for (int step = 1; step <= 64; ++step) {
    WaitRetrace();
    ASSERT_EQ(Pc().FramesSeen, static_cast<uint64_t>(step));
    ASSERT_EQ(m.Host.Clock, FrameStart(step)) << step;
  }
  // Two sleeps per wait, each showing the screen first; no read spins.
  EXPECT_EQ(m.Host.Presents, 128);
}

TEST(Vga, AWaitCalledMidFrameEndsAtTheNextRetraceStart) {
  struct Case {
    uint64_t Start;  // host time of the call
    uint64_t End;    // the wait's return
  };
  const Case cases[] = {
      {FrameStart(3), FrameStart(4)},                // at a retrace's start
      {FrameStart(3) + 100'000, FrameStart(4)},      // in the retrace
      {FrameStart(3) + 5'000'000, FrameStart(4)},    // in the display
      {FrameStart(69) + 5'000'000, FrameStart(70)},  // across a second
      {5 * Second + 3'000'000, FrameStart(351)},
  };
  for (const Case& c : cases) {
    TestMachine m;
    m.Host.Clock = c.Start;
    WaitRetrace();
    EXPECT_EQ(m.Host.Clock, c.End) << c.Start;
    EXPECT_EQ(Pc().FramesSeen, 1u) << c.Start;
  }
}

TEST(Vga, StatusFollowsTheClockWhenReadsDiffer) {
  TestMachine m;
  // The retrace takes the first twentieth of each frame (about 0.7 ms).
  m.Host.Clock = FrameStart(10) + 5'000'000;
  EXPECT_EQ(PortIn(0x3DA) & 8, 0);  // differs from the reset's answer
  m.Host.Clock = FrameStart(11) + 100'000;
  EXPECT_EQ(PortIn(0x3DA) & 8, 8);
  m.Host.Clock = FrameStart(11) + 800'000;
  EXPECT_EQ(PortIn(0x3DA) & 8, 0);
  EXPECT_EQ(m.Host.Clock, FrameStart(11) + 800'000);  // no sleep was needed
  EXPECT_EQ(PortIn(0x3DA) & 8, 8);                    // the same answer would repeat: sleep
  EXPECT_EQ(m.Host.Clock, FrameStart(12));
}

TEST(Video, MemoryIsTheScreenAndLeavesCursorAndColoursAlone) {
  TestMachine m;
  Pc().CursorColumn = 7;
  Pc().TextAttribute = 0x1E;
  uint8_t* video = TextVideoMemory();
  for (int i = 0; i < VideoBytes; i += 2) {
    video[i] = static_cast<uint8_t>(i / 2);
    video[i + 1] = 0x4F;
  }
  EXPECT_EQ(m.Char(2, 1), 1);
  EXPECT_EQ(m.Attr(80, 25), 0x4F);
  EXPECT_EQ(m.Char(80, 25), static_cast<uint8_t>(1999));
  EXPECT_EQ(Pc().CursorColumn, 7);
  EXPECT_EQ(Pc().TextAttribute, 0x1E);
}

TEST(Video, CursorTypeRecordsTheScanLinesAndBit5Hides) {
  TestMachine m;
  EXPECT_FALSE(CursorHidden(Pc()));
  SetCursorType(0x20, 0x00);
  EXPECT_TRUE(CursorHidden(Pc()));
  SetCursorType(6, 7);
  EXPECT_FALSE(CursorHidden(Pc()));
  EXPECT_EQ(Pc().CursorStart, 6);
  EXPECT_EQ(Pc().CursorEnd, 7);
}

}  // namespace
}  // namespace qvx
