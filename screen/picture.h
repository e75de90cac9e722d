// The screen picture, the cursor shapes, the stage markers and the small
// console wrappers that the presentation shares.
#pragma once

#include <cstdint>

#include "installer/package/picture_layout.h"
#include "platform/text.h"

namespace qvx {

enum CursorShape : uint8_t { Block = 0, Underline = 1, Hidden = 2, LowerHalf = 3 };

// The 4000 bytes of the picture into video memory as one block; cursor and
// TextAttribute untouched.
void ShowScreenPicture();
void SetCursorShape(uint8_t shape);
// Character 254 at (column, row) in the given colours, which stay in force.
void DrawStageMarker(uint8_t column, uint8_t row, uint8_t colour, uint8_t background);
// The stage's marker in ActiveMarkerColour or DoneMarkerColour on black.
void DrawStageMarker(Stage stage, uint8_t colour);
// The message at the cursor, the first letter of each word in colour + 8.
void WriteWithBrightInitials(const char* message, uint8_t colour);
void ReadCursorPosition(uint8_t& column, uint8_t& row);
void PlaceCursor(uint8_t column, uint8_t row);
void SetTextColours(uint8_t foreground, uint8_t background);
// The label of the header row at its cell, in white on black, which stays in
// force.
void WriteHeaderLabel(const char* label);

}  // namespace qvx
