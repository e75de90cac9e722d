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

}  // namespace

void ShowReleaseBanner() {
  ReleaseInfoRecord info = ReleaseInfo();
  Text<ReleaserCapacity> name = DecodeReleaserName(info.ReleaserName);

  DrawStageMarker(Validation, ActiveMarkerColour);
  SetTextColours(7, 0);
  WriteLineAt(1, "releaser: ");
  ConsoleWrite(name);
  WriteLineAt(2, "date: ");
  ConsoleWrite(info.ReleaseDate);
  WriteLineAt(3, "time: ");
  ConsoleWrite(info.ReleaseTime);
  WriteLineAt(5, "hit a key to start unpacking...");

  // One code only: an extended key leaves its scan code queued, and that
  // ends the next key wait at once.
  while (!KeyWaiting()) {
  }
  TakeKey();

  SetTextColours(15, 0);
  MoveCursor(HeaderLabel.Column, HeaderLabel.Row);
  ConsoleWrite("progress      ");  // as long as "destination" and more
  MoveCursor(DestinationField.Column, DestinationField.Row);
  for (int i = 0; i < DestinationField.Width; ++i) ConsoleWrite(' ');
  DrawStageMarker(Validation, DoneMarkerColour);
}

}  // namespace qvx
