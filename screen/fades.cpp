// Placeholder until the fades land.
#include "screen/fades.h"

namespace qvx {

uint8_t Palette[256][3] = {};

void SavePalette() {}
void FadeOut() {}
void FadeIn() {}

}  // namespace qvx
