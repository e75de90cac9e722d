// The sample package's text files are DOS text: CR LF line ends, and lines
// that fit the viewer's 80 columns with room for its margin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(PackageFiles, TextFilesAreDosTextOf78Columns) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QVX_SOURCE_DIR "/package/files")) {
    std::string ext = entry.path().extension().string();
    if (ext != ".TXT" && ext != ".DIZ") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string text = s.str();
    size_t lineStart = 0;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << entry.path() << ":" << line << " ends without CR";
      EXPECT_LE(i - lineStart - 1, 78u) << entry.path() << ":" << line << " is wider than 78 columns";
      lineStart = i + 1;
      ++line;
    }
    ++checked;
  }
  EXPECT_GE(checked, 16);
}

}  // namespace
