#include "emulated/diagnostics.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qvx {

namespace {

constexpr int HeldCapacity = 8192;

int LogFd = STDERR_FILENO;
bool Holding = false;
char Held[HeldCapacity];
// Grows only after a whole line is in place, so that a signal handler that
// writes the buffer never sees half a line.
volatile int HeldLength = 0;
int LeftOut = 0;

// A pipe nobody reads any more loses the lines; it must not end the program
// by SIGPIPE, whose exit code would hide the one the program ends with.
void WriteAll(int fd, const char* s, int n) {
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  WriteWhole(fd, s, static_cast<size_t>(n));
  sigaction(SIGPIPE, &before, nullptr);
}

// The line as it is written: the program's name first, a newline last.
MessageLine Framed(const MessageLine& line) {
  MessageLine out;
  out.Add(program_invocation_short_name).Add(": ").Add(line.Chars(), line.Size());
  // The newline must survive a cut.
  if (out.Size() == MessageLine::Capacity) {
    MessageLine cut;
    cut.Add(out.Chars(), MessageLine::Capacity - 1);
    out = cut;
  }
  return out.Add("\n");
}

}  // namespace

bool WriteWhole(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, text, n);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) errno = ENOSPC;
    if (done <= 0) return false;
    text += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

int AnsweredOnStandardOutput(const char* name, bool written) {
  if (written) return 0;
  MessageLine line;
  line.Add(name).Add(": cannot write standard output: ").Add(std::strerror(errno)).Add("\n");
  WriteWhole(STDERR_FILENO, line.Chars(), static_cast<size_t>(line.Size()));
  return 1;
}

void GuardStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since those below are open.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int OpenNamedFile(const char* path, int flags, const char*& why) {
  constexpr const char* Fifo = "it is a FIFO or a socket, which is never written to or waited on";
  int fd = open(path, flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    why = errno == ENXIO ? Fifo : std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    why = Fifo;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    why = std::strerror(errno);
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

void StartDiagnostics(const char* logFile) {
  LogFd = STDERR_FILENO;
  if (!logFile || !*logFile) return;
  const char* why = nullptr;
  int fd = OpenNamedFile(logFile, O_APPEND, why);
  if (fd >= 0) {
    LogFd = fd;
    return;
  }
  MessageLine line;
  line.Add("QVX_LOG: cannot open ").Add(logFile).Add(": ").Add(why);
  line.Add("; these lines go to standard error");
  Diagnose(line);
}

void Diagnose(const MessageLine& line) {
  MessageLine framed = Framed(line);
  // Only a terminal can be the one the screen is drawn on; a file takes each
  // line at once, in the order things happened.
  if (!Holding || !isatty(LogFd)) {
    WriteAll(LogFd, framed.Chars(), framed.Size());
    return;
  }
  int at = HeldLength;
  if (at + framed.Size() > HeldCapacity) {
    ++LeftOut;
    return;
  }
  std::memcpy(Held + at, framed.Chars(), static_cast<size_t>(framed.Size()));
  HeldLength = at + framed.Size();
}

void HoldDiagnostics(bool hold) {
  if (!hold && Holding) {
    WriteHeldDiagnostics();
    if (LeftOut) {
      MessageLine line;
      line.AddNumber(LeftOut).Add(LeftOut == 1 ? " more line was" : " more lines were").Add(" left out");
      LeftOut = 0;
      Holding = false;
      Diagnose(line);
    }
  }
  Holding = hold;
}

void WriteHeldDiagnostics() {
  int n = HeldLength;
  HeldLength = 0;
  WriteAll(LogFd, Held, n);
}

}  // namespace qvx
