// The lines the emulated PC writes for its user beside the DOS screen: on
// standard error, or appended to the file QVX_LOG names. While the terminal
// host owns the screen they wait in a fixed buffer and are written once the
// terminal is handed back, so that they never land in the middle of the
// screen.
#pragma once

#include <cstddef>

#include "platform/message_line.h"

namespace qvx {

// Writes all n bytes to fd, again after an interrupted write. False, errno
// set (ENOSPC when the host took nothing), when fd takes not all of them.
bool WriteWhole(int fd, const char* text, size_t n);

// How an option's answer on standard output ended: 0 when written; else the
// line "NAME: cannot write standard output: REASON" on standard error and
// 1, so that an answer a full disk or a closed pipe took is never lost
// unseen. errno holds the reason of the failed write.
int AnsweredOnStandardOutput(const char* name, bool written);

// Opens /dev/null onto each of the three standard descriptors that is closed,
// so that nothing opened later takes one of their numbers and receives what
// was meant for them. First thing at start, before any other open.
void GuardStandardDescriptors();

// Opens the file that a variable names (QVX_LOG, QVX_SCREEN_DUMP) for
// writing, created when missing, with flags besides (O_APPEND, O_TRUNC),
// without ever waiting: a FIFO or a socket is refused, read at its other end
// or not. Returns the descriptor, or -1 with why set to the reason.
int OpenNamedFile(const char* path, int flags, const char*& why);

// Where the lines go: the file logFile names, opened for appending (created
// when missing), or standard error when it is null or empty. A log file
// that cannot be opened is said so on standard error, where the lines then
// go.
void StartDiagnostics(const char* logFile);

// Writes the line, the program's name and ": " before it and a newline
// after it; held while holding is on. A held line that no longer fits the
// buffer is counted and left out, and the count is written with the rest.
void Diagnose(const MessageLine& line);

// On while the terminal host shows the screen: lines for a terminal wait
// (those for a file never do); turning it off writes what waits. The end of the program turns it off once the
// terminal is handed back and its last words are written.
void HoldDiagnostics(bool hold);
// Writes what waits, from a signal handler that ends the process: write(2)
// only.
void WriteHeldDiagnostics();

}  // namespace qvx
