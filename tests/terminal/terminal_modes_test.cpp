// The terminal is handed back as it was found on every way out of the
// program, and to a program it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// The process state letter in /proc: T while stopped.
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

bool Raw(const termios& t) { return !(t.c_lflag & (ECHO | ICANON)); }

// What the output leaves switched on: the last setting of each private mode,
// the last SGR and the last cursor style.
struct FinalModes {
  std::map<int, char> Private;
  std::string LastSgr, LastCursorStyle;
};

FinalModes Final(const std::string& out) {
  FinalModes f;
  static const std::regex mode("\x1B\\[\\?([0-9;]+)([hl])"), sgr("\x1B\\[([0-9;]*)m"),
      style("\x1B\\[([0-9]*) q");
  for (std::sregex_iterator i(out.begin(), out.end(), mode), end; i != end; ++i)
    f.Private[std::stoi((*i)[1])] = (*i)[2].str()[0];
  for (std::sregex_iterator i(out.begin(), out.end(), sgr), end; i != end; ++i) f.LastSgr = (*i)[1];
  for (std::sregex_iterator i(out.begin(), out.end(), style), end; i != end; ++i) f.LastCursorStyle = (*i)[1];
  return f;
}

void ExpectHandedBack(PtySession& s, const std::string& way) {
  EXPECT_TRUE(SameModes(s.SlaveModes(), s.InitialModes())) << way;
  FinalModes f = Final(s.Output());
  const std::map<int, char> defaults = {{25, 'h'}, {7, 'h'}, {2004, 'l'}, {2026, 'l'}, {1049, 'l'}, {1, 'l'}};
  for (auto [mode, setting] : f.Private) {
    ASSERT_TRUE(defaults.count(mode)) << way << ": unexpected mode " << mode;
    EXPECT_EQ(setting, defaults.at(mode)) << way << ": mode " << mode;
  }
  EXPECT_EQ(f.Private[25], 'h') << way;
  EXPECT_TRUE(f.LastSgr == "0" || f.LastSgr.empty()) << way << ": " << f.LastSgr;
  EXPECT_EQ(f.LastCursorStyle, "0") << way;
  EXPECT_TRUE(s.CursorVisible()) << way;
}

struct WayOut {
  const char* Name;
  std::function<void(PtySession&)> Do;
  std::function<bool(int)> Status;
  const char* Below;       // what shows on the line under the screen
  const char* Diagnostic;  // and on the line below that
};

TEST(TerminalModes, HandedBackOnEveryWayOut) {
  const WayOut ways[] = {
      {"normal end", [](PtySession& s) { s.Type("q"); },
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 0; }, "", ""},
      // The reason on standard error waited while the screen showed, and
      // follows the failure line.
      {"runtime error", [](PtySession& s) { s.Type("e"); },
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 101; }, "Runtime error 101 at 0600:0001.",
       "qvx-terminal-demo: runtime error 101 at 0600:0001: the disk is full"},
      {"Ctrl-C", [](PtySession& s) { s.Type("\x03"); },
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 255; }, "", ""},
      {"SIGINT", [](PtySession& s) { s.Signal(SIGINT); },
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 255; }, "", ""},
      {"SIGTERM", [](PtySession& s) { s.Signal(SIGTERM); },
       [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM; }, "", ""},
      {"SIGHUP", [](PtySession& s) { s.Signal(SIGHUP); },
       [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGHUP; }, "", ""},
      {"SIGSEGV", [](PtySession& s) { s.Signal(SIGSEGV); },
       [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGSEGV; }, "", ""},
  };
  for (const WayOut& way : ways) {
    // Taller than the screen, so the final screen stays in place and the
    // line under it can be read.
    PtySession s(80, 30);
    ASSERT_TRUE(StartDemo(s)) << way.Name;
    EXPECT_TRUE(Raw(s.SlaveModes())) << way.Name;
    way.Do(s);
    int status = s.WaitExit();
    EXPECT_TRUE(way.Status(status)) << way.Name << ": status " << status;
    ExpectHandedBack(s, way.Name);
    EXPECT_EQ(s.RowText(12).substr(0, 5), "keys:") << way.Name << ": the final screen stays";
    EXPECT_EQ(s.RowText(26), way.Below) << way.Name;
    EXPECT_EQ(s.RowText(27), way.Diagnostic) << way.Name;
    EXPECT_EQ(s.CursorRow(), *way.Diagnostic ? 28 : *way.Below ? 27 : 26) << way.Name;
  }
}

