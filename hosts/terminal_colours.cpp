#include "hosts/terminal_colours.h"

#include <cstring>

namespace qvx {

namespace {

// clang-format off
// The 16 text colours at their standard DAC values, eight bits per component.
constexpr uint8_t StandardColours[16][3] = {
  //  red  green  blue
  {   0,    0,    0}, {   0,    0,  170}, {   0,  170,    0}, {   0,  170,  170},
  { 170,    0,    0}, { 170,    0,  170}, { 170,   85,    0}, { 170,  170,  170},
  {  85,   85,   85}, {  85,   85,  255}, {  85,  255,   85}, {  85,  255,  255},
  { 255,   85,   85}, { 255,   85,  255}, { 255,  255,   85}, { 255,  255,  255},
};
// The six levels of each axis of the 256-colour terminal's colour cube.
constexpr uint8_t CubeLevels[6] = {0, 95, 135, 175, 215, 255};
// clang-format on

bool Contains(const char* s, const char* part) { return s && std::strstr(s, part) != nullptr; }

bool EndsWith(const char* s, const char* tail) {
  if (!s) return false;
  size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}

int Square(int v) { return v * v; }

int Distance(int r, int g, int b, int r2, int g2, int b2) {
  return Square(r - r2) + Square(g - g2) + Square(b - b2);
}

int NearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (Square(v - CubeLevels[i]) < Square(v - CubeLevels[best])) best = i;
  return best;
}

// The 256-colour terminal's own first 16 colours are left out: users set
// them to taste, while the cube and the grey ramp are fixed.
uint32_t Nearest256(int r, int g, int b) {
  int ri = NearestCubeLevel(r), gi = NearestCubeLevel(g), bi = NearestCubeLevel(b);
  int cube = Distance(r, g, b, CubeLevels[ri], CubeLevels[gi], CubeLevels[bi]);
  int grey = (r + g + b) / 3;
  int step = grey < 8 ? 0 : (grey - 8 + 5) / 10;
  if (step > 23) step = 23;
  int level = 8 + 10 * step;
  if (Distance(r, g, b, level, level, level) < cube) return static_cast<uint32_t>(232 + step);
  return static_cast<uint32_t>(16 + 36 * ri + 6 * gi + bi);
}

uint32_t Nearest16(int r, int g, int b) {
  uint32_t best = 0;
  int bestDistance = 1 << 30;
  for (uint32_t i = 0; i < 16; ++i) {
    int d = Distance(r, g, b, StandardColours[i][0], StandardColours[i][1], StandardColours[i][2]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

ColourDepth ColourDepthFor(const char* colorterm, const char* term) {
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit") || EndsWith(term, "-direct"))
    return ColourDepth::Direct;
  if (Contains(term, "256")) return ColourDepth::Indexed256;
  return ColourDepth::Basic16;
}

uint8_t DacEntryOf(int colour) { return TextColourDacEntry[colour & 15]; }

uint32_t TerminalColour(ColourDepth depth, const uint8_t rgb6[3]) {
  int r = EightBit(rgb6[0]), g = EightBit(rgb6[1]), b = EightBit(rgb6[2]);
  switch (depth) {
    case ColourDepth::Direct:
      return static_cast<uint32_t>(r << 16 | g << 8 | b);
    case ColourDepth::Indexed256:
      return Nearest256(r, g, b);
    case ColourDepth::Basic16:
      break;
  }
  return Nearest16(r, g, b);
}

void ColourParameters(TerminalOutput& out, ColourDepth depth, uint32_t colour, bool background) {
  switch (depth) {
    case ColourDepth::Direct:
      out.Bytes(background ? "48;2;" : "38;2;");
      out.Number(colour >> 16);
      out.Byte(';');
      out.Number(colour >> 8 & 255);
      out.Byte(';');
      out.Number(colour & 255);
      return;
    case ColourDepth::Indexed256:
      out.Bytes(background ? "48;5;" : "38;5;");
      out.Number(colour);
      return;
    case ColourDepth::Basic16:
      break;
  }
  // The text palette counts blue as bit 0 and red as bit 2, the terminal's
  // colour numbers the other way round.
  unsigned ansi = (colour & 2) | (colour & 1) << 2 | (colour & 4) >> 2;
  unsigned base = (colour & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
  out.Number(base + ansi);
}

}  // namespace qvx
