// A DOS program for the DOS tests: the payload's CRC-32 taken in the copy
// block against the same bytes' CRC taken in the program's own memory, for
// every start and length around a few steps of the block's CRC, for the
// whole block, and continued from one call to the next; then all again in a
// block made anew. Exit code 0 when every one agrees, 1 when one differs (its
// start, length and both CRCs on standard output), 2 when DOS gives no block
// and 3 when it gives another size than its free memory allows (the size
// on standard output).
#include <cstdint>

#include "dos/dos_calls.h"
#include "dos/transfer_buffer.h"
#include "installer/package/payload_crc.h"
#include "platform/platform_start.h"
#include "platform/process.h"

namespace {

uint8_t Chunk[2048];

// Every byte value, in no order a step's length would repeat.
uint8_t PatternByte(uint32_t at) { return static_cast<uint8_t>((at * 2654435761U) >> 13); }

// The pattern's bytes from at, count of them, into Chunk.
uint16_t FillChunk(uint32_t at, uint32_t count) {
  uint16_t n = count < sizeof Chunk ? static_cast<uint16_t>(count) : sizeof Chunk;
  for (uint16_t i = 0; i < n; ++i) Chunk[i] = PatternByte(at + i);
  return n;
}

// The pattern's bytes from at into the block, count of them.
void FillBlock(uint32_t at, uint32_t count) {
  while (count > 0) {
    uint16_t n = FillChunk(at, count);
    qvx::dos::CopyIntoTransferBuffer(static_cast<uint16_t>(at), Chunk, n);
    at += n;
    count -= n;
  }
}

// The CRC in the block, which changes the bytes it took, so they are put
// there first.
uint32_t InBlock(uint32_t crc, uint32_t at, uint32_t count) {
  FillBlock(at, count);
  return qvx::PayloadCrcOfCopyBlock(crc, static_cast<int32_t>(at), static_cast<int32_t>(count));
}

uint32_t InOwnMemory(uint32_t crc, uint32_t at, uint32_t count) {
  while (count > 0) {
    uint16_t n = FillChunk(at, count);
    crc = qvx::PayloadCrc(crc, Chunk, n);
    at += n;
    count -= n;
  }
  return crc;
}

void WriteNumber(uint32_t n) {
  char digits[12];
  int length = 0;
  do {
    digits[sizeof digits - 1 - length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  digits[sizeof digits - 1 - length++] = ' ';
  qvx::dos::Dos(0x4000, 1, static_cast<uint16_t>(length), qvx::dos::Offset(digits + sizeof digits - length));
}

void Expect(uint32_t got, uint32_t want, uint32_t at, uint32_t count) {
  if (got == want) return;
  const uint32_t numbers[] = {at, count, got, want};
  for (uint32_t n : numbers) WriteNumber(n);
  qvx::EndProgram(1);
}

const uint32_t Registers[] = {0, 0x12345678};

// The transfers' part DOS's free memory leaves the block: what is free less
// the 64 KB of tables; none under 65 KB.
void CheckBlock(uint16_t expected) {
  uint16_t bytes = qvx::dos::TransferBufferBytes();
  if (bytes != expected) {
    WriteNumber(bytes);
    qvx::EndProgram(bytes ? 3 : 2);
  }
  if (bytes == 0) return;
  // Every start within two steps, every length up to five, from the
  // starting register and from another.
  for (uint32_t at = 0; at < 17; ++at)
    for (uint32_t count = 0; count < 41; ++count)
      for (uint32_t crc : Registers) Expect(InBlock(crc, at, count), InOwnMemory(crc, at, count), at, count);
  // The whole block and its end, and one CRC taken in three calls.
  uint32_t whole = InOwnMemory(0, 0, bytes);
  Expect(InBlock(0, 0, bytes), whole, 0, bytes);
  Expect(InBlock(0, 5, bytes - 5U), InOwnMemory(0, 5, bytes - 5U), 5, bytes - 5U);
  FillBlock(0, bytes);
  uint32_t crc = qvx::PayloadCrcOfCopyBlock(0, 0, 1001);
  crc = qvx::PayloadCrcOfCopyBlock(crc, 1001, 8);
  crc = qvx::PayloadCrcOfCopyBlock(crc, 1009, bytes - 1009);
  Expect(crc, whole, 1001, bytes);
}

// Takes every free block of DOS memory, then gives back the end of the
// largest, so that DOS has that many paragraphs free in one piece (and one
// more for the free block's header).
void LeaveFree(uint16_t paragraphs) {
  uint16_t largest = 0, largestSize = 0;
  for (int i = 0; i < 16; ++i) {
    qvx::dos::Registers r;
    r.AX = 0x4800;
    r.BX = 0xFFFF;
    qvx::dos::CallDos(r);  // fails, with the largest free block's size
    uint16_t size = r.BX;
    r.AX = 0x4800;
    if (size == 0 || qvx::dos::CallDos(r) & qvx::dos::CarryFlag) break;
    if (size > largestSize) {
      largest = r.AX;
      largestSize = size;
    }
  }
  uint16_t es = qvx::dos::ProgramSegment();
  asm volatile("movw %w[block], %%es\n\tint $0x21\n\tmovw %w[es], %%es"
               :
               : "a"(uint16_t(0x4A00)),
                 "b"(uint16_t(largestSize - paragraphs - 1)), [block] "r"(largest), [es] "r"(es)
               : "memory", "cc");
}

}  // namespace

int main() {
  qvx::StartPlatform();
  CheckBlock(0xF000);
  // A block of DOS's own taken first, so that the next copy block lies
  // elsewhere and its tables must be made again.
  qvx::dos::ReleaseTransferBuffer();
  uint16_t other;
  qvx::dos::Dos(0x4800, 0x100, 0, 0, &other);
  CheckBlock(0xF000);
  // With 80 KB free, the transfers get 16 KB; with a paragraph less than
  // 65 KB, there is no block.
  qvx::dos::ReleaseTransferBuffer();
  LeaveFree(0x1400);
  CheckBlock(0x4000);
  qvx::dos::ReleaseTransferBuffer();
  LeaveFree(0x103F);
  CheckBlock(0);
  qvx::EndProgram(0);
}
