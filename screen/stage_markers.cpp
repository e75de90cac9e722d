#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

namespace {

constexpr uint8_t MarkerCharacter = 254;

}  // namespace

// The colours stay in force afterwards: the last marker change sets the
// colours the final clearing of the screen uses.
void DrawStageMarker(uint8_t column, uint8_t row, uint8_t colour, uint8_t background) {
  MoveCursor(column, row);
  SetForeground(colour);
  SetBackground(background);
  ConsoleWrite(MarkerCharacter);
}

}  // namespace qvx
