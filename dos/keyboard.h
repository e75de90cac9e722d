// Keys and Ctrl-Break on DOS. From the console, keys come from the keyboard
// BIOS; when standard input is a file or a device other than the console,
// they come from it, decoded like a terminal's bytes and typed one at a time
// by the rules of the emulated PC's headless host, so one key file drives
// both platforms alike.
#pragma once

namespace qvx::dos {

// Looks at what standard input is.
void StartKeyboard();
// Raises the Ctrl-Break that an interrupt handler noted since the last call.
void PollBreak();
// Ctrl-Break as the BIOS gives it: the waiting keys are dropped, a key of
// code 0 and scan code 0 waits, the break is pending.
void RaiseBreak();
// When a Ctrl-Break is pending, ends the program as DOS does: the waiting
// keys are dropped, "^C" and a line end are written, the exit code is 255.
void HonourBreak();

}  // namespace qvx::dos
