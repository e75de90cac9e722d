/*
 * Runs a program on the slave side of a pseudo-terminal and feeds what it writes to a libvterm
 * screen, which the cell, text and cursor queries read. Nothing reads in the background: output
 * reaches the screen only inside Pump, which WaitFor and WaitExit call, so queries show the state
 * as of the last wait. Start forks once, or twice for job control, and learns over a pipe which
 * process is the program, so that signals go to it while WaitExit reaps the direct child.
 */
#include "tests/terminal/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qvx::testing {

namespace {

int OnSetProp(VTermProp prop, VTermValue* value, void* user) {
  // The value is a union, so it is read only for properties whose type is known here; others are
  // passed on as 0.
  int v = 0;
  if (prop == VTERM_PROP_CURSORVISIBLE || prop == VTERM_PROP_CURSORBLINK) v = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) v = value->number;
  return static_cast<PtySession*>(user)->OnProp(prop, v);
}

int OnBellRung(void* user) {
  static_cast<PtySession*>(user)->OnBell();
  return 1;
}

const VTermScreenCallbacks Callbacks = {
    nullptr, nullptr, nullptr, OnSetProp, OnBellRung, nullptr, nullptr, nullptr,
};

void AppendUtf8(std::string& s, uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF: U+2591 becomes E2 96 91.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string DemoProgram() { return std::string(QVX_BUILD_DIR) + "/tests/terminal/qvx-terminal-demo"; }

bool DemoReady(PtySession& s) {
  return s.WaitFor([&] { return s.RowText(12).rfind("keys:", 0) == 0 && s.CursorRow() == 13; });
}

const std::vector<std::string> TrueColour = {"TERM=xterm-256color", "COLORTERM=truecolor"};

bool StartDemo(PtySession& s, const std::vector<std::string>& env, bool jobControl) {
  s.Start({DemoProgram()}, env, jobControl);
  return DemoReady(s);
}

int QuitDemo(PtySession& s) {
  s.Type("q");
  return s.WaitExit();
}

PtySession::PtySession(int columns, int rows) {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&Master, &Slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  tcgetattr(Slave, &Initial);
  Term = vterm_new(rows, columns);
  vterm_set_utf8(Term, 1);
  Screen = vterm_obtain_screen(Term);
  // Registered before the reset, so that the initial cursor properties it sets already arrive in
  // OnProp.
  vterm_screen_set_callbacks(Screen, &Callbacks, this);
  vterm_screen_reset(Screen, 1);
}

PtySession::~PtySession() {
  if (Child > 0 && !Exited) {
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
  }
  if (Term) vterm_free(Term);
  close(Master);
  close(Slave);
}

void PtySession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       bool jobControl) {
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe");
  Child = fork();
  if (Child == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    ioctl(Slave, TIOCSCTTY, 0);
    dup2(Slave, 0);
    dup2(Slave, 1);
    dup2(Slave, 2);
    close(Master);
    if (Slave > 2) close(Slave);
    close(report[0]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t program = getpid();
    if (jobControl) {
      signal(SIGTTOU, SIG_IGN);
      program = fork();
      if (program == 0) {
        setpgid(0, 0);
        // An ignored signal stays ignored across execv, so the program would inherit the parent's
        // setting without this.
        signal(SIGTTOU, SIG_DFL);
        close(report[1]);
        execv(args[0], args.data());
        _exit(127);
      }
      // Parent and child both set the group, so it exists whichever runs first; tcsetpgrp needs it
      // to put the program in the foreground.
      setpgid(program, program);
      tcsetpgrp(0, program);
    }
    // Without job control this is the process's own id, which execv keeps.
    ssize_t unused = write(report[1], &program, sizeof program);
    (void)unused;
    close(report[1]);
    if (!jobControl) {
      execv(args[0], args.data());
      _exit(127);
    }
    // The waiting parent ends as its program ended.
    int status = 0;
    // Without WUNTRACED a stopped program does not end this wait, so it can be stopped and
    // continued while its parent stays.
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // Dying of the same signal lets WaitExit see the program's own kind of end.
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
    _exit(128);
  }
  // With this write end still open, the read below would block for ever if the child died before
  // reporting.
  close(report[1]);
  if (read(report[0], &Program, sizeof Program) != sizeof Program) Program = Child;
  close(report[0]);
}

void PtySession::Type(const std::string& bytes) {
  ssize_t unused = write(Master, bytes.data(), bytes.size());
  (void)unused;
}

bool PtySession::Pump(int milliseconds) {
  pollfd p{Master, POLLIN, 0};
  if (poll(&p, 1, milliseconds) <= 0) return false;
  char buffer[65536];
  ssize_t n = read(Master, buffer, sizeof buffer);
  if (n <= 0) return false;
  All.append(buffer, static_cast<size_t>(n));
  vterm_input_write(Term, buffer, static_cast<size_t>(n));
  return true;
}

bool PtySession::WaitFor(const std::function<bool()>& done, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The predicate is tried before any reading and again after each Pump. Slices of at most 20 ms
  // keep the deadline in view: with 7 ms left, Pump gets 7.
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    Pump(static_cast<int>(left.count() < 20 ? left.count() : 20));
  }
  return true;
}

int PtySession::WaitExit(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Exited) {
    // Polled, not blocked on, because a program that fills the terminal's buffer can't end until
    // Pump reads it. A timeout returns -1 and leaves Exited false, so a later call can wait again.
    if (wait4(Child, &Status, WNOHANG, &ChildUsage) == Child) {
      Exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    Pump(10);
  }
  // Output written just before the end may still be buffered; it is read until 50 ms pass without
  // any.
  while (Pump(50)) {
  }
  return Status;
}

void PtySession::Signal(int signal) { kill(Program, signal); }

void PtySession::Resize(int columns, int rows) {
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  vterm_set_size(Term, rows, columns);
  // Setting the size also sends SIGWINCH to the terminal's foreground process group.
  ioctl(Master, TIOCSWINSZ, &size);
}

ScreenCell PtySession::Cell(int column, int row) const {
  VTermScreenCell c;
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(Screen, pos, &c);
  ScreenCell out;
  out.Char = c.chars[0];
  out.DefaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  out.DefaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  out.Indexed = VTERM_COLOR_IS_INDEXED(&c.fg);
  auto value = [](const VTermColor& col) -> uint32_t {
    if (VTERM_COLOR_IS_INDEXED(&col)) return col.indexed.idx;
    // Red 255, green 128, blue 0 packs to 0xFF8000.
    return static_cast<uint32_t>(col.rgb.red) << 16 | static_cast<uint32_t>(col.rgb.green) << 8 |
           col.rgb.blue;
  };
  out.Foreground = value(c.fg);
  out.Background = value(c.bg);
  return out;
}

std::string PtySession::RowText(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(Term, &rows, &columns);
  std::string s;
  for (int column = 1; column <= columns; ++column) {
    uint32_t c = Cell(column, row).Char;
    AppendUtf8(s, c ? c : ' ');
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int PtySession::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  return pos.row + 1;
}

int PtySession::OnProp(int prop, int value) {
  if (prop == VTERM_PROP_CURSORVISIBLE) Visible = value != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) Shape = value;
  return 1;
}

termios PtySession::SlaveModes() const {
  termios t = {};
  tcgetattr(Slave, &t);
  return t;
}

}  // namespace qvx::testing
