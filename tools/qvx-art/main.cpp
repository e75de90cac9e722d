// qvx-art: builds an installer's screen picture, 80x25 cells of a character
// and an attribute (4000 bytes), from three grids a person can edit and review:
// the glyphs in UTF-8, the foreground colours and the background colours as
// one hexadecimal digit per cell.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "art.h"
#include "tools/picture-check/picture_check.h"

namespace {

constexpr const char* Usage =
    "usage: qvx-art GLYPHS FOREGROUND BACKGROUND OUTPUT\n"
    "       qvx-art --help | --version\n"
    "\n"
    "Builds the 4000-byte screen picture OUTPUT from three 80x25 grids:\n"
    "  GLYPHS      up to 25 lines of UTF-8, one code page 437 glyph per cell;\n"
    "              short lines and missing last lines are blank\n"
    "  FOREGROUND  25 lines of 80 hexadecimal digits, colours 0 to F\n"
    "  BACKGROUND  25 lines of 80 hexadecimal digits, colours 0 to 7\n"
    "The picture must hold the cells the installer draws over or into: the six\n"
    "stage markers with their labels, the message prompts and the blank regions.\n";

bool ReadWholeFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qvx-art: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qvx::art;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qvx-art " QVX_VERSION "\n", stdout);
    return 0;
  }
  if (argc != 5) {
    std::fputs(Usage, stderr);
    return 2;
  }

  std::string texts[3];
  for (int i = 0; i < 3; ++i)
    if (!ReadWholeFile(argv[1 + i], texts[i])) return Fail(std::string("cannot read ") + argv[1 + i]);

  Grid codes{}, foreground{}, background{};
  std::string error = ReadGlyphGrid(argv[1], texts[0], codes);
  if (error.empty()) error = ReadColourGrid(argv[2], texts[1], 15, foreground);
  if (error.empty()) error = ReadColourGrid(argv[3], texts[2], 7, background);
  if (!error.empty()) return Fail(error);

  auto picture = ComposePicture(codes, foreground, background);
  std::vector<qvx::PictureFinding> findings = qvx::CheckPicture(picture);
  if (!findings.empty()) {
    for (const qvx::PictureFinding& f : findings) std::fprintf(stderr, "qvx-art: %s\n", f.Message.c_str());
    return 1;
  }

  // Written under a temporary name and renamed, so that a failed run never
  // leaves a partial picture for the package build to pick up.
  std::string output = argv[4];
  std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(picture.data()), qvx::ScreenPictureBytes);
    out.close();
    if (!out) {
      std::remove(partial.c_str());
      return Fail("cannot write " + output);
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::remove(partial.c_str());
    return Fail("cannot write " + output);
  }
  return 0;
}
