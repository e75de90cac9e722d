// A line of text put together in a fixed buffer, for what a program says
// beside its DOS screen: diagnostics, reports. Nothing here touches the heap.
#pragma once

#include <cstdint>

namespace qvx {

// A line being put together; what does not fit its capacity is cut off.
class MessageLine {
 public:
  static constexpr int Capacity = 1024;

  MessageLine& Add(const char* text);
  MessageLine& Add(const char* text, int length);
  // A DOS name: codes above 127 as the UTF-8 form of their code page 437
  // characters, control codes as \xNN.
  MessageLine& AddDos(const uint8_t* name, int length);
  // Right-aligned in at least width characters.
  MessageLine& AddNumber(int64_t n, int width = 0);
  // At least width digits, leading zeros filling: decimal or upper-case hex.
  MessageLine& AddDigits(uint32_t n, int width, int base = 10);
  // Spaces up to the given size, so that what follows starts in that column.
  MessageLine& PadTo(int size);
  const char* Chars() const { return Text; }
  int Size() const { return Length; }

 private:
  char Text[Capacity];
  int Length = 0;
};

}  // namespace qvx
