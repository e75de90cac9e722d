#include "dos/transfer_buffer.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"

namespace qvx::dos {

namespace {

constexpr uint16_t WantedParagraphs = 0xF00;  // 60 KB: a transfer counts its bytes in 16 bits
constexpr uint16_t LeastParagraphs = 0x40;    // 1 KB; less is not worth a block
uint16_t& Segment = TheMachine.TransferBlock.Segment;
uint16_t& Paragraphs = TheMachine.TransferBlock.Paragraphs;
bool& Refused = TheMachine.TransferBlock.Refused;

bool Allocate() {
  if (Segment) return true;
  if (Refused) return false;
  Refused = true;
  Registers r;
  r.AX = 0x4800;
  r.BX = WantedParagraphs;
  if (CallDos(r) & CarryFlag) {
    // DOS answers a request it cannot meet with the largest block it has.
    Paragraphs = r.BX;
    if (Paragraphs < LeastParagraphs) return false;
    r.AX = 0x4800;
    if (CallDos(r) & CarryFlag) return false;
  } else {
    Paragraphs = WantedParagraphs;
  }
  Segment = r.AX;
  Refused = false;
  return true;
}

// A read or write with DS at the buffer's segment, DX at the offset in it.
int32_t Move(uint16_t function, uint16_t handle, uint16_t offset, uint16_t count, uint16_t* code) {
  uint16_t ax = function;
  uint8_t failed;
  DeviceErrorSeen = 0;
  asm volatile("pushw %%ds\n\tmovw %w[buffer], %%ds\n\tint $0x21\n\tpopw %%ds\n\tsetc %[failed]"
               : "+a"(ax), [failed] "=qm"(failed)
               : "b"(handle), "c"(count), "d"(offset), [buffer] "r"(Segment)
               : "memory", "cc");
  if (!failed) return ax;
  *code = FailedCallCode(ax);
  return -1;
}

}  // namespace

uint16_t TransferBufferBytes() {
  if (!Allocate()) return 0;
  return static_cast<uint16_t>(Paragraphs * 16);
}

int32_t ReadIntoTransferBuffer(uint16_t handle, uint16_t offset, uint16_t count, uint16_t* code) {
  return Move(0x3F00, handle, offset, count, code);
}

int32_t WriteFromTransferBuffer(uint16_t handle, uint16_t count, uint16_t* code) {
  return Move(0x4000, handle, 0, count, code);
}

void CopyIntoTransferBuffer(uint16_t offset, const void* from, uint16_t count) {
  CopyToFar(Segment, offset, from, count);
}

// The bytes are read through FS, a step of four bytes taking one lookup in
// each table, then the last few bytes one at a time.
uint32_t TransferBufferCrc(const uint32_t (&tables)[4][256], uint32_t reg, uint16_t offset, uint16_t count) {
  uint32_t at = offset;
  uint32_t steps = count / 4U;
  uint32_t rest = count % 4U;
  uint32_t scratch, index;
  if (steps)
    asm volatile(
        "movw %w[segment], %%fs\n"
        "1:\tmovl %%fs:(%k[at]), %k[scratch]\n\t"
        "addl $4, %k[at]\n\t"
        "xorl %k[reg], %k[scratch]\n\t"
        "movzbl %b[scratch], %k[index]\n\t"
        "movl 3072(%k[tables],%k[index],4), %k[reg]\n\t"
        "movzbl %h[scratch], %k[index]\n\t"
        "xorl 2048(%k[tables],%k[index],4), %k[reg]\n\t"
        "shrl $16, %k[scratch]\n\t"
        "movzbl %b[scratch], %k[index]\n\t"
        "xorl 1024(%k[tables],%k[index],4), %k[reg]\n\t"
        "movzbl %h[scratch], %k[index]\n\t"
        "xorl (%k[tables],%k[index],4), %k[reg]\n\t"
        "decl %k[steps]\n\t"
        "jnz 1b"
        : [reg] "+r"(reg), [at] "+r"(at), [steps] "+r"(steps), [scratch] "=&Q"(scratch), [index] "=&r"(index)
        : [tables] "r"(&tables[0][0]), [segment] "r"(Segment), "m"(tables)
        : "cc");
  for (; rest > 0; --rest, ++at) {
    uint8_t byte;
    asm volatile("movw %w[segment], %%fs\n\tmovb %%fs:(%k[at]), %[byte]"
                 : [byte] "=q"(byte)
                 : [segment] "r"(Segment), [at] "r"(at)
                 : "memory");
    reg = reg >> 8 ^ tables[0][(reg ^ byte) & 0xFF];
  }
  return reg;
}

void ReleaseTransferBuffer() {
  if (!Segment) return;
  uint16_t es = ProgramSegment();
  asm volatile("movw %w[block], %%es\n\tint $0x21\n\tmovw %w[es], %%es"
               :
               : "a"(uint16_t(0x4900)), [block] "r"(Segment), [es] "r"(es)
               : "memory", "cc");
  Segment = 0;
  Refused = false;
}

}  // namespace qvx::dos
