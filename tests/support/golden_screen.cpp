/*
 * Compares a screen dump with a picture line by line and builds the failure message. ScreenIs
 * formats a machine into dump text and hands it to DumpIs, which splits both texts and brings each
 * pair of lines to one short form before comparing. The line index decides the treatment:
 * character rows come first, then attribute rows, then the cursor line.
 */
#include "tests/support/golden_screen.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "emulated/machine.h"
#include "emulated/screen_dump.h"

namespace qvx::testing {

namespace {

constexpr size_t CharacterLines = ScreenRows;
constexpr size_t PictureLines = 2 * ScreenRows + 1;
constexpr size_t AttributeDigits = ScreenColumns * 2;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // Only one leading line break is dropped; getline adds no empty line after a final one.
  std::istringstream in(!text.empty() && text[0] == '\n' ? text.substr(1) : text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line in the picture's short form.
std::string Short(size_t index, std::string line) {
  if (index < CharacterLines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
  } else if (index < 2 * CharacterLines) {
    // Attributes are two digits each, so the last pair goes while it equals the one before:
    // 07070707 becomes 07.
    while (line.size() >= 4 && line.compare(line.size() - 4, 2, line, line.size() - 2, 2) == 0)
      line.resize(line.size() - 2);
  }
  return line;
}

// A picture's attribute line as the dump writes it, the last attribute
// repeated to the end of the row.
std::string Full(size_t index, std::string line) {
  // A line of fewer than two digits has no attribute to repeat and is returned as it is. Otherwise
  // 1f becomes 1F1F and so on to the row's end.
  if (index < CharacterLines || index >= 2 * CharacterLines || line.size() < 2) return line;
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (line.size() < AttributeDigits) line += line.substr(line.size() - 2);
  return line;
}

// Where two lines part, counted in cells for the characters (glyphs of up to
// three bytes) and in columns of the row for the attributes.
size_t FirstDifference(size_t index, const std::string& a, const std::string& b) {
  size_t at = 0, cell = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    ++at;
    // A cell is counted when the next byte is no UTF-8 continuation byte (10xxxxxx), so a
    // difference inside a glyph still gives that glyph's cell.
    if (index >= CharacterLines || (static_cast<unsigned char>(a[at]) & 0xC0) != 0x80) ++cell;
  }
  return index < CharacterLines ? cell + 1 : at / 2 + 1;
}

std::string LineName(size_t index) {
  if (index < CharacterLines) return "row " + std::to_string(index + 1) + " characters";
  if (index < 2 * CharacterLines) return "row " + std::to_string(index - CharacterLines + 1) + " attributes";
  return "cursor";
}

}  // namespace

::testing::AssertionResult DumpIs(const std::string& dump, const std::string& picture) {
  std::vector<std::string> want = Lines(picture), have = Lines(dump);
  // The dump's lines are indexed up to PictureLines below, so a dump of another length ends here;
  // a picture of another length still gets the screen printed.
  if (have.size() != PictureLines)
    return ::testing::AssertionFailure() << "the dump has " << have.size() << " lines, not " << PictureLines;
  std::ostringstream differences;
  if (want.size() != PictureLines) {
    differences << "the picture has " << want.size() << " lines, not " << PictureLines << "\n";
  } else {
    for (size_t i = 0; i < PictureLines; ++i) {
      std::string expected = Short(i, Full(i, want[i])), shown = Short(i, have[i]);
      if (expected == shown) continue;
      differences << LineName(i);
      if (i < 2 * CharacterLines) differences << ", from column " << FirstDifference(i, expected, shown);
      differences << ":\n  expected  " << expected << "\n  on screen " << shown << "\n";
    }
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  differences << "the screen:\n";
  for (size_t i = 0; i < PictureLines; ++i) differences << Short(i, have[i]) << "\n";
  return ::testing::AssertionFailure() << differences.str();
}

::testing::AssertionResult ScreenIs(const std::string& picture) { return ScreenIs(Pc(), picture); }

::testing::AssertionResult ScreenIs(const Machine& pc, const std::string& picture) {
  static char dump[ScreenDumpMax];
  int length = FormatScreenDump(pc, dump);
  return DumpIs(std::string(dump, static_cast<size_t>(length)), picture);
}

}  // namespace qvx::testing
