// The keyboard's side of Ctrl-Break, for the console services and the hosts:
// SIGINT and a typed Ctrl-C stand for it, and the next console write or key
// read ends the program.
#pragma once

namespace qvx {

// Makes SIGINT a Ctrl-Break: the process's one handler for it notes the
// signal in the machine and wakes the descriptor given to WakeOnInterrupt.
// Whoever looks first raises the break, outside the handler: the keyboard,
// the console, or a host that was asleep.
void CatchInterrupt();
// A descriptor that the handler writes a byte to, so that a host asleep in a
// poll wakes for the signal even when it came just before the poll; -1 for
// none.
void WakeOnInterrupt(int fd);
// Takes a SIGINT noted since the last call: true once per signal.
bool TakeInterrupt();
// Raises the Ctrl-Break for a SIGINT noted since the last call.
void PollInterrupt();
// When a Ctrl-Break is pending, ends the program as DOS does: the waiting keys
// are dropped, "^C" and a line end are written, and the exit code is 255.
void HonourBreak();

}  // namespace qvx
