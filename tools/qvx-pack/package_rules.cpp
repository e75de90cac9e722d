#include "tools/qvx-pack/package_rules.h"

#include <cstdio>
#include <map>

#include "platform/dos_names.h"

namespace qvx::pack {

namespace {

bool Printable(unsigned char c) { return c >= 32 && c < 127; }

char Upper(char c) { return static_cast<char>(DosUpper(static_cast<uint8_t>(c))); }

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string DosKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = Upper(c);
  return key;
}

// Names too long for an item are refused on their own; they take no part in
// the conversion.
Text<ItemNameCapacity> ItemText(std::string_view name) {
  Text<ItemNameCapacity> item;
  if (name.size() <= ItemNameCapacity)
    item.Assign(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()));
  return item;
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
    // The installer looks a directory row up with a search in which these
    // are patterns, so such a row could enter some other directory.
    if (c == '*' || c == '?')
      return std::string("the name holds '") + static_cast<char>(c) + "', a wildcard of DOS searches";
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

Text<ReleaserCapacity> ScrambleReleaser(std::string_view name) {
  int length = name.size() < ReleaserCapacity ? static_cast<int>(name.size()) : ReleaserCapacity;
  return ScrambleReleaserName(reinterpret_cast<const uint8_t*>(name.data()), length);
}

std::string UnscrambleReleaser(const Text<ReleaserCapacity>& stored) {
  return Plain(DecodeReleaserName(stored));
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

std::vector<RowClash> RowClashes(const std::vector<RowKindAndName>& rows) {
  // The files each directory holds so far and the row that made each; the
  // destination itself is "".
  std::map<std::string, std::map<std::string, int>> files;
  std::vector<RowClash> clashes;
  std::string directory;
  for (size_t i = 0; i < rows.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    const std::string& name = rows[i].Name;
    if (rows[i].Kind == DirectoryKind) {
      directory = DosKey(name);
      if (auto it = files[""].find(directory); it != files[""].end())
        clashes.push_back({row, "row " + std::to_string(it->second) +
                                    " already gives a file this name in the destination, so the installer "
                                    "cannot make the directory"});
      continue;
    }
    if (rows[i].Kind != FileKind) continue;
    std::string kept = name;
    if (Text<ItemNameCapacity> item = ItemText(name); IsWidenedName(item)) {
      kept = Plain(ConvertedName(item));
      if (auto it = files[directory].find(DosKey(kept)); it != files[directory].end())
        clashes.push_back({row, "converted, it takes the name " + Quoted(kept) + ", which row " +
                                    std::to_string(it->second) +
                                    " already gives a file in this directory; the installer's rename never "
                                    "replaces a file"});
    }
    files[directory][DosKey(kept)] = row;
  }
  return clashes;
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
