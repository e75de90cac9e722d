#include "tools/qvx-pack/manifest_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace qvx::pack {

namespace {

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", byte);
  return text;
}

std::string CodePoint(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", value);
  return text;
}

// The escape that stands for the character in a double-quoted string.
std::string Escape(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, value > 0xFFFF ? "\\U%08X" : "\\u%04X", value);
  return text;
}

// The UTF-8 character at the start of the bytes: its value and length, or
// why the bytes are none (Length 0), in the words of the platform's decoder's
// fault kinds.
struct Character {
  uint32_t Value = 0;
  size_t Length = 0;
  std::string Problem;
};

Character DecodeUtf8(std::string_view s, size_t at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data()) + at;
  Utf8Character found = qvx::DecodeUtf8(bytes, static_cast<int>(std::min<size_t>(s.size() - at, 4)));
  Character c;
  c.Value = found.CodePoint;
  std::string list = Hex(bytes[0]);
  for (int k = 1; k < found.Length; ++k) list += " " + Hex(bytes[k]);
  switch (found.Fault) {
    case Utf8Fault::None:
      c.Length = static_cast<size_t>(found.Length);
      break;
    case Utf8Fault::StrayContinuation:
      c.Problem = "byte " + Hex(bytes[0]) + " continues no character";
      break;
    case Utf8Fault::NoLead:
      c.Problem = "byte " + Hex(bytes[0]) + " begins no character";
      break;
    case Utf8Fault::CutShort:
      c.Problem = "the character that byte " + Hex(bytes[0]) + " begins is cut short";
      break;
    case Utf8Fault::Overlong:
      c.Problem = "bytes " + list + " are an overlong form of " + CodePoint(found.CodePoint);
      break;
    case Utf8Fault::Surrogate:
      c.Problem = "bytes " + list + " stand for " + CodePoint(found.CodePoint) +
                  ", a surrogate, which is no character";
      break;
    case Utf8Fault::PastLast:
      c.Problem = "bytes " + list + " stand for a value past U+10FFFF";
      break;
  }
  return c;
}

enum class Within : uint8_t { Nothing, Comment, BasicString, LiteralString, BasicLines, LiteralLines };

// Builds the reader's text: each byte it gets carries the manifest's column
// it stands for.
class Writer {
 public:
  explicit Writer(ReaderText& out) : Out(out) { Out.Columns.emplace_back(); }
  void Put(std::string_view bytes, uint32_t column) {
    for (char b : bytes) {
      Out.Ascii += b;
      Out.Columns.back().push_back(column);
      if (b == '\n') Out.Columns.emplace_back();
    }
  }

 private:
  ReaderText& Out;
};

bool Escaped(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at + 1] != '\n' && static_cast<uint8_t>(text[at + 1]) < 0x80;
}

bool StartsAt(std::string_view text, size_t at, std::string_view s) { return text.substr(at, s.size()) == s; }

// What a character beyond ASCII becomes for the reader where it stands, or
// why it cannot stand there. A byte order mark that opens the file becomes
// nothing.
struct Translation {
  std::string Bytes;
  std::string Problem;
};

Translation BeyondAscii(Within within, uint32_t value, bool atStart) {
  switch (within) {
    case Within::Nothing:
      // A byte order mark may open the file; the reader needs none.
      if (atStart && value == 0xFEFF) return {};
      return {"", CodePoint(value) + " stands outside a string or a comment, where TOML allows only ASCII"};
    case Within::Comment:
      return {"?", ""};
    case Within::BasicString:
    case Within::BasicLines:
      return {Escape(value), ""};
    case Within::LiteralString:
    case Within::LiteralLines:
      break;
  }
  return {"", CodePoint(value) +
                  " stands in a string in single quotes, which cannot write it for the TOML reader; put the "
                  "string in double quotes"};
}

// An ASCII character other than a line end, where it stands: what the text
// is within after it, and where the bytes that go with it end (an escape
// takes two, a string's opening or closing quotes up to five).
struct Step {
  Within After;
  size_t Next;
  const char* Problem = nullptr;
};

