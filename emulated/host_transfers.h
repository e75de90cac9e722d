// The host transfers behind the DOS file calls. A DOS program reads and
// writes in small pieces (128-byte text buffers, 2 KB records); the host is
// fastest in large ones. So a regular file that the layer alone holds open is
// read ahead and written behind in transfers of TransferBytes, and its
// position and size are kept here rather than asked of the host. Each call is
// still answered as the host would answer it at that moment:
// - a write is held back only when the whole transfer it joins is certain to
//   fit (the free space, the file-size limit and the quotas known, with a
//   margin) and its room is reserved on the disk (fallocate, where the file
//   system has it), so that other writers cannot take it meanwhile;
//   otherwise it goes to the host at once and fails where it would;
// - a held-back write that fails all the same (an I/O error) is reported at
//   the place of the last write call checked, and nothing more is written
//   to that file, so the disk holds a clean prefix of it;
// - a read-ahead that fails is dropped, and the call reads its own bytes, so a
//   bad spot is reported by the call that needs it;
// - what is held back goes out before another file is opened, created or a
//   program started, when the file is closed, and on every way out; a write
//   that fails then leaves its code pending for that call.
// Any other file (a device, a pipe, a file opened twice) is read and written
// as each call comes, at the host's own file position.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/files.h"

namespace qvx {

constexpr int64_t TransferBytes = int64_t{1} << 20;

// A file just opened by the layer: st is its status, writable whether it was
// opened for writing, emptied whether it was created or truncated to 0.
void NoteOpened(int fd, const struct stat& st, bool writable, bool emptied);
// Before the file is closed: writes out what it holds back, gives back the
// room reserved for more, and forgets it. The last ownBytes written belong
// to the close itself (a text file's last buffer).
void NoteClosing(int fd, int64_t ownBytes = 0);

// Reads until n bytes or the end of the file from its position, which moves
// past what was read. once: a single host read, as a text buffer's refill
// makes (a regular file gives as much as it has either way). Returns 0 or
// the DOS code of a failure; got counts the bytes read before it.
uint16_t ReadFile(int fd, uint8_t* p, int64_t n, int64_t& got, bool once);
// Writes all n bytes at the file's position. Returns 0, or the DOS code when
// the host took fewer (101 for a full disk or the file-size limit). After a
// held-back write of the file failed, nothing more is written to it and
// each write returns that failure's code.
uint16_t WriteFile(int fd, const uint8_t* p, int64_t n);
// The position and the size in bytes; false, with errno set, when the host
// cannot tell.
bool SetFilePosition(int fd, int64_t at);
bool FilePosition(int fd, int64_t& at);
bool FileSize(int fd, int64_t& size);

// For CopyChars: moves whole 128-byte buffers (at most `most` bytes) from
// one file to the other as text-buffer refills and write-outs would move
// them, as long as every refill comes from the first file's read-ahead and
// every write-out joins the second's held-back transfer, so that none could
// fail. fromBuffer is the reading file's buffer, all of it used up;
// toBuffer holds the writing file's toFill bytes not yet written out. Both
// are left as the refills and write-outs leave them. Returns the bytes moved.
int64_t MoveWholeBuffers(int fromFd, uint8_t* fromBuffer, int toFd, uint8_t* toBuffer, int toFill,
                         int64_t most);

// Writes out what every file holds back.
void WriteOutAllFiles();
// From StartMachine: the signals that end the process at another's request
// (SIGTERM, SIGHUP and their kind) first write out what every file holds
// back, then end it as they would have. A signal that already has a handler
// keeps it, and that handler calls WriteOutForSignal itself (the terminal
// host's does); an ignored one stays ignored.
void WriteOutOnEndingSignals();
// Async-signal-safe: writes out what every file holds back, by offset, so a
// transfer that was being written when the signal came is merely written
// again.
void WriteOutForSignal();

}  // namespace qvx
