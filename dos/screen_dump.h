// The screen dump on DOS: with QVX_SCREEN_DUMP=FILE in the environment, the
// screen as it shows at every way out is written to FILE, as 4004 bytes: the
// 4000 bytes of the text page at B800h, then the BIOS cursor's column and row
// (1-based) and its type's start and end lines, one byte each. The tests turn it
// into the emulated PC's text form (tests/dos/dump_text.cpp).
#pragma once

namespace qvx::dos {

constexpr int ScreenDumpBytes = 4004;

// Writes the dump when one was asked for, a name without a full path in the
// directory current at the start, which the way out makes current again
// first; it never stops the program.
void WriteScreenDump();

}  // namespace qvx::dos
