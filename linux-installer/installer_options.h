// The options the installer answers on Linux: --help, --version, --list and
// --check, one at a time. The DOS program takes none, so they live here,
// beside the Linux entry point, and touch neither the screen nor the drives.
#pragma once

namespace qvx {

// Answers the command line (at least one argument) and returns the exit
// code: 0, 1 when a check fails or the installer's file cannot be read, 2
// for an unknown option or an argument that is none. Never starts an
// install.
int AnswerInstallerOptions(int argc, char** argv);

}  // namespace qvx
