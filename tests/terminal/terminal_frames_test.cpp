// The terminal receives the installer's console output in frames, as the
// card shows video memory once a retrace: what the program writes in one go
// arrives as one synchronised update, with the cursor placed and shown once
// at its end, not a frame (and a glimpse of the cursor) per character.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

size_t Count(const std::string& s, const std::string& part, size_t from = 0) {
  size_t n = 0;
  for (size_t at = s.find(part, from); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

constexpr char FrameStart[] = "\x1B[?2026h";
constexpr char FrameEnd[] = "\x1B[?2026l";
constexpr char CursorOn[] = "\x1B[?25h";

class TerminalFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Installer)) GTEST_SKIP() << "no installer built";
    char pattern[] = "/tmp/qvx-terminal-frames-XXXXXX";
    Drive = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!Drive.empty()) std::filesystem::remove_all(Drive);
  }
  // Starts the installer and waits until its field is open: the 43 cells
  // drawn at (37, 8) and the underline cursor at the first.
  bool OpenField(PtySession& s) {
    s.Start({"/bin/sh", "-c", "cd '" + Drive + "' && exec '" + Installer + "'"},
            {"TERM=xterm-256color", "COLORTERM=truecolor"});
    std::string field;
    for (int i = 0; i < 43; ++i) field += "\u2591";
    return s.WaitFor(
        [&] {
          return s.CursorVisible() && s.CursorShape() == 2 && s.CursorColumn() == 37 && s.CursorRow() == 8 &&
                 s.RowText(8).find(field) != std::string::npos;
        },
        10000);
  }

  std::string Installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  std::string Drive;
};

// The field is drawn a cell at a time; the cursor shows once it is all
// there, at its first cell, and not after each cell along the way. (A
// retrace that falls in the middle of the drawing may show the cursor once
// before, as the card would.)
TEST_F(TerminalFrames, TheCursorShowsOnceTheFieldIsDrawn) {
  PtySession s;
  ASSERT_TRUE(OpenField(s));
  EXPECT_LE(Count(s.Output(), CursorOn), 2u);
  s.Type("\x03");
  s.WaitExit();
}

// Keys typed in one go are echoed in one frame; every frame ends with the
// cursor placed and shown, and nothing drawn after it.
TEST_F(TerminalFrames, KeysTypedTogetherAreEchoedInOneFrame) {
  PtySession s;
  ASSERT_TRUE(OpenField(s));
  size_t before = s.Output().size();
  s.Type("C:\\GAMES");
  ASSERT_TRUE(s.WaitFor(
      [&] { return s.CursorColumn() == 45 && s.RowText(8).find("C:\\GAMES") != std::string::npos; }));
  std::string echo = s.Output().substr(before);
  EXPECT_LE(Count(echo, FrameStart), 2u) << "frames for 8 characters";
  EXPECT_EQ(Count(echo, FrameStart), Count(echo, FrameEnd));
  for (size_t at = echo.find(CursorOn); at != std::string::npos; at = echo.find(CursorOn, at + 1))
    EXPECT_EQ(echo.compare(at + sizeof CursorOn - 1, sizeof FrameEnd - 1, FrameEnd), 0)
        << "the cursor is not the frame's last change";
  s.Type("\x03");
  s.WaitExit();
}

// Output held for the next frame still shows while the program goes on with
// its files and writes nothing more: the line is there before the work ends.
TEST_F(TerminalFrames, OutputShowsWhileTheProgramWorksOnItsFiles) {
  PtySession s;
  s.Start({"/bin/sh", "-c", "cd '" + Drive + "' && exec '" + DemoProgram() + "'"}, TrueColour);
  ASSERT_TRUE(DemoReady(s));
  s.Type("l");
  EXPECT_TRUE(s.WaitFor([&] { return s.RowText(13).find("busy") != std::string::npos; }));
  std::ofstream(Drive + "/STOP") << "";
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
}  // namespace qvx::testing
