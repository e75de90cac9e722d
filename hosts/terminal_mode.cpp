#include "hosts/terminal_mode.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "emulated/diagnostics.h"
#include "emulated/host_transfers.h"

namespace qvx {

namespace {

int Fd = -1;
termios Saved;  // as found at the first take-over
termios Raw;
bool Found = false;
bool HandlersInstalled = false;
int WakePipe[2] = {-1, -1};

volatile sig_atomic_t Active = 0;  // raw mode and our modes are on
volatile sig_atomic_t EndAt = static_cast<sig_atomic_t>(EndPlace::BelowScreen);
volatile sig_atomic_t ResizeSeen = 0;
volatile sig_atomic_t ResumeSeen = 0;

// Turned on at every take-over: bracketed paste, so pasted text is typed and
// not taken for keys; no line wrap, so a glyph the terminal draws wide can
// never scroll the screen.
constexpr char TakeSequence[] = "\x1B[?2004h\x1B[?7l";
// CAN first ends any escape sequence a signal may have cut short; then
// synchronised update, bracketed paste and no-wrap off, the terminal's own
// colours, its own cursor shape, and the cursor visible.
constexpr char RestoreSequence[] = "\x18\x1B[?2026l\x1B[?2004l\x1B[?7h\x1B[0m\x1B[0 q\x1B[?25h";
constexpr char BelowSequence[] = "\x1B[25;1H\r\n";
constexpr char NextLineSequence[] = "\r\n";

// Signals whose default action ends the process. Each gets the terminal back
// and then ends the process as it would have ended.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,  SIGABRT,
                                 SIGBUS,  SIGFPE,  SIGSEGV, SIGSYS,  SIGXCPU,  SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGPIPE, SIGPROF, SIGVTALRM};

// On a signal's way out, a terminal that reads no more gets this many waits
// of a tenth of a second, all told, to take the bytes that hand it back; then
// the signal acts, the bytes written or not, so that it never waits for ever.
constexpr int SignalWaits = 10;
volatile sig_atomic_t WaitsLeft = 0;

void WriteAll(const char* s, size_t n) {
  while (n) {
    ssize_t done = write(Fd, s, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EAGAIN && WaitsLeft > 0) {
      WaitsLeft = WaitsLeft - 1;
      pollfd room{Fd, POLLOUT, 0};
      poll(&room, 1, 100);
      continue;
    }
    if (done <= 0) return;
    s += done;
    n -= static_cast<size_t>(done);
  }
}

// Async-signal-safe: tcsetattr and write only.
void Restore(int when) {
  if (!Active) return;
  Active = 0;
  tcsetattr(Fd, when, &Saved);
  WriteAll(RestoreSequence, sizeof RestoreSequence - 1);
  if (EndAt == static_cast<sig_atomic_t>(EndPlace::BelowScreen))
    WriteAll(BelowSequence, sizeof BelowSequence - 1);
  else if (EndAt == static_cast<sig_atomic_t>(EndPlace::NextLine))
    WriteAll(NextLineSequence, sizeof NextLineSequence - 1);
}

void Retake() {
  tcsetattr(Fd, TCSANOW, &Raw);
  WriteAll(TakeSequence, sizeof TakeSequence - 1);
  Active = 1;
}

void Wake() {
  int saved = errno;
  char b = 1;
  ssize_t unused = write(WakePipe[1], &b, 1);
  (void)unused;
  errno = saved;
}

void OnResize(int) {
  ResizeSeen = 1;
  Wake();
}

// Within a signal handler, the terminal is written without waiting longer
// than SignalWaits allow; its flags are put back as they were found.
// Async-signal-safe: fcntl only.
class SignalWrites {
 public:
  SignalWrites() : flags_(Fd >= 0 ? fcntl(Fd, F_GETFL) : -1) {
    if (flags_ != -1) fcntl(Fd, F_SETFL, flags_ | O_NONBLOCK);
    WaitsLeft = SignalWaits;
  }
  ~SignalWrites() {
    if (flags_ != -1) fcntl(Fd, F_SETFL, flags_);
    WaitsLeft = 0;
  }
  SignalWrites(const SignalWrites&) = delete;
  SignalWrites& operator=(const SignalWrites&) = delete;

 private:
  int flags_;
};

// Installed with SA_RESETHAND and SA_NODEFER: the raise meets the default
// action at once. What the files hold back goes out first.
void OnEnd(int signal) {
  WriteOutForSignal();
  {
    SignalWrites bounded;
    Restore(TCSANOW);
    WriteHeldDiagnostics();
  }
  raise(signal);
}

void SetHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// A stop (Ctrl-Z from another terminal, kill -TSTP) hands the terminal back
// while the process is stopped and takes it again when it goes on.
void OnStop(int) {
  int saved = errno;
  bool wasActive = Active;
  {
    SignalWrites bounded;
    Restore(TCSANOW);
  }
  SetHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  SetHandler(SIGTSTP, OnStop, SA_RESTART);
  if (wasActive) Retake();
  ResumeSeen = 1;
  Wake();
  errno = saved;
}

// After a stop that could not be caught (SIGSTOP) the shell may have set its
// own modes.
void OnContinue(int) {
  int saved = errno;
  if (Active) tcsetattr(Fd, TCSANOW, &Raw);
  ResumeSeen = 1;
  Wake();
  errno = saved;
}

bool Ignored(int signal) {
  struct sigaction current = {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void InstallHandlers() {
  if (pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0) WakePipe[0] = WakePipe[1] = -1;
  // A signal the caller chose to ignore (nohup, a background job) stays
  // ignored.
  for (int signal : EndingSignals)
    if (!Ignored(signal)) SetHandler(signal, OnEnd, SA_RESETHAND | SA_NODEFER);
  if (!Ignored(SIGTSTP)) SetHandler(SIGTSTP, OnStop, SA_RESTART);
  SetHandler(SIGWINCH, OnResize, SA_RESTART);
  SetHandler(SIGCONT, OnContinue, SA_RESTART);
  HandlersInstalled = true;
}

// Signals held off while the modes change, so a handler never finds them
// half switched.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &Before);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &Before, nullptr); }

 private:
  sigset_t Before;
};

}  // namespace

bool TakeTerminal(int fd, bool keepSignals) {
  if (!isatty(fd)) return false;
  SignalsHeld held;
  if (!Found) {
    if (tcgetattr(fd, &Saved) != 0) return false;
    Found = true;
  }
  Fd = fd;
  Raw = Saved;
  Raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (!keepSignals) Raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  Raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  Raw.c_cflag |= CS8;
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  if (!HandlersInstalled) InstallHandlers();
  Retake();
  return true;
}

void HandBackTerminal() {
  SignalsHeld held;
  Restore(TCSADRAIN);
}

void SetEndPlace(EndPlace place) { EndAt = static_cast<sig_atomic_t>(place); }

int SignalWakeFd() { return WakePipe[0]; }
int SignalWakeWriteFd() { return WakePipe[1]; }

void DrainSignalWake() {
  char drain[64];
  if (WakePipe[0] >= 0)
    while (read(WakePipe[0], drain, sizeof drain) > 0) {
    }
}

TerminalEvents TakeTerminalEvents() {
  TerminalEvents e;
  if (ResizeSeen) {
    ResizeSeen = 0;
    e.Resized = true;
  }
  if (ResumeSeen) {
    ResumeSeen = 0;
    e.Resumed = true;
  }
  return e;
}

void TerminalSize(int fd, int& columns, int& rows) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) size = winsize{};
  columns = size.ws_col;
  rows = size.ws_row;
}

}  // namespace qvx
