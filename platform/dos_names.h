// The letters of DOS names as DOS compares them: a to z are the upper-case
// letters A to Z, whatever the host's locale; every other byte, code page
// 437's accented letters included, is its own case.
#pragma once

#include <cstdint>

namespace qvx {

constexpr bool IsDosLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr uint8_t DosUpper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace qvx
