/*
 * Decides whether DOS can hold an item name and, when it cannot, adds one reason to the caller's
 * message line. DosNameProblem tests the characters first, then the lengths before and after the
 * dot, and last the part before the dot against the device names. It returns at the first problem,
 * so each later test may rely on what the earlier ones established. The helpers share no state.
 */
#include "readback/dos_item_names.h"

#include <cstring>

#include "platform/dos_names.h"

namespace qvx::readback {

namespace {

constexpr size_t BaseMost = 8;
constexpr size_t ExtensionMost = 3;
constexpr const char* Punctuation = "!#$%&'()-@^_`{}~";
constexpr const char* Devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",  "COM3",
                                   "COM4", "LPT1", "LPT2", "LPT3", "LPT4", "CLOCK$"};

bool DosCharacter(uint8_t c) {
  // strchr also finds the terminating zero of its string, so without the test for 0 a zero byte
  // would pass as punctuation.
  return IsDosLetter(c) || (c >= '0' && c <= '9') || (c != 0 && std::strchr(Punctuation, c) != nullptr);
}

bool SameAsDevice(const uint8_t* base, size_t length, const char* device) {
  // Equal lengths keep COM10 from passing for COM1, and keep device[i] inside its string.
  if (std::strlen(device) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (DosUpper(base[i]) != static_cast<uint8_t>(device[i])) return false;
  return true;
}

MessageLine& AddCount(MessageLine& line, size_t n) {
  return line.AddNumber(static_cast<int64_t>(n)).Add(n == 1 ? " character" : " characters");
}

}  // namespace

bool DosNameProblem(const uint8_t* name, size_t length, MessageLine& why) {
  for (size_t i = 0; i < length; ++i) {
    if (name[i] == '.' || DosCharacter(name[i])) continue;
    why.Add("the name holds ");
    if (name[i] == ' ')
      why.Add("a space");
    else
      why.Add("'").Add(reinterpret_cast<const char*>(name + i), 1).Add("'");
    why.Add(", which DOS names cannot hold; they hold letters, digits and ").Add(Punctuation);
    return true;
  }
  size_t base = 0;
  while (base < length && name[base] != '.') ++base;
  if (base == 0) {
    why.Add("the name begins with a dot; a DOS name has 1 to 8 characters before it");
    return true;
  }
  if (base > BaseMost) {
    AddCount(why.Add("the name has "), base).Add(" before its extension; a DOS name holds at most 8");
    return true;
  }
  if (base < length) {
    const uint8_t* extension = name + base + 1;
    size_t extensionLength = length - base - 1;
    // Tested before the length, so that A.B.TEXT is refused for its second dot and not for a long
    // extension.
    if (std::memchr(extension, '.', extensionLength)) {
      why.Add("the name holds two dots; a DOS name holds one");
      return true;
    }
    if (extensionLength == 0) {
      why.Add("the name ends in a dot; a DOS name's extension has 1 to 3 characters");
      return true;
    }
    if (extensionLength > ExtensionMost) {
      AddCount(why.Add("the name's extension has "), extensionLength)
          .Add("; a DOS extension holds at most 3");
      return true;
    }
  }
  for (const char* device : Devices) {
    // Only the part before the dot is compared, so con.txt is refused as CON.
    if (!SameAsDevice(name, base, device)) continue;
    why.Add("the name is that of the DOS device ").Add(device);
    why.Add(", which DOS opens in its place whatever the extension");
    return true;
  }
  return false;
}

}  // namespace qvx::readback
