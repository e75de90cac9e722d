// The few C library routines that the compiler and our code call, since a
// DOS program here has no C library: string moves through the processor's
// own string instructions, which is also the smallest code for them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dos/dos_calls.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  if (to <= from || static_cast<const uint8_t*>(from) + n <= to) return memcpy(to, from, n);
  // Backwards, from the last byte, when the target overlaps the source's end.
  void* d = static_cast<uint8_t*>(to) + n - 1;
  const void* s = static_cast<const uint8_t*>(from) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int value, size_t n) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* p = static_cast<const uint8_t*>(a);
  const auto* q = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] - q[i];
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

// Standard output as a program that prints a plain line sees it: DOS handle 1.
FILE* stdout = nullptr;

int fputs(const char* s, FILE*) {
  auto n = static_cast<uint16_t>(strlen(s));
  return qvx::dos::Dos(0x4000, 1, n, qvx::dos::Offset(s)) == 0 ? 0 : -1;
}

}  // extern "C"
