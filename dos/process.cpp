// The program's own path, starting another program with DOS's EXEC, and the
// end.
#include "platform/process.h"

#include <cstring>

#include "dos/dos_calls.h"
#include "dos/environment.h"
#include "dos/program.h"
#include "dos/screen.h"
#include "dos/transfer_buffer.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

extern "C" {
// Where the stack goes in the linker script; the memory block ends there.
extern uint8_t StackTop[];
}

namespace qvx {

namespace {

// EXEC's parameter block: the environment (0: a copy of ours), the command
// tail and two file control blocks, as far pointers.
struct [[gnu::packed]] ExecBlock {
  uint16_t Environment;
  uint16_t TailOffset, TailSegment;
  uint16_t Fcb1Offset, Fcb1Segment;
  uint16_t Fcb2Offset, Fcb2Segment;
};

// Gives back the memory behind the stack, which DOS may have given the
// program beyond what its header asks for, so the started program has it.
uint16_t ShrinkMemoryBlock() {
  uint16_t paragraphs =
      static_cast<uint16_t>(dos::ProgramSegment() - ProgramSegmentPrefix + (dos::Offset(StackTop) + 15) / 16);
  uint16_t code, es = dos::ProgramSegment();
  uint8_t failed;
  asm volatile("movw %w[psp], %%es\n\tint $0x21\n\tmovw %w[es], %%es\n\tsetc %[failed]"
               : "=a"(code), [failed] "=qm"(failed)
               : "a"(uint16_t(0x4A00)), "b"(paragraphs), [psp] "c"(ProgramSegmentPrefix), [es] "d"(es)
               : "memory", "cc");
  return failed ? code : 0;
}

uint16_t SavedStack;

// DOS 2 gave a program back after EXEC with none of its registers, and no
// DOS promises the segments and the stack: all are restored from CS.
uint16_t Exec(const char* program, ExecBlock& block) {
  uint32_t ax = 0x4B00, bx = dos::Offset(&block), dx = dos::Offset(program);
  uint8_t failed;
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %%sp, %%cs:%[saved]\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bp\n\t"
      "movw %%bp, %%ss\n\t"
      "movzwl %%cs:%[saved], %%esp\n\t"
      "movw %%bp, %%ds\n\t"
      "movw %%bp, %%es\n\t"
      "popl %%ebp\n\t"
      "setc %[failed]"
      : "+a"(ax), "+b"(bx), "+d"(dx), [failed] "=qm"(failed), [saved] "=m"(SavedStack)
      :
      : "ecx", "esi", "edi", "memory", "cc");
  return failed ? static_cast<uint16_t>(ax) : 0;
}

}  // namespace

String OwnProgramPath() { return dos::ProgramPathInEnvironment(); }

// A DOS program always lies on a drive.
String OwnProgramPathOnDrive() { return OwnProgramPath(); }

void StartProgram(const String& path, const Text<126>& commandLine) {
  // A program start takes 79 characters; a longer path cut there could name
  // some other program, so it names none and the start fails.
  if (path.Size() > FileName::Capacity()) {
    SetIoError(PathNotFound);
    return;
  }
  char program[FileName::Capacity() + 1];
  path.CopyTo(program, sizeof program);
  // The tail: its length, the characters and a carriage return.
  uint8_t tail[1 + Text<126>::Capacity() + 1];
  tail[0] = static_cast<uint8_t>(commandLine.Size());
  std::memcpy(tail + 1, commandLine.Chars, commandLine.Size());
  tail[1 + commandLine.Size()] = '\r';
  static uint8_t emptyFcb[16];
  uint16_t ds = dos::ProgramSegment();
  ExecBlock block = {0, dos::Offset(tail), ds, dos::Offset(emptyFcb), ds, dos::Offset(emptyFcb), ds};

  dos::ReleaseTransferBuffer();
  if (uint16_t code = ShrinkMemoryBlock()) {
    SetIoError(code);
    return;
  }
  dos::Present();
  dos::UnhookInterrupts();
  uint16_t code = Exec(program, block);
  dos::HookInterrupts();
  if (code) SetIoError(code);
}

void EndProgram(int exitCode) { dos::Leave(static_cast<uint8_t>(exitCode)); }

}  // namespace qvx

// main's return, should it come, ends the program like EndProgram.
extern "C" [[noreturn]] void ReturnFromMain(int code) { qvx::EndProgram(code); }
