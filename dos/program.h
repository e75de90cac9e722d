// The program's place in DOS: its interrupt handlers, its memory block, and
// its way out, which every end takes.
#pragma once

#include <cstdint>

namespace qvx::dos {

// Ctrl-Break, Ctrl-C and device errors go to our handlers; Unhook gives the
// BIOS's Ctrl-Break back, which DOS would not (it restores only its own two
// vectors at the end), and our handlers leave a started program alone.
void HookInterrupts();
void UnhookInterrupts();
// Notes the drive and directory that are current at the start.
void NoteStartingDirectory();
// The screen shown and dumped, the starting drive and directory current
// again, the interrupts given back, the exit code. DOS keeps one current
// directory for every program, so one that a program left behind would
// greet the user at the prompt; on Linux a program's directory is its own.
[[noreturn]] void Leave(uint8_t exitCode);

}  // namespace qvx::dos
