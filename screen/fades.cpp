#include "screen/fades.h"

#include "platform/video.h"

namespace qvx {

uint8_t Palette[256][3] = {};

namespace {

constexpr uint16_t DacReadIndexPort = 0x3C7;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t InputStatusPort = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;
constexpr int FadeSteps = 64;  // one more than the largest six-bit intensity

// Waits out a retrace already under way first, so every step starts at the
// beginning of a frame however far the current one had got.
void WaitRetrace() {
  while (PortIn(InputStatusPort) & VerticalRetrace) {
  }
  while (!(PortIn(InputStatusPort) & VerticalRetrace)) {
  }
}

// Every access sets its index anew rather than trusting the DAC's own advance
// to the next entry.
void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  PortOut(DacReadIndexPort, index);
  red = PortIn(DacDataPort);
  green = PortIn(DacDataPort);
  blue = PortIn(DacDataPort);
}

void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(DacWriteIndexPort, index);
  PortOut(DacDataPort, red);
  PortOut(DacDataPort, green);
  PortOut(DacDataPort, blue);
}

uint8_t Lower(uint8_t value) { return value > 0 ? static_cast<uint8_t>(value - 1) : value; }
uint8_t RaiseTowards(uint8_t value, uint8_t target) {
  return value < target ? static_cast<uint8_t>(value + 1) : value;
}

// The 64 steps of a fade over the entries from first on, each read back from
// the DAC and moved one step: down towards black, or up towards its saved
// value.
void Fade(int first, bool up) {
  for (int step = 0; step < FadeSteps; ++step) {
    WaitRetrace();
    for (int i = first; i < 256; ++i) {
      auto index = static_cast<uint8_t>(i);
      uint8_t rgb[3];
      ReadDacEntry(index, rgb[0], rgb[1], rgb[2]);
      for (int c = 0; c < 3; ++c) rgb[c] = up ? RaiseTowards(rgb[c], Palette[i][c]) : Lower(rgb[c]);
      WriteDacEntry(index, rgb[0], rgb[1], rgb[2]);
    }
  }
}

}  // namespace

void SavePalette() {
  for (int i = 0; i < 256; ++i) {
    auto index = static_cast<uint8_t>(i);
    ReadDacEntry(index, Palette[i][0], Palette[i][1], Palette[i][2]);
  }
}

// Entry 0 is left alone, so the screen's black (the border, the cleared
// screen) keeps whatever colour it had. Each step reads the DAC back, so the
// fade starts from whatever the DAC holds.
void FadeOut() { Fade(1, false); }

// Never lowers a component: one above its saved value keeps it.
void FadeIn() { Fade(0, true); }

}  // namespace qvx
