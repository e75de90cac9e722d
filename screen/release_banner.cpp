#include "screen/release_banner.h"

#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

namespace {

constexpr uint8_t ValidationColumn = 60;
constexpr uint8_t ValidationRow = 10;
constexpr uint8_t BannerColumn = 47;

void WriteLineAt(uint8_t row, const char* label) {
  MoveCursor(BannerColumn, row);
  ConsoleWrite(label);
}

}  // namespace

void ShowReleaseBanner() {
  ReleaseInfoRecord info = ReleaseInfo();
  Text<ReleaserCapacity> name = DecodeReleaserName(info.ReleaserName);

  DrawStageMarker(ValidationColumn, ValidationRow, 28, 0);
  SetTextColours(7, 0);
  WriteLineAt(14, "releaser: ");
  ConsoleWrite(name);
  WriteLineAt(15, "date: ");
  ConsoleWrite(info.ReleaseDate);
  WriteLineAt(16, "time: ");
  ConsoleWrite(info.ReleaseTime);
  WriteLineAt(18, "hit a key to start unpacking...");

  // One code only: an extended key leaves its scan code queued, and that
  // ends the next key wait at once.
  while (!KeyWaiting()) {
  }
  TakeKey();

  SetTextColours(15, 0);
  MoveCursor(38, 7);
  ConsoleWrite("progress      ");
  MoveCursor(37, 8);
  for (int i = 0; i < 43; ++i) ConsoleWrite(' ');
  DrawStageMarker(ValidationColumn, ValidationRow, 12, 0);
}

}  // namespace qvx
