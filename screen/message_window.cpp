#include "screen/message_window.h"

#include <cstring>

#include "platform/console.h"
#include "platform/directories.h"
#include "screen/picture.h"
#include "screen/progress.h"
#include "screen/text_ops.h"

namespace qvx {

Text<MessageLineCapacity> MessageLines[MessageSlots];
uint8_t NextLineSlot = 1;

namespace {

// Lines are padded to this length when stored; the window shows 32 of them.
constexpr int StoredLineLength = 76;

// Exactly the window's width on every row, so no text of an earlier, longer
// line stays: the slot's characters, cut or filled up with spaces, or only
// spaces.
void WriteWindowRows(bool blank) {
  for (int k = 1; k <= MessageSlots; ++k) {
    MoveCursor(MessageWindow.Column, MessageWindow.Row - 1 + k);
    SetTextColours(15, 0);
    const Text<MessageLineCapacity>& line = MessageLines[k - 1];
    for (int i = 0; i < MessageWindow.Width; ++i)
      ConsoleWrite(!blank && i < line.Size() ? line[i] : uint8_t{' '});
  }
}

}  // namespace

void ClearMessageWindow() { WriteWindowRows(true); }

void RedrawMessageWindow() { WriteWindowRows(false); }

// One move of the four slots below the first, the bytes behind each text too.
void ScrollMessageLines() {
  std::memmove(&MessageLines[0], &MessageLines[1], sizeof MessageLines[0] * (MessageSlots - 1));
}

void ShowEntryLine(const PackageEntry& row, const String& destination) {
  // The destination's characters are taken off the front of the current
  // directory one by one while what is left of the destination still occurs
  // in it; during the extraction the current directory always begins with
  // the destination, so exactly the destination goes.
  String remaining = UpperCopy(destination);
  String shown_directory = UpperCopy(CurrentDirectory());
  while (shown_directory.Find(remaining) >= 0) {
    shown_directory.Delete(0, 1);
    remaining.Delete(0, 1);
  }
  if (shown_directory.Size() > 0 && shown_directory[0] == '\\') shown_directory.Delete(0, 1);
  if (!shown_directory.Empty()) shown_directory.Append('\\');

  // A row of another kind composes no line; its slot keeps its earlier text.
  if (row.Kind == FileKind || row.Kind == DirectoryKind) {
    // A file as the directory shown and its name, a directory as its name
    // and a backslash.
    Text<MessageLineCapacity>& line = MessageLines[NextLineSlot - 1];
    line.Clear();
    if (row.Kind == FileKind) line.Append(shown_directory);
    line.Append(row.ItemName);
    if (row.Kind == DirectoryKind) line.Append('\\');
    while (line.Size() < StoredLineLength) line.Append(' ');
  }
  RedrawMessageWindow();

  ++NextLineSlot;
  if (NextLineSlot > MessageSlots) {
    ScrollMessageLines();
    MessageLines[MessageSlots - 1].Clear();
    NextLineSlot = MessageSlots;
  }
}

}  // namespace qvx
