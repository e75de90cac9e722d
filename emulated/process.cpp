#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "emulated/diagnostics.h"
#include "emulated/drives.h"
#include "emulated/host_directory.h"
#include "emulated/host_errors.h"
#include "emulated/machine.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace qvx {

namespace {

constexpr char SelfLink[] = "/proc/self/exe";
constexpr int MaxArguments = 64;  // a 126-character command line has at most 63 words

// The running executable's host path, or false.
bool OwnHostPath(char* out) {
  ssize_t n = readlink(SelfLink, out, HostPathMax - 1);
  if (n <= 0) return false;
  out[n] = '\0';
  return true;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The DOS name of a host path below a drive's root, when its names can be
// written in DOS and the whole fits a file name.
bool DosNameBelow(char letter, const char* below, String& out) {
  out.Clear();
  out.Append(static_cast<uint8_t>(letter));
  out.Append(":");
  uint8_t dos[FileName::Capacity()];
  int n = DosFormOfHostName(below, static_cast<int>(std::strlen(below)), dos, FileName::Capacity() - 2);
  if (n < 0) return false;
  for (int i = 0; i < n; ++i) {
    if (dos[i] == '\\' || dos[i] < 32) return false;
    out.Append(dos[i] == '/' ? static_cast<uint8_t>('\\') : dos[i]);
  }
  return true;
}

// The child's side of a start: a signal mask and dispositions of its own
// rather than ours, the directory, the program. Only calls that are safe
// after fork are made; the reason for a failure goes back through the pipe.
[[noreturn]] void RunChild(const char* program, char* const* argv, const char* directory, int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  constexpr int Ours[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
  for (int sig : Ours) signal(sig, SIG_DFL);
  if (chdir(directory) == 0) execve(program, argv, environ);
  int error = errno;
  ssize_t unused = write(report, &error, sizeof error);
  (void)unused;
  _exit(127);
}

}  // namespace

String OwnProgramPath() {
  char exe[HostPathMax];
  String dos;
  if (!OwnHostPath(exe)) return dos;

  // Roots are compared by identity, so a root reached through a symbolic
  // link still counts.
  struct stat roots[26];
  bool mapped[26] = {};
  for (int i = 0; i < 26; ++i) {
    char letter = static_cast<char>('A' + i);
    uint8_t root[] = {static_cast<uint8_t>(letter), ':', '\\'};
    char host[HostPathMax];
    mapped[i] = DriveMapped(letter) && ResolveDosPath(root, 3, true, host) == 0 && stat(host, &roots[i]) == 0;
  }
  // The deepest root above the executable gives the shortest name.
  int length = static_cast<int>(std::strlen(exe));
  for (int cut = length; cut >= 0; --cut) {
    if (cut != 0 && exe[cut] != '/') continue;
    char saved = exe[cut];
    exe[cut] = '\0';
    struct stat here;
    bool known = stat(cut ? exe : "/", &here) == 0;
    exe[cut] = saved;
    for (int i = 0; known && i < 26; ++i) {
      bool same = mapped[i] && roots[i].st_dev == here.st_dev && roots[i].st_ino == here.st_ino;
      if (same && DosNameBelow(static_cast<char>('A' + i), exe + cut, dos)) return dos;
    }
  }
  dos.Assign("@:\\");
  dos.Append(BaseName(exe));
  return dos;
}

bool OwnProgramHostPath(const uint8_t* name, int length, char* hostPath) {
  if (length < 3 || name[0] != '@' || name[1] != ':' || name[2] != '\\') return false;
  char exe[HostPathMax];
  if (!OwnHostPath(exe)) return false;
  const char* base = BaseName(exe);
  int n = static_cast<int>(std::strlen(base));
  // The name may have been cut to the length of a file name.
  int given = length - 3;
  bool cut = length == FileName::Capacity() && given < n;
  if (given != n && !cut) return false;
  for (int i = 0; i < given; ++i)
    if (DosUpper(static_cast<uint8_t>(base[i])) != DosUpper(name[3 + i])) return false;
  std::memcpy(hostPath, SelfLink, sizeof SelfLink);
  return true;
}

void StartProgram(const String& path, const Text<126>& commandLine) {
  // A program start takes 79 characters; a longer path cut there could name
  // some other program, so it names none and the start fails.
  if (path.Size() > FileName::Capacity()) {
    SetIoError(PathNotFound);
    return;
  }
  FileName name = path;
  char program[HostPathMax];
  if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), true, program)) {
    SetIoError(code);
    return;
  }
  struct stat st;
  if (stat(program, &st) != 0) {
    SetIoError(DosErrorFromHost(errno, HostOp::Other));
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    SetIoError(AccessDenied);
    return;
  }

  // The command line becomes the words after the program's own name; there
  // is no shell, so nothing in it is special but the spaces.
  char words[Text<126>::Capacity() + 1];
  commandLine.CopyTo(words, sizeof words);
  char* argv[MaxArguments + 2];
  int argc = 0;
  argv[argc++] = program;
  for (char* p = words; *p && argc <= MaxArguments;) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (!*p) break;
    argv[argc++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  argv[argc] = nullptr;

  char directory[HostPathMax];
  CurrentHostDirectory(directory);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    SetIoError(DosErrorFromHost(errno, HostOp::Other));
    return;
  }
  // While the program runs it owns the terminal, and Ctrl-C is its own, as
  // system() arranges for the shell it starts.
  struct sigaction ignore = {}, oldInt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  Host* host = Pc().TheHost;
  if (host) host->Suspend();

  pid_t child = fork();
  if (child == 0) RunChild(program, argv, directory, report[1]);
  close(report[1]);
  int error = 0;
  if (child < 0) {
    error = errno;
  } else {
    ssize_t got;
    do {
      got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof error)) error = 0;
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);

  if (host) host->Resume();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  // A file the host cannot run as a program is refused like one that may not
  // be run.
  if (error) SetIoError(error == ENOEXEC ? uint16_t{AccessDenied} : DosErrorFromHost(error, HostOp::Other));
}

void EndProgram(int exitCode) {
  FinishMachine();
  HoldDiagnostics(false);
  _exit(exitCode);
}

}  // namespace qvx
