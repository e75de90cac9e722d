// The rules of the file services that both platforms share: the buffering
// of text files (CharFile), the binding of a file to its name, and the count
// rule of record reads. Each platform's file services call these with
// its handle calls, a type that gives:
//   static int OpenExisting(const FileName&)   a handle, or -1 (error pending)
//   static int CreateEmptied(const FileName&)  likewise, a new or emptied file
//   static int32_t Read(int, uint8_t*, int32_t)  one read: the bytes, 0 at
//                                                the end, -1 (error pending)
//   static void WriteAll(int, const uint8_t*, int32_t)  101 when short
//   static void Close(int& handle, int32_t closeBytes)  closes and sets it to
//       -1; closeBytes were written by the close itself just before (a text
//       file's last buffer), for a platform that holds writes back
// The rules are templates, so this layer calls nothing of either platform.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qvx {

// What ReadChar gives at and past the end.
constexpr uint8_t EndOfFileChar = 26;

// A call on a file that is not open is error 6.
inline bool FileOpen(int handle) {
  if (handle >= 0) return true;
  SetIoError(InvalidHandle);
  return false;
}

// What one read of count records comes to, given the bytes it moved: got
// receives the whole records, a trailing part of a record consumed but not
// counted; without got, fewer records than asked for (or a negative count)
// is a short read.
inline void CountRecordsRead(int32_t count, int64_t bytes, uint16_t recordSize, int32_t* got) {
  auto records = static_cast<int32_t>(bytes / recordSize);
  if (got)
    *got = records;
  else if (count < 0 || records < count)
    SetIoError(ShortRead);
}

// As many of count records (of 1 or 2 bytes) as one transfer of at most
// mostBytes moves: whole records, none for a negative count. A platform whose transfers
// count in 16 bits (DOS) reads and writes a larger count short, for the
// caller's check to see, rather than wrapping it.
constexpr int32_t RecordsInOneTransfer(int32_t count, uint16_t recordSize, uint32_t mostBytes) {
  auto most = static_cast<int32_t>(recordSize == 2 ? mostBytes >> 1 : mostBytes);
  return count < 0 ? 0 : count > most ? most : count;
}

// A file opened again lets go of what it had open first.
template <typename Handles>
void BindRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  if (f.Handle >= 0) Handles::Close(f.Handle, 0);
  f.Name = name;
  f.RecordSize = recordSize == 2 ? 2 : 1;
}

template <typename Handles>
struct CharFileRules {
  static void Bind(CharFile& f, const FileName& name, bool writing) {
    if (f.Handle >= 0) Handles::Close(f.Handle, 0);
    f.Name = name;
    f.Writing = writing;
    f.AtEnd = false;
    f.Fill = f.Next = 0;
  }

  static void Open(CharFile& f, const FileName& name) {
    Bind(f, name, false);
    f.Handle = Handles::OpenExisting(name);
  }

  static void Create(CharFile& f, const FileName& name) {
    Bind(f, name, true);
    f.Handle = Handles::CreateEmptied(name);
  }

  static uint8_t RefillAndRead(CharFile& f) {
    if (!FileOpen(f.Handle)) return EndOfFileChar;
    if (f.Writing) {
      SetIoError(AccessDenied);
      return EndOfFileChar;
    }
    if (f.Next >= f.Fill) {
      if (f.AtEnd) return EndOfFileChar;
      int32_t done = Handles::Read(f.Handle, f.Buffer, CharBufferSize);
      if (done < 0) return EndOfFileChar;
      if (done == 0) {
        f.AtEnd = true;
        return EndOfFileChar;
      }
      f.Fill = static_cast<uint16_t>(done);
      f.Next = 0;
    }
    return f.Buffer[f.Next++];
  }

  static void WriteAndFlush(CharFile& f, uint8_t byte) {
    if (!FileOpen(f.Handle)) return;
    if (!f.Writing) {
      SetIoError(AccessDenied);
      return;
    }
    f.Buffer[f.Fill++] = byte;
    if (f.Fill == CharBufferSize) {
      Handles::WriteAll(f.Handle, f.Buffer, f.Fill);
      f.Fill = 0;
    }
  }

  // A written file's buffer goes out first.
  static void Close(CharFile& f) {
    if (!FileOpen(f.Handle)) return;
    int32_t last = f.Writing ? f.Fill : 0;
    if (last > 0) Handles::WriteAll(f.Handle, f.Buffer, last);
    f.Fill = f.Next = 0;
    Handles::Close(f.Handle, last);
  }
};

}  // namespace qvx
