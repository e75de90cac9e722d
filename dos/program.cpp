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
};

constexpr Vector Vectors[] = {
    {0x1B, BreakHandler},        // Ctrl-Break from the keyboard BIOS
    {0x23, BreakHandler},        // Ctrl-C noticed by DOS
    {0x24, DeviceErrorHandler},  // device errors
};
constexpr int VectorCount = sizeof Vectors / sizeof Vectors[0];

// The handlers found there, to be given back; all are hooked at once.
uint32_t SavedVectors[VectorCount];
bool Hooked = false;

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
  for (int i = 0; i < VectorCount; ++i) {
    // The table's entry: the offset, then the segment.
    CopyFromFar(&SavedVectors[i], 0, static_cast<uint16_t>(Vectors[i].Number * 4), sizeof SavedVectors[i]);
    SetVector(Vectors[i].Number, ProgramSegment(), Offset(reinterpret_cast<const void*>(Vectors[i].Handler)));
  }
  Hooked = true;
}

void UnhookInterrupts() {
  if (!Hooked) return;
  for (int i = 0; i < VectorCount; ++i)
    SetVector(Vectors[i].Number, static_cast<uint16_t>(SavedVectors[i] >> 16),
              static_cast<uint16_t>(SavedVectors[i]));
  Hooked = false;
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
