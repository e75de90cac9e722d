// The release banner: the decoded name, the screen it leaves during its wait
// and after, and the one key code its wait reads.
#include "screen/release_banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulated/machine.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/console.h"
#include "screen/picture.h"
#include "tests/support/golden_screen.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using namespace std::string_literals;
using testing::TestMachine;

std::string AsString(const Text<10>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

Text<10> Stored(const std::string& bytes) {
  Text<10> t;
  for (char c : bytes) t.Append(static_cast<uint8_t>(c));
  return t;
}

// The stored name is each byte plus 9Dh, wrapping, padded with stored zeros
// (9Dh); the shown name ends at its first trailing zero.
TEST(ReleaserName, DecodesTheStoredBytes) {
  struct Case {
    const char* Name;
    std::string Stored;
    std::string Shown;
  };
  const Case cases[] = {
      {"ten characters", "\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7", "ABCDEFGHIJ"},
      {"trailing zeros", "\xF0\xE6\xF5\xE0\xE5\xEF\x9D\x9D\x9D\x9D", "SIXCHR"},
      {"a zero in the middle", "\xDE\xDF\x9D\xE0\xE1", "AB\0CD"s},
      {"zeros in the middle and at the end", "\xDE\xDF\x9D\xE0\xE1\x9D\x9D", "AB\0CD"s},
      {"high bytes wrap", "\x9E\xFF\x00\x9C"s, "\x01\x62\x63\xFF"},
      {"empty", "", ""},
      {"only zeros", std::string(10, '\x9D'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsString(DecodeReleaserName(Stored(c.Stored))), c.Shown) << c.Name;
}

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

  void SetRelease(const std::string& name) {
    ReleaseInfoRecord info;
    info.ReleaserName =
        ScrambleReleaserName(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()));
    info.ReleaseTime = "09:41";
    info.ReleaseDate = "03-14-97";
    EncodeReleaseInfo(info, PackageForTests().Release);
  }

  TestMachine Base;  // a fresh machine and drive
  testing::RecordingHost& Watcher = Base.Host;
  uint8_t SavedRelease[ReleaseInfoBytes] = {};
};

// While the key is awaited the banner's lines stand in grey on black in the
// message window and "validation" blinks in light red; the header is
// untouched. After the key "validation" is done (light red), the header says
// "progress" and the field row is blank, both in white on black.
TEST_F(Banner, TheScreenDuringTheWaitAndAfter) {
  SetRelease("ABCDEFGHIJ");
  Watcher.Press(BiosKey{'x', 0x2D});

  ShowReleaseBanner();

  ASSERT_FALSE(Watcher.AtReads.empty());
  EXPECT_TRUE(testing::ScreenIs(Watcher.AtReads.front(), R"(









                                                           ■



                                              releaser: ABCDEFGHIJ
                                              date: 03-14-97
                                              time: 09:41

                                              hit a key to start unpacking...







21
21
21
21
21
21
21
21
21
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121218C21
21
21
21
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070707070707070707070721
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070707070721
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070721
21
212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121210707070707070707070707070707070707070707070707070707070707070721
21
21
21
21
21
21
21
cursor 78 18 06 07
)"));
  EXPECT_TRUE(testing::ScreenIs(R"(






                                     progress


                                                           ■



                                              releaser: ABCDEFGHIJ
                                              date: 03-14-97
                                              time: 09:41

                                              hit a key to start unpacking...







21
21
21
21
21
21
212121212121212121212121212121212121212121212121212121212121212121212121210F0F0F0F0F0F0F0F0F0F0F0F0F0F21
2121212121212121212121212121212121212121212121212121212121212121212121210F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F21
21
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121210C21
21
21
21
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070707070707070707070721
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070707070721
21212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121070707070707070707070721
21
212121212121212121212121212121212121212121212121212121212121212121212121212121212121212121210707070707070707070707070707070707070707070707070707070707070721
21
21
21
21
21
21
21
cursor 61 10 06 07
)"));
  EXPECT_EQ(TextAttribute(), 0x0C);
  EXPECT_EQ(Pc().Keys.Count, 0);
}

// The name as the package stores it stands behind the label in row 14.
TEST_F(Banner, TheNameStandsBehindTheLabel) {
  struct Case {
    const char* Name;
    std::string Plain;  // the name before scrambling; shorter ones are padded with code 0
    std::string Shown;
  };
  const Case cases[] = {
      {"ten characters", "ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"trailing zeros", "SIXCHR", "SIXCHR"},
      {"a zero in the middle", "AB\0CD"s, "AB\0CD"s},
      {"only zeros", "", ""},
  };
  for (const Case& c : cases) {
    TestMachine fresh;
    SetTextColours(1, 2);
    ClearScreen();
    SetRelease(c.Plain);
    fresh.Host.Press(BiosKey{'\r', 0x1C});
    ShowReleaseBanner();
    std::string row = "releaser: " + c.Shown;
    row.resize(32, ' ');
    EXPECT_EQ(fresh.RowText(14, 47, 32), row) << c.Name;
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(fresh.Attr(47 + i, 14), i < 10 + static_cast<int>(c.Shown.size()) ? 0x07 : 0x21)
          << c.Name << ", column " << 47 + i;
    }
  }
}

// A length byte above its text's capacity shows the capacity's characters
// and no byte of the text behind it; a length of 0 shows nothing.
TEST_F(Banner, EachTextShowsNoMoreThanItsCapacity) {
  SetRelease("ABCDEFGHIJ");
  uint8_t* release = PackageForTests().Release;
  release[0] = 0xFF;
  release[ReleaseTimeAt] = 0xFF;
  release[ReleaseDateAt] = 0xFF;
  Watcher.Press(BiosKey{'\r', 0x1C});
  ShowReleaseBanner();
  EXPECT_EQ(Base.RowText(14, 47, 32), "releaser: ABCDEFGHIJ            ");
  EXPECT_EQ(Base.RowText(15, 47, 32), "date: 03-14-97                  ");
  EXPECT_EQ(Base.RowText(16, 47, 32), "time: 09:41                     ");

  release[ReleaseTimeAt] = 0;
  ClearScreen();
  Watcher.Press(BiosKey{'\r', 0x1C});
  ShowReleaseBanner();
  EXPECT_EQ(Base.RowText(16, 47, 32), "time:                           ");
}

// The wait reads one code: an extended key's scan code stays queued and ends
// the installer's next key wait without another key.
TEST_F(Banner, HalfReadExtendedKeyEndsTheNextWait) {
  SetRelease("QVX");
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
