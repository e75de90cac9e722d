// The options the installer answers on Linux: --help, --version, --list and
// --check, one at a time, and --target DIR, which installs (target_install.h).
// The DOS program takes none, so they live here, beside the Linux entry
// point; the answers touch neither the screen nor the drives.
#pragma once

namespace qvx {

// The directory of a command line that is exactly --target DIR (or
// --target=DIR), or null.
const char* TargetDirectory(int argc, char** argv);

// Answers the command line (at least one argument, not a whole --target
// DIR) and returns the exit code: 0, 1 when a check fails or the
// installer's file cannot be read, 2 for an unknown option, a --target
// without its directory or an argument that is none. Never starts an
// install.
int AnswerInstallerOptions(int argc, char** argv);

}  // namespace qvx
