// Video memory through the program's copy of the page, the cursor-type
// service through the video BIOS, and the ports as they are.
#include "platform/video.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"
#include "dos/screen.h"

namespace qvx {

namespace {

constexpr uint16_t InputStatusPort = 0x3DA;

}  // namespace

// Whoever asks for the page may write anywhere in it.
uint8_t* TextVideoMemory() {
  dos::MarkChanged(0, VideoBytes);
  return dos::Screen.Cells;
}

void SetCursorType(uint8_t start, uint8_t end) {
  dos::Screen.CursorStart = start;
  dos::Screen.CursorEnd = end;
  dos::Registers r;
  r.AX = 0x0100;
  r.CX = static_cast<uint16_t>(start << 8 | end);
  dos::CallVideo(r);
}

// A retrace wait is where a program that draws into video memory expects
// its drawing to show, as on the emulated PC.
uint8_t PortIn(uint16_t port) {
  if (port == InputStatusPort) dos::Present();
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortOut(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

}  // namespace qvx
