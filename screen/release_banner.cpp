#include "screen/release_banner.h"

#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "installer/package/picture_layout.h"
#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

namespace {

// Line 1 to 5 of the message window, where the banner is shown until the
// extraction clears it.
void WriteLineAt(int line, const char* label) {
  MoveCursor(MessageWindow.Column, MessageWindow.Row - 1 + line);
  ConsoleWrite(label);
}

// The date and the time are shown as the release information stores them,
// straight from the package block.
void WriteLineAt(int line, const char* label, int at, int capacity) {
  WriteLineAt(line, label);
  const uint8_t* stored = Package().Release + at;
  int length = StoredTextLength(stored, capacity);
  for (int i = 1; i <= length; ++i) ConsoleWrite(stored[i]);
}

}  // namespace

void ShowReleaseBanner() {
  Text<ReleaserCapacity> name;
  name.Assign(Package().Release + 1, StoredTextLength(Package().Release, ReleaserCapacity));
  DecodeReleaserNameInPlace(name);

  DrawStageMarker(Validation, ActiveMarkerColour);
  SetTextColours(7, 0);
  WriteLineAt(1, "releaser: ");
  ConsoleWrite(name);
  WriteLineAt(2, "date: ", ReleaseDateAt, DateCapacity);
  WriteLineAt(3, "time: ", ReleaseTimeAt, TimeCapacity);
  WriteLineAt(5, "hit a key to start unpacking...");

  // One code only: an extended key leaves its scan code queued, and that
  // ends the next key wait at once.
  while (!KeyWaiting()) {
  }
  TakeKey();

  WriteHeaderLabel("progress      ");  // as long as "destination" and more
  MoveCursor(DestinationField.Column, DestinationField.Row);
  for (int i = 0; i < DestinationField.Width; ++i) ConsoleWrite(' ');
  DrawStageMarker(Validation, DoneMarkerColour);
}

}  // namespace qvx
