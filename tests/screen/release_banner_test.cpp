// The release banner: the decoded name, the lines and colours it leaves on the
// screen cell by cell, and the one key code its wait reads.
#include "screen/release_banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulated/machine.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/console.h"
#include "screen/picture.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using namespace std::string_literals;
using testing::TestMachine;

Text<10> Scrambled(const std::string& plain, int length) {
  Text<10> t;
  for (int i = 0; i < length; ++i) {
    uint8_t c = i < static_cast<int>(plain.size()) ? static_cast<uint8_t>(plain[i]) : 0;
    t.Append(static_cast<uint8_t>(c + ReleaserScramble));
  }
  return t;
}

std::string AsString(const Text<10>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

struct NameCase {
  const char* Name;
  std::string Plain;  // the name before scrambling, padded with code 0
  int Length;         // the stored length byte
  std::string Shown;
};

// clang-format off
const NameCase NameCases[] = {
  // name               plain                 length  shown
  {"TenCharacters",     "ABCDEFGHIJ",         10,     "ABCDEFGHIJ"},
  {"TrailingZeros",     "SIXCHR",             10,     "SIXCHR"},
  {"ZeroInTheMiddle",   "AB\0CD"s,            5,      "AB\0CD"s},
  {"ZeroInMiddleAndEnd", "AB\0CD\0\0"s,       7,      "AB\0CD"s},
  {"HighBytesWrap",     "\x01\x62\x63\xFF",   4,      "\x01\x62\x63\xFF"},
  {"Empty",             "",                   0,      ""},
  {"OnlyZeros",         "",                   10,     ""},
};
// clang-format on

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class ReleaserName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReleaserName, Decodes) {
  const NameCase& c = GetParam();
  EXPECT_EQ(AsString(DecodeReleaserName(Scrambled(c.Plain, c.Length))), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ReleaserName, ::testing::ValuesIn(NameCases),
                         [](const ::testing::TestParamInfo<NameCase>& c) { return c.param.Name; });

// The release information of the test package, put back afterwards.
class Banner : public ::testing::Test {
 protected:
  Banner() {
    std::memcpy(SavedRelease, Package().Release, ReleaseInfoBytes);
    // The machine as it stood at each key request: the screen during a wait.
    Watcher.KeepMachineAtReads = true;
    // A screen that is neither the banner's colours nor the power-on ones, so
    // every cell the banner writes shows its colour.
    SetTextColours(1, 2);
    ClearScreen();
  }
  ~Banner() override { std::memcpy(PackageForTests().Release, SavedRelease, ReleaseInfoBytes); }

  void SetRelease(const Text<10>& storedName) {
    ReleaseInfoRecord info;
    info.ReleaserName = storedName;
    info.ReleaseTime = "09:41";
    info.ReleaseDate = "03-14-97";
    EncodeReleaseInfo(info, PackageForTests().Release);
  }

  TestMachine Base;  // a fresh machine and drive
  testing::RecordingHost& Watcher = Base.Host;
  uint8_t SavedRelease[ReleaseInfoBytes] = {};
};

constexpr uint8_t Untouched = 0x21;  // blue on green, the screen before
constexpr uint8_t LineAttr = 0x07;
constexpr uint8_t HeaderAttr = 0x0F;

// The whole screen as expected: every cell a space in the untouched colours
// but those the test writes.
struct ExpectedScreen {
  uint8_t Cells[25][80][2];
  ExpectedScreen() {
    for (auto& row : Cells)
      for (auto& cell : row) {
        cell[0] = ' ';
        cell[1] = Untouched;
      }
  }
  void Put(int column, int row, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      Cells[row - 1][column - 1 + i][0] = static_cast<uint8_t>(text[i]);
      Cells[row - 1][column - 1 + i][1] = attr;
    }
  }
  void ExpectOn(const uint8_t* video) const {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const uint8_t* cell = video + ((r - 1) * 80 + (c - 1)) * 2;
        EXPECT_EQ(cell[0], Cells[r - 1][c - 1][0]) << "character at (" << c << ", " << r << ")";
        EXPECT_EQ(cell[1], Cells[r - 1][c - 1][1]) << "attribute at (" << c << ", " << r << ")";
      }
  }
};

