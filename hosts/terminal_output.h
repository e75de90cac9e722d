// What the terminal host sends: escape sequences and glyphs gathered in one
// fixed buffer and written out with write(2) when a frame is complete, so a
// whole repaint reaches the terminal in as few writes as possible.
#pragma once

#include <cstdint>

namespace qvx {

class TerminalOutput {
 public:
  // Large enough for a full repaint in 24-bit colour with every cell in its
  // own colours, so a frame is normally one write.
  static constexpr int Capacity = 128 * 1024;

  explicit TerminalOutput(int fd = -1) : Fd(fd) {}

  void Byte(uint8_t b);
  void Bytes(const char* s);
  void Bytes(const uint8_t* s, int n);
  void Number(unsigned n);
  // The control sequence introducer, ESC [.
  void Csi();

  // Writes everything gathered; a failing terminal (hung up) loses it.
  void Flush();
  // The gathered bytes not yet written, and forgetting them; for tests.
  const uint8_t* Data() const { return Buffer; }
  int Size() const { return Used; }
  void Discard() { Used = 0; }
  // Every byte handed to the terminal since the start, for the benchmarks.
  uint64_t Written() const { return Total; }

 private:
  int Fd;
  int Used = 0;
  uint64_t Total = 0;
  uint8_t Buffer[Capacity];
};

}  // namespace qvx
