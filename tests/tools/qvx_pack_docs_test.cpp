// What qvx-pack's documents say of item names holds for the tool: build
// --help, the README and the manual page name the same characters a name
// may not hold, and they are the ones build refuses; the manual's check
// names its checksum rule.
#include <gtest/gtest.h>

#include <set>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// The text with every run of blanks and line ends made one space.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  return line;
}

// The characters a document lists after "and hold no " up to the full stop:
// "\, /, :, * or ?", each maybe in backticks.
std::set<char> RefusedCharacters(const std::string& document) {
  std::string text = OneLine(document);
  size_t from = text.find("printable ASCII characters");
  from = text.find("and hold no ", from);
  if (from == std::string::npos) return {};
  from += 12;
  size_t end = text.find(". ", from);
  std::set<char> found;
  for (size_t at = from; at < end; ++at) {
    char c = text[at];
    bool separator =
        c == ' ' || c == ',' || c == '`' || (text.compare(at, 2, "or") == 0 && text[at + 2] == ' ');
    if (text.compare(at, 2, "or") == 0 && text[at + 2] == ' ') ++at;
    if (!separator) found.insert(c);
  }
  return found;
}

// The printable characters that build refuses in a name of its own.
std::set<char> CharactersBuildRefuses() {
  std::set<char> refused;
  for (char c = ' '; c < 127; ++c) {
    PackFolder p;
    std::string name = std::string("A") + c + "B";
    // A TOML literal string holds anything but its own quote.
    p.Rows[1] = {(c == '\'' ? "file = \"" + name + "\"" : "file = '" + name + "'") +
                     "\nsource = \"files/README.TXT\"\n",
                 "", ""};
    RunResult r = RunPack({"build", p.Write(), "-o", (p.Root / "out").string()});
    if (r.Err.find("the name holds '" + std::string(1, c) + "'") != std::string::npos) refused.insert(c);
  }
  return refused;
}

TEST(QvxPackDocuments, NameTheCharactersANameMayNotHoldAsBuildRefusesThem) {
  std::set<char> refused = CharactersBuildRefuses();
  EXPECT_EQ(refused, (std::set<char>{'*', '/', ':', '?', '\\'}));
  std::string help = RunPack({"build", "--help"}).Out;
  EXPECT_EQ(RefusedCharacters(help), refused) << help;
  std::string readme = ReadBytes(std::string(QVX_SOURCE_DIR) + "/README.md");
  EXPECT_EQ(RefusedCharacters(readme), refused);
  // The manual page as man shows it, in one long line per paragraph.
  RunOptions options;
  options.Environment = {{"MANWIDTH", "1000"}, {"LC_ALL", "C.UTF-8"}};
  RunResult man =
      RunWith("/usr/bin/man", {"-l", std::string(QVX_BUILD_DIR) + "/tools/qvx-pack/qvx-pack.1"}, options);
  ASSERT_EQ(man.ExitCode, 0) << man.Err;
  EXPECT_EQ(RefusedCharacters(man.Out), refused) << man.Out;
  // check's entry names the checksum it holds the payload to.
  size_t check = man.Out.find("check INSTALLER\n", man.Out.find("\nCOMMANDS\n"));
  ASSERT_NE(check, std::string::npos) << man.Out;
  std::string entry = man.Out.substr(check, man.Out.find("\n\n", check) - check);
  EXPECT_NE(entry.find("CRC-32"), std::string::npos) << entry;
}

}  // namespace
}  // namespace qvx::testing
