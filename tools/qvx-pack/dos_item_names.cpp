/*
 * Checks a name against the rules of DOS and words the first one it breaks. The characters come
 * first, then the lengths of the parts around the first dot, then the device names, so a name with
 * several problems reports just one of them. An empty result means that no rule was broken.
 */
#include "tools/qvx-pack/dos_item_names.h"

#include <cstring>

#include "platform/dos_names.h"

namespace qvx::pack {

namespace {

constexpr int BaseMost = 8;
constexpr int ExtensionMost = 3;
constexpr const char* Punctuation = "!#$%&'()-@^_`{}~";
constexpr const char* Devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",  "COM3",
                                   "COM4", "LPT1", "LPT2", "LPT3", "LPT4", "CLOCK$"};

bool DosCharacter(char c) {
  // strchr also finds the zero that ends Punctuation, so a zero character has to be ruled out
  // before the search.
  return IsDosLetter(static_cast<uint8_t>(c)) || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr(Punctuation, c) != nullptr);
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(DosUpper(static_cast<uint8_t>(c)));
  return u;
}

std::string Count(size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

}  // namespace

std::string DosNameProblem(std::string_view name) {
  for (char c : name) {
    if (c == '.' || DosCharacter(c)) continue;
    std::string shown = c == ' ' ? "a space" : std::string("'") + c + "'";
    return "the name holds " + shown + ", which DOS names cannot hold; they hold letters, digits and " +
           Punctuation;
  }
  // README.TXT splits at 6 into README and TXT. Without a dot, find gives npos, substr then takes
  // the whole name as the base, and the extension checks are skipped.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty()) return "the name begins with a dot; a DOS name has 1 to 8 characters before it";
  if (base.size() > BaseMost)
    return "the name has " + Count(base.size()) + " before its extension; a DOS name holds at most 8";
  if (dot != std::string_view::npos) {
    std::string_view extension = name.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return "the name holds two dots; a DOS name holds one";
    if (extension.empty()) return "the name ends in a dot; a DOS name's extension has 1 to 3 characters";
    if (extension.size() > ExtensionMost)
      return "the name's extension has " + Count(extension.size()) + "; a DOS extension holds at most 3";
  }
  // Only the base is compared, in upper case, so nul.txt is refused as NUL.
  for (const char* device : Devices)
    if (Upper(base) == device)
      return "the name is that of the DOS device " + std::string(device) +
             ", which DOS opens in its place whatever the extension";
  return {};
}

}  // namespace qvx::pack
