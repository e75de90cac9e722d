#include "dos/screen_dump.h"

#include "dos/dos_calls.h"
#include "dos/environment.h"
#include "dos/machine.h"
#include "dos/screen.h"
#include "platform/directories.h"

namespace qvx::dos {

namespace {

char DumpName[String::Capacity() + 1];

bool Write(uint16_t handle, const void* bytes, uint16_t count) {
  uint16_t done;
  return Dos(0x4000, handle, count, Offset(bytes), &done) == 0 && done == count;
}

}  // namespace

void NoteScreenDumpFile() {
  String name = EnvironmentValue("QVX_SCREEN_DUMP");
  DumpName[0] = '\0';
  if (!name.Empty()) ExpandPath(name).CopyTo(DumpName, sizeof DumpName);
}

void WriteScreenDump() {
  if (!DumpName[0]) return;
  uint16_t handle;
  if (Dos(0x3C00, 0, 0, Offset(DumpName), &handle) != 0)
    return;  // an aid for scripts; the program's end comes first
  const uint8_t cursor[4] = {Screen.Column, Screen.Row, Screen.CursorStart, Screen.CursorEnd};
  static_assert(VideoBytes + sizeof cursor == ScreenDumpBytes);
  if (Write(handle, Screen.Cells, VideoBytes)) Write(handle, cursor, sizeof cursor);
  Dos(0x3E00, handle, 0, 0);
}

}  // namespace qvx::dos
