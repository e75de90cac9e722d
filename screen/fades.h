// Palette fades on the VGA DAC, through ports 3C7h, 3C8h, 3C9h and 3DAh.
#pragma once

#include <cstdint>

namespace qvx {

// The saved palette: 256 entries of six-bit red, green, blue. Starts zeroed.
extern uint8_t Palette[256][3];

void SavePalette();
// 64 steps, entries 1 to 255 down to black; entry 0 untouched.
void FadeOut();
// 64 steps, entries 0 to 255 up towards Palette.
void FadeIn();

}  // namespace qvx
