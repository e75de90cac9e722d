#include "dos/transfer_buffer.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"

namespace qvx::dos {

namespace {

// The block holds the transfers' bytes, then the tables of its CRC.
constexpr uint16_t DataParagraphs = 0xF00;  // 60 KB: a transfer counts its bytes in 16 bits
constexpr uint16_t LeastParagraphs = 0x40;  // 1 KB; less is not worth a block
// A step of the CRC takes eight bytes, each through a table of its own (the
// CRC step of a byte followed by 7 to 0 zero bytes). The entries of byte b
// lie at 256 b onwards, one after the other in the order of the bytes in
// the step, so that a byte read into BH finds its entry a few bytes from
// BX: 64 KB, seven eighths of it unused.
constexpr uint16_t CrcStep = 8;
constexpr uint16_t TableParagraphs = 0x1000;
uint16_t& Segment = TheMachine.TransferBlock.Segment;
uint16_t& Paragraphs = TheMachine.TransferBlock.Paragraphs;  // the transfers' part
bool& Refused = TheMachine.TransferBlock.Refused;
bool& CrcTablesMade = TheMachine.TransferBlock.CrcTablesMade;

bool Allocate() {
  if (Segment) return true;
  if (Refused) return false;
  Refused = true;
  // DOS answers a request it cannot meet with the largest block it has, in
  // BX, and leaves BX as it was when it meets one; a second request takes
  // the largest, if it is worth it.
  uint16_t ax;
  uint16_t bx = DataParagraphs + TableParagraphs;
  uint8_t failed;
  asm volatile(
      "movw $0x4800, %%ax\n\tint $0x21\n\tjnc 1f\n\tcmpw %[least], %%bx\n\tjb 1f\n\t"
      "movw $0x4800, %%ax\n\tint $0x21\n"
      "1:\tsetc %[failed]"
      : "=&a"(ax), "+b"(bx), [failed] "=qm"(failed)
      : [least] "i"(LeastParagraphs + TableParagraphs)
      : "memory", "cc");
  if (failed) return false;
  Paragraphs = static_cast<uint16_t>(bx - TableParagraphs);
  Segment = ax;
  Refused = false;
  CrcTablesMade = false;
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

// All in one piece of assembly, the bytes through FS and the tables through
// DS. The tables are made at the first call, from the first of the
// caller's, which SS reaches meanwhile: for each byte, its entry there, then
// that entry pushed through one zero byte after another. A step mixes the
// register into its first four bytes where they lie, then reads each byte
// straight into BH: two instructions a byte. The last few bytes go one at a
// time through the one-byte table. BP and SI address the bytes, SI counting
// up to 0 from minus their length. The memory operands are used before BP
// and DS change, while SP is as the compiler left it.
uint32_t TransferBufferCrc(const uint32_t (&tables)[4][256], uint32_t reg, uint16_t offset, uint16_t count) {
  uint16_t si = offset, cx = count;
  uint32_t di = Offset(tables), scratch, index;
  asm volatile(
      "movw %[data], %%fs\n"
      "\tmovw %%fs, %%ax\n"
      "\taddw %[paragraphs], %%ax\n"
      "\tcmpb $0, %[made]\n"
      "\tmovb $1, %[made]\n"
      "\tpushl %%ebp\n"
      "\tpushw %%ds\n"
      "\tmovw %%ax, %%ds\n"
      "\tjne 3f\n"
      "\tpushl %%edx\n"
      "\tmovl $255, %%ebp\n"
      "1:\tmovl %%ss:(%%edi,%%ebp,4), %%eax\n"
      "\tmovw %%bp, %%bx\n"
      "\tmovb %%bl, %%bh\n"
      "\tmovb %[lastEntry], %%bl\n"
      "2:\tmovl %%eax, (%%bx)\n"
      "\tmovzbl %%al, %%edx\n"
      "\tshrl $8, %%eax\n"
      "\txorl %%ss:(%%edi,%%edx,4), %%eax\n"
      "\tsubb $4, %%bl\n"
      "\tjnc 2b\n"
      "\tdecw %%bp\n"
      "\tjns 1b\n"
      "\tpopl %%edx\n"
      "3:\txorl %%ebx, %%ebx\n"
      "\tmovw %%cx, %%di\n"
      "\tandw %[lastInStep], %%di\n"
      "\tmovw %%si, %%bp\n"
      "\taddw %%cx, %%bp\n"
      "\tsubw %%di, %%bp\n"
      "\tmovw %%di, %%si\n"
      "\tsubw %%cx, %%si\n"
      "\tjz 5f\n"
      "4:\txorl %%edx, %%fs:(%%bp,%%si)\n"
      "\tmovb %%fs:(%%bp,%%si), %%bh\n"
      "\tmovl (%%bx), %%edx\n"
      "\tmovb %%fs:1(%%bp,%%si), %%bh\n"
      "\txorl 4(%%bx), %%edx\n"
      "\tmovb %%fs:2(%%bp,%%si), %%bh\n"
      "\txorl 8(%%bx), %%edx\n"
      "\tmovb %%fs:3(%%bp,%%si), %%bh\n"
      "\txorl 12(%%bx), %%edx\n"
      "\tmovb %%fs:4(%%bp,%%si), %%bh\n"
      "\txorl 16(%%bx), %%edx\n"
      "\tmovb %%fs:5(%%bp,%%si), %%bh\n"
      "\txorl 20(%%bx), %%edx\n"
      "\tmovb %%fs:6(%%bp,%%si), %%bh\n"
      "\txorl 24(%%bx), %%edx\n"
      "\tmovb %%fs:7(%%bp,%%si), %%bh\n"
      "\txorl 28(%%bx), %%edx\n"
      "\taddw %[step], %%si\n"
      "\tjnz 4b\n"
      "5:\tmovw %%di, %%si\n"
      "\taddw %%di, %%bp\n"
      "\tnegw %%si\n"
      "\tjz 7f\n"
      "6:\tmovb %%fs:(%%bp,%%si), %%bh\n"
      "\txorb %%dl, %%bh\n"
      "\tshrl $8, %%edx\n"
      "\txorl %c[lastEntry](%%bx), %%edx\n"
      "\tincw %%si\n"
      "\tjnz 6b\n"
      "7:\tpopw %%ds\n"
      "\tpopl %%ebp"
      : "+d"(reg), "+S"(si), "+c"(cx), "+D"(di), "=&a"(scratch), "=&b"(index), [made] "+m"(CrcTablesMade)
      : [data] "m"(Segment), [paragraphs] "m"(Paragraphs),
        "m"(tables), [step] "i"(CrcStep), [lastInStep] "i"(CrcStep - 1), [lastEntry] "i"(4 * (CrcStep - 1))
      : "cc");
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
