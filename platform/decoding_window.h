// The 32 KB that the decoder of a compressed payload reaches back into, lent
// for the separation alone. On DOS it is the start of the copy block
// (platform/files.h), the block of memory beside the program's one 64 KB
// segment, which holds the code, the data and the stack with no room for it;
// elsewhere it is plain memory.
#pragma once

#include <cstdint>

namespace qvx {

constexpr uint32_t DecodingWindowBytes = 32768;
// Where the window is the copy block's start, the bytes the block holds at
// least behind it, where a full window's checksum is taken from copies of
// it: the copy block's checksum may change the bytes it reads, and the next
// window's copies reach back into the window's.
constexpr uint32_t DecodingScratchBytes = 4096;

// False, with the error pending (8: not enough memory), when none is free.
bool BorrowDecodingWindow();
void ReturnDecodingWindow();
uint8_t DecodingWindowByte(uint16_t at);
void SetDecodingWindowByte(uint16_t at, uint8_t b);
// Copies count bytes from at to to within the window (to may also lie in
// the copy block behind it), forward a byte at a time, so that a copy
// overlapping its own output repeats it.
void RepeatInDecodingWindow(uint16_t to, uint16_t from, uint16_t count);
// The window's bytes where the program reaches them as its own memory, or
// nullptr where the window is the copy block's start.
uint8_t* DecodingWindowInProgram();

}  // namespace qvx
