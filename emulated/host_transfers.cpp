#include "emulated/host_transfers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "emulated/host_errors.h"
#include "emulated/write_room.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// Descriptors below this number are kept track of; a DOS program holds at
// most a handful of files open. A regular file opened at a higher number
// cannot be checked for a second handle on it, so while one is open nothing
// is buffered at all.
constexpr int TrackedHandles = 64;
// Files that can hold a transfer at once: the installer reads one file while
// it writes another, and a conversion adds a third.
constexpr int Buffers = 4;

struct File {
  bool Open = false;    // opened by the layer and not yet closed
  bool Direct = false;  // read and written at the host's own position
  bool Writable = false;
  bool NoRoom = false;    // a write found no certain room: none is held back again
  uint16_t Deferred = 0;  // a failed write-out for the next call to report
  dev_t Device = 0;
  ino_t Inode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  int64_t Position = 0;
  int64_t Size = 0;
  uint8_t* Buffer = nullptr;
  // Read ahead: Buffer holds the file's bytes from WindowStart on.
  int64_t WindowStart = 0;
  int64_t WindowFill = 0;
  // Written behind: Buffer holds the bytes that belong from PendingStart on.
  // A signal handler writes them out, so they are filled before they count.
  int64_t PendingStart = 0;
  volatile int64_t PendingFill = 0;
};

File Files[TrackedHandles];
uint8_t Pool[Buffers][TransferBytes];
bool PoolTaken[Buffers];
int Untracked = 0;  // files open at descriptors beyond the table

// The bytes held back count only once the signal handler could write them.
void Publish() { std::atomic_signal_fence(std::memory_order_seq_cst); }

File* Tracked(int fd) {
  if (fd < 0 || fd >= TrackedHandles) return nullptr;
  File& f = Files[fd];
  return f.Open && !f.Direct ? &f : nullptr;
}

// One host read or write at the given offset, or at the host's position for
// an offset below 0.
ssize_t HostRead(int fd, uint8_t* p, int64_t n, int64_t at) {
  auto k = static_cast<size_t>(n);
  return at < 0 ? read(fd, p, k) : pread(fd, p, k, at);
}
ssize_t HostWrite(int fd, const uint8_t* p, int64_t n, int64_t at) {
  auto k = static_cast<size_t>(n);
  return at < 0 ? write(fd, p, k) : pwrite(fd, p, k, at);
}

// Reads as the host gives, until n bytes or the end; once: a single read.
uint16_t ReadDirect(int fd, uint8_t* p, int64_t n, int64_t at, int64_t& got, bool once) {
  while (got < n) {
    ssize_t done = HostRead(fd, p + got, n - got, at < 0 ? at : at + got);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return DosErrorFromHost(errno, HostOp::Read);
    if (done == 0) break;
    got += done;
    if (once) break;
  }
  return 0;
}

// Writes all n bytes; a write that stops short (a full disk, the file-size
// limit) is 101.
uint16_t WriteDirect(int fd, const uint8_t* p, int64_t n, int64_t at, int64_t& done) {
  while (done < n) {
    ssize_t k = HostWrite(fd, p + done, n - done, at < 0 ? at : at + done);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return DosErrorFromHost(errno, HostOp::Write);
    if (k == 0) return ShortWrite;
    done += k;
  }
  return 0;
}

bool TakeBuffer(File& f) {
  if (f.Buffer) return true;
  for (int i = 0; i < Buffers; ++i) {
    if (PoolTaken[i]) continue;
    PoolTaken[i] = true;
    f.Buffer = Pool[i];
    return true;
  }
  return false;
}

void GiveBackBuffer(File& f) {
  for (int i = 0; i < Buffers; ++i)
    if (f.Buffer == Pool[i]) PoolTaken[i] = false;
  f.Buffer = nullptr;
  f.WindowFill = 0;
}

