// The floor under a DOS install, for the benchmark to measure the DOS
// installer against: the same DOS work done the plainest way, through the
// largest buffer DOS gives, in a segment of its own, 60 KB a transfer. It
// copies the payload out of the installer's file into TEMPINST.QVX, writes
// the files from it one after another into DEST, and erases the archive.
//   FLOOR INSTALLER OFFSET COUNT SIZE
// writes DEST\FILE1.BIN to DEST\FILEn.BIN, COUNT files of SIZE bytes; exit
// code 0, or 1 when a call fails.
#include <cstdint>

#include "dos/dos_calls.h"

namespace {

using qvx::dos::Dos;
using qvx::dos::Offset;

constexpr uint16_t Transfer = 0xF000;  // 60 KB
uint16_t Buffer;                       // its segment

[[noreturn]] void End(uint8_t code) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
  __builtin_unreachable();
}

void Check(uint16_t code) {
  if (code) End(1);
}

// A read (3Fh) or write (40h) with DS at the buffer's segment; the bytes moved.
uint16_t Move(uint16_t function, uint16_t handle, uint16_t count) {
  uint16_t ax = function, ds = qvx::dos::ProgramSegment();
  uint8_t failed;
  asm volatile("movw %w[buffer], %%ds\n\txorw %%dx, %%dx\n\tint $0x21\n\tmovw %w[ds], %%ds\n\tsetc %[failed]"
               : "+a"(ax), [failed] "=qm"(failed)
               : "b"(handle), "c"(count), [buffer] "r"(Buffer), [ds] "S"(ds)
               : "edx", "memory", "cc");
  if (failed) End(1);
  return ax;
}

void Copy(uint16_t from, uint16_t to, uint32_t bytes) {
  while (bytes > 0) {
    uint16_t want = bytes < Transfer ? static_cast<uint16_t>(bytes) : Transfer;
    uint16_t got = Move(0x3F00, from, want);
    if (got != want || Move(0x4000, to, got) != got) End(1);
    bytes -= got;
  }
}

uint16_t OpenOrCreate(uint16_t function, const char* name) {
  uint16_t handle;
  Check(Dos(function, 0, 0, Offset(name), &handle));
  return handle;
}

// The command tail's words (PSP offset 80h: length, then the text).
char Tail[128];
const char* Word[4];

void ReadTail() {
  uint8_t length = qvx::dos::FarByte(ProgramSegmentPrefix, 0x80);
  int words = 0;
  bool inWord = false;
  for (uint16_t i = 0; i < length; ++i) {
    char c = static_cast<char>(qvx::dos::FarByte(ProgramSegmentPrefix, static_cast<uint16_t>(0x81 + i)));
    if (c == ' ' || c == '\t' || c == '\r') {
      Tail[i] = 0;
      inWord = false;
    } else {
      Tail[i] = c;
      if (!inWord && words < 4) Word[words++] = Tail + i;
      inWord = true;
    }
  }
  if (words < 4) End(1);
}

uint32_t Number(const char* s) {
  uint32_t n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) n = n * 10 + static_cast<uint32_t>(*s - '0');
  return n;
}

}  // namespace

extern "C" uint8_t StackTop[];

int main() {
  ReadTail();
  uint32_t offset = Number(Word[1]), count = Number(Word[2]), size = Number(Word[3]);
  // The program's block shrinks to its own memory, so that the buffer fits.
  uint16_t paragraphs =
      static_cast<uint16_t>(qvx::dos::ProgramSegment() - ProgramSegmentPrefix + (Offset(StackTop) + 15) / 16);
  uint16_t es = qvx::dos::ProgramSegment();
  asm volatile("movw %w[psp], %%es\n\tint $0x21\n\tmovw %w[es], %%es"
               :
               : "a"(uint16_t(0x4A00)), "b"(paragraphs), [psp] "c"(ProgramSegmentPrefix), [es] "d"(es)
               : "memory", "cc");
  Check(Dos(0x4800, Transfer / 16, 0, 0, &Buffer));

  uint16_t installer = OpenOrCreate(0x3D00, Word[0]);
  Check(Dos(0x4200, installer, static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset)));
  uint16_t archive = OpenOrCreate(0x3C00, "TEMPINST.QVX");
  Copy(installer, archive, count * size);
  Check(Dos(0x3E00, installer, 0, 0));
  Check(Dos(0x4200, archive, 0, 0));
  char name[] = "DEST\\FILE00.BIN";
  for (uint32_t n = 1; n <= count; ++n) {
    char* digits = name + 9;
    if (n >= 10) {
      *digits++ = static_cast<char>('0' + n / 10);
    }
    *digits++ = static_cast<char>('0' + n % 10);
    const char* rest = ".BIN";
    for (int i = 0; i < 5; ++i) digits[i] = rest[i];
    uint16_t file = OpenOrCreate(0x3C00, name);
    Copy(archive, file, size);
    Check(Dos(0x3E00, file, 0, 0));
  }
  Check(Dos(0x3E00, archive, 0, 0));
  Check(Dos(0x4100, 0, 0, Offset("TEMPINST.QVX")));
  End(0);
}

// The start-up code calls this should main return, which it never does.
extern "C" [[noreturn]] void ReturnFromMain(int) { End(0); }
