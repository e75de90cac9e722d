// The destination field: key sequences and the screen row and value they give.
#include "screen/input_field.h"

#include <gtest/gtest.h>

#include <string>

#include "emulated/machine.h"
#include "platform/console.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using namespace std::string_literals;
using testing::TestMachine;

constexpr int FieldColumn = 37;
constexpr int FieldRow = 8;
constexpr int FieldWidth = 43;
constexpr uint8_t FillAttr = 0x47;  // light grey on red
constexpr uint8_t TextAttr = 0x4F;  // white on red
constexpr uint8_t BlankAttr = 0x07;

// Keys in a string: a code 0 and the byte after it make one extended key.
void TypeKeys(testing::RecordingHost& host, const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      host.TypeExtended(static_cast<uint8_t>(keys[++i]));
    } else {
      host.Type(std::string(1, keys[i]));
    }
  }
}

// Row 8 as the test expects it, 80 cells: ' ' an untouched blank cell, '~' a
// fill cell (character 176 in the fill colours), anything else a text cell.
std::string FieldRow8(const std::string& shown, int width = FieldWidth) {
  std::string row(80, ' ');
  for (int i = 0; i < width; ++i) row[FieldColumn - 1 + i] = '~';
  row.replace(FieldColumn - 1, shown.size(), shown);
  return row;
}

// Writes over a row from a column.
std::string Over(std::string row, int column, const std::string& text) {
  row.replace(column - 1, text.size(), text);
  return row;
}

void ExpectRow8(const TestMachine& m, const std::string& expected) {
  for (int c = 1; c <= 80; ++c) {
    char want = expected[c - 1];
    uint8_t ch = want == ' ' ? ' ' : want == '~' ? 176 : static_cast<uint8_t>(want);
    uint8_t attr = want == ' ' ? BlankAttr : want == '~' ? FillAttr : TextAttr;
    EXPECT_EQ(m.Char(c, FieldRow), ch) << "column " << c;
    EXPECT_EQ(m.Attr(c, FieldRow), attr) << "column " << c;
  }
  for (int r = 1; r <= 25; ++r) {
    if (r == FieldRow) continue;
    EXPECT_EQ(m.RowText(r), std::string(80, ' ')) << "row " << r;
  }
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

const std::string A43 = Repeat('a', 43);
const std::string A42 = Repeat('a', 42);

struct FieldCase {
  const char* Name;
  std::string Initial;
  std::string Keys;
  std::string Row8;
  std::string Value;
  int CursorColumn;
  bool Paced = true;  // false: every key already waits when the field starts
  int Width = FieldWidth;
  uint8_t Echo = 1;
};

// clang-format off
const FieldCase Cases[] = {
  // name                     initial      keys                       row 8                                 value       cursor
  {"EnterOnEmptyField",       "",          "\r",                      FieldRow8(""),                        "",         1},
  {"TypedLine",               "",          "C:\\GAMES\r",             FieldRow8("C:\\GAMES"),               "C:\\GAMES", 1},
  {"FullFieldHidesTheRest",   "",          A43 + "XYZ\r",             FieldRow8(A43),                       A43,        80},
  {"BackspaceAfterOverflow",  "",          A43 + "XY\b\r",            FieldRow8(A42),                       A42,        1},
  {"RetypedAfterOverflow",    "",          A43 + "XY\bQ\r",           FieldRow8(A42 + "Q"),                 A42 + "Q",  80},
  {"BackspaceAtFirstPlace",   "",          "\b\b\r",                  FieldRow8(""),                        "",         1},
  {"BackspaceThenRetype",     "",          "abc\b\bXY\r",             FieldRow8("aXY"),                     "aXY",      1},
  {"InitialValueBack",        "C:\\GAMES", "\r",                      FieldRow8("C:\\GAMES"),               "C:\\GAMES", 1},
  {"InitialValueShortened",   "C:\\GAMES", "\b\b\b\r",                FieldRow8("C:\\GA"),                  "C:\\GA",   1},
  {"InitialValueRemoved",     "C:\\GAMES", Repeat('\b', 9) + "\r",    FieldRow8(""),                        "",         1},
  {"ArrowAndFunctionKeys",    "",          "a\0H\0K\0;\0\x86" "b\r"s, FieldRow8("ab"),                      "ab",       1},
  // An extended key whose scan code is 13 or 8 is still only an extended key.
  {"ScanCodesAreNotKeys",     "",          "a\0\r\0\bb\r"s,           FieldRow8("ab"),                      "ab",       1},
  {"EscapeAndTabAreTyped",    "",          "a\x1b\tb\r",              FieldRow8("a\x1b\tb"),                "a\x1b\tb", 1},
  // Long initial values are cut to what the field shows, so that Enter
  // gives back exactly that.
  {"InitialLongerThanField",  Repeat('b', 50), "\r",                  FieldRow8(Repeat('b', 43)),           Repeat('b', 43), 80},
  {"InitialLongerThanBuffer", Repeat('b', 200), "\bc\r",              FieldRow8(Repeat('b', 42) + "c"),     Repeat('b', 42) + "c", 80},
  // name, initial, keys, row 8, value, cursor column, paced, width, echo
  // Each accepted character shows as 254; the Enter acts as itself.
  {"EchoOffMasks",            "",      "abc\r",      FieldRow8("\xFE\xFE\xFE"),                   "abc", 1,     true,  43,   0},
  {"EchoOffMasksInitial",     "xy",    "z\r",        FieldRow8("xy\xFE"),                         "xyz", 1,     true,  43,   0},
  // Keys behind the Enter are handled before the field returns: after the
  // written Enter they show from column 1 of the row.
  {"KeysAfterEnterShown",     "",      "ab\rcd",     Over(FieldRow8("ab"), 1, "cd"),              "ab",  3,     false, 43,   1},
  {"BackspaceAfterEnter",     "",      "ab\r\b",     Over(FieldRow8("ab"), 1, "~"),               "ab",  1,     false, 43,   1},
  // On a full field the Enter lands in the slot behind the last character;
  // a key typed after it replaces it there and so ends up in the value.
  {"KeyAfterEnterOnFullField", "",     A43 + "\rx",  FieldRow8(A43),                              A43 + "x", 80, false, 43,  1},
  // A field without cells draws nothing and accepts nothing.
  {"NoCells",                 "",      "ab\r",       std::string(80, ' '),                        "",    37,    true,  0,    1},
  {"NegativeWidth",           "",      "ab\r",       std::string(80, ' '),                        "",    37,    true,  -3,   1},
  {"NoCellsKeepsInitial",     "xy",    "ab\r",       Over(std::string(80, ' '), 37, "xy"),        "xy",  39,    true,  0,    1},
};
// clang-format on

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.Name; }