// Outside strings and comments: what begins at the character.
Step Opening(std::string_view text, size_t at) {
  char ch = text[at];
  if (ch == '#') return {Within::Comment, at + 1};
  if (StartsAt(text, at, "\"\"\"")) return {Within::BasicLines, at + 3};
  if (StartsAt(text, at, "'''")) return {Within::LiteralLines, at + 3};
  if (ch == '"') return {Within::BasicString, at + 1};
  if (ch == '\'') return {Within::LiteralString, at + 1};
  return {Within::Nothing, at + 1};
}

// In double quotes. The escaped character goes with its backslash, so that
// an escaped quote does not end the string; an escape needs an ASCII letter.
// A multi-line string's closing quotes are three, and up to two more that
// still belong to its text.
Step InBasicString(std::string_view text, size_t at, Within within) {
  char ch = text[at];
  size_t next = at + 1;
  if (ch == '\\' && next < text.size() && static_cast<uint8_t>(text[next]) >= 0x80)
    return {within, next, "a backslash stands before a character beyond ASCII, which begins no escape"};
  if (ch == '\\' && Escaped(text, at)) return {within, at + 2};
  if (within == Within::BasicString) return {ch == '"' ? Within::Nothing : within, next};
  if (!StartsAt(text, at, "\"\"\"")) return {within, next};
  while (next < text.size() && next < at + 5 && text[next] == '"') ++next;
  return {Within::Nothing, next};
}

// In single quotes, where nothing is escaped.
Step InLiteralString(std::string_view text, size_t at, Within within) {
  if (within == Within::LiteralString) return {text[at] == '\'' ? Within::Nothing : within, at + 1};
  if (!StartsAt(text, at, "'''")) return {within, at + 1};
  size_t next = at + 3;
  while (next < text.size() && next < at + 5 && text[next] == '\'') ++next;
  return {Within::Nothing, next};
}

Step AsciiStep(std::string_view text, size_t at, Within within) {
  switch (within) {
    case Within::Nothing:
      return Opening(text, at);
    case Within::Comment:
      break;
    case Within::BasicString:
    case Within::BasicLines:
      return InBasicString(text, at, within);
    case Within::LiteralString:
    case Within::LiteralLines:
      return InLiteralString(text, at, within);
  }
  return {within, at + 1};
}
}  // namespace

uint32_t ReaderText::ManifestColumn(uint32_t line, uint32_t column) const {
  if (line == 0 || line > Columns.size() || column == 0) return column;
  const std::vector<uint32_t>& columns = Columns[line - 1];
  if (column <= columns.size()) return columns[column - 1];
  // Behind the line's last byte: as many columns further on.
  uint32_t last = columns.empty() ? 0 : columns.back();
  return last + column - static_cast<uint32_t>(columns.size());
}

ReaderText TextForReader(std::string_view text) {
  ReaderText out;
  Writer write(out);
  Within within = Within::Nothing;
  uint32_t line = 1, column = 1;
  auto refuse = [&](std::string message) {
    out.Problem = TextProblem{line, std::move(message)};
    out.Ascii.clear();
    out.Columns.clear();
    return out;
  };
  for (size_t at = 0; at < text.size();) {
    Character c = DecodeUtf8(text, at);
    if (c.Length == 0) return refuse("the manifest is not UTF-8: " + c.Problem);
    if (c.Value >= 0x80) {
      Translation t = BeyondAscii(within, c.Value, at == 0);
      if (!t.Problem.empty()) return refuse(t.Problem);
      if (!t.Bytes.empty()) {
        write.Put(t.Bytes, column);
        ++column;
      }
      at += c.Length;
      continue;
    }
    if (text[at] == '\n') {
      write.Put("\n", column);
      ++line;
      column = 1;
      if (within == Within::Comment || within == Within::BasicString || within == Within::LiteralString)
        within = Within::Nothing;
      ++at;
      continue;
    }
    Step step = AsciiStep(text, at, within);
    if (step.Problem) return refuse(step.Problem);
    within = step.After;
    for (size_t i = at; i < step.Next; ++i) {
      write.Put(text.substr(i, 1), column);
      ++column;
    }
    at = step.Next;
  }
  return out;
}

}  // namespace qvx::pack