// Writes out what the file holds back.
uint16_t WriteOut(int fd, File& f) {
  int64_t n = f.PendingFill;
  if (n == 0) return 0;
  int64_t done = 0;
  uint16_t code = WriteDirect(fd, f.Buffer, n, f.PendingStart, done);
  f.PendingFill = 0;
  Publish();
  return code;
}

// The file goes to the host's own position for good: it shares its bytes
// with a handle the layer cannot see.
void MakeDirect(int fd, File& f) {
  if (uint16_t code = WriteOut(fd, f)) f.Deferred = code;
  lseek(fd, f.Position, SEEK_SET);
  GiveBackBuffer(f);
  f.Direct = true;
}

void MakeAllDirect() {
  for (int fd = 0; fd < TrackedHandles; ++fd)
    if (Tracked(fd)) MakeDirect(fd, Files[fd]);
}

// Room for one more transfer held back beside those held back already.
bool CertainRoom(int fd, File& f) {
  if (f.NoRoom) return false;
  int64_t held = 1;
  for (const File& other : Files)
    if (&other != &f && other.PendingFill > 0) ++held;
  if (RoomIsCertain(fd, f.Owner, f.Group, f.Position + TransferBytes, held * TransferBytes)) return true;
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

uint16_t TakeDeferred(File& f) {
  uint16_t code = f.Deferred;
  f.Deferred = 0;
  return code;
}

// The ending signals and what each did before: a handler, the default
// action, never an ignored one.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM,   SIGUSR1,
                                 SIGUSR2, SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF};
struct sigaction Before[sizeof EndingSignals / sizeof EndingSignals[0]];

// Async-signal-safe: writes only, at offsets, so a transfer that the program
// was writing when the signal came is merely written again.
void OnEndingSignal(int signal) {
  int saved = errno;
  for (int fd = 0; fd < TrackedHandles; ++fd) {
    File& f = Files[fd];
    if (!f.Open || f.Direct || f.PendingFill == 0) continue;
    int64_t done = 0;
    WriteDirect(fd, f.Buffer, f.PendingFill, f.PendingStart, done);
  }
  // The signal is held while this runs: raised again, it reaches what was
  // there before as soon as this returns.
  for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
    if (EndingSignals[i] == signal) sigaction(signal, &Before[i], nullptr);
  raise(signal);
  errno = saved;
}

}  // namespace

void NoteOpened(int fd, const struct stat& st, bool writable, bool emptied) {
  if (fd >= TrackedHandles) {
    ++Untracked;
    MakeAllDirect();
    return;
  }
  // A descriptor that was closed behind the layer's back has taken its held
  // back bytes with it.
  File& f = Files[fd];
  if (f.Buffer) GiveBackBuffer(f);
  f = File{};
  if (!S_ISREG(st.st_mode)) return;
  bool shared = Untracked > 0;
  for (int other = 0; other < TrackedHandles; ++other) {
    File& o = Files[other];
    if (other == fd || !o.Open || o.Device != st.st_dev || o.Inode != st.st_ino) continue;
    shared = true;
    if (!o.Direct) MakeDirect(other, o);
  }
  f.Open = true;
  f.Direct = shared;
  f.Writable = writable;
  f.Device = st.st_dev;
  f.Inode = st.st_ino;
  f.Owner = st.st_uid;
  f.Group = st.st_gid;
  f.Size = emptied ? 0 : st.st_size;
}

uint16_t NoteClosing(int fd) {
  if (fd >= TrackedHandles) {
    if (Untracked > 0) --Untracked;
    return 0;
  }
  if (fd < 0 || !Files[fd].Open) return 0;
  File& f = Files[fd];
  uint16_t code = TakeDeferred(f);
  if (!f.Direct) {
    uint16_t out = WriteOut(fd, f);
    if (!code) code = out;
  }
  f.Open = false;
  GiveBackBuffer(f);
  return code;
}

