#include "dos/program.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"
#include "dos/screen.h"
#include "dos/screen_dump.h"
#include "platform/directories.h"

namespace qvx::dos {

namespace {

struct Vector {
  uint8_t Number;
  void (*Handler)();
  uint32_t Saved;
  bool Hooked;
};

Vector Vectors[] = {
    {0x1B, BreakHandler, 0, false},        // Ctrl-Break from the keyboard BIOS
    {0x23, BreakHandler, 0, false},        // Ctrl-C noticed by DOS
    {0x24, DeviceErrorHandler, 0, false},  // device errors
};

void SetVector(uint8_t number, uint16_t segment, uint16_t offset) {
  uint16_t ds = ProgramSegment();
  // DOS takes the handler in DS:DX.
  asm volatile("movw %w[segment], %%ds\n\tint $0x21\n\tmovw %w[ds], %%ds"
               :
               : "a"(uint16_t(0x2500 | number)), "d"(offset), [segment] "b"(segment), [ds] "c"(ds)
               : "memory");
}

String& StartingDirectory = TheMachine.StartingDirectory;

}  // namespace

void NoteStartingDirectory() { StartingDirectory = CurrentDirectory(); }

void HookInterrupts() {
  for (Vector& v : Vectors) {
    // The table's entry: the offset, then the segment.
    CopyFromFar(&v.Saved, 0, static_cast<uint16_t>(v.Number * 4), sizeof v.Saved);
    SetVector(v.Number, ProgramSegment(), Offset(reinterpret_cast<const void*>(v.Handler)));
    v.Hooked = true;
  }
}

void UnhookInterrupts() {
  for (Vector& v : Vectors) {
    if (!v.Hooked) continue;
    SetVector(v.Number, static_cast<uint16_t>(v.Saved >> 16), static_cast<uint16_t>(v.Saved));
    v.Hooked = false;
  }
}

void Leave(uint8_t exitCode) {
  Present();
  ChangeDirectory(StartingDirectory);
  WriteScreenDump();
  UnhookInterrupts();
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | exitCode)));
  __builtin_unreachable();
}

}  // namespace qvx::dos
