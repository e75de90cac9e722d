#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "emulated/drives.h"
#include "emulated/failure_notes.h"
#include "emulated/host_errors.h"
#include "emulated/host_transfers.h"
#include "emulated/own_temp_files.h"
#include "emulated/planted_links.h"
#include "platform/dos_names.h"
#include "platform/file_rules.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

void SetHostError(HostOp op) { SetHostIoError(DosErrorFromHost(errno, op), errno); }

// The call under way on a file, named for the failure it may meet.
OperationScope Doing(FileOp op, const RecordFile& f) { return {op, f.Name.Chars, f.Name.Size(), f.Handle}; }
OperationScope Doing(FileOp op, const CharFile& f) { return {op, f.Name.Chars, f.Name.Size(), f.Handle}; }
OperationScope Naming(FileOp op, const FileName& name) { return {op, name.Chars, name.Size()}; }

bool EndsWithIgnoringCase(const char* s, const char* tail) {
  size_t n = std::strlen(s), k = std::strlen(tail);
  if (n < k) return false;
  for (size_t i = 0; i < k; ++i) {
    if (DosUpper(static_cast<uint8_t>(s[n - k + i])) != static_cast<uint8_t>(tail[i])) return false;
  }
  return true;
}

// Programs and batch files are born executable, as DOS would run them.
mode_t CreationMode(const char* host) {
  bool program = EndsWithIgnoringCase(host, ".EXE") || EndsWithIgnoringCase(host, ".COM") ||
                 EndsWithIgnoringCase(host, ".BAT");
  return program ? 0777 : 0666;
}

// The DOS read-only attribute. The layer checks it itself so that it holds
// when the host would let the process write anyway (as root).
bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

constexpr const char* NotRegular =
    "it is no regular file (a FIFO, a socket or a device), which is never written or waited on";
constexpr const char* OthersTemp =
    "another user owns it, and a temp file is only ever one that the running user owns";

// False, with the call refused, when the name is one of the run's temp files
// and st is not the file the run wrote there.
bool StillOurTemp(const FileName& name, const struct stat& st) {
  if (IsOwnTempFile(name, st)) return true;
  RefuseAccess(NotOurTemp);
  return false;
}

// Opened without waiting: a FIFO's open would wait for its other end. The
// descriptor waits again as usual from here on.
bool WaitAsUsual(int fd) { return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0; }

// An existing file for reading; the program's own "@:\" name is understood
// here and nowhere else, since its file is only ever read.
int OpenExisting(const FileName& name) {
  WriteOutAllFiles();
  char host[HostPathMax];
  if (!OwnProgramHostPath(name.Chars, name.Size(), host)) {
    if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), true, host)) {
      SetIoError(code);
      return -1;
    }
  }
  int fd = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetHostError(HostOp::Other);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    SetIoError(AccessDenied);
    return -1;
  }
  if (!StillOurTemp(name, st)) {
    close(fd);
    return -1;
  }
  if (!WaitAsUsual(fd)) {
    close(fd);
    SetHostError(HostOp::Other);
    return -1;
  }
  NoteOpened(fd, st, false, false);
  return fd;
}

// The existing file at a name about to be emptied, opened without waiting and
// without following a link at the name; a link there is followed only when
// it is not one planted by another user (never for a temp file of the
// program's own). -1 with the call refused or failed.
int OpenToEmpty(const char* host, int access, bool ownTemp) {
  int flags = access | O_CLOEXEC | O_NONBLOCK;
  int fd = open(host, flags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    if (ownTemp) {
      SetIoError(AccessDenied);
      return -1;
    }
    if (PlantedLink(host)) {
      RefuseAccess(PlantedLinkReason);
      return -1;
    }
    fd = open(host, flags);
  }
  if (fd >= 0) return fd;
  // A FIFO that nobody reads cannot be opened for writing without waiting.
  struct stat st;
  if (errno == ENXIO && stat(host, &st) == 0 && !S_ISREG(st.st_mode))
    RefuseAccess(NotRegular);
  else
    SetHostError(HostOp::Other);
  return -1;
}