uint16_t ReadFile(int fd, uint8_t* p, int64_t n, int64_t& got, bool once) {
  got = 0;
  File* t = Tracked(fd);
  if (!t) return ReadDirect(fd, p, n, -1, got, once);
  File& f = *t;
  if (uint16_t code = TakeDeferred(f)) return code;
  if (uint16_t code = WriteOut(fd, f)) return code;
  while (got < n) {
    int64_t offset = f.Position - f.WindowStart;
    if (offset >= 0 && offset < f.WindowFill) {
      int64_t k = f.WindowFill - offset < n - got ? f.WindowFill - offset : n - got;
      std::memcpy(p + got, f.Buffer + offset, static_cast<size_t>(k));
      got += k;
      f.Position += k;
      continue;
    }
    f.WindowFill = 0;
    if (n - got < TransferBytes && TakeBuffer(f)) {
      int64_t fill = 0;
      ReadDirect(fd, f.Buffer, TransferBytes, f.Position, fill, true);
      if (fill > 0) {
        f.WindowStart = f.Position;
        f.WindowFill = fill;
        if (f.Position + fill > f.Size) f.Size = f.Position + fill;
        continue;
      }
      // At the end, or at a spot the host cannot read: the read below,
      // of this call's bytes alone, tells which.
    }
    int64_t k = 0;
    uint16_t code = ReadDirect(fd, p + got, n - got, f.Position, k, false);
    got += k;
    f.Position += k;
    if (f.Position > f.Size) f.Size = f.Position;
    if (code) return code;
    if (got < n) {
      // The end came before the size the layer knew: the file was cut short
      // by someone else, so the host is asked.
      struct stat st;
      if (fstat(fd, &st) == 0) f.Size = st.st_size;
    }
    break;
  }
  return 0;
}

uint16_t WriteFile(int fd, const uint8_t* p, int64_t n) {
  File* t = Tracked(fd);
  int64_t done = 0;
  if (!t) return WriteDirect(fd, p, n, -1, done);
  File& f = *t;
  if (uint16_t code = TakeDeferred(f)) return code;
  // What is written is read from the host again.
  f.WindowFill = 0;
  int64_t pending = f.PendingFill;
  bool follows = pending > 0 && f.Position == f.PendingStart + pending;
  if (follows && pending + n <= TransferBytes) {
    Append(f, p, n);
    return 0;
  }
  if (uint16_t code = WriteOut(fd, f)) return code;
  // Only a file growing at its end is written behind: that is what a
  // program writing in sequence does, and where the room is easy to tell.
  if (f.Writable && f.Position == f.Size && n < TransferBytes && TakeBuffer(f) && CertainRoom(fd, f)) {
    f.PendingStart = f.Position;
    Publish();
    Append(f, p, n);
    return 0;
  }
  uint16_t code = WriteDirect(fd, p, n, f.Position, done);
  f.Position += done;
  if (f.Position > f.Size) f.Size = f.Position;
  return code;
}

int64_t MoveWholeBuffers(int fromFd, uint8_t* fromBuffer, int toFd, uint8_t* toBuffer, int toFill,
                         int64_t most) {
  File* f = Tracked(fromFd);
  File* t = Tracked(toFd);
  if (!f || !t || f == t || f->Deferred || t->Deferred || f->PendingFill > 0) return 0;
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
  for (int fd = 0; fd < TrackedHandles; ++fd) {
    File* f = Tracked(fd);
    if (!f) continue;
    if (uint16_t code = WriteOut(fd, *f))
      if (!f->Deferred) f->Deferred = code;
  }
}

void WriteOutOnEndingSignals() {
  struct sigaction ours = {};
  ours.sa_handler = OnEndingSignal;
  sigemptyset(&ours.sa_mask);
  for (size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
    struct sigaction now;
    sigaction(EndingSignals[i], nullptr, &now);
    if (now.sa_handler == SIG_IGN || now.sa_handler == OnEndingSignal) continue;
    Before[i] = now;
    sigaction(EndingSignals[i], &ours, nullptr);
  }
}

}  // namespace qvx
