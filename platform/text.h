// Length-prefixed texts of fixed capacity, the string type of the installer.
// Assignment and appending cut at the capacity, as a DOS string of declared
// length does; nothing here touches the heap.
#pragma once

#include <cstdint>
#include <cstring>

namespace qvx {

template <int N>
struct Text {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

  uint8_t Length = 0;
  uint8_t Chars[N] = {};

  constexpr Text() = default;
  constexpr Text(const char* s) { Assign(s); }  // NOLINT: literals read naturally
  template <int M>
  constexpr Text(const Text<M>& other) {  // NOLINT: cuts like a DOS assignment
    Assign(other.Chars, other.Length);
  }
  template <int M>
  constexpr Text& operator=(const Text<M>& other) {
    Assign(other.Chars, other.Length);
    return *this;
  }

  static constexpr int Capacity() { return N; }
  constexpr int Size() const { return Length; }
  constexpr bool Empty() const { return Length == 0; }
  constexpr uint8_t& operator[](int i) { return Chars[i]; }  // 0-based
  constexpr uint8_t operator[](int i) const { return Chars[i]; }
  constexpr uint8_t Last() const { return Length ? Chars[Length - 1] : 0; }

  constexpr void Clear() { Length = 0; }
  constexpr void Assign(const uint8_t* s, int n) {
    Length = 0;
    Append(s, n);
  }
  constexpr void Assign(const char* s) {
    Length = 0;
    Append(s);
  }
  constexpr void Append(uint8_t c) {
    if (Length < N) Chars[Length++] = c;
  }
  constexpr void Append(const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) Append(s[i]);
  }
  constexpr void Append(const char* s) {
    while (*s) Append(static_cast<uint8_t>(*s++));
  }
  template <int M>
  constexpr void Append(const Text<M>& other) {
    Append(other.Chars, other.Length);
  }
  // Shortens to n characters; a longer n changes nothing.
  constexpr void Cut(int n) {
    if (n >= 0 && n < Length) Length = static_cast<uint8_t>(n);
  }
  // Removes count characters starting at the 0-based index from.
  constexpr void Delete(int from, int count) {
    if (from < 0 || from >= Length || count <= 0) return;
    if (count > Length - from) count = Length - from;
    for (int i = from; i + count < Length; ++i) Chars[i] = Chars[i + count];
    Length = static_cast<uint8_t>(Length - count);
  }
  // 0-based index of the first occurrence of needle, or -1; an empty needle is
  // never found.
  template <int M>
  constexpr int Find(const Text<M>& needle) const {
    if (needle.Length == 0 || needle.Length > Length) return -1;
    for (int i = 0; i + needle.Length <= Length; ++i) {
      int k = 0;
      while (k < needle.Length && Chars[i + k] == needle.Chars[k]) ++k;
      if (k == needle.Length) return i;
    }
    return -1;
  }
  template <int M>
  constexpr bool StartsWith(const Text<M>& prefix) const {
    if (prefix.Length > Length) return false;
    for (int i = 0; i < prefix.Length; ++i)
      if (Chars[i] != prefix.Chars[i]) return false;
    return true;
  }
  // Writes the text and a terminating zero into out (at least size bytes).
  void CopyTo(char* out, int size) const {
    int n = Length < size - 1 ? Length : size - 1;
    std::memcpy(out, Chars, static_cast<size_t>(n));
    out[n] = '\0';
  }

  template <int M>
  constexpr bool operator==(const Text<M>& other) const {
    if (Length != other.Length) return false;
    for (int i = 0; i < Length; ++i)
      if (Chars[i] != other.Chars[i]) return false;
    return true;
  }
  constexpr bool operator==(const char* s) const { return *this == Text<255>(s); }
};

// The general string of the installer: a DOS string of 255 characters.
using String = Text<255>;

}  // namespace qvx