// A temp file is never one that others may write into meanwhile.
constexpr mode_t OthersWrite = S_IWGRP | S_IWOTH;

// Whether the existing file just opened at fd may be emptied and written,
// st set to its status: a regular file without the read-only attribute,
// and for a temp file of the program's own one that no other name shares
// and the running user owns, which no other run holds (it is held for this
// one from here on) and others may write no longer. Otherwise
// the call is refused or failed. The descriptor waits as usual from here on.
bool MayEmpty(const FileName& name, int fd, struct stat& st, bool ownTemp) {
  const char* refusal = nullptr;
  bool refused = fstat(fd, &st) != 0 || ReadOnly(st);
  if (!refused && !S_ISREG(st.st_mode)) refusal = NotRegular;
  if (!refused && !refusal && ownTemp && st.st_nlink != 1) refused = true;
  if (!refused && !refusal && ownTemp && st.st_uid != geteuid()) refusal = OthersTemp;
  if (!refused && !refusal && ownTemp && !HoldOwnTempFile(name, fd, st)) refusal = HeldTemp;
  if (refusal) RefuseAccess(refusal);
  if (refused) SetIoError(AccessDenied);
  if (refused || refusal) return false;
  bool ready = WaitAsUsual(fd);
  if (ready && ownTemp && (st.st_mode & OthersWrite))
    ready = fchmod(fd, st.st_mode & 07777 & ~OthersWrite) == 0;
  if (!ready) SetHostError(HostOp::Other);
  return ready;
}

// A new file, or an existing one emptied. The existing one is opened before
// its attribute is looked at, so the check and the truncation act on the same
// file, and only a regular file is emptied and written. A temp file of the
// program's own is opened without following a link at its name, must be a
// file no other name shares and that the running user owns: its bytes are
// the program's to throw away, and nothing else may be emptied or written in
// its place, whatever changes at the name between the two opens.
int CreateEmptied(const FileName& name, int access, bool ownTemp) {
  // Every file's bytes are on the host before the next file is made.
  WriteOutAllFiles();
  char host[HostPathMax];
  if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), false, host)) {
    SetIoError(code);
    return -1;
  }
  // O_EXCL never follows a link at the name, not even a dangling one.
  int fd =
      open(host, access | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode(host) & ~(ownTemp ? OthersWrite : 0));
  struct stat st;
  if (fd >= 0) {
    if (fstat(fd, &st) == 0) {
      // Made just now, it may already be held by a run that found it there.
      if (ownTemp && !HoldOwnTempFile(name, fd, st)) {
        close(fd);
        RefuseAccess(HeldTemp);
        return -1;
      }
      NoteOpened(fd, st, true, true);
    }
    return fd;
  }
  if (errno != EEXIST) {
    SetHostError(HostOp::Other);
    return -1;
  }
  fd = OpenToEmpty(host, access, ownTemp);
  if (fd < 0) return -1;
  if (!MayEmpty(name, fd, st, ownTemp)) {
    close(fd);
    return -1;
  }
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    SetHostError(HostOp::Write);
    return -1;
  }
  NoteOpened(fd, st, true, true);
  return fd;
}

void WriteAll(int fd, const uint8_t* p, int64_t n) {
  if (uint16_t code = WriteFile(fd, p, n)) SetIoError(code);
}

// Delayed write errors of some file systems only surface here. The last
// ownBytes written belong to the close itself.
void CloseHandle(int& handle, int64_t ownBytes = 0) {
  NoteClosing(handle, ownBytes);
  if (close(handle) != 0 && errno != EINTR) SetHostError(HostOp::Write);
  handle = -1;
}

