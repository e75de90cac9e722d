/*
 * Turns a command line with at least one argument into plain text and an exit code. One known
 * option by itself is answered on standard output, and the outcome of that write decides the code.
 * Everything else builds a single message that names the offending argument, adds a pointer to
 * --help, and goes to standard error with code 2.
 */
#include "tools/qvx-info/viewer_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emulated/diagnostics.h"
#include "platform/message_line.h"

namespace qvx::info {

namespace {

constexpr char Help[] =
    "Usage: qvx-info [OPTION]\n"
    "\n"
    "The information viewer of a QVX package: it lists the text files of its own\n"
    "folder with their sizes and first lines and shows them one at a time, on the\n"
    "DOS screen in this terminal. The installer starts it from the destination's\n"
    "DOCS folder at the end of an install.\n"
    "\n"
    "Keys: Up, Down, PgUp, PgDn, Home and End choose, a letter jumps to the next\n"
    "name beginning with it, Enter reads the file (the same keys scroll it), Esc\n"
    "goes back, and Esc in the list ends the viewer.\n"
    "\n"
    "Options:\n"
    "  --version   show the version\n"
    "  -h, --help  show this help\n"
    "\n"
    "Environment:\n"
    "  QVX_DRIVE_x=DIR       drive x: is the host directory DIR; without it, C: is\n"
    "                        the directory the viewer starts in\n"
    "  QVX_SCREEN_DUMP=FILE  write the final screen to FILE on every way out\n"
    "  QVX_LOG=FILE          append why the viewer stopped to FILE, instead of\n"
    "                        standard error\n"
    "\n"
    "Exit codes: 0 ended with Esc; 2 to 161 the DOS error code of a failed\n"
    "operation; 255 Ctrl-Break. With an option: 0, 1 when the answer cannot be\n"
    "written, or 2 for a wrong one.\n";

int Answer(const char* text, size_t length) {
  // The code comes from the result of the write, so a text that did not get out whole can be told
  // from one that did.
  return AnsweredOnStandardOutput("qvx-info", WriteWhole(STDOUT_FILENO, text, length));
}

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

int AnswerViewerOptions(int argc, char** argv) {
  // With argc 1 this would be the null pointer that ends argv, and option[0] below would read
  // through it.
  const char* option = argv[1];
  constexpr char Version[] = "qvx-info " QVX_VERSION "\n";
  if (argc == 2 && (Is(option, "--help") || Is(option, "-h"))) {
    // sizeof counts the literal's closing zero, which must not be printed. This works because Help
    // is an array; for a pointer it would give the pointer's size.
    return Answer(Help, sizeof Help - 1);
  }
  if (argc == 2 && Is(option, "--version")) return Answer(Version, sizeof Version - 1);
  MessageLine wrong;
  // The count is tested first, so "--help --version" is refused for its second argument although
  // both options are known.
  if (argc > 2)
    wrong.Add("qvx-info: one option at a time; one too many: '").Add(argv[2]).Add("'");
  else if (option[0] == '-')
    wrong.Add("qvx-info: unknown option '").Add(option).Add("'");
  else
    wrong.Add("qvx-info: unexpected argument '").Add(option).Add("'; the viewer shows its own folder");
  wrong.Add("\nTry 'qvx-info --help'.\n");
  WriteWhole(STDERR_FILENO, wrong.Chars(), static_cast<size_t>(wrong.Size()));
  return 2;
}

}  // namespace qvx::info
