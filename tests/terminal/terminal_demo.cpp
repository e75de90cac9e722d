// A small program on the platform layer for the terminal host's end-to-end
// tests and benchmarks: it fills the screen with every glyph and every
// attribute, then logs each key code it takes and acts on a few letters
// typed as plain keys.
//
//   q end, e runtime-error stop, h/u/k cursor hidden/underline/block,
//   p DAC entry 7 to red, f fade out and in (64 steps each), g bell,
//   m cursor to (40, 20), s start D:\LINE (a program of the test's own on
//   the drive it maps, which ends at the next line typed), S start
//   D:\PRINTF child and end, w write dots with no key wait between them
//   until a Ctrl-Break ends the program, l write "busy" and then write the
//   file C:\BUSY.DAT on and on, with no key or retrace wait, until the test
//   makes C:\STOP.
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/platform_start.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/video.h"

namespace {

using namespace qvx;

void WaitRetrace() {
  while (PortIn(0x3DA) & 8) {
  }
  while (!(PortIn(0x3DA) & 8)) {
  }
}

uint8_t Saved[64][3];

void SetDac(int entry, int r, int g, int b) {
  PortOut(0x3C8, static_cast<uint8_t>(entry));
  PortOut(0x3C9, static_cast<uint8_t>(r));
  PortOut(0x3C9, static_cast<uint8_t>(g));
  PortOut(0x3C9, static_cast<uint8_t>(b));
}

void FadeTo(int from, int to) {
  int step = from < to ? 1 : -1;
  for (int level = from; level != to + step; level += step) {
    WaitRetrace();
    for (int i = 0; i < 64; ++i)
      SetDac(i, Saved[i][0] * level / 63, Saved[i][1] * level / 63, Saved[i][2] * level / 63);
  }
}

void Fade() {
  PortOut(0x3C7, 0);
  for (auto& entry : Saved)
    for (uint8_t& c : entry) c = PortIn(0x3C9);
  FadeTo(63, 0);
  FadeTo(0, 63);
}

void WriteHex(uint8_t v) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  ConsoleWrite(static_cast<uint8_t>(Digits[v >> 4]));
  ConsoleWrite(static_cast<uint8_t>(Digits[v & 15]));
  ConsoleWrite(' ');
}

}  // namespace

int main() {
  StartPlatform();
  uint8_t* video = TextVideoMemory();
  // Rows 1-4: every code in light grey on black. Rows 6-9: every attribute.
  for (int i = 0; i < 256; ++i) {
    video[2 * i] = static_cast<uint8_t>(i);
    video[2 * i + 1] = 0x07;
    video[2 * (400 + i)] = static_cast<uint8_t>('A' + i % 26);
    video[2 * (400 + i) + 1] = static_cast<uint8_t>(i);
  }
  MoveCursor(1, 12);
  SetForeground(15);
  SetBackground(1);
  ConsoleWrite("keys:");
  MoveCursor(1, 13);
  SetForeground(7);
  SetBackground(0);
  SetCursorType(6, 7);
  for (;;) {
    uint8_t c = TakeKey();
    WriteHex(c);
    // The scan code after an extended key's 0 is logged and nothing more:
    // Delete's 53h is no "S".
    if (c == 0) {
      WriteHex(TakeKey());
      continue;
    }
    switch (c) {
      case 'q':
        EndProgram(0);
      case 'e':
        RuntimeErrorStop(101, CallSite{0x0600, 0x0001});
      case 'h':
        SetCursorType(0x20, 0);
        break;
      case 'u':
        SetCursorType(6, 7);
        break;
      case 'k':
        SetCursorType(0, 7);
        break;
      case 'p':
        SetDac(7, 63, 0, 0);
        break;
      case 'f':
        Fade();
        break;
      case 'g':
        ConsoleWrite(7);
        break;
      case 'm':
        MoveCursor(40, 20);
        break;
      case 's':
        StartProgram("D:\\LINE", "");
        break;
      case 'S':
        StartProgram("D:\\PRINTF", "child");
        EndProgram(0);
      case 'l': {
        // Busy with files, as during the copy of a large file.
        ConsoleWrite("busy");
        RecordFile file;
        CreateRecordFile(file, "C:\\BUSY.DAT", 1);
        uint8_t block[512] = {};
        while (FindEntry("C:\\STOP") != 0) WriteRecords(file, block, sizeof block);
        CloseFile(file);
        break;
      }
      case 'w':
        // Busy output, as during an extraction: only console writes.
        for (;;) ConsoleWrite('.');
      default:
        break;
    }
  }
}
