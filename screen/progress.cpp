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

void WriteFilledCells(int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(FilledCell);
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
  PlaceCursor(ProgressCursor.Column, ProgressCursor.Row);
  SetTextColours(0, 4);
  BarStep = 1.0;
  int cells = WholePartAtTenDecimals(BarStep);
  for (int i = 0; i < cells; ++i) {
    ConsoleWrite(FilledCell);
    ++CellsDrawn;
  }
  ReadCursorPosition(ProgressCursor.Column, ProgressCursor.Row);

  MoveCursor(Percentage.Column, Percentage.Row);
  SetTextColours(12, 0);
  Text<11> percent = IntToText(static_cast<int32_t>(cells * n * 4));
  // Three characters over the frame's dots: "..4", ".72".
  if (percent.Size() == 1) ConsoleWrite("..");
  if (percent.Size() == 2) ConsoleWrite(".");
  ConsoleWrite(percent);
}

void FinishProgress() {
  PlaceCursor(ProgressCursor.Column, ProgressCursor.Row);
  SetTextColours(0, 4);
  WriteFilledCells(BarCells - CellsDrawn);
  MoveCursor(Percentage.Column, Percentage.Row);
  SetTextColours(12, 0);
  ConsoleWrite("100");

  ScrollMessageLines();
  MessageLines[MessageSlots - 1] = FinalMessage;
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
