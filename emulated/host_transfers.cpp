#include "emulated/host_transfers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "emulated/failure_notes.h"
#include "emulated/host_errors.h"
#include "emulated/machine.h"
#include "emulated/write_room.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// Descriptors below this number are kept track of; a DOS program holds at
// most a handful of files open. A regular file opened at a higher number
// could be a second handle on a tracked one unseen, so from then on nothing
// is buffered at all.
constexpr int TrackedHandles = 64;
// Files that can hold a transfer at once: the installer reads one file while
// it writes another, and a conversion adds a third.
constexpr int Buffers = 4;

struct File {
  bool Open;    // opened by the layer and not yet closed
  bool Direct;  // read and written as the calls come, at the host's position
  bool Writable;
  bool NoRoom;     // a write found no certain room: none is held back again
  bool NoReserve;  // the file system reserves no room ahead (fallocate)
  // A held-back write that failed: its code. Nothing is written to the file
  // after it, so that the disk keeps a clean prefix of what was written.
  uint16_t Failed;
  dev_t Device;
  ino_t Inode;
  uid_t Owner;
  gid_t Group;
  int64_t Position;
  int64_t Size;
  uint8_t* Buffer;
  // Read ahead: Buffer holds the file's bytes from WindowStart on.
  int64_t WindowStart;
  int64_t WindowFill;
  // Written behind: Buffer holds the bytes that belong from PendingStart on.
  // A signal handler writes them out, so they are filled before they count.
  int64_t PendingStart;
  volatile int64_t PendingFill;
  // The room reserved on the disk, past the file's end, up to here.
  int64_t ReservedEnd;
};

File Files[TrackedHandles];
uint8_t Pool[Buffers][TransferBytes];
bool PoolTaken[Buffers];
bool Blind = false;  // a file was opened beyond the table

// The bytes held back count only once the signal handler could write them.
void Publish() { std::atomic_signal_fence(std::memory_order_seq_cst); }

File* Tracked(int fd) {
  if (fd < 0 || fd >= TrackedHandles) return nullptr;
  File& f = Files[fd];
  return f.Open && !f.Direct ? &f : nullptr;
}

// Host reads or writes of the n bytes at offset at (the host's own position
// for an offset below 0), one after another until all are done, a read finds
// the end, or one fails; once: a single read. done counts the bytes moved. A
// write that stops short (a full disk, the file-size limit) is 101.
uint16_t Transfer(int fd, uint8_t* p, int64_t n, int64_t at, int64_t& done, bool write, bool once = false) {
  while (done < n) {
    auto k = static_cast<size_t>(n - done);
    ssize_t moved;
    if (write)
      moved = at < 0 ? ::write(fd, p + done, k) : pwrite(fd, p + done, k, at + done);
    else
      moved = at < 0 ? read(fd, p + done, k) : pread(fd, p + done, k, at + done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return DosErrorFromHost(errno, write ? HostOp::Write : HostOp::Read);
    if (moved == 0) return write ? uint16_t{ShortWrite} : 0;
    done += moved;
    if (once) break;
  }
  return 0;
}

uint16_t Transfer(int fd, const uint8_t* p, int64_t n, int64_t at, int64_t& done) {
  return Transfer(fd, const_cast<uint8_t*>(p), n, at, done, true);
}

bool TakeBuffer(File& f) {
  for (int i = 0; !f.Buffer && i < Buffers; ++i) {
    if (PoolTaken[i]) continue;
    PoolTaken[i] = true;
    f.Buffer = Pool[i];
  }
  return f.Buffer != nullptr;
}

void GiveBackBuffer(File& f) {
  for (int i = 0; i < Buffers; ++i)
    if (f.Buffer == Pool[i]) PoolTaken[i] = false;
  f.Buffer = nullptr;
  f.WindowFill = 0;
}

// The room found at the last look, for the files of one owner and group on
// one file system. The bytes written there use it up, and the room is looked
// at again when it has been, and at least every RoomLookEvery bytes, so that
// what others write meanwhile only ever meets the margin.
struct Room {
  bool Known = false;
  dev_t Device = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  int64_t Left = 0;
};
Room Looked;
constexpr int64_t RoomLookEvery = int64_t{4} << 20;

void Spend(const File& f, int64_t bytes) {
  if (Looked.Known && Looked.Device == f.Device) Looked.Left -= bytes;
}

// Writes out what the file holds back; a failure leaves its code pending,
// and nothing is written to the file from then on. The last ownBytes held
// back belong to the call under way (a close writing out its text buffer);
// a failure before them is one of a write call that has returned already.
void WriteOut(int fd, File& f, int64_t ownBytes = 0) {
  int64_t done = 0;
  if (f.PendingFill == 0) return;
  if (uint16_t code = Transfer(fd, f.Buffer, f.PendingFill, f.PendingStart, done)) {
    bool first = PendingIoError == 0;
    SetIoError(code);
    if (first && done < f.PendingFill - ownBytes) NoteHeldBackWriteFailed(fd);
    f.Failed = code;
  }
  Spend(f, done);
  f.PendingFill = 0;
  Publish();
}

// Gives back the room reserved past the file's end that it did not fill.
void ReleaseReserved(int fd, File& f) {
  if (f.ReservedEnd > f.Size)
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, f.Size, f.ReservedEnd - f.Size);
  f.ReservedEnd = 0;
}

