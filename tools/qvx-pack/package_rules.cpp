#include "tools/qvx-pack/package_rules.h"

#include <cstdio>

namespace qvx::pack {

namespace {

bool Printable(unsigned char c) { return c >= 32 && c < 127; }

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string Characters(size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

}  // namespace

std::string ItemNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > ItemNameCapacity)
    return "the name has " + Characters(name.size()) + "; at most " + std::to_string(ItemNameCapacity) +
           " fit";
  if (name == "." || name == "..") return "\"" + std::string(name) + "\" names no item of its own";
  for (unsigned char c : name) {
    if (c == '\\' || c == '/' || c == ':')
      return std::string("the name holds '") + static_cast<char>(c) +
             "'; an item is one name without drive or directory";
    if (c < 32 || c == 127) {
      char text[64];
      std::snprintf(text, sizeof text, "the name holds the control character %u", c);
      return text;
    }
    if (!Printable(c)) return "the name holds a character outside printable ASCII";
  }
  return {};
}

std::string ReleaseTextProblem(std::string_view text, int capacity) {
  if (text.size() > static_cast<size_t>(capacity))
    return Quoted(text) + " has " + Characters(text.size()) + "; at most " + std::to_string(capacity) +
           " fit";
  for (unsigned char c : text)
    if (!Printable(c)) return Quoted(text) + " holds a character outside printable ASCII";
  return {};
}

Text<10> ScrambleReleaser(std::string_view name) {
  Text<10> stored;
  for (int i = 0; i < ReleaserCapacity; ++i) {
    uint8_t c = i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(i)]) : 0;
    stored.Append(static_cast<uint8_t>(c + ReleaserScramble));
  }
  return stored;
}

std::string UnscrambleReleaser(const Text<10>& stored) {
  std::string name;
  for (int i = 0; i < stored.Size(); ++i)
    name += static_cast<char>(static_cast<uint8_t>(stored[i] - ReleaserScramble));
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return name;
}

int ViewerRow(const std::vector<RowKindAndName>& rows) {
  bool inViewerDirectory = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Kind == DirectoryKind)
      inViewerDirectory = SameDosName(rows[i].Name, ViewerDirectory);
    else if (inViewerDirectory && SameDosName(rows[i].Name, ViewerFile))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (Printable(c) && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace qvx::pack
