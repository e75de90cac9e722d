// Files through DOS handles. DOS keeps the read-only attribute, refuses a
// rename onto an existing name and reports its errors by the same numbers
// that the failure rule shows, so most calls only pass its answer on.
#include "platform/files.h"

#include "dos/dos_calls.h"
#include "dos/transfer_buffer.h"
#include "platform/directories.h"
#include "platform/file_rules.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// A DOS call takes a name with a zero behind it.
using CName = char[FileName::Capacity() + 1];

void Terminated(const FileName& name, CName out) { name.CopyTo(out, sizeof(CName)); }

// Makes the call and leaves its error pending; true when it succeeded.
bool Call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t* axOut = nullptr,
          uint16_t* dxOut = nullptr) {
  uint16_t code = dos::Dos(ax, bx, cx, dx, axOut, dxOut);
  if (code) SetIoError(code);
  return code == 0;
}

// Opens (3Dh, read only) or creates (3Ch, an ordinary file) the named file
// and returns its handle, or -1.
int OpenByName(uint16_t function, const FileName& name) {
  CName c;
  Terminated(name, c);
  uint16_t handle;
  return Call(function, 0, 0, dos::Offset(c), &handle) ? handle : -1;
}

int OpenExisting(const FileName& name) { return OpenByName(0x3D00, name); }

// DOS refuses to empty a read-only file; DOSBox's FAT driver empties it all
// the same, so the attribute is looked at first.
int CreateEmptied(const FileName& name) {
  CName c;
  Terminated(name, c);
  dos::Registers r;
  r.AX = 0x4300;
  r.DX = dos::Offset(c);
  if (dos::DosResult(r) == 0 && (r.CX & ReadOnlyAttribute)) {
    SetIoError(AccessDenied);
    return -1;
  }
  return OpenByName(0x3C00, name);
}

// Moves the position and returns the new one, from the start (0), the
// current position (1) or the end (2).
uint32_t Seek(int handle, uint8_t from, uint32_t distance) {
  uint16_t low, high;
  if (!Call(static_cast<uint16_t>(0x4200 | from), static_cast<uint16_t>(handle),
            static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance), &low, &high))
    return 0;
  return uint32_t{high} << 16 | low;
}

uint32_t Size(int handle) {
  uint32_t at = Seek(handle, 1, 0);
  uint32_t end = Seek(handle, 2, 0);
  Seek(handle, 0, at);
  return end;
}

// One transfer of DOS: the bytes moved, which a full disk or the end of a
// file makes fewer than asked for, or -1 with the error pending.
int Transfer(uint16_t function, int handle, const void* buffer, uint16_t count) {
  if (count == 0) return 0;  // a write of nothing would cut the file at the position
  uint16_t done;
  return Call(function, static_cast<uint16_t>(handle), count, dos::Offset(buffer), &done) ? done : -1;
}

int Read(int handle, void* buffer, uint16_t count) { return Transfer(0x3F00, handle, buffer, count); }

void WriteAll(int handle, const void* buffer, uint16_t count) {
  int done = Transfer(0x4000, handle, buffer, count);
  if (done >= 0 && done != count) SetIoError(ShortWrite);
}

// A DOS transfer counts its bytes in 16 bits; every buffer lies in the one
// segment, so a count beyond that holds no buffer's records anyway.
int32_t TransferRecords(int32_t count, uint16_t recordSize) {
  return RecordsInOneTransfer(count, recordSize, 0xFFFF);
}

void CloseHandle(int& handle) {
  Call(0x3E00, static_cast<uint16_t>(handle), 0, 0);
  handle = -1;
}

void EraseByName(const FileName& name) {
  CName c;
  Terminated(name, c);
  Call(0x4100, 0, 0, dos::Offset(c));
}