void EraseByName(const FileName& name) {
  char host[HostPathMax];
  if (uint16_t code = ResolveDosPath(name.Chars, name.Size(), true, host)) {
    SetIoError(code);
    return;
  }
  struct stat st;
  if (fstatat(AT_FDCWD, host, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    SetHostError(HostOp::Other);
  } else if (!StillOurTemp(name, st)) {
    return;
  } else if (S_ISDIR(st.st_mode) || ReadOnly(st)) {
    SetIoError(AccessDenied);
  } else if (unlink(host) != 0) {
    SetHostError(HostOp::Other);
  }
}

// The handle calls that the text-file rules use: a text file's refill reads
// ahead, and a created text file is only written.
struct HostHandles {
  static int OpenExisting(const FileName& name) { return qvx::OpenExisting(name); }
  static int CreateEmptied(const FileName& name) { return qvx::CreateEmptied(name, O_WRONLY, false); }
  static int32_t Read(int fd, uint8_t* buffer, int32_t count) {
    int64_t done = 0;
    if (uint16_t code = ReadFile(fd, buffer, count, done, true)) {
      SetIoError(code);
      return -1;
    }
    return static_cast<int32_t>(done);
  }
  static void WriteAll(int fd, const uint8_t* buffer, int32_t count) { qvx::WriteAll(fd, buffer, count); }
  static void Close(int& fd, int32_t closeBytes) { CloseHandle(fd, closeBytes); }
};
using TextFiles = CharFileRules<HostHandles>;

}  // namespace

void OpenRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  OperationScope scope = Naming(FileOp::Open, name);
  BindRecordFile<HostHandles>(f, name, recordSize);
  f.Handle = OpenExisting(name);
}

void CreateRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  OperationScope scope = Naming(FileOp::Create, name);
  BindRecordFile<HostHandles>(f, name, recordSize);
  f.Handle = CreateEmptied(name, O_RDWR, false);
}

void CreateTempRecordFile(RecordFile& f, const FileName& name, uint16_t recordSize) {
  OperationScope scope = Naming(FileOp::Create, name);
  BindRecordFile<HostHandles>(f, name, recordSize);
  f.Handle = CreateEmptied(name, O_RDWR, true);
}

void SeekLongRecord(RecordFile& f, int64_t n) {
  OperationScope scope = Doing(FileOp::Seek, f);
  if (!FileOpen(f.Handle)) return;
  if (!SetFilePosition(f.Handle, n * f.RecordSize)) SetHostError(HostOp::Other);
}

void SeekRecord(RecordFile& f, int32_t n) {
  // DOS takes the position as an unsigned 32-bit number, so a negative one
  // lies far past the end.
  SeekLongRecord(f, static_cast<uint32_t>(n));
}

int64_t LongRecordCount(RecordFile& f) {
  OperationScope scope = Doing(FileOp::Read, f);
  if (!FileOpen(f.Handle)) return 0;
  int64_t size;
  if (!FileSize(f.Handle, size)) {
    SetHostError(HostOp::Other);
    return 0;
  }
  return size / f.RecordSize;
}

int32_t RecordCount(RecordFile& f) { return static_cast<int32_t>(LongRecordCount(f)); }

int32_t RecordPosition(RecordFile& f) {
  OperationScope scope = Doing(FileOp::Read, f);
  if (!FileOpen(f.Handle)) return 0;
  int64_t at;
  if (!FilePosition(f.Handle, at)) {
    SetHostError(HostOp::Other);
    return 0;
  }
  return static_cast<int32_t>(at / f.RecordSize);
}

bool RecordFileAtEnd(RecordFile& f) {
  OperationScope scope = Doing(FileOp::Read, f);
  if (!FileOpen(f.Handle)) return true;
  int64_t at, size;
  if (!FilePosition(f.Handle, at) || !FileSize(f.Handle, size)) {
    SetHostError(HostOp::Other);
    return true;
  }
  return at >= size;
}

void ReadRecords(RecordFile& f, void* buffer, int32_t count, int32_t* got) {
  OperationScope scope = Doing(FileOp::Read, f);
  if (got) *got = 0;
  if (!FileOpen(f.Handle)) return;
  int64_t want = count > 0 ? int64_t{count} * f.RecordSize : 0;
  int64_t have = 0;
  if (uint16_t code = ReadFile(f.Handle, static_cast<uint8_t*>(buffer), want, have, false)) {
    SetIoError(code);
    return;
  }
  CountRecordsRead(count, have, f.RecordSize, got);
}

