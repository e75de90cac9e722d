#include "installer/package/package_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

std::string Plain(const Text<ReleaserCapacity>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), static_cast<size_t>(t.Size()));
}

// What qvx-pack stores the banner shows again, for every length that fits,
// bytes that wrap around 256 included.
TEST(PackageRules, AScrambledReleaserDecodesToItself) {
  const std::string names[] = {"", "A", "ACME SOFT", "ABCDEFGHIJ", "\x62\x63\xFF\x9D\x01"};
  for (const std::string& name : names) {
    Text<ReleaserCapacity> stored =
        ScrambleReleaserName(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()));
    EXPECT_EQ(stored.Size(), ReleaserCapacity) << name;
    EXPECT_EQ(Plain(DecodeReleaserName(stored)), name);
  }
}

TEST(PackageRules, OnlyANameEndingInAnUnderscoreIsConverted) {
  struct Case {
    const char* Name;
    bool Widened;
    const char* Converted;
  };
  const Case cases[] = {
      {"SETUP.EX_", true, "SETUP.EXC"},    {"_", true, "C"}, {"A_B", false, "A_B"},
      {"README.TXT", false, "README.TXT"}, {"", false, ""},
  };
  for (const Case& c : cases) {
    Text<ItemNameCapacity> name(c.Name);
    EXPECT_EQ(IsWidenedName(name), c.Widened) << c.Name;
    if (c.Widened) {
      Text<ItemNameCapacity> converted = ConvertedName(name);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(converted.Chars), converted.Size()), c.Converted);
    }
  }
}

TEST(PackageRules, TheViewerIsStartedWhereItsRowsPutIt) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ViewerPath.Chars), ViewerPath.Size()),
            "\\DOCS\\QVX-INFO.EXE");
  EXPECT_EQ(std::string("\\") + ViewerDirectory + "\\" + ViewerFile, "\\DOCS\\QVX-INFO.EXE");
}

}  // namespace
}  // namespace qvx
