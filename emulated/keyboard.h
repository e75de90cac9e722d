// The keyboard's side of Ctrl-Break, for the console services: SIGINT and a
// typed Ctrl-C stand for it, and the next console write or key read ends the
// program.
#pragma once

namespace qvx {

// Makes SIGINT a Ctrl-Break. The handler only notes the signal; the next
// console or keyboard call raises the break, outside the handler.
void CatchInterrupt();
// Raises the Ctrl-Break for a SIGINT noted since the last call.
void PollInterrupt();
// When a Ctrl-Break is pending, ends the program as DOS does: the waiting keys
// are dropped, "^C" and a line end are written, and the exit code is 255.
void HonourBreak();

}  // namespace qvx
