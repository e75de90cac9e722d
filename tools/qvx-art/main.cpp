// qvx-art: builds an installer's screen picture, 80x25 cells of a character
// and an attribute (4000 bytes), from three grids a person can edit and review:
// the glyphs in UTF-8, the foreground colours and the background colours as
// one hexadecimal digit per cell.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

// A grid file is a few kilobytes; a larger one is not read into memory.
constexpr off_t LargestGrid = 1 << 20;

// The whole of a regular file, or why it cannot be read.
std::string ReadWholeFile(const char* path, std::string& text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string problem;
  if (fstat(fd, &st) != 0)
    problem = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    problem = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
  else if (st.st_size > LargestGrid)
    problem = "it holds " + std::to_string(st.st_size) + " bytes, more than a grid of 80x25 cells takes";
  char block[4096];
  while (problem.empty()) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = std::strerror(errno);
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return problem;
}

// Writes the picture to a new file of that name.
std::string WritePicture(const std::string& path, const uint8_t* bytes, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::string problem;
  while (size > 0 && problem.empty()) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = n < 0 ? std::strerror(errno) : "the disk is full";
      break;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  if (close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  return problem;
}

// The operands in order, each with what it is, for a command line that
// lacks some.
constexpr const char* Operands[][2] = {{"GLYPHS", "the glyph grid"},
                                       {"FOREGROUND", "the foreground colour grid"},
                                       {"BACKGROUND", "the background colour grid"},
                                       {"OUTPUT", "the picture file to write"}};
constexpr int OperandCount = 4;

// What is wrong with a command line of some operands; empty when it holds
// the four.
std::string ArgumentProblem(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != 0) return std::string("unknown option '") + argv[i] + "'";
  if (argc > OperandCount + 1) return std::string("one operand too many: '") + argv[OperandCount + 1] + "'";
  std::string missing;
  for (int i = argc - 1; i < OperandCount; ++i) {
    if (!missing.empty()) missing += i + 1 == OperandCount ? " and " : ", ";
    missing += std::string(Operands[i][0]) + " (" + Operands[i][1] + ")";
  }
  return missing.empty() ? "" : "missing " + missing;
}

// The finding with the place of its first broken cell in the grids:
// "FILE:LINE:COLUMN: " of the first grid whose glyph or digit differs from
// what the region needs there in front, any other such grid at the end.
std::string WithGridPlaces(const qvx::PictureFinding& f, const qvx::art::Grid& codes,
                           const qvx::art::Grid& foreground, const qvx::art::Grid& background, char** argv) {
  if (!f.Region) return f.Message;
  auto cell = static_cast<size_t>((f.Row - 1) * qvx::art::Columns + f.Column - 1);
  bool differs[3] = {codes[cell] != f.Region->CharacterAt(f.Column),
                     foreground[cell] != (f.Region->Attribute & 15),
                     background[cell] != f.Region->Attribute >> 4};
  std::string first, others;
  for (int grid = 0; grid < 3; ++grid) {
    if (!differs[grid]) continue;
    std::string place =
        std::string(argv[1 + grid]) + ":" + std::to_string(f.Row) + ":" + std::to_string(f.Column);
    if (first.empty())
      first = place + ": ";
    else
      others += (others.empty() ? "" : ", ") + place;
  }
  return first + f.Message + (others.empty() ? "" : "; " + others + " differs there too");
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qvx-art: %s\n", message.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  using namespace qvx::art;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qvx-art " QVX_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (std::string problem = ArgumentProblem(argc, argv); !problem.empty()) {
    std::fprintf(stderr,
                 "qvx-art: %s\nusage: qvx-art GLYPHS FOREGROUND BACKGROUND OUTPUT\nTry 'qvx-art --help'.\n",
                 problem.c_str());
    return 2;
  }
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    std::string problem = ReadWholeFile(argv[1 + i], texts[i]);
    if (!problem.empty()) return Fail(std::string("cannot read ") + argv[1 + i] + ": " + problem);
  }

  Grid codes{}, foreground{}, background{};
  std::string error = ReadGlyphGrid(argv[1], texts[0], codes);
  if (error.empty()) error = ReadColourGrid(argv[2], texts[1], 15, foreground);
  if (error.empty()) error = ReadColourGrid(argv[3], texts[2], 7, background);
  if (!error.empty()) return Fail(error);

  auto picture = ComposePicture(codes, foreground, background);
  std::vector<qvx::PictureFinding> findings = qvx::CheckPicture(picture);
  if (!findings.empty()) {
    for (const qvx::PictureFinding& f : findings)
      std::fprintf(stderr, "qvx-art: %s\n", WithGridPlaces(f, codes, foreground, background, argv).c_str());
    return 1;
  }

  // Written under a temporary name and renamed, so that a failed run never
  // leaves a partial picture for the package build to pick up.
  std::string output = argv[4];
  std::string partial = output + ".partial";
  std::string problem = WritePicture(partial, picture.data(), qvx::ScreenPictureBytes);
  if (problem.empty() && std::rename(partial.c_str(), output.c_str()) != 0) problem = std::strerror(errno);
  if (!problem.empty()) {
    std::remove(partial.c_str());
    return Fail("cannot write " + output + ": " + problem);
  }
  return 0;
}

}  // namespace

// Each foreseen failure is reported with the path it concerns; anything else
// still ends with a message and exit code 1 rather than an abort.
int main(int argc, char** argv) {
  int code;
  try {
    code = Run(argc, argv);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // An answer that standard output did not take is said, never lost with 0.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail(std::string("cannot write standard output: ") + std::strerror(errno));
  return code;
}
