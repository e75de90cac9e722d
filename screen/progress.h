// The progress bar, the percentage and the five-line message window that
// report the extraction, and the final key wait.
#pragma once

#include <cstdint>

#include "installer/package/package_description.h"
#include "platform/text.h"

namespace qvx {

// Where the next bar cell goes. The main sequence sets it to (43, 8) at start;
// AdvanceProgress moves it on.
struct ScreenCell {
  uint8_t Column;
  uint8_t Row;
};
extern ScreenCell ProgressCursor;

void BeginProgress();
void ClearMessageWindow();
void ShowEntryLine(const PackageEntry& row, const String& destination);
void AdvanceProgress(int n);
void FinishProgress();
// Returns when a key has been read.
void ShowCompletion();

}  // namespace qvx
