#include "emulated/failure_notes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "emulated/diagnostics.h"
#include "emulated/drives.h"
#include "emulated/machine.h"
#include "platform/diagnostics.h"
#include "platform/directories.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// The longest path a DOS directory call takes.
constexpr int DirectoryCallMax = 127;

struct Failure {
  bool Pending = false;  // noted and not yet taken
  bool Noted = false;    // noted since the start, taken or not
  uint16_t Code = 0;
  bool HasOp = false;
  FileOp Op = FileOp::Open;
  bool ParentMissing = false;  // a directory above the name is missing
  bool HeldBackWrite = false;  // a held-back write, failed after its call
  MessageLine Line;            // what failed where, and why
  MessageLine Reason;          // why alone
};

OperationScope* Current = nullptr;
Failure Last;
// The reason of a refusal the layer makes for a rule of its own, while it
// is being noted.
const char* Refusal = nullptr;

const char* Verb(FileOp op) {
  switch (op) {
    case FileOp::Open:
      return "open";
    case FileOp::Create:
      return "create";
    case FileOp::Read:
      return "read";
    case FileOp::Write:
      return "write";
    case FileOp::Close:
      return "close";
    case FileOp::Erase:
      return "erase";
    case FileOp::Rename:
      return "rename";
    case FileOp::RenameTo:
      return "rename a file to";
    case FileOp::Seek:
      return "seek in";
    case FileOp::MakeDirectory:
      return "make the directory";
    case FileOp::ChangeDirectory:
      return "change to the directory";
  }
  return "use";
}

// What DOS calls each code.
const char* Meaning(uint16_t code) {
  struct Entry {
    uint16_t Code;
    const char* Text;
  };
  static constexpr Entry Meanings[] = {
      {FileNotFound, "file not found"},
      {PathNotFound, "path not found"},
      {TooManyOpenFiles, "too many open files"},
      {AccessDenied, "access denied"},
      {InvalidHandle, "the file is not open"},
      {8, "not enough memory"},
      {InvalidDrive, "invalid drive"},
      {NotSameDevice, "not the same device"},
      {ShortRead, "the file ends before the bytes to read"},
      {ShortWrite, "the disk is full"},
      {WriteProtected, "the medium is write-protected"},
      {DataError, "data error (CRC)"},
      {DriveNotReady, "the drive is not ready"},
      {WriteFault, "write fault"},
      {ReadFault, "read fault"},
      {162, "general failure"},
  };
  for (const Entry& e : Meanings)
    if (e.Code == code) return e.Text;
  return "failure";
}

bool IsDirectoryCall(const Failure& f) {
  return f.HasOp && (f.Op == FileOp::MakeDirectory || f.Op == FileOp::ChangeDirectory);
}

// " (HOST)" when the DOS name resolves to a host path.
void AddHostOf(MessageLine& line, const uint8_t* dos, int length) {
  char host[HostPathMax];
  if (ResolveDosPath(dos, length, false, host) == 0) line.Add(" (").Add(host).Add(")");
}

void AddUnmapped(MessageLine& line, uint8_t drive) {
  char letter = static_cast<char>(drive);
  line.Add("drive ").Add(&letter, 1).Add(": is not mapped; map it to a host directory with QVX_DRIVE_");
  line.Add(&letter, 1).Add("=DIR");
}

// A component the host cannot name: one that holds "/" or a control
// character. True when one was found and explained.
bool ExplainUnnameable(MessageLine& why, const String& dos) {
  for (int from = 3; from < dos.Size();) {
    int to = from;
    while (to < dos.Size() && dos[to] != '\\') ++to;
    for (int i = from; i < to; ++i) {
      if (dos[i] != '/' && dos[i] >= 32) continue;
      why.Add("the name \"").AddDos(dos.Chars + from, to - from).Add("\" holds ");
      if (dos[i] == '/') {
        why.Add(
            "/; DOS separates the names of a path with \\ (a host directory is reached through a drive: ");
        why.Add("QVX_DRIVE_x=DIR)");
      } else {
        why.Add("a control character");
      }
      return true;
    }
    from = to + 1;
  }
  return false;
}

bool IsHostDirectory(const char* host) {
  struct stat st;
  return stat(host, &st) == 0 && S_ISDIR(st.st_mode);
}

// The first directory on the way, the drive's root first, that is missing or
// no directory. True when one was found and explained.
bool ExplainMissingParent(Failure& f, const String& dos) {
  MessageLine& why = f.Reason;
  char host[HostPathMax];
  for (int end = 3; end < dos.Size(); ++end) {
    if (end != 3 && dos[end] != '\\') continue;
    uint16_t code = ResolveDosPath(dos.Chars, end, true, host);
    if (code == 0 && IsHostDirectory(host)) continue;
    f.ParentMissing = code == FileNotFound || code == PathNotFound || code == 0;
    if (end == 3) {
      why.Add("the directory of drive ").AddDos(dos.Chars, 2).Add(" (").Add(host).Add(") is missing");
      return true;
    }
    why.AddDos(dos.Chars, end);
    AddHostOf(why, dos.Chars, end);
    why.Add(code == 0 ? " is a file, not a directory" : code == FileNotFound ? " does not exist" : "");
    if (code != 0 && code != FileNotFound) why.Add(": ").Add(Meaning(code));
    return true;
  }
  return false;
}

