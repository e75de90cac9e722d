// A key as the BIOS keyboard buffer holds it. Both platforms turn their input
// into this form, so one decoder serves the terminal, a pipe and DOS alike.
#pragma once

#include <cstdint>

namespace qvx {

// The character code and the scan code. Extended keys (arrows, function keys)
// have code 0.
struct BiosKey {
  uint8_t Code = 0;
  uint8_t Scan = 0;
};

}  // namespace qvx