// The handle calls that the text-file rules use.
struct DosHandles {
  static int OpenExisting(const FileName& name) { return qvx::OpenExisting(name); }
  static int CreateEmptied(const FileName& name) { return qvx::CreateEmptied(name); }
  static int32_t Read(int handle, uint8_t* buffer, int32_t count) {
    return qvx::Read(handle, buffer, static_cast<uint16_t>(count));
  }
  static void WriteAll(int handle, const uint8_t* buffer, int32_t count) {
    qvx::WriteAll(handle, buffer, static_cast<uint16_t>(count));
  }
  static void Close(int& handle, int32_t) { CloseHandle(handle); }
};
using TextFiles = CharFileRules<DosHandles>;

}  // namespace

void OpenRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  BindRecordFile<DosHandles>(f, name, recordSize);
  f.Handle = OpenExisting(name);
}

void CreateRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  BindRecordFile<DosHandles>(f, name, recordSize);
  f.Handle = CreateEmptied(name);
}

// DOS has no links and no second names for a file, so the temp files need
// nothing more than any other.
void CreateTempRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  CreateRecordFile(f, name, recordSize);
}

void SeekRecord(RecordFile& f, int32_t n) {
  // DOS takes the position as an unsigned 32-bit number, so a negative one
  // lies far past the end.
  if (FileOpen(f.Handle)) Seek(f.Handle, 0, static_cast<uint32_t>(n) * f.RecordSize);
}

// A DOS file holds less than 4 GiB, so a position past that is past its end
// whatever it is.
void SeekLongRecord(RecordFile& f, int64_t n) {
  if (!FileOpen(f.Handle)) return;
  uint64_t at = n < 0 ? ~uint64_t{0} : static_cast<uint64_t>(n) * f.RecordSize;
  Seek(f.Handle, 0, at > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(at));
}

int64_t LongRecordCount(RecordFile& f) {
  if (!FileOpen(f.Handle)) return 0;
  return Size(f.Handle) / f.RecordSize;
}

int32_t RecordCount(RecordFile& f) {
  if (!FileOpen(f.Handle)) return 0;
  return static_cast<int32_t>(Size(f.Handle) / f.RecordSize);
}

int32_t RecordPosition(RecordFile& f) {
  if (!FileOpen(f.Handle)) return 0;
  return static_cast<int32_t>(Seek(f.Handle, 1, 0) / f.RecordSize);
}

bool RecordFileAtEnd(RecordFile& f) {
  if (!FileOpen(f.Handle)) return true;
  return Seek(f.Handle, 1, 0) >= Size(f.Handle);
}

void ReadRecords(RecordFile& f, void* buffer, int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (!FileOpen(f.Handle)) return;
  // Every buffer lies in the one segment, so one read moves it all.
  int done =
      Read(f.Handle, buffer, static_cast<uint16_t>(TransferRecords(count, f.RecordSize) * f.RecordSize));
  if (done < 0) return;
  int32_t records = done / f.RecordSize;
  if (got) {
    *got = records;
  } else if (count < 0 || records < count) {
    SetIoError(ShortRead);
  }
}

void WriteRecords(RecordFile& f, const void* buffer, int32_t count) {
  if (!FileOpen(f.Handle)) return;
  int32_t records = TransferRecords(count, f.RecordSize);
  WriteAll(f.Handle, buffer, static_cast<uint16_t>(records * f.RecordSize));
  if (records < count) SetIoError(ShortWrite);
}

void CloseFile(RecordFile& f) {
  if (FileOpen(f.Handle)) CloseHandle(f.Handle);
}

// The copy block is the large transfer buffer, outside the program's segment.
int32_t CopyBlockBytes() { return dos::TransferBufferBytes(); }

bool ReadRecordsIntoCopyBlock(RecordFile& f, int32_t count) {
  if (!FileOpen(f.Handle) || count < 0 || count * f.RecordSize > dos::TransferBufferBytes()) return false;
  auto bytes = static_cast<uint16_t>(count * f.RecordSize);
  uint16_t code;
  int32_t got = dos::ReadIntoTransferBuffer(static_cast<uint16_t>(f.Handle), 0, bytes, &code);
  if (got == bytes) return true;
  // A failed read moves nothing; a short one is taken back.
  if (got > 0) Seek(f.Handle, 1, static_cast<uint32_t>(-got));
  return false;
}

