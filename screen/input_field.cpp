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

}  // namespace

void ReadInputField(uint8_t column, uint8_t row, int16_t width, uint8_t fillColour, uint8_t textColour,
                    uint8_t background, uint8_t fillCharacter, uint8_t echo, String& value) {
  // 1-based like the positions; slot 0 is never used.
  uint8_t slots[FieldSlots + 1] = {};

  // The buffer bounds the field: a wider field could move the position past
  // the last slot.
  int cells = width > FieldMostCharacters ? FieldMostCharacters : width;

  // A field with cells shows no more than it can hold, so that what Enter
  // gives back is always exactly what the field shows; a field without cells
  // hands its initial value back as it came (within the buffer).
  int initial = value.Size();
  if (cells >= 1 && initial > cells) initial = cells;
  if (initial > FieldMostCharacters) initial = FieldMostCharacters;

  SetTextColours(fillColour, background);
  MoveCursor(column, row);
  for (int i = 0; i < cells; ++i) ConsoleWrite(fillCharacter);
  MoveCursor(column, row);

  int position = 1;
  if (initial > 0) {
    SetTextColours(textColour, background);
    for (int i = 0; i < initial; ++i) {
      ConsoleWrite(value[i]);
      slots[i + 1] = value[i];
    }
    position = initial + 1;
  }

  bool enterRead = false;
  for (;;) {
    if (!KeyWaiting()) {
      // Keys typed ahead of the Enter are still handled; the field ends only
      // once the keyboard has nothing more.
      if (enterRead) break;
      continue;
    }
    uint8_t code = TakeKey();
    slots[position] = code;
    bool ignored = false;
    if (code == ExtendedKey) {
      TakeKey();  // the scan code, which must not reach the next read
      ignored = true;
    }
    if (code == EnterKey) enterRead = true;
    if (code == BackspaceKey) {
      if (position > 1) {
        MoveCursor(CursorColumn() - 1, CursorRow());
        SetTextColours(fillColour, background);
        ConsoleWrite(fillCharacter);
        MoveCursor(CursorColumn() - 1, CursorRow());
        slots[position] = 0;
        --position;
      }
      ignored = true;
    }
    SetTextColours(textColour, background);
    // A full field keeps taking keys into the slot behind its last character,
    // each replacing the one before, without showing them.
    if (!ignored && position <= cells) {
      ConsoleWrite(echo != 0 || enterRead ? code : MaskCharacter);
      ++position;
    }
  }

  value.Clear();
  for (int p = 1; p <= position && slots[p] != EnterKey; ++p) value.Append(slots[p]);
}

}  // namespace qvx
