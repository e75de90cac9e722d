// Runs a piece of a program to its end in a child process (a death test), for
// tests of how it ends: with which exit code, and on which screen, read back
// from the screen dump it writes on its way out.
#pragma once

#include <functional>

#include "tests/support/screen_dump_file.h"

namespace qvx::testing {

// The program must end with exitCode; one that returns instead fails the
// test. The screen is unread (Read false) when the child wrote no dump.
ScreenDumpFile ScreenAtExit(const std::function<void()>& program, int exitCode);

}  // namespace qvx::testing
