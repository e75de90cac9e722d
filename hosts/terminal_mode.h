// Taking the terminal over for the emulated screen and handing it back as it
// was found, on every way out: the normal end, a stop, a started program, and
// signals that end or stop the process.
#pragma once

#include <cstdint>

namespace qvx {

// Why a wait on the terminal was woken by a signal. Set by the handlers, taken
// by the host outside them. SIGINT is the machine's (CatchInterrupt), which
// wakes the same pipe.
struct TerminalEvents {
  bool Resized = false;  // SIGWINCH
  bool Resumed = false;  // continued after a stop: repaint, modes are back
};

// Saves the terminal's modes on fd and puts it in raw mode: no echo, no line
// editing, bytes as they arrive. keepSignals leaves Ctrl-C to raise SIGINT
// (keys then come from elsewhere). Turns on bracketed paste and turns off
// line wrap. Installs the signal handlers the first time. Returns false when
// fd is not a terminal.
bool TakeTerminal(int fd, bool keepSignals);
// Where the cursor is left when the terminal is handed back, so that the
// shell's prompt or a message follows what is on it.
enum class EndPlace : uint8_t {
  BelowScreen,  // the line under the 80x25 screen
  NextLine,     // the start of the next line (after the notice to enlarge)
  Here,         // where it is (another program's screen is showing)
};
// Where a handler leaves the cursor if a signal ends or stops the process.
void SetEndPlace(EndPlace place);
// Back to the saved modes and the terminal's own colours and cursor, the
// cursor left at the end place.
void HandBackTerminal();

// The read end of a pipe that the handlers write a byte to, so that a poll
// wakes for a signal that came just before it; -1 before TakeTerminal.
int SignalWakeFd();
// Its write end, for a handler installed elsewhere; -1 before TakeTerminal.
int SignalWakeWriteFd();
// Empties that pipe; called when a poll finds it readable.
void DrainSignalWake();
// Takes the events noted since the last call.
TerminalEvents TakeTerminalEvents();

// The terminal's size; 0 when unknown.
void TerminalSize(int fd, int& columns, int& rows);

}  // namespace qvx
