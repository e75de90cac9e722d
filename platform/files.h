// Files of records and streams of characters on the DOS drives. Every
// operation leaves its error code pending (runtime_error.h); the caller checks.
// A file holds the DOS name it was bound to, resolved against the current
// directory at each open, create, erase and rename. A file with the read-only
// attribute is not emptied, written or erased (5). An operation on a file that
// is not open is 6.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace qvx {

using FileName = Text<79>;

// Both kinds of file have a constructor of their own, so that a file is set
// up member by member: the implicit one is a constant expression, which the
// compiler copies into place from a zero-filled constant of the whole file,
// carried in the DOS image once for each source file that makes one.
struct RecordFile {
  RecordFile() {}
  int Handle = -1;
  uint16_t RecordSize = 1;  // 1 or 2 bytes, fixed when opened
  FileName Name;
};

constexpr int CharBufferSize = 128;

struct CharFile {
  CharFile() {}
  int Handle = -1;
  bool Writing = false;
  bool AtEnd = false;
  uint16_t Fill = 0;  // bytes in Buffer
  uint16_t Next = 0;  // next byte to read
  FileName Name;
  uint8_t Buffer[CharBufferSize] = {};
};

// An existing file at position 0. Its files are only read, so it is opened
// read-only; a name that cannot be opened gives 2, 3 or 5.
void OpenRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize);
// A new or emptied file for reading and writing. A read-only file gives 5.
// Names ending in .EXE, .COM or .BAT are created executable.
void CreateRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize);
// A temp file of the program's own, made as CreateRecordFile makes a file but
// never written through another name: a link at its name, a file that
// another name shares or anything but a file there is 5 and stays as it is.
// Links on the way to it are followed like any others.
void CreateTempRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize);
// Sets the position to n records; past the end too.
void SeekRecord(RecordFile& f, int32_t n);
// Whole records in the file; the position stays.
int32_t RecordCount(RecordFile& f);
// The same two in 64 bits, for a program that reads whatever files it finds
// (the viewer): a drive's file may be far larger than 2 GiB.
void SeekLongRecord(RecordFile& f, int64_t n);
int64_t LongRecordCount(RecordFile& f);
// Position in whole records.
int32_t RecordPosition(RecordFile& f);
// True at or past the end.
bool RecordFileAtEnd(RecordFile& f);
// One read of count records. got receives the whole records read, a trailing
// part of a record consumed but not counted; without got, a short read is 100.
// A negative count reads nothing (and is short without got).
void ReadRecords(RecordFile& f, void* buffer, int32_t count, int32_t* got = nullptr);
// One write of count records; a short write (a full disk) is 101.
void WriteRecords(RecordFile& f, const void* buffer, int32_t count);
void CloseFile(RecordFile& f);
// A block of memory for copying long runs of records in few transfers. It may
// lie outside the program's own data, so only these calls reach it. Its size
// in bytes; 0 where the platform keeps none.
int32_t CopyBlockBytes();
// Reads count records into the block from its start: true when all of them
// came. Otherwise nothing is pending and the position is where it was, so the
// caller can read the same records again into a buffer of its own and fail
// where it always would.
bool ReadRecordsIntoCopyBlock(RecordFile& f, int32_t count);
// Writes the block's first count records as WriteRecords writes a buffer.
void WriteRecordsFromCopyBlock(RecordFile& f, int32_t count);
// The reflected CRC register after count bytes of the block from offset at,
// taken where they lie with tables (tables[n][b]: the CRC step of byte b
// followed by n zero bytes) or tables of the platform's own made from them.
// The bytes may be changed by it: take it once they have been written.
uint32_t CrcOfCopyBlock(const uint32_t (&tables)[4][256], uint32_t reg, int32_t at, int32_t count);
// Take a closed file. Renaming onto an existing name is 5 and never replaces
// it; onto another drive 17. A renamed file is bound to its new name.
void EraseFile(RecordFile& f);
void RenameFile(RecordFile& f, const FileName& newName);

// An existing file, read only.
void OpenCharFile(CharFile& f, const FileName& name);
// A new or emptied file for writing.
void CreateCharFile(CharFile& f, const FileName& name);
// The next byte, unchanged; at and past the end 26 on every call, no error.
uint8_t RefillAndReadChar(CharFile& f);
// The buffered byte is taken here, in the caller, since a file is copied one
// byte at a time and only one call in 128 needs the file service.
inline uint8_t ReadChar(CharFile& f) {
  if (!f.Writing && f.Next < f.Fill) return f.Buffer[f.Next++];
  return RefillAndReadChar(f);
}
// Appends the byte unchanged; the buffer goes out when full (101 when short).
void WriteCharAndFlush(CharFile& f, uint8_t byte);
inline void WriteChar(CharFile& f, uint8_t byte) {
  if (f.Writing && f.Fill < CharBufferSize - 1) {
    f.Buffer[f.Fill++] = byte;
    return;
  }
  WriteCharAndFlush(f, byte);
}
// Moves up to n bytes from one file to the other as n pairs of ReadChar and
// WriteChar would, as far as none of those calls could fail: the same bytes
// in the same places and the buffers left as the pairs leave them, with no
// error. Returns how many; the caller makes the next pair itself, and that
// is where a failure shows. Moving the bytes that both buffers already hold
// and take is all a platform has to do; one that reads ahead and writes
// behind may move whole buffers besides.
int32_t CopyChars(CharFile& from, CharFile& to, int32_t n);
// The part every platform shares: the bytes that both buffers hold and take.
inline int32_t CopyBufferedChars(CharFile& from, CharFile& to, int32_t n) {
  if (from.Writing || !to.Writing) return 0;
  int32_t held = from.Fill - from.Next;
  int32_t room = CharBufferSize - 1 - to.Fill;
  if (n > held) n = held;
  if (n > room) n = room;
  if (n <= 0) return 0;
  std::memcpy(to.Buffer + to.Fill, from.Buffer + from.Next, static_cast<size_t>(n));
  from.Next = static_cast<uint16_t>(from.Next + n);
  to.Fill = static_cast<uint16_t>(to.Fill + n);
  return n;
}
// Writes out a written file's buffer first.
void CloseFile(CharFile& f);
void EraseFile(CharFile& f);

}  // namespace qvx