// Reserves the room of the transfer that begins at the file's end, so that
// the bytes held back in it are certain of their place on the disk whatever
// others write meanwhile. False when the disk has not that room: the write
// goes out at once then, and meets the full disk itself. A file system that
// reserves nothing ahead keeps to the free space it was found to have.
bool Reserve(int fd, File& f) {
  int64_t end = f.Position + TransferBytes;
  if (f.NoReserve || f.ReservedEnd >= end) return true;
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, f.Position, TransferBytes) == 0) {
    f.ReservedEnd = end;
    return true;
  }
  if (errno == EOPNOTSUPP || errno == ENOSYS) {
    f.NoReserve = true;
    return true;
  }
  f.NoRoom = true;
  return false;
}

// The file goes to the host's own position for good: it shares its bytes
// with a handle the layer cannot see.
void MakeDirect(int fd, File& f) {
  WriteOut(fd, f);
  ReleaseReserved(fd, f);
  lseek(fd, f.Position, SEEK_SET);
  GiveBackBuffer(f);
  f.Direct = true;
}

// Room for one more transfer held back beside those held back already.
bool CertainRoom(int fd, File& f) {
  if (f.NoRoom) return false;
  int64_t need = TransferBytes;
  for (const File& other : Files) need += other.PendingFill > 0 ? TransferBytes : 0;
  bool same = Looked.Known && Looked.Device == f.Device && Looked.Owner == f.Owner && Looked.Group == f.Group;
  if (!same || Looked.Left < need) {
    int64_t room = RoomOnDisk(fd, f.Owner, f.Group);
    Looked = Room{true, f.Device, f.Owner, f.Group, room < RoomLookEvery ? room : RoomLookEvery};
  }
  // The file-size limit is the process's own, so it is asked every time.
  if (Looked.Left >= need && static_cast<uint64_t>(f.Position + TransferBytes) <= FileSizeLimit())
    return true;
  // The disk only fills up as the file grows; later writes go out at once.
  f.NoRoom = true;
  return false;
}

void Append(File& f, const uint8_t* p, int64_t n) {
  std::memcpy(f.Buffer + f.PendingFill, p, static_cast<size_t>(n));
  Publish();
  f.PendingFill = f.PendingFill + n;
  f.Position += n;
  if (f.Position > f.Size) f.Size = f.Position;
}

// The signals whose default action ends the process at another's request.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM,   SIGUSR1,
                                 SIGUSR2, SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF};

// Installed with SA_RESETHAND and SA_NODEFER: the raise meets the default
// action at once.
void OnEndingSignal(int signal) {
  WriteOutForSignal();
  raise(signal);
}

}  // namespace

void NoteOpened(int fd, const struct stat& st, bool writable, bool emptied) {
  if (fd >= TrackedHandles) {
    Blind = true;
    for (int other = 0; other < TrackedHandles; ++other)
      if (Tracked(other)) MakeDirect(other, Files[other]);
    return;
  }
  // A descriptor that was closed behind the layer's back has taken its held
  // back bytes with it.
  File& f = Files[fd];
  GiveBackBuffer(f);
  std::memset(&f, 0, sizeof f);
  if (!S_ISREG(st.st_mode)) return;
  f.Direct = Blind;
  for (int other = 0; other < TrackedHandles; ++other) {
    File& o = Files[other];
    if (!o.Open || o.Device != st.st_dev || o.Inode != st.st_ino) continue;
    f.Direct = true;
    if (!o.Direct) MakeDirect(other, o);
  }
  f.Open = true;
  f.Writable = writable;
  f.Device = st.st_dev;
  f.Inode = st.st_ino;
  f.Owner = st.st_uid;
  f.Group = st.st_gid;
  f.Size = emptied ? 0 : st.st_size;
}

void NoteClosing(int fd, int64_t ownBytes) {
  if (File* f = Tracked(fd)) {
    WriteOut(fd, *f, ownBytes);
    ReleaseReserved(fd, *f);
  }
  if (fd < 0 || fd >= TrackedHandles) return;
  Files[fd].Open = false;
  GiveBackBuffer(Files[fd]);
}

namespace {

// A read or a write is the program at work on its files: the host may show
// what the screen holds by now.
void NoteFileWork() {
  Machine& pc = Pc();
  pc.TheHost->Busy(pc);
}

}  // namespace

