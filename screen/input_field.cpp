#include "screen/input_field.h"

#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

namespace {

// Slot p of the field buffer takes the key read while the position is p; the
// position can stand one past the last character held, so a field holds at
// most one character fewer than the buffer has slots.
constexpr int FieldSlots = 80;
constexpr int FieldMostCharacters = FieldSlots - 1;

constexpr uint8_t ExtendedKey = 0;
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t MaskCharacter = 254;

// A field while it reads keys: its look, its cells, and the key read at
// each position.
struct Field {
  uint8_t FillColour;
  uint8_t TextColour;
  uint8_t Background;
  uint8_t FillCharacter;
  bool Echo;
  int Cells;
  int Position = 1;
  bool EnterRead = false;
  uint8_t Slots[FieldSlots + 1] = {};  // 1-based like the positions; slot 0 is never used
};

// The fill over the field's cells, then the initial characters in them.
void DrawField(Field& f, uint8_t column, uint8_t row, const String& value, int initial) {
  SetTextColours(f.FillColour, f.Background);
  MoveCursor(column, row);
  for (int i = 0; i < f.Cells; ++i) ConsoleWrite(f.FillCharacter);
  MoveCursor(column, row);
  if (initial == 0) return;
  SetTextColours(f.TextColour, f.Background);
  for (int i = 0; i < initial; ++i) {
    ConsoleWrite(value[i]);
    f.Slots[i + 1] = value[i];
  }
  f.Position = initial + 1;
}

// Backspace: the last character goes, and its cell shows the fill again.
void EraseLast(Field& f) {
  MoveCursor(CursorColumn() - 1, CursorRow());
  SetTextColours(f.FillColour, f.Background);
  ConsoleWrite(f.FillCharacter);
  MoveCursor(CursorColumn() - 1, CursorRow());
  f.Slots[f.Position] = 0;
  --f.Position;
}

void TakeFieldKey(Field& f, uint8_t code) {
  f.Slots[f.Position] = code;
  if (code == ExtendedKey) TakeKey();  // the scan code, which must not reach the next read
  if (code == EnterKey) f.EnterRead = true;
  if (code == BackspaceKey && f.Position > 1) EraseLast(f);
  bool ignored = code == ExtendedKey || code == BackspaceKey;
  SetTextColours(f.TextColour, f.Background);
  // A full field keeps taking keys into the slot behind its last character,
  // each replacing the one before, without showing them.
  if (!ignored && f.Position <= f.Cells) {
    ConsoleWrite(f.Echo || f.EnterRead ? code : MaskCharacter);
    ++f.Position;
  }
}

}  // namespace

void ReadInputField(uint8_t column, uint8_t row, int16_t width, uint8_t fillColour, uint8_t textColour,
                    uint8_t background, uint8_t fillCharacter, uint8_t echo, String& value) {
  // The buffer bounds the field: a wider field could move the position past
  // the last slot.
  int cells = width > FieldMostCharacters ? FieldMostCharacters : width;
  Field f{fillColour, textColour, background, fillCharacter, echo != 0, cells};

  // A field with cells shows no more than it can hold, so that what Enter
  // gives back is always exactly what the field shows; a field without cells
  // hands its initial value back as it came (within the buffer).
  int initial = value.Size();
  if (cells >= 1 && initial > cells) initial = cells;
  if (initial > FieldMostCharacters) initial = FieldMostCharacters;
  DrawField(f, column, row, value, initial);

  for (;;) {
    if (KeyWaiting()) {
      TakeFieldKey(f, TakeKey());
      continue;
    }
    // Keys typed ahead of the Enter are still handled; the field ends only
    // once the keyboard has nothing more.
    if (f.EnterRead) break;
  }

  value.Clear();
  for (int p = 1; p <= f.Position && f.Slots[p] != EnterKey; ++p) value.Append(f.Slots[p]);
}

}  // namespace qvx
