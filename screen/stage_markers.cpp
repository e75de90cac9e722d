#include "installer/package/picture_layout.h"
#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

namespace {

// The markers' cells alone, so that the labels stay out of the program.
constexpr auto MarkerCells = [] {
  struct Cells {
    ScreenCell Of[StageCount];
  } cells{};
  for (int s = 0; s < StageCount; ++s) cells.Of[s] = {StageMarkers[s].Column, StageMarkers[s].Row};
  return cells;
}();

}  // namespace

// The colours stay in force afterwards: the last marker change sets the
// colours the final clearing of the screen uses.
void DrawStageMarker(uint8_t column, uint8_t row, uint8_t colour, uint8_t background) {
  MoveCursor(column, row);
  SetForeground(colour);
  SetBackground(background);
  ConsoleWrite(MarkerCharacter);
}

void DrawStageMarker(Stage stage, uint8_t colour) {
  DrawStageMarker(MarkerCells.Of[stage].Column, MarkerCells.Of[stage].Row, colour, MarkerBackground);
}

}  // namespace qvx