class InputField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(InputField, GivesScreenAndValue) {
  const FieldCase& c = GetParam();
  TestMachine m;
  m.Host.Paced = c.Paced;
  TypeKeys(m.Host, c.Keys);
  String value;
  value.Assign(reinterpret_cast<const uint8_t*>(c.Initial.data()), static_cast<int>(c.Initial.size()));

  ReadInputField(FieldColumn, FieldRow, static_cast<int16_t>(c.Width), 7, 15, 4, 176, c.Echo, value);

  ExpectRow8(m, c.Row8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.Chars), value.Size()), c.Value);
  EXPECT_EQ(CursorColumn(), c.CursorColumn);
  EXPECT_EQ(CursorRow(), FieldRow);
  EXPECT_EQ(TextAttribute(), TextAttr);
  // Every key was read, the second codes of extended keys included.
  EXPECT_EQ(m.Host.KeysLeft(), 0u);
  EXPECT_EQ(Pc().Keys.Count, 0);
  EXPECT_FALSE(Pc().Keys.HalfRead);
}

INSTANTIATE_TEST_SUITE_P(Keys, InputField, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<FieldCase>& c) { return c.param.Name; });

// The buffer bounds a wider field: 79 cells, and the position never passes
// the last slot.
TEST(InputFieldLimits, WidthBeyondBufferHolds79) {
  TestMachine m;
  m.Host.Type(Repeat('d', 85) + "\r");
  String value;
  ReadInputField(1, FieldRow, 100, 7, 15, 4, 176, 1, value);
  EXPECT_EQ(m.RowText(FieldRow), Repeat('d', 79) + " ");
  EXPECT_EQ(m.Attr(80, FieldRow), BlankAttr);
  EXPECT_EQ(m.RowText(FieldRow + 1), Repeat(' ', 80));
  EXPECT_EQ(value, String(Repeat('d', 79).c_str()));
  EXPECT_EQ(CursorColumn(), 80);
}

}  // namespace
}  // namespace qvx
