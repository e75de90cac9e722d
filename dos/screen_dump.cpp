#include "dos/screen_dump.h"

#include "dos/dos_calls.h"
#include "dos/environment.h"
#include "dos/screen.h"
#include "platform/directories.h"

namespace qvx::dos {

namespace {

char DumpName[String::Capacity() + 1];

bool Write(uint16_t handle, const void* bytes, uint16_t count) {
  Registers r;
  r.AX = 0x4000;
  r.BX = handle;
  r.CX = count;
  r.DX = Offset(bytes);
  return DosResult(r) == 0 && r.AX == count;
}

}  // namespace

void NoteScreenDumpFile() {
  String name = EnvironmentValue("QVX_SCREEN_DUMP");
  DumpName[0] = '\0';
  if (!name.Empty()) ExpandPath(name).CopyTo(DumpName, sizeof DumpName);
}

void WriteScreenDump() {
  if (!DumpName[0]) return;
  Registers r;
  r.AX = 0x3C00;
  r.DX = Offset(DumpName);
  if (DosResult(r) != 0) return;  // an aid for scripts; the program's own end comes first
  uint16_t handle = r.AX;
  const uint8_t cursor[4] = {Screen.Column, Screen.Row, Screen.CursorStart, Screen.CursorEnd};
  static_assert(PageBytes + sizeof cursor == ScreenDumpBytes);
  if (Write(handle, Screen.Cells, PageBytes)) Write(handle, cursor, sizeof cursor);
  r = Registers{};
  r.AX = 0x3E00;
  r.BX = handle;
  DosResult(r);
}

}  // namespace qvx::dos
