#include "screen/progress.h"

#include "platform/console.h"
#include "screen/message_window.h"
#include "screen/picture.h"
#include "screen/text_ops.h"

namespace qvx {

ScreenCell ProgressCursor = {0, 0};

namespace {

constexpr int BarCells = 25;  // columns 43 to 67 of row 8
constexpr uint8_t BarColumn = 43;
constexpr uint8_t BarRow = 8;
constexpr uint8_t PercentColumn = 69;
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
  DrawStageMarker(40, 11, 28, 0);  // "path creation" active
  DrawStageMarker(60, 11, 28, 0);  // "unpacking files" active
  MoveCursor(BarColumn, BarRow);
  SetTextColours(0, 4);
  for (int i = 0; i < BarCells; ++i) ConsoleWrite(uint8_t{' '});
  SetTextColours(4, 0);
  ConsoleWrite("[...%]");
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

  MoveCursor(PercentColumn, BarRow);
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
  MoveCursor(PercentColumn, BarRow);
  SetTextColours(12, 0);
  ConsoleWrite("100");

  ScrollMessageLines();
  MessageLines[MessageSlots - 1] = FinalMessage;
  NextLineSlot = MessageSlots;
  ClearMessageWindow();
  RedrawMessageWindow();
  DrawStageMarker(40, 12, 12, 0);  // "erasing temp" done, straight from pending
}

void ShowCompletion() {
  DrawStageMarker(40, 11, 12, 0);  // "path creation" done
  DrawStageMarker(60, 11, 12, 0);  // "unpacking files" done
  DrawStageMarker(60, 12, 28, 0);  // "done!" active through the key wait
  while (!KeyWaiting()) {
  }
  TakeKey();  // any key; its value is not looked at
}

}  // namespace qvx
