// The two hosts that can show the emulated machine. Each lives in its own
// file; StartMachine picks one.
#pragma once

#include "emulated/machine.h"

namespace qvx {

// Standard output is not a terminal: nothing is shown, keys come from
// standard input one at a time, and the clock is virtual.
Host& HeadlessHost();
// Standard output is a terminal: the screen is drawn in it, keys come from it
// in raw mode, the retrace runs in real time.
Host& TerminalHost();

}  // namespace qvx