void WriteRecords(RecordFile& f, const void* buffer, int32_t count) {
  OperationScope scope = Doing(FileOp::Write, f);
  if (!FileOpen(f.Handle)) return;
  if (count > 0) WriteAll(f.Handle, static_cast<const uint8_t*>(buffer), int64_t{count} * f.RecordSize);
}

// The host's transfers take any length from the caller's own buffers, so
// there is no copy block: callers copy through their buffers.
int32_t CopyBlockBytes() { return 0; }
bool ReadRecordsIntoCopyBlock(RecordFile&, int32_t) { return false; }
void WriteRecordsFromCopyBlock(RecordFile&, int32_t) {}
uint32_t CrcOfCopyBlock(const uint32_t (&)[4][256], uint32_t reg, int32_t, int32_t) { return reg; }

void CloseFile(RecordFile& f) {
  OperationScope scope = Doing(FileOp::Close, f);
  if (FileOpen(f.Handle)) CloseHandle(f.Handle);
}

void EraseFile(RecordFile& f) {
  OperationScope scope = Naming(FileOp::Erase, f.Name);
  EraseByName(f.Name);
}

void RenameFile(RecordFile& f, const FileName& newName) {
  char from[HostPathMax], to[HostPathMax];
  {
    OperationScope scope = Naming(FileOp::Rename, f.Name);
    if (uint16_t code = ResolveDosPath(f.Name.Chars, f.Name.Size(), true, from)) {
      SetIoError(code);
      return;
    }
    struct stat st;
    if (lstat(from, &st) == 0 && !StillOurTemp(f.Name, st)) return;
  }
  // What fails from here on is the new name.
  OperationScope scope = Naming(FileOp::RenameTo, newName);
  if (DriveOfName(newName.Chars, newName.Size()) != DriveOfName(f.Name.Chars, f.Name.Size())) {
    SetIoError(NotSameDevice);
    return;
  }
  if (uint16_t code = ResolveDosPath(newName.Chars, newName.Size(), false, to)) {
    SetIoError(code);
    return;
  }
  // One step that refuses an existing target, so nothing can slip in between
  // a check and the rename. Where the file system cannot do that, a hard link
  // refuses an existing name just the same.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      SetHostError(HostOp::Other);
      return;
    }
    if (link(from, to) != 0) {
      SetHostError(HostOp::Other);
      return;
    }
    if (unlink(from) != 0) {
      SetHostError(HostOp::Other);
      return;
    }
  }
  f.Name = newName;
}

void OpenCharFile(CharFile& f, const FileName& name) {
  OperationScope scope = Naming(FileOp::Open, name);
  TextFiles::Open(f, name);
}

void CreateCharFile(CharFile& f, const FileName& name) {
  OperationScope scope = Naming(FileOp::Create, name);
  TextFiles::Create(f, name);
}

uint8_t RefillAndReadChar(CharFile& f) {
  OperationScope scope = Doing(FileOp::Read, f);
  return TextFiles::RefillAndRead(f);
}

void WriteCharAndFlush(CharFile& f, uint8_t byte) {
  OperationScope scope = Doing(FileOp::Write, f);
  TextFiles::WriteAndFlush(f, byte);
}

int32_t CopyChars(CharFile& from, CharFile& to, int32_t n) {
  int32_t done = CopyBufferedChars(from, to, n);
  // Whole buffers can follow once the reading one is used up: each refill
  // would read 128 bytes, each write-out write 128.
  bool usedUp = from.Next == CharBufferSize && from.Fill == CharBufferSize;
  if (done == n || !usedUp || from.Writing || !to.Writing || from.AtEnd) return done;
  return done + static_cast<int32_t>(
                    MoveWholeBuffers(from.Handle, from.Buffer, to.Handle, to.Buffer, to.Fill, n - done));
}

void CloseFile(CharFile& f) {
  OperationScope scope = Doing(FileOp::Close, f);
  TextFiles::Close(f);
}

void EraseFile(CharFile& f) {
  OperationScope scope = Naming(FileOp::Erase, f.Name);
  EraseByName(f.Name);
}

}  // namespace qvx
