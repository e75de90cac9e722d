// The built installer in a pseudo-terminal: what the terminal shows is the
// emulated screen, cell for cell, as the installer's own screen dump records
// it at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/screen_dump_file.h"
#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

// clang-format off
constexpr uint32_t Rgb[16] = {
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(length);
  }
  return out;
}

TEST(TerminalInstaller, TerminalShowsTheEmulatedScreen) {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  if (!std::filesystem::exists(installer)) GTEST_SKIP() << "no installer built";
  char pattern[] = "/tmp/qvx-terminal-installer-XXXXXX";
  std::string drive = mkdtemp(pattern);
  std::string dump = drive + "/screen.dump";
  {
    // Taller than the screen, so that the end scrolls nothing away.
    PtySession s(80, 30);
    s.Start(
        {"/bin/sh", "-c", "cd '" + drive + "' && exec '" + installer + "'"},
        {"TERM=xterm-256color", "COLORTERM=truecolor", "QVX_DRIVE_C=" + drive, "QVX_SCREEN_DUMP=" + dump});
    // The destination field is open once its 43 cells of 176 are drawn at
    // (37, 8) and the underline cursor is back at its start; every console
    // write shows at once, so the cursor passes along the field first.
    const int column = 37, row = 8;
    std::string field;
    for (int i = 0; i < 43; ++i) field += "\u2591";
    ASSERT_TRUE(s.WaitFor(
        [&] {
          return s.CursorVisible() && s.CursorShape() == 2 && s.CursorColumn() == column &&
                 s.CursorRow() == row && s.RowText(row).find(field) != std::string::npos;
        },
        10000));
    s.Type("C:\\AB");
    EXPECT_TRUE(s.WaitFor([&] {
      return s.CursorColumn() == column + 5 && s.RowText(row).find("C:\\AB") != std::string::npos;
    }));
    s.Type("\x03");
    EXPECT_EQ(s.WaitExit(), 255 << 8);

    ScreenDumpFile d = ReadScreenDump(dump);
    ASSERT_TRUE(d.Read);
    for (int r = 1; r <= 25; ++r) {
      std::vector<uint32_t> glyphs = CodePoints(d.Rows[static_cast<size_t>(r - 1)]);
      ASSERT_EQ(glyphs.size(), 80u) << "row " << r;
      for (int c = 1; c <= 80; ++c) {
        ScreenCell cell = s.Cell(c, r);
        uint8_t attribute = d.Attr(c, r);
        uint32_t fg = Rgb[attribute & 15], bg = Rgb[attribute >> 4 & 7];
        uint32_t glyph = glyphs[static_cast<size_t>(c - 1)];
        bool blank = glyph == ' ' || glyph == 0xA0 || fg == bg || (attribute & 0x80);
        EXPECT_EQ(cell.Background, bg) << "cell (" << c << ", " << r << ")";
        if (!blank) {
          EXPECT_EQ(cell.Char, glyph) << "cell (" << c << ", " << r << ")";
          EXPECT_EQ(cell.Foreground, fg) << "cell (" << c << ", " << r << ")";
        }
      }
    }
  }
  std::filesystem::remove_all(drive);
}

// Types a destination on an unmapped drive into the installer's field and
// waits until the field comes back with it for editing. It is typed in lower
// case, so only the refused field, which holds the expanded path, shows it in
// upper case: the echo of the typing alone does not end the wait.
void RefuseADestination(PtySession& s) {
  const int column = 37, row = 8;
  ASSERT_TRUE(s.WaitFor(
      [&] { return s.CursorVisible() && s.CursorColumn() == column && s.CursorRow() == row; }, 10000));
  s.Type("d:\\qvx\r");
  ASSERT_TRUE(s.WaitFor([&] {
    return s.CursorVisible() && s.CursorColumn() == column + 6 &&
           s.RowText(row).find("D:\\QVX") != std::string::npos;
  }));
}

const char* const Refusal =
    "qvx-install: destination D:\\QVX refused: drive D: is not mapped; map it to a host directory with "
    "QVX_DRIVE_D=DIR";

// Why a destination was refused waits while the screen shows, so that no
// line lands in it, and follows the screen once the terminal is handed back;
// a log file takes it at once.
TEST(TerminalInstaller, ARefusalIsSaidBelowTheScreenAtTheEndOrInTheLogAtOnce) {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  if (!std::filesystem::exists(installer)) GTEST_SKIP() << "no installer built";
  char pattern[] = "/tmp/qvx-terminal-installer-XXXXXX";
  std::string drive = mkdtemp(pattern);
  std::vector<std::string> environment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                          "QVX_DRIVE_C=" + drive};
  std::vector<std::string> command = {"/bin/sh", "-c", "cd '" + drive + "' && exec '" + installer + "'"};
  {
    PtySession s(80, 30);
    s.Start(command, environment);
    RefuseADestination(s);
    for (int r = 1; r <= 30; ++r) EXPECT_EQ(s.RowText(r).find("refused"), std::string::npos) << "row " << r;
    s.Type("\x03");
    EXPECT_EQ(s.WaitExit(), 255 << 8);
    EXPECT_EQ(s.RowText(26) + s.RowText(27), Refusal);
  }
  {
    std::string log = drive + "/install.log";
    environment.push_back("QVX_LOG=" + log);
    PtySession s(80, 30);
    s.Start(command, environment);
    RefuseADestination(s);
    std::ifstream file(log);
    std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, std::string(Refusal) + "\n");
    s.Type("\x03");
    EXPECT_EQ(s.WaitExit(), 255 << 8);
    EXPECT_EQ(s.RowText(26), "");
  }
  std::filesystem::remove_all(drive);
}

}  // namespace
}  // namespace qvx::testing
