// Placeholder until the conversion lands.
#include "extract/convert_underscore.h"

namespace qvx {

uint8_t ReduceWord(uint16_t word) { return static_cast<uint8_t>(word); }
void ConvertUnderscoreFile(Text<79>, Text<79>) {}

}  // namespace qvx
