#include "installer/package/picture_layout.h"
#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

// The colours stay in force afterwards: the last marker change sets the
// colours the final clearing of the screen uses.
void DrawStageMarker(uint8_t column, uint8_t row, uint8_t colour, uint8_t background) {
  MoveCursor(column, row);
  SetForeground(colour);
  SetBackground(background);
  ConsoleWrite(MarkerCharacter);
}

}  // namespace qvx
