#include "dos/transfer_buffer.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"

namespace qvx::dos {

namespace {

// The block holds the transfers' bytes, then the tables of its CRC.
constexpr uint16_t DataParagraphs = 0xF00;  // 60 KB: a transfer counts its bytes in 16 bits
constexpr uint16_t LeastParagraphs = 0x40;  // 1 KB; less is not worth a block
// A step of the CRC takes sixteen bytes, each through a table of its own
// (the CRC step of a byte followed by 15 to 0 zero bytes). The entries of
// byte b lie at 256 b onwards, one after the other in the order of the
// bytes in the step, so that a byte read into BH finds its entry at a short
// distance from BX: 64 KB, three quarters unused.
constexpr uint16_t CrcStep = 16;
constexpr uint16_t TableParagraphs = 0x1000;
uint16_t& Segment = TheMachine.TransferBlock.Segment;
uint16_t& Paragraphs = TheMachine.TransferBlock.Paragraphs;  // the transfers' part
bool& Refused = TheMachine.TransferBlock.Refused;
bool& CrcTablesMade = TheMachine.TransferBlock.CrcTablesMade;

bool Allocate() {
  if (Segment) return true;
  if (Refused) return false;
  Refused = true;
  Registers r;
  r.AX = 0x4800;
  r.BX = DataParagraphs + TableParagraphs;
  // DOS answers a request it cannot meet with the largest block it has,
  // and leaves BX as it was when it meets one.
  if (CallDos(r) & CarryFlag) {
    if (r.BX < LeastParagraphs + TableParagraphs) return false;
    r.AX = 0x4800;
    if (CallDos(r) & CarryFlag) return false;
  }
  Paragraphs = static_cast<uint16_t>(r.BX - TableParagraphs);
  Segment = r.AX;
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

// All in one piece of assembly, through FS (the bytes) and GS (the tables).
// The tables are made at the first call, from the first of the caller's:
// for each byte, its entry there, then that entry pushed through one zero
// byte after another. A step reads its bytes straight into BH, mixing the
// register into the first four: two instructions a byte. The last few bytes
// go one at a time through the one-byte table. BP and SI address the bytes,
// SI counting up to 0 from minus their length. The memory operands are
// used before BP is saved, while SP is as the compiler left it.
uint32_t TransferBufferCrc(const uint32_t (&tables)[4][256], uint32_t reg, uint16_t offset, uint16_t count) {
  uint32_t si = offset, cx = count, di = Offset(tables), scratch, index;
  asm volatile(
      "movw %[data], %%fs\n"
      "\tmovw %%fs, %%ax\n"
      "\taddw %[paragraphs], %%ax\n"
      "\tmovw %%ax, %%gs\n"
      "\tcmpb $0, %[made]\n"
      "\tmovb $1, %[made]\n"
      "\tpushl %%ebp\n"
      "\tjne 3f\n"
      "\tpushl %%edx\n"
      "\txorl %%ebp, %%ebp\n"
      "1:\tmovl (%%edi,%%ebp,4), %%eax\n"
      "\tmovw %%bp, %%bx\n"
      "\tmovb %%bl, %%bh\n"
      "\tmovb %[lastEntry], %%bl\n"
      "2:\tmovl %%eax, %%gs:(%%bx)\n"
      "\tmovzbl %%al, %%edx\n"
      "\tshrl $8, %%eax\n"
      "\txorl (%%edi,%%edx,4), %%eax\n"
      "\tsubb $4, %%bl\n"
      "\tjnc 2b\n"
      "\tincw %%bp\n"
      "\tcmpw $256, %%bp\n"
      "\tjne 1b\n"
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
      "4:\tmovl %%fs:(%%bp,%%si), %%eax\n"
      "\txorl %%edx, %%eax\n"
      "\tmovb %%al, %%bh\n"
      "\tmovl %%gs:(%%bx), %%edx\n"
      "\tmovb %%ah, %%bh\n"
      "\txorl %%gs:4(%%bx), %%edx\n"
      "\tshrl $16, %%eax\n"
      "\tmovb %%al, %%bh\n"
      "\txorl %%gs:8(%%bx), %%edx\n"
      "\tmovb %%ah, %%bh\n"
      "\txorl %%gs:12(%%bx), %%edx\n"
      "\tmovb %%fs:4(%%bp,%%si), %%bh\n"
      "\txorl %%gs:16(%%bx), %%edx\n"
      "\tmovb %%fs:5(%%bp,%%si), %%bh\n"
      "\txorl %%gs:20(%%bx), %%edx\n"
      "\tmovb %%fs:6(%%bp,%%si), %%bh\n"
      "\txorl %%gs:24(%%bx), %%edx\n"
      "\tmovb %%fs:7(%%bp,%%si), %%bh\n"
      "\txorl %%gs:28(%%bx), %%edx\n"
      "\tmovb %%fs:8(%%bp,%%si), %%bh\n"
      "\txorl %%gs:32(%%bx), %%edx\n"
      "\tmovb %%fs:9(%%bp,%%si), %%bh\n"
      "\txorl %%gs:36(%%bx), %%edx\n"
      "\tmovb %%fs:10(%%bp,%%si), %%bh\n"
      "\txorl %%gs:40(%%bx), %%edx\n"
      "\tmovb %%fs:11(%%bp,%%si), %%bh\n"
      "\txorl %%gs:44(%%bx), %%edx\n"
      "\tmovb %%fs:12(%%bp,%%si), %%bh\n"
      "\txorl %%gs:48(%%bx), %%edx\n"
      "\tmovb %%fs:13(%%bp,%%si), %%bh\n"
      "\txorl %%gs:52(%%bx), %%edx\n"
      "\tmovb %%fs:14(%%bp,%%si), %%bh\n"
      "\txorl %%gs:56(%%bx), %%edx\n"
      "\tmovb %%fs:15(%%bp,%%si), %%bh\n"
      "\txorl %%gs:60(%%bx), %%edx\n"
      "\taddw %[step], %%si\n"
      "\tjnz 4b\n"
      "5:\tmovw %%di, %%si\n"
      "\taddw %%di, %%bp\n"
      "\tnegw %%si\n"
      "\tjz 7f\n"
      "6:\tmovb %%fs:(%%bp,%%si), %%bh\n"
      "\txorb %%dl, %%bh\n"
      "\tshrl $8, %%edx\n"
      "\txorl %%gs:%c[lastEntry](%%bx), %%edx\n"
      "\tincw %%si\n"
      "\tjnz 6b\n"
      "7:\tpopl %%ebp"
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