ExpectedScreen BannerLines(const std::string& name) {
  ExpectedScreen e;
  e.Put(47, 14, "releaser: " + name, LineAttr);
  e.Put(47, 15, "date: 03-14-97", LineAttr);
  e.Put(47, 16, "time: 09:41", LineAttr);
  e.Put(47, 18, "hit a key to start unpacking...", LineAttr);
  return e;
}

// The screen once the key has been pressed: "validation" done, the progress
// header, the field row blank in white on black.
ExpectedScreen BannerDone(const std::string& name) {
  ExpectedScreen e = BannerLines(name);
  e.Put(60, 10, "\xFE", 0x0C);
  e.Put(38, 7, "progress      ", HeaderAttr);
  e.Put(37, 8, std::string(43, ' '), HeaderAttr);
  return e;
}

TEST_F(Banner, LinesAndColoursDuringTheWaitAndAfter) {
  SetRelease(Scrambled("ABCDEFGHIJ", 10));
  Watcher.Press(BiosKey{'x', 0x2D});

  ShowReleaseBanner();

  // While the key is awaited: "validation" blinks, the header is untouched.
  ASSERT_FALSE(Watcher.AtReads.empty());
  ExpectedScreen waiting = BannerLines("ABCDEFGHIJ");
  waiting.Put(60, 10, "\xFE", 0x8C);
  waiting.ExpectOn(Watcher.AtReads.front().Video);

  BannerDone("ABCDEFGHIJ").ExpectOn(Pc().Video);
  EXPECT_EQ(CursorColumn(), 61);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(TextAttribute(), 0x0C);
  EXPECT_EQ(Pc().Keys.Count, 0);
}

class BannerName : public Banner, public ::testing::WithParamInterface<NameCase> {};

TEST_P(BannerName, ShownBehindTheLabel) {
  const NameCase& c = GetParam();
  SetRelease(Scrambled(c.Plain, c.Length));
  Watcher.Press(BiosKey{'\r', 0x1C});
  ShowReleaseBanner();
  BannerDone(c.Shown).ExpectOn(Pc().Video);
}

// clang-format off
const NameCase ShownNames[] = {
  // name               plain                 length  shown
  // Ten characters fill columns 57 to 66 of row 14.
  {"TenCharacters",     "ABCDEFGHIJ",         10,     "ABCDEFGHIJ"},
  {"TrailingZeros",     "SIXCHR",             10,     "SIXCHR"},
  // A code 0 inside the name is written: character 0 in column 59.
  {"ZeroInTheMiddle",   "AB\0CD"s,            10,     "AB\0CD"s},
  // Nothing to show: the label stands alone.
  {"OnlyZeros",         "",                   10,     ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, BannerName, ::testing::ValuesIn(ShownNames),
                         [](const ::testing::TestParamInfo<NameCase>& c) { return c.param.Name; });

// The wait reads one code: an extended key's scan code stays queued and ends
// the installer's next key wait without another key.
TEST_F(Banner, HalfReadExtendedKeyEndsTheNextWait) {
  SetRelease(Scrambled("QVX", 3));
  Watcher.Press(BiosKey{0, 0x3B});  // F1
  ShowReleaseBanner();

  EXPECT_EQ(Watcher.KeysLeft(), 0u);
  EXPECT_TRUE(Pc().Keys.HalfRead);
  size_t requests = Watcher.AtReads.size();
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(TakeKey(), 0x3B);
  EXPECT_EQ(Watcher.AtReads.size(), requests) << "the next wait asked the keyboard for a new key";
}

}  // namespace
}  // namespace qvx
