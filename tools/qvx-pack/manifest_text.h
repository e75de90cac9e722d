// A manifest's text as the TOML reader gets it. The manifest must be UTF-8,
// with characters beyond ASCII only in comments and double-quoted strings;
// the reader is handed pure ASCII, those characters written as escapes in
// the strings and as '?' in the comments, so that it meets no byte it could
// stumble over. Lines stay where they are, and the reader's columns are
// mapped back to the manifest's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::pack {

struct TextProblem {
  uint32_t Line = 0;  // 1-based
  std::string Message;
};

struct ReaderText {
  std::optional<TextProblem> Problem;  // the first; the text is refused then
  std::string Ascii;                   // what the reader gets
  // The manifest's column (1-based, in characters) for a column of Ascii.
  uint32_t ManifestColumn(uint32_t line, uint32_t column) const;

  std::vector<std::vector<uint32_t>> Columns;  // per line, the column of each byte of Ascii
};

ReaderText TextForReader(std::string_view text);

}  // namespace qvx::pack