TEST(TerminalModes, HandedBackWhileStopped) {
  PtySession s;
  ASSERT_TRUE(StartDemo(s, TrueColour, true));
  s.Signal(SIGTSTP);
  EXPECT_TRUE(s.WaitFor([&] { return SameModes(s.SlaveModes(), s.InitialModes()); }));
  EXPECT_TRUE(s.WaitFor([&] { return s.CursorVisible(); }));
  ASSERT_TRUE(s.WaitFor([&] { return Stopped(s.Pid()); }));
  EXPECT_TRUE(SameModes(s.SlaveModes(), s.InitialModes()));
  s.Signal(SIGCONT);
  EXPECT_TRUE(s.WaitFor([&] { return Raw(s.SlaveModes()); }));
  s.Type("x");
  EXPECT_TRUE(s.WaitFor([&] { return s.RowText(13) == "78"; }));
  EXPECT_EQ(s.RowText(12).substr(0, 5), "keys:");
  EXPECT_EQ(QuitDemo(s), 0);
  ExpectHandedBack(s, "after a stop");
}

// A scratch folder for the demo's drive D: with the two programs it starts:
// LINE reads one line, PRINTF prints its arguments. Only these names are
// there, so no program of the host's own answers for them.
class ProgramsDrive {
 public:
  ProgramsDrive() {
    char pattern[] = "/tmp/qvx-terminal-programs-XXXXXX";
    Dir = mkdtemp(pattern);
    Script("LINE", "read -r line\n");
    Script("PRINTF", "printf %s \"$*\"\n");
  }
  ~ProgramsDrive() { std::filesystem::remove_all(Dir); }
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = TrueColour;
    env.push_back("QVX_DRIVE_D=" + Dir);
    return env;
  }

 private:
  void Script(const std::string& name, const std::string& body) {
    std::string path = Dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::string Dir;
};

TEST(TerminalModes, StartedProgramGetsTheTerminalAsFound) {
  ProgramsDrive programs;
  PtySession s;
  ASSERT_TRUE(StartDemo(s, programs.Environment()));
  s.Type("s");  // a program that ends at the next line typed
  EXPECT_TRUE(s.WaitFor([&] { return SameModes(s.SlaveModes(), s.InitialModes()); }));
  EXPECT_TRUE(s.CursorVisible());
  // The line goes to the started program, which the terminal's own line
  // editing hands it; then the modes are ours again.
  s.Type("\n");
  EXPECT_TRUE(s.WaitFor([&] { return Raw(s.SlaveModes()); }));
  s.Type("x");
  EXPECT_TRUE(s.WaitFor([&] { return s.RowText(13) == "73 78"; }));
  EXPECT_EQ(s.RowText(12).substr(0, 5), "keys:");
  EXPECT_EQ(QuitDemo(s), 0);
  ExpectHandedBack(s, "after a started program");
}

TEST(TerminalModes, StartedProgramsScreenStaysAtTheEnd) {
  ProgramsDrive programs;
  PtySession s;
  ASSERT_TRUE(StartDemo(s, programs.Environment()));
  s.Type("S");  // printf child, then the end
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.RowText(13), "53 child");
  ExpectHandedBack(s, "end after a started program");
}

}  // namespace
}  // namespace qvx::testing
