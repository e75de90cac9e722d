// Colours of the emulated screen as a terminal is told them: an attribute
// colour goes through the VGA attribute palette to a DAC entry, whose six-bit
// components become 24-bit colour, or the nearest colour of a 256- or
// 16-colour terminal.
#pragma once

#include <cstdint>

#include "emulated/machine.h"
#include "hosts/terminal_output.h"

namespace qvx {

enum class ColourDepth : uint8_t { Direct, Indexed256, Basic16 };

// From the COLORTERM and TERM variables (either may be null): "truecolor" or
// "24bit" in COLORTERM, or a TERM ending in "-direct", give 24-bit colour; a
// TERM naming 256 colours gives 256; anything else 16.
ColourDepth ColourDepthFor(const char* colorterm, const char* term);

// The DAC entry that attribute colour 0-15 shows.
uint8_t DacEntryOf(int colour);

// Six-bit DAC component to eight bits, 63 becoming 255.
constexpr uint8_t EightBit(uint8_t six) {
  return static_cast<uint8_t>(((six & 63) << 2) | ((six & 63) >> 4));
}

// A colour in the depth's own terms: 0xRRGGBB, a 256-colour index from 16 up,
// or a 16-colour number in the text palette's order (1 blue, 4 red).
uint32_t TerminalColour(ColourDepth depth, const uint8_t rgb6[3]);

// An SGR parameter list for a foreground or background colour, without the
// introducer or the final "m".
void ColourParameters(TerminalOutput& out, ColourDepth depth, uint32_t colour, bool background);

}  // namespace qvx
