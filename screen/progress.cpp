#include "screen/progress.h"

#include "platform/console.h"
#include "screen/message_window.h"
#include "screen/picture.h"
#include "screen/text_ops.h"

namespace qvx {

ScreenCell ProgressCursor = {0, 0};

namespace {

constexpr int BarCells = ProgressBar.Width;
constexpr uint8_t FilledCell = 176;
constexpr const char* FinalMessage = "done!  press any key to exit! ";

uint16_t CellsDrawn = 0;
// The bar cells each package row is worth.
double BarStep = 0;

// Bar cells from ProgressCursor on.
void WriteFilledCells(int count) {
  PlaceCursor(ProgressCursor.Column, ProgressCursor.Row);
  SetTextColours(0, 4);
  for (int i = 0; i < count; ++i) ConsoleWrite(FilledCell);
}

// The percentage right-aligned over the frame's three dots: "..4", ".72",
// "100". The extraction's figures lie from 0 to 100.
void WritePercentage(uint8_t percent) {
  MoveCursor(Percentage.Column, Percentage.Row);
  SetTextColours(12, 0);
  uint8_t cells[3] = {'.', '.', '.'};
  int digit = 3;
  do {
    cells[--digit] = static_cast<uint8_t>('0' + percent % 10);
    percent /= 10;
  } while (percent != 0);
  for (uint8_t cell : cells) ConsoleWrite(cell);
}

}  // namespace

void BeginProgress() {
  CellsDrawn = 0;
  DrawStageMarker(PathCreation, ActiveMarkerColour);
  DrawStageMarker(UnpackingFiles, ActiveMarkerColour);
  MoveCursor(ProgressBar.Column, ProgressBar.Row);
  SetTextColours(0, 4);
  for (int i = 0; i < BarCells; ++i) ConsoleWrite(uint8_t{' '});
  SetTextColours(4, 0);
  ConsoleWrite("[...%]");  // right behind the bar: the PercentFrame
  for (auto& line : MessageLines) line.Clear();
  NextLineSlot = 1;
}

void AdvanceProgress(int n) {
  BarStep = 1.0;
  int cells = WholePartAtTenDecimals(BarStep);
  WriteFilledCells(cells);
  CellsDrawn = static_cast<uint16_t>(CellsDrawn + cells);
  ReadCursorPosition(ProgressCursor.Column, ProgressCursor.Row);
  WritePercentage(static_cast<uint8_t>(cells * n * 4));
}

void FinishProgress() {
  WriteFilledCells(BarCells - CellsDrawn);
  WritePercentage(100);

  ScrollMessageLines();
  MessageLines[MessageSlots - 1].Assign(FinalMessage);
  NextLineSlot = MessageSlots;
  ClearMessageWindow();
  RedrawMessageWindow();
  DrawStageMarker(ErasingTemp, DoneMarkerColour);  // straight from pending
}

void ShowCompletion() {
  DrawStageMarker(PathCreation, DoneMarkerColour);
  DrawStageMarker(UnpackingFiles, DoneMarkerColour);
  DrawStageMarker(AllDone, ActiveMarkerColour);  // through the key wait
  while (!KeyWaiting()) {
  }
  TakeKey();  // any key; its value is not looked at
}

}  // namespace qvx