// Why a full DOS path reaches nothing: the drive, a name the host cannot
// hold, or the first directory on the way that is missing or no directory.
void ExplainPath(Failure& f, const String& dos) {
  MessageLine& why = f.Reason;
  if (IsDirectoryCall(f) && dos.Size() > DirectoryCallMax) {
    why.Add("the path has ").AddNumber(dos.Size()).Add(" characters; a DOS directory call takes at most 127");
    return;
  }
  if (!DriveMapped(static_cast<char>(dos[0]))) {
    AddUnmapped(why, dos[0]);
    return;
  }
  if (ExplainUnnameable(why, dos) || ExplainMissingParent(f, dos)) return;
  char host[HostPathMax];
  uint16_t code = ResolveDosPath(dos.Chars, dos.Size(), true, host);
  struct stat st;
  if (code == 0 && stat(host, &st) == 0 && !S_ISDIR(st.st_mode))
    why.Add("it is a file, not a directory");
  else
    why.Add(code == FileNotFound ? "it does not exist" : Meaning(f.Code));
}

// Why the layer refused a file the host would have given: its attribute, its
// kind.
void ExplainRefusal(Failure& f, const char* host) {
  struct stat st;
  const char* why = Meaning(f.Code);
  if (host && lstat(host, &st) == 0) {
    if (S_ISLNK(st.st_mode))
      why = "it is a symbolic link, which this file is never written through";
    else if (S_ISDIR(st.st_mode))
      why = "it is a directory";
    else if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
      why = "it is read-only: the host file has no owner-write bit";
    else if (!S_ISREG(st.st_mode))
      why = "it is no regular file, which this file is never written through";
    else if (st.st_nlink > 1)
      why = "other names share the host file (hard links), and this file is never written through one";
  }
  f.Reason.Add(why);
}

// The host path behind an open handle.
bool HandleHostPath(int handle, char* host) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
  ssize_t n = readlink(link, host, HostPathMax - 1);
  if (n <= 0) return false;
  host[n] = '\0';
  return true;
}

// op: what the call did that failed, the scope's own operation unless said.
void Describe(Failure& f, const OperationScope& s, int hostError, FileOp op) {
  // The name as the user would write it: a name given to the call is made
  // full, a handle's name stays as it was bound, since the current directory
  // may have changed since.
  String dos;
  dos.Assign(s.Name, s.Length);
  char host[HostPathMax];
  bool haveHost = false;
  bool own = OwnProgramHostPath(s.Name, s.Length, host);
  if (s.Handle >= 0) {
    haveHost = HandleHostPath(s.Handle, host);
  } else if (own) {
    char exe[HostPathMax];
    ssize_t n = readlink(host, exe, HostPathMax - 1);
    haveHost = n > 0;
    if (haveHost) std::memcpy(host, exe, static_cast<size_t>(n));
    if (haveHost) host[n] = '\0';
  } else {
    dos = ExpandPath(dos);
    haveHost = ResolveDosPath(dos.Chars, dos.Size(), false, host) == 0;
  }
  f.Line.Add("cannot ").Add(Verb(op)).Add(" ").AddDos(dos.Chars, dos.Size());
  if (haveHost) f.Line.Add(" (").Add(host).Add(")");

  if (Refusal) {
    f.Reason.Add(Refusal);
  } else if (hostError != 0) {
    f.Reason.Add(std::strerror(hostError));
  } else if (s.Handle < 0 && !own && (f.Code == FileNotFound || f.Code == PathNotFound)) {
    ExplainPath(f, dos);
  } else if (s.Handle < 0 && !own && f.Code == InvalidDrive) {
    AddUnmapped(f.Reason, dos[0]);
  } else if (f.Code == AccessDenied) {
    ExplainRefusal(f, haveHost ? host : nullptr);
  } else {
    f.Reason.Add(Meaning(f.Code));
  }
  f.Line.Add(": ").Add(f.Reason.Chars(), f.Reason.Size());
}

}  // namespace

OperationScope::OperationScope(FileOp op, const uint8_t* name, int length, int handle)
    : Op(op), Name(name), Length(length), Handle(handle), Outer(Current) {
  Current = this;
}

OperationScope::~OperationScope() { Current = Outer; }

void SetHostIoError(uint16_t code, int hostError) {
  if (PendIoError(code)) NoteFailure(code, hostError);
}

void RefuseAccess(const char* why) {
  Refusal = why;
  SetHostIoError(AccessDenied, 0);
  Refusal = nullptr;
}

