// A buffer for large transfers in a memory block of its own, outside the
// program's 64 KB segment, with the tables of its CRC behind it: DOS gives
// it on first use (function 48h) and takes it back before another program
// starts, so that the viewer finds the memory as before.
#pragma once

#include <cstdint>

namespace qvx::dos {

// Its size in bytes; 0 when DOS has no block to give.
uint16_t TransferBufferBytes();
// Fills the buffer from offset with up to count bytes of the handle's file
// (function 3Fh), or writes its first count bytes (40h): the bytes moved, or
// -1 with the call's error code in *code.
int32_t ReadIntoTransferBuffer(uint16_t handle, uint16_t offset, uint16_t count, uint16_t* code);
int32_t WriteFromTransferBuffer(uint16_t handle, uint16_t count, uint16_t* code);
// Copies bytes of the program's segment into the buffer at offset.
void CopyIntoTransferBuffer(uint16_t offset, const void* from, uint16_t count);
// The reflected CRC register after count bytes of the buffer from offset,
// eight bytes a step through tables of its own in the block, made from the
// first of tables at the first call. It changes the first four bytes of each
// step: take it once they have been written.
uint32_t TransferBufferCrc(const uint32_t (&tables)[4][256], uint32_t reg, uint16_t offset, uint16_t count);
void ReleaseTransferBuffer();

}  // namespace qvx::dos
