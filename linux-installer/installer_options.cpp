/*
 * Answers the installer's command line on Linux and turns the outcome into an exit code.
 * TargetDirectory is asked first; a command line it declines goes to AnswerInstallerOptions, which
 * rejects malformed input through Usage before it answers anything. Help and version text is
 * gathered in a MessageLine and written to standard output, and whether that write succeeded
 * decides the exit code. The list and check answers are left to the readback functions, which are
 * handed the running program's own file.
 */
#include "linux-installer/installer_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emulated/diagnostics.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "installer/package/payload_crc.h"
#include "platform/message_line.h"
#include "readback/installer_report.h"

namespace qvx {

namespace {

// Exit code for a command line that is itself wrong, kept apart from the 1 of a failed check.
constexpr int Wrong = 2;

// Begins with a space because the program's name is written directly before it. It is an array,
// not a pointer, so that sizeof gives its length.
constexpr char HelpBody[] =
    " [OPTION]\n"
    "\n"
    "The installer of a QVX package. Run without arguments, it shows its screen,\n"
    "asks for a destination directory, unpacks the package's files there and\n"
    "starts the package's information viewer, as the DOS program does.\n"
    "\n"
    "Keys: type a DOS path such as C:\\QVX into the field and press Enter (a\n"
    "missing directory is made when its parent exists); a key at the release\n"
    "banner starts unpacking, a key at the end starts the viewer, where Esc\n"
    "leaves. Ctrl-C is Ctrl-Break: the installer stops with exit code 255.\n"
    "\n"
    "Options:\n"
    "  --target DIR  install into the host directory DIR (made when its parent\n"
    "                exists) with no screen, no keys and no viewer; the temp\n"
    "                archive is made in DIR's parent and erased at the end\n"
    "  --list        show the package table, the release information and the\n"
    "                payload\n"
    "  --check       check that the package is consistent and its payload intact\n"
    "  --version     show the version of the installer program and the release\n"
    "  -h, --help    show this help\n"
    "\n"
    "Environment:\n"
    "  QVX_DRIVE_x=DIR       drive x: is the host directory DIR; without it, C: is\n"
    "                        the directory the installer starts in (QVX_DRIVE_C=/\n"
    "                        makes it the host root)\n"
    "  QVX_SCREEN_DUMP=FILE  write the final screen to FILE on every way out\n"
    "  QVX_LOG=FILE          append why a destination was refused or the installer\n"
    "                        stopped to FILE, instead of standard error\n"
    "\n"
    "When standard output is not a terminal, nothing is drawn and the keys come\n"
    "from standard input, one at a time.\n"
    "\n"
    "Exit codes: 0 installed (or an empty payload); 2 to 161 the DOS error code\n"
    "of a failed operation, with \"Runtime error NNN at XXXX:YYYY.\" on standard\n"
    "output and the reason on standard error; 255 Ctrl-Break. With an option: 0,\n"
    "1 when a check fails, the file cannot be read or the answer cannot be\n"
    "written, 2 for a wrong option.\n"
    "--target exits as a run without arguments, and with 3 (or the code of the\n"
    "host's error) for a DIR it refuses before writing anything.\n";

bool Write(int fd, const MessageLine& line) {
  return WriteWhole(fd, line.Chars(), static_cast<size_t>(line.Size()));
}

// The result points into path and lives as long as it does; a path without a slash comes back
// whole.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Builds two lines, such as "setup: unknown option '--foo'" and "Try 'setup --help'."; after
// follows the closing quote. The write's result is dropped because the exit code is Wrong either
// way.
int Usage(const char* name, const char* what, const char* argument, const char* after = "") {
  MessageLine line;
  line.Add(name).Add(": ").Add(what).Add(" '").Add(argument).Add("'").Add(after);
  Write(STDERR_FILENO, line.Add("\nTry '").Add(name).Add(" --help'.\n"));
  return Wrong;
}

// Returns the line, so that calls can nest and the innermost text is added first.
template <int N>
MessageLine& AddText(MessageLine& line, const Text<N>& text) {
  return line.Add(reinterpret_cast<const char*>(text.Chars), text.Size());
}

int Version(const char* name) {
  MessageLine line;
  line.Add(name).Add(" (QVX installer) ").Add(QVX_VERSION).Add("\n");
  ReleaseInfoRecord release = ReleaseInfo();
  Text<ReleaserCapacity> releaser = DecodeReleaserName(release.ReleaserName);
  // Without a releaser name the whole second line is left out, date and time included.
  if (!releaser.Empty()) {
    AddText(line.Add("package released by "), releaser).Add(" on ");
    AddText(AddText(line, release.ReleaseDate).Add(" at "), release.ReleaseTime).Add("\n");
  }
  return AnsweredOnStandardOutput(name, Write(STDOUT_FILENO, line));
}

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

// The count is tested before argv[2] is read. An empty directory gives null, so "--target=" ends
// as a usage error. The result points into argv: "--target=/srv/q" gives "/srv/q", past the nine
// characters of the prefix.
const char* TargetDirectory(int argc, char** argv) {
  if (argc == 3 && Is(argv[1], "--target") && argv[2][0] != '\0') return argv[2];
  if (argc == 2 && std::strncmp(argv[1], "--target=", 9) == 0 && argv[1][9] != '\0') return argv[1] + 9;
  return nullptr;
}

// Reads argv[1] without testing argc, so the caller must have seen an argument. The option's name
// is judged before the number of arguments: "--foo --list" is reported as an unknown option, not
// as one too many.
int AnswerInstallerOptions(int argc, char** argv) {
  // Before anything is opened: the report must not reach a file that took a
  // closed standard descriptor's number.
  GuardStandardDescriptors();
  const char* name = BaseName(argv[0]);
  const char* option = argv[1];
  // Only the forms that TargetDirectory declined arrive here, so each of them is an error.
  if (Is(option, "--target") || std::strncmp(option, "--target=", 9) == 0) {
    // Index 8 is the character after "--target". "--target=a b" has its directory already and b is
    // one too many, while "--target" with an empty second argument still lacks one.
    if (argc > 3 || (argc == 3 && option[8] == '='))
      return Usage(name, "one option at a time; one too many:", argv[argc - 1]);
    return Usage(name, "option needs a directory:", option,
                 "; --target DIR installs into the host directory DIR");
  }
  bool known = Is(option, "--help") || Is(option, "-h") || Is(option, "--version") || Is(option, "--list") ||
               Is(option, "--check");
  if (!known && option[0] == '-') return Usage(name, "unknown option", option);
  // An empty argument also ends here, as it does not begin with a dash.
  if (!known)
    return Usage(name, "unexpected argument", option, "; the installer takes no arguments, only an option");
  if (argc > 2) return Usage(name, "one option at a time; one too many:", argv[2]);

  if (Is(option, "--help") || Is(option, "-h")) {
    // The && keeps the order, usage line first, and skips the body when that line could not be
    // written. The 1 taken off leaves out the terminating zero.
    return AnsweredOnStandardOutput(name, Write(STDOUT_FILENO, MessageLine().Add("Usage: ").Add(name)) &&
                                              WriteWhole(STDOUT_FILENO, HelpBody, sizeof HelpBody - 1));
  }
  if (Is(option, "--version")) return Version(name);
  // The report reads the program's own file, whatever name it was started
  // by, and finds the block by the signature the block itself holds.
  readback::ReportSetting setting = {name, STDOUT_FILENO, STDERR_FILENO, PayloadCrc, Package().Signature};
  // Linux's link to the running executable, which opens even when argv[0] is a bare name found
  // through PATH.
  constexpr const char* Self = "/proc/self/exe";
  if (Is(option, "--list")) return readback::ListInstaller(argv[0], Self, setting);
  // Only --check is left at this point. An option added to known needs its own branch above, or it
  // would run the check.
  return readback::CheckInstaller(argv[0], Self, setting);
}

}  // namespace qvx