void NoteFailure(uint16_t code, int hostError) {
  Last = Failure{};
  Last.Pending = Last.Noted = true;
  Last.Code = code;
  if (!Current) {
    Last.Reason.Add(Meaning(code));
    Last.Line.Add(Meaning(code));
    return;
  }
  Last.HasOp = true;
  Last.Op = Current->Op;
  Describe(Last, *Current, hostError, Current->Op);
}

void FailureTaken() { Last.Pending = false; }

void NoteHeldBackWriteFailed(int handle) {
  if (!Last.Pending) return;
  Last.HeldBackWrite = true;
  // Found at the file's close, it is the file's write that failed.
  if (Current && Current->Handle == handle && Current->Op != FileOp::Write) {
    uint16_t code = Last.Code;
    Last = Failure{};
    Last.Pending = Last.Noted = Last.HeldBackWrite = true;
    Last.Code = code;
    Last.HasOp = true;
    Last.Op = FileOp::Write;
    Describe(Last, *Current, 0, FileOp::Write);
  }
}

CallSite StopSite(CallSite site) {
  bool heldBack = Last.Pending && Last.HeldBackWrite && LastWriteSite.Unit != 0;
  return heldBack ? LastWriteSite : site;
}

void DiagnoseStop(uint16_t code, CallSite site) {
  MessageLine line;
  line.Add("runtime error ").AddDigits(code, 3).Add(" at ").AddDigits(site.Unit, 4, 16).Add(":");
  line.AddDigits(site.Place, 4, 16).Add(": ");
  if (Last.Pending && Last.Code == code)
    line.Add(Last.Line.Chars(), Last.Line.Size());
  else
    line.Add(Meaning(code));
  Diagnose(line);
}

void NoteRefusedDestination(const String& path, uint16_t code) {
  MessageLine line;
  line.Add("destination ").AddDos(path.Chars, path.Size()).Add(" refused: ");
  // What is left of a drive's root once its backslash is taken off: the
  // drive itself, which is neither found nor made.
  if (path.Size() == 2 && path[1] == ':' && code == 5) {
    line.Add("a drive's root cannot be the destination; type a directory below it, such as ");
    line.AddDos(path.Chars, 2).Add("\\QVX");
    Diagnose(line);
    return;
  }
  bool ours = Last.Noted && Last.HasOp && Last.Op == FileOp::MakeDirectory && Last.Code == code;
  if (ours)
    line.Add(Last.Reason.Chars(), Last.Reason.Size());
  else
    line.Add(Meaning(code));
  if (ours && Last.ParentMissing) line.Add("; a destination is made only where its parent directory exists");
  Diagnose(line);
}

void NoteShortPayload(const FileName& name, int32_t bytes, int64_t needed) {
  if (!Last.Pending) return;
  String dos = ExpandPath(String(name));
  Last.Line = MessageLine();
  Last.Line.AddDos(dos.Chars, dos.Size());
  AddHostOf(Last.Line, dos.Chars, dos.Size());
  Last.Line.Add(" holds ").AddNumber(bytes).Add(bytes == 1 ? " byte" : " bytes");
  Last.Line.Add(" of payload, but the package's files need ");
  Last.Line.AddNumber(needed).Add(
      ": the installer is cut short (an incomplete download?); nothing was installed");
}

void NoteCutArchive(const FileName& name) {
  if (!Last.Pending) return;
  String dos = ExpandPath(String(name));
  Last.Line = MessageLine();
  Last.Line.AddDos(dos.Chars, dos.Size());
  AddHostOf(Last.Line, dos.Chars, dos.Size());
  Last.Line.Add(
      " ends before the package's files: it was cut after it was checked (by another program?); the files "
      "unpacked so far stay");
}

void NoteDamagedPayload(const FileName& name, uint32_t found, uint32_t built) {
  if (!Last.Pending) return;
  String dos = ExpandPath(String(name));
  Last.Line = MessageLine();
  Last.Line.Add("the installer is damaged: the payload copied into ").AddDos(dos.Chars, dos.Size());
  AddHostOf(Last.Line, dos.Chars, dos.Size());
  Last.Line.Add(" has the CRC-32 ").AddDigits(found, 8, 16).Add(", not ").AddDigits(built, 8, 16);
  Last.Line.Add(
      " as it was built (a changed byte, a bad copy?); nothing was installed; run the installer with "
      "--check to see more");
}

void NoteUndecodablePayload(const FileName& name, int32_t read, int32_t length, bool endedEarly) {
  if (!Last.Pending) return;
  String dos = ExpandPath(String(name));
  Last.Line = MessageLine();
  Last.Line.Add("the installer is damaged: its compressed payload of ").AddNumber(length).Add(" bytes ");
  if (endedEarly)
    Last.Line.Add("ends inside a block (cut short, an incomplete download?)");
  else
    Last.Line.Add("does not decode at byte ").AddNumber(read);
  Last.Line.Add(" while it is decoded into ").AddDos(dos.Chars, dos.Size());
  AddHostOf(Last.Line, dos.Chars, dos.Size());
  Last.Line.Add("; nothing was installed; run the installer with --check to see more");
}

}  // namespace qvx
