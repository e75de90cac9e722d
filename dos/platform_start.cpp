/*
 * Prepares the DOS side, hooking interrupts first so that later steps' device errors reach our
 * handler.
 */
#include "platform/platform_start.h"

#include "dos/keyboard.h"
#include "dos/program.h"
#include "dos/screen.h"

namespace qvx {

void StartPlatform() {
  dos::HookInterrupts();
  dos::NoteStartingDirectory();
  dos::StartScreen();
  dos::StartKeyboard();
}

}  // namespace qvx
