// The DOS machine's state as this program keeps it, in one place: the copy
// of the text page, the keyboard with its piped input, the directory to go
// back to at the end and the memory block of large copies. Each file that uses a part names it by its own
// short name (Screen, Keys), a reference into the one object. What the
// start-up code and the interrupt handlers of start.S write, they write to
// plain symbols of their own (dos_calls.h): the program segment prefix, the
// Ctrl-Break flag and the device error's flag and number.
#pragma once

#include "dos/screen.h"
#include "platform/keyboard_rules.h"
#include "platform/text.h"

namespace qvx::dos {

struct Machine {
  ScreenCopy Screen;
  // Keys enter one at a time (a poll takes one in only once it has found
  // none waiting), and the keyboard BIOS keeps its own buffer, so one key
  // holds what the emulated PC's buffer would.
  KeyboardBuffer<1> Keys;
  bool PipedKeys = false;  // standard input is not the console
  PipedKeyStream PipedInput;
  String StartingDirectory;
  // The memory block that large copies go through (transfer_buffer.h).
  struct {
    uint16_t Segment = 0;  // 0: none held
    uint16_t Paragraphs = 0;
    bool Refused = false;  // DOS had no block to give; asked again only after a release
    bool CrcTablesMade = false;
  } TransferBlock;
};

extern Machine TheMachine;

inline ScreenCopy& Screen = TheMachine.Screen;

}  // namespace qvx::dos
