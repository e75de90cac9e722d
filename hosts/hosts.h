// The hosts of the emulated machine. Each lives in its own file;
// StartPlatform picks one of the first two.
#pragma once

#include "emulated/machine.h"

namespace qvx {

// Standard output is not a terminal: nothing is shown, keys come from
// standard input one at a time, and the clock is virtual.
Host& HeadlessHost();
// Standard output is a terminal: the screen is drawn in it, keys come from it
// in raw mode, the retrace runs in real time.
Host& TerminalHost();
// Nobody at the screen or the keyboard: nothing is shown, the keys are the
// given text (decoded as piped keys are, and typed one at a time; it must
// outlive the run), the clock is virtual and no program is started.
Host& ScriptedHost(const char* keys);

}  // namespace qvx