uint16_t ReadFile(int fd, uint8_t* p, int64_t n, int64_t& got, bool once) {
  NoteFileWork();
  got = 0;
  File* t = Tracked(fd);
  if (!t) return Transfer(fd, p, n, -1, got, false, once);
  File& f = *t;
  WriteOut(fd, f);
  while (got < n) {
    int64_t offset = f.Position - f.WindowStart;
    int64_t k = f.WindowFill - offset;
    if (offset >= 0 && k > 0) {
      if (k > n - got) k = n - got;
      std::memcpy(p + got, f.Buffer + offset, static_cast<size_t>(k));
      got += k;
      f.Position += k;
      continue;
    }
    f.WindowFill = 0;
    k = 0;
    if (n - got < TransferBytes && TakeBuffer(f)) {
      Transfer(fd, f.Buffer, TransferBytes, f.Position, k, false, true);
      f.WindowStart = f.Position;
      f.WindowFill = k;
      if (f.Position + k > f.Size) f.Size = f.Position + k;
      // At the end, or at a spot the host cannot read, the read below of
      // this call's bytes alone tells which.
      if (k > 0) continue;
    }
    uint16_t code = Transfer(fd, p + got, n - got, f.Position, k, false);
    got += k;
    f.Position += k;
    if (f.Position > f.Size) f.Size = f.Position;
    // The end came before the size the layer knew: the file was cut short
    // by someone else.
    if (got < n && f.Position < f.Size) f.Size = f.Position;
    return code;
  }
  return 0;
}

uint16_t WriteFile(int fd, const uint8_t* p, int64_t n) {
  NoteFileWork();
  if (fd >= 0 && fd < TrackedHandles && Files[fd].Open && Files[fd].Failed) return Files[fd].Failed;
  File* t = Tracked(fd);
  int64_t done = 0;
  if (!t) return Transfer(fd, p, n, -1, done);
  File& f = *t;
  // What is written is read from the host again.
  f.WindowFill = 0;
  int64_t pending = f.PendingFill;
  if (pending > 0 && f.Position == f.PendingStart + pending && pending + n <= TransferBytes) {
    Append(f, p, n);
    return 0;
  }
  WriteOut(fd, f);
  if (f.Failed) return f.Failed;
  // Only a file growing at its end is written behind: that is what a
  // program writing in sequence does, and where the room is easy to tell.
  if (f.Writable && f.Position == f.Size && n < TransferBytes && TakeBuffer(f) && CertainRoom(fd, f) &&
      Reserve(fd, f)) {
    f.PendingStart = f.Position;
    Publish();
    Append(f, p, n);
    return 0;
  }
  uint16_t code = Transfer(fd, p, n, f.Position, done);
  Spend(f, done);
  f.Position += done;
  if (f.Position > f.Size) f.Size = f.Position;
  return code;
}

int64_t MoveWholeBuffers(int fromFd, uint8_t* fromBuffer, int toFd, uint8_t* toBuffer, int toFill,
                         int64_t most) {
  File* f = Tracked(fromFd);
  File* t = Tracked(toFd);
  if (!f || !t || f == t || f->PendingFill > 0 || t->Failed) return 0;
  int64_t offset = f->Position - f->WindowStart;
  int64_t held = t->PendingFill;
  if (offset < 0 || held == 0 || t->Position != t->PendingStart + held) return 0;
  int64_t k = f->WindowFill - offset;
  if (k > TransferBytes - held) k = TransferBytes - held;
  if (k > most) k = most;
  k -= k % CharBufferSize;
  if (k <= 0) return 0;
  // The writing file's buffered bytes go out first, and the last toFill
  // bytes moved wait in its buffer as they would.
  const uint8_t* from = f->Buffer + offset;
  uint8_t* to = t->Buffer + held;
  auto waiting = static_cast<size_t>(toFill);
  std::memcpy(to, toBuffer, waiting);
  std::memcpy(to + waiting, from, static_cast<size_t>(k) - waiting);
  std::memcpy(toBuffer, from + k - toFill, waiting);
  std::memcpy(fromBuffer, from + k - CharBufferSize, CharBufferSize);
  f->Position += k;
  t->WindowFill = 0;
  Publish();
  t->PendingFill = held + k;
  t->Position += k;
  if (t->Position > t->Size) t->Size = t->Position;
  return k;
}

bool SetFilePosition(int fd, int64_t at) {
  if (File* f = Tracked(fd)) {
    f->Position = at;
    return true;
  }
  return lseek(fd, at, SEEK_SET) >= 0;
}

bool FilePosition(int fd, int64_t& at) {
  if (File* f = Tracked(fd)) {
    at = f->Position;
    return true;
  }
  at = lseek(fd, 0, SEEK_CUR);
  return at >= 0;
}

bool FileSize(int fd, int64_t& size) {
  if (File* f = Tracked(fd)) {
    size = f->Size;
    return true;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  size = st.st_size;
  return true;
}

void WriteOutAllFiles() {
  for (int fd = 0; fd < TrackedHandles; ++fd)
    if (File* f = Tracked(fd)) WriteOut(fd, *f);
}

void WriteOutForSignal() {
  int saved = errno;
  for (int fd = 0; fd < TrackedHandles; ++fd) {
    int64_t done = 0;
    if (File* f = Tracked(fd)) Transfer(fd, f->Buffer, f->PendingFill, f->PendingStart, done);
  }
  errno = saved;
}

void WriteOutOnEndingSignals() {
  struct sigaction ours = {};
  ours.sa_handler = OnEndingSignal;
  ours.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : EndingSignals) {
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) sigaction(signal, &ours, nullptr);
  }
}

}  // namespace qvx
