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
#include "emulated/host_transfers.h"
#include "emulated/machine.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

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
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  for (int sig : Ours) sigaction(sig, &byDefault, nullptr);
  if (chdir(directory) == 0) execve(program, argv, environ);
  int error = errno;
  ssize_t unused = write(report, &error, sizeof error);
  (void)unused;
  _exit(127);
}

// The host file of the program that the path names: 0, or the error code
// of a start that fails before anything runs.
uint16_t FindProgram(const String& path, char* program) {
  // A program start takes 79 characters; a longer path cut there could name
  // some other program, so it names none and the start fails.
  if (path.Size() > FileName::Capacity()) return PathNotFound;
  FileName name = path;
  if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), true, program)) return code;
  struct stat st;
  if (fstatat(AT_FDCWD, program, &st, 0) != 0) return DosErrorFromHost(errno, HostOp::Other);
  return S_ISREG(st.st_mode) ? 0 : uint16_t{AccessDenied};
}

// The command line becomes the words after the program's own name: at most
// max, each ended in place, then a null. There is no shell, so nothing in it
// is special but the spaces.
void SplitWords(char* line, char** words, int max) {
  int count = 0;
  for (char* p = line; *p && count < max;) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  words[count] = nullptr;
}

// The parent's side of a start: waits for the child to report a failed exec
// (the pipe closes without a word when the program runs), then for its end.
int AwaitChild(pid_t child, int report) {
  int error = 0;
  ssize_t got;
  do {
    got = read(report, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof error)) error = 0;
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return error;
}

// Runs the program to its end. The host's error number when it could not be
// started, 0 when it ran, whatever its exit code.
int RunToEnd(const char* program, char* const* argv, const char* directory) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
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
  int error = child < 0 ? errno : 0;
  close(report[1]);
  if (child > 0) error = AwaitChild(child, report[0]);
  close(report[0]);

  if (host) host->Resume();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return error;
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
    mapped[i] = DriveMapped(letter) && ResolveDosPath(root, 3, true, host) == 0 &&
                fstatat(AT_FDCWD, host, &roots[i], 0) == 0;
  }
  // The deepest root above the executable gives the shortest name.
  int length = static_cast<int>(std::strlen(exe));
  for (int cut = length; cut >= 0; --cut) {
    if (cut != 0 && exe[cut] != '/') continue;
    char saved = exe[cut];
    exe[cut] = '\0';
    struct stat here;
    bool known = fstatat(AT_FDCWD, cut ? exe : "/", &here, 0) == 0;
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

String OwnProgramPathOnDrive() {
  String path = OwnProgramPath();
  char exe[HostPathMax];
  if (!path.StartsWith(String("@:")) || !OwnHostPath(exe)) return path;
  char* slash = std::strrchr(exe, '/');
  if (!slash) return path;
  // The host root keeps its slash; any other directory drops it.
  slash[slash == exe ? 1 : 0] = '\0';
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if (DriveMapped(letter)) continue;
    MapDrive(letter, exe);
    String named;
    named.Append(static_cast<uint8_t>(letter));
    named.Append(":\\");
    named.Append(path.Chars + 3, path.Size() - 3);
    return named;
  }
  return path;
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
  if (!Pc().TheHost->StartsPrograms()) return;
  char program[HostPathMax];
  if (uint16_t code = FindProgram(path, program)) {
    SetIoError(code);
    return;
  }
  char words[Text<126>::Capacity() + 1];
  commandLine.CopyTo(words, sizeof words);
  char* argv[MaxArguments + 2];
  argv[0] = program;
  SplitWords(words, argv + 1, MaxArguments);
  char directory[HostPathMax];
  CurrentHostDirectory(directory);
  // The program sees every file as this one has written it.
  WriteOutAllFiles();
  // A file the host cannot run as a program is refused like one that may not
  // be run.
  if (int error = RunToEnd(program, argv, directory))
    SetIoError(error == ENOEXEC ? uint16_t{AccessDenied} : DosErrorFromHost(error, HostOp::Other));
}

void EndProgram(int exitCode) {
  FinishMachine();
  HoldDiagnostics(false);
  _exit(exitCode);
}

}  // namespace qvx
