#include "dos/screen_dump.h"

#include "dos/dos_calls.h"
#include "dos/environment.h"
#include "dos/machine.h"
#include "dos/screen.h"

namespace qvx::dos {

namespace {

bool Write(uint16_t handle, const void* bytes, uint16_t count) {
  uint16_t done;
  return Dos(0x4000, handle, count, Offset(bytes), &done) == 0 && done == count;
}

}  // namespace

// What the screen shows at the way out: the text page in video memory, with
// whatever the BIOS or a started program drew into it, and the cursor the
// BIOS keeps.
void WriteScreenDump() {
  char c[String::Capacity() + 1];
  if (!EnvironmentValue("QVX_SCREEN_DUMP=", c, sizeof c)) return;
  uint16_t handle;
  if (Dos(0x3C00, 0, 0, Offset(c), &handle) != 0)
    return;  // an aid for scripts; the program's end comes first
  // The program's own copy of the page has had its last use by now.
  uint8_t* page = Screen.Cells;
  CopyFromFar(page, TextSegment, 0, VideoBytes);
  Registers r;
  r.AX = 0x0300;  // cursor position and type of page 0
  CallVideo(r);
  const uint8_t cursor[4] = {static_cast<uint8_t>((r.DX & 0xFF) + 1), static_cast<uint8_t>((r.DX >> 8) + 1),
                             static_cast<uint8_t>(r.CX >> 8), static_cast<uint8_t>(r.CX)};
  static_assert(VideoBytes + sizeof cursor == ScreenDumpBytes);
  if (Write(handle, page, VideoBytes)) Write(handle, cursor, sizeof cursor);
  Dos(0x3E00, handle, 0, 0);
}

}  // namespace qvx::dos
