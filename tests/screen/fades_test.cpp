#include "screen/fades.h"

#include <gtest/gtest.h>

#include <vector>

#include "emulated/machine.h"
#include "tests/support/test_machine.h"

namespace qvx::testing {
namespace {

// Each test starts from the standard palette and a zeroed saved palette, as
// a program does: the test machine resets both.
class FadesTest : public ::testing::Test {
 protected:
  static void SetDac(int index, uint8_t red, uint8_t green, uint8_t blue) {
    Pc().Dac[index][0] = red;
    Pc().Dac[index][1] = green;
    Pc().Dac[index][2] = blue;
  }
  static std::vector<uint8_t> Dac(int index) {
    return {Pc().Dac[index][0], Pc().Dac[index][1], Pc().Dac[index][2]};
  }

  TestMachine machine_;
};

TEST_F(FadesTest, SaveReadsAllEntriesAsTheDacHoldsThem) {
  for (int i = 0; i < 256; ++i) SetDac(i, static_cast<uint8_t>(i % 64), static_cast<uint8_t>(63 - i % 64), 7);
  SavePalette();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Palette[i][0], i % 64) << i;
    EXPECT_EQ(Palette[i][1], 63 - i % 64) << i;
    EXPECT_EQ(Palette[i][2], 7) << i;
  }
}

TEST_F(FadesTest, FadeOutBlackensEverythingButEntryZeroInSixtyFourRetraces) {
  SetDac(0, 10, 20, 30);  // a non-black colour 0 keeps showing through the fade
  SetDac(255, 63, 63, 63);
  uint64_t frames = Pc().FramesSeen;

  FadeOut();

  EXPECT_EQ(Pc().FramesSeen - frames, 64u);
  EXPECT_EQ(Dac(0), (std::vector<uint8_t>{10, 20, 30}));
  for (int i = 1; i < 256; ++i) EXPECT_EQ(Dac(i), (std::vector<uint8_t>{0, 0, 0})) << i;
}

TEST_F(FadesTest, FadeOutLeavesBlackEntriesBlack) {
  for (int i = 0; i < 256; ++i) SetDac(i, 0, 0, 0);
  FadeOut();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), (std::vector<uint8_t>{0, 0, 0})) << i;
}

TEST_F(FadesTest, FadeInWithoutASavedPaletteChangesNothing) {
  std::vector<std::vector<uint8_t>> before;
  for (int i = 0; i < 256; ++i) before.push_back(Dac(i));
  FadeIn();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), before[i]) << i;
}

TEST_F(FadesTest, FadeInRaisesOnlyComponentsBelowTheirSavedValues) {
  SetDac(5, 30, 50, 10);
  SavePalette();
  Palette[5][0] = 40;  // below: raised to it
  Palette[5][1] = 40;  // above: stays above
  Palette[5][2] = 10;  // equal: stays
  FadeIn();
  EXPECT_EQ(Dac(5), (std::vector<uint8_t>{40, 50, 10}));
}

TEST_F(FadesTest, FadeOutThenFadeInBringsTheSavedPaletteBack) {
  std::vector<std::vector<uint8_t>> before;
  for (int i = 0; i < 256; ++i) before.push_back(Dac(i));
  SavePalette();
  FadeOut();
  uint64_t frames = Pc().FramesSeen;
  FadeIn();
  EXPECT_EQ(Pc().FramesSeen - frames, 64u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Dac(i), before[i]) << i;
}

TEST_F(FadesTest, AFullComponentReachesSixtyThreeAtStepSixtyThreeAndStays) {
  // What the user sees between two steps: the DAC at every new frame.
  machine_.Host.KeepFrames = true;
  Palette[7][0] = 63;
  SetDac(7, 0, 0, 0);

  FadeIn();

  // The value seen before step k + 1 is the one that step k left.
  const std::vector<Machine>& frames = machine_.Host.Frames;
  ASSERT_EQ(frames.size(), 64u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(frames[k].Dac[7][0], k) << "after step " << k;
  EXPECT_EQ(Pc().Dac[7][0], 63);  // step 64 keeps it
}

}  // namespace
}  // namespace qvx::testing
