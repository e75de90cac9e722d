// Keys typed into the terminal reach the program as BIOS codes: the demo logs
// each code TakeKey returns, two hex digits apiece.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

struct KeyCase {
  const char* Name;
  std::string Bytes;
  const char* Logged;
};

TEST(TerminalKeys, ByteSequencesBecomeBiosCodes) {
  const KeyCase cases[] = {
      {"Enter", "\r", "0D"},
      {"Backspace", "\x7F", "08"},
      {"Tab", "\t", "09"},
      {"lone Esc after the timeout", "\x1B", "1B"},
      {"Up, xterm", "\x1B[A", "00 48"},
      {"Up, application mode", "\x1BOA", "00 48"},
      {"Delete, VT", "\x1B[3~", "00 53"},
      {"F1, xterm", "\x1BOP", "00 3B"},
      {"F1, Linux console", "\x1B[[A", "00 3B"},
      {"F12", "\x1B[24~", "00 86"},
      {"Alt+x", "\x1Bx", "00 2D"},
      {"UTF-8 e acute", "\xC3\xA9", "82"},
      {"unmappable character",
       "\xE2\x82\xAC"
       "a",
       "61"},
      {"bracketed paste",
       "\x1B[200~a\x1B"
       "b\x1B[201~",
       "61 1B 62"},
  };
  for (const KeyCase& c : cases) {
    PtySession s;
    ASSERT_TRUE(StartDemo(s)) << c.Name;
    s.Type(c.Bytes);
    EXPECT_TRUE(s.WaitFor([&] { return s.RowText(13) == c.Logged; }, 3000))
        << c.Name << ": logged \"" << s.RowText(13) << "\"";
    EXPECT_EQ(QuitDemo(s), 0) << c.Name;
  }
}

TEST(TerminalKeys, EscFollowedLaterByALetterIsTwoKeys) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s));
  s.Type("\x1B");
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(13) == "1B"; }));
  s.Type("x");
  EXPECT_TRUE(s.WaitFor([&] { return s.RowText(13) == "1B 78"; }));
  EXPECT_EQ(QuitDemo(s), 0);
}

// Taller than the screen, so that the line under it at the end scrolls
// nothing away.
TEST(TerminalKeys, CtrlCIsCtrlBreak) {
  PtySession s(80, 30);
  ASSERT_TRUE(StartDemo(s));
  s.Type("\x03");
  EXPECT_EQ(s.WaitExit(), 255 << 8);
  EXPECT_EQ(s.RowText(13), "^C");
}

TEST(TerminalKeys, CtrlBreakDuringOutputEndsAtTheNextWrite) {
  // The program only writes, never waiting for a key: a typed Ctrl-C and a
  // SIGINT still end it at a following console write.
  const std::function<void(PtySession&)> breaks[] = {
      [](PtySession& s) { s.Type("\x03"); },
      [](PtySession& s) { s.Signal(SIGINT); },
  };
  for (const auto& raise : breaks) {
    PtySession s(80, 30);
    ASSERT_TRUE(StartDemo(s));
    s.Type("w");
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(13).find("...") != std::string::npos; }));
    raise(s);
    // The output never ends of itself: only the break ends the program.
    EXPECT_EQ(s.WaitExit(), 255 << 8);
    std::string log;
    for (int row = 13; row <= 25; ++row) log += s.RowText(row);
    EXPECT_NE(log.find(".^C"), std::string::npos) << log;
  }
}

TEST(TerminalKeys, PipedKeysComeOneAtATime) {
  // Keys from a pipe while the screen is on the terminal: Esc followed by a
  // letter in one burst is Alt+letter; at the end of the input the program
  // waiting for more gets Ctrl-Break.
  PtySession s(80, 30);
  s.Start({"/bin/sh", "-c", "printf 'ab\\033[A' | " + DemoProgram()}, TrueColour);
  EXPECT_EQ(s.WaitExit(), 255 << 8);
  EXPECT_EQ(s.RowText(13), "61 62 00 48 ^C");
}

TEST(TerminalKeys, SigintEndsAWaitForAPipedKey) {
  // The screen is on the terminal and the keys come from a pipe that stays
  // open and silent: the program sleeps in its wait for the next key until
  // the signal wakes it.
  std::string fifo = "/tmp/qvx-keys-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int keys = open(fifo.c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(keys, 0);
  PtySession s(80, 30);
  s.Start({"/bin/sh", "-c", "exec " + DemoProgram() + " < " + fifo}, TrueColour);
  ASSERT_TRUE(DemoReady(s));
  ASSERT_EQ(write(keys, "a", 1), 1);
  // The key is logged and the cursor stands behind its space: the program
  // has shown the screen, which it does as it begins to wait.
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(13) == "61" && s.CursorColumn() == 4; }));
  s.Signal(SIGINT);
  EXPECT_EQ(s.WaitExit(), 255 << 8);
  EXPECT_EQ(s.RowText(13), "61 ^C");
  close(keys);
  unlink(fifo.c_str());
}

}  // namespace
}  // namespace qvx::testing
