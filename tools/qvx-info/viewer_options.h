// What the viewer answers on its command line on Linux: --help and
// --version, each alone; anything else is a mistake. The installer starts the
// viewer without arguments, and the DOS program reads none, so this lives
// beside the Linux program only.
#pragma once

namespace qvx::info {

// Answers the command line (at least one argument) before the platform
// starts, so that the answer is plain text and the screen stays untouched,
// and returns the exit code: 0, or 2 for a wrong command line.
int AnswerViewerOptions(int argc, char** argv);

}  // namespace qvx::info