void WriteRecordsFromCopyBlock(RecordFile& f, int32_t count) {
  if (!FileOpen(f.Handle) || count <= 0) return;  // a write of nothing would cut the file at the position
  auto bytes = static_cast<uint16_t>(count * f.RecordSize);
  uint16_t code;
  int32_t done = dos::WriteFromTransferBuffer(static_cast<uint16_t>(f.Handle), bytes, &code);
  if (done < 0)
    SetIoError(code);
  else if (done != bytes)
    SetIoError(ShortWrite);
}

uint32_t CrcOfCopyBlock(const uint32_t (&tables)[4][256], uint32_t reg, int32_t at, int32_t count) {
  return dos::TransferBufferCrc(tables, reg, static_cast<uint16_t>(at), static_cast<uint16_t>(count));
}

void EraseFile(RecordFile& f) { EraseByName(f.Name); }

void RenameFile(RecordFile& f, const FileName& newName) {
  CName from, to;
  Terminated(f.Name, from);
  Terminated(newName, to);
  dos::Registers r;
  r.AX = 0x5600;
  r.DX = dos::Offset(from);
  r.DI = dos::Offset(to);  // ES:DI, and ES is ours
  uint16_t code = dos::DosResult(r);
  if (code)
    SetIoError(code);
  else
    f.Name = newName;
}

void OpenCharFile(CharFile& f, const FileName& name) { TextFiles::Open(f, name); }

void CreateCharFile(CharFile& f, const FileName& name) { TextFiles::Create(f, name); }

uint8_t RefillAndReadChar(CharFile& f) { return TextFiles::RefillAndRead(f); }

void WriteCharAndFlush(CharFile& f, uint8_t byte) { TextFiles::WriteAndFlush(f, byte); }

// Once the target's buffer is empty, the bytes that the source still holds
// and the next ones of its file go to the target's file in one transfer
// through the large buffer, so that a file is copied in a few calls. What is
// on disk is what the pairs would have put there; a write that falls short
// puts the source back at the first byte not written, so that the pairs that
// follow write it again and fail where they always would. A failed read
// leaves its code pending, which the pair's check of its read then finds.
int32_t CopyChars(CharFile& from, CharFile& to, int32_t n) {
  constexpr int32_t WorthATransfer = 2 * CharBufferSize;
  int32_t moved = 0;
  while (n >= WorthATransfer && to.Fill == 0 && !from.AtEnd && !from.Writing && to.Writing &&
         from.Handle >= 0 && to.Handle >= 0) {
    uint16_t room = dos::TransferBufferBytes();
    if (room < WorthATransfer) break;
    auto held = static_cast<uint16_t>(from.Fill - from.Next);
    dos::CopyIntoTransferBuffer(0, from.Buffer + from.Next, held);
    from.Next = from.Fill = 0;
    auto want = static_cast<uint16_t>((n < room ? n : room) - held);
    uint16_t code;
    int32_t got = dos::ReadIntoTransferBuffer(static_cast<uint16_t>(from.Handle), held, want, &code);
    if (got < 0) {
      SetIoError(code);
      got = 0;
    }
    auto bytes = static_cast<uint16_t>(held + got);
    int32_t written = dos::WriteFromTransferBuffer(static_cast<uint16_t>(to.Handle), bytes, &code);
    if (written < 0) written = 0;
    moved += written;
    n -= written;
    if (written < bytes) {
      Seek(from.Handle, 1, static_cast<uint32_t>(written - bytes));
      break;
    }
    if (got < want) break;  // the source's end, or a failed read
  }
  return moved + CopyBufferedChars(from, to, n);
}

void CloseFile(CharFile& f) { TextFiles::Close(f); }

void EraseFile(CharFile& f) { EraseByName(f.Name); }

}  // namespace qvx
