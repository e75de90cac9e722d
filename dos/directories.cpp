// Drives and directories through DOS. The path expansion is the one rule of
// both platforms; DOS only says which drive is current and where each stands.
#include "platform/directories.h"

#include "dos/dos_calls.h"
#include "platform/dos_names.h"
#include "platform/path_expansion.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

using DirectoryName = Text<127>;

uint8_t CurrentDrive() {
  uint16_t drive;
  dos::Dos(0x1900, 0, 0, 0, &drive);
  return static_cast<uint8_t>('A' + (drive & 0xFF));
}

// Appends the drive's current directory below the root, without drive or
// leading backslash: nothing at the root or for a drive DOS does not have.
// DOS answers in at most 64 bytes, DOSBox in more, so the buffer takes any
// answer that fits a path at all, and the answer is cut where the emulated PC
// cuts a current directory.
void AppendDriveDirectory(uint8_t drive, String& out) {
  char below[String::Capacity() + 1];  // ended below, whatever DOS writes
  dos::Registers r;
  r.AX = 0x4700;
  r.DX = static_cast<uint16_t>(drive - 'A' + 1);
  r.SI = dos::Offset(below);
  if (dos::DosResult(r) != 0) return;
  below[DriveDirectoryMax] = '\0';
  out.Append(below);
}

bool SelectDrive(uint8_t drive) {
  dos::Dos(0x0E00, 0, 0, static_cast<uint8_t>(drive - 'A'));
  return CurrentDrive() == drive;
}

// A DOS directory call takes 127 characters here as on the emulated PC; a
// longer path cut there could name another directory, so it names none.
bool FitsDirectoryCall(const String& path) {
  if (path.Size() <= DirectoryName::Capacity()) return true;
  SetIoError(PathNotFound);
  return false;
}

void DirectoryCall(uint16_t function, const String& path) {
  char c[DirectoryName::Capacity() + 1];
  path.CopyTo(c, sizeof c);
  if (uint16_t code = dos::Dos(function, 0, 0, dos::Offset(c))) SetIoError(code);
}

}  // namespace

String CurrentDirectory() {
  String s;
  uint8_t drive = CurrentDrive();
  s.Append(drive);
  s.Append(":\\");
  AppendDriveDirectory(drive, s);
  return s;
}

void ChangeDirectory(const String& path) {
  if (path.Size() >= 2 && path[1] == ':') {
    if (!IsDosLetter(path[0]) || !SelectDrive(DosUpper(path[0]))) {
      SetIoError(InvalidDrive);
      return;
    }
    // The drive is current now; a bare designator changes nothing else.
    if (path.Size() == 2) return;
  }
  if (FitsDirectoryCall(path)) DirectoryCall(0x3B00, path);
}

void MakeDirectory(const String& path) {
  if (FitsDirectoryCall(path)) DirectoryCall(0x3900, path);
}

uint16_t FindEntry(const String& path) {
  // A search needs a name, as on the emulated PC: a path ending in a drive
  // designator or a backslash has none.
  if (path.Empty() || path.Last() == ':' || path.Last() == '\\') return FileNotFound;
  static uint8_t found[43];  // the disk transfer area: what a search finds
  char c[String::Capacity() + 1];
  path.CopyTo(c, sizeof c);
  dos::Dos(0x1A00, 0, 0, dos::Offset(found));
  uint16_t code = dos::Dos(0x4E00, 0, DirectoryAttribute, dos::Offset(c));
  return code == NoMoreFiles ? uint16_t{FileNotFound} : code;
}

String ExpandPath(const String& path) {
  uint8_t drive = DriveOfPath(path, CurrentDrive());
  String below;
  AppendDriveDirectory(drive, below);
  return ExpandPathOnDrive(path, drive, below);
}

}  // namespace qvx
