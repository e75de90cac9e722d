// The progress bar, the percentage and the five-line message window that
// report the extraction, and the final key wait.
#pragma once

#include <cstdint>

#include "installer/package/package_description.h"
#include "installer/package/picture_layout.h"
#include "platform/text.h"

namespace qvx {

// Where the next bar cell goes. The main sequence sets it to the bar's first
// cell at start; AdvanceProgress moves it on.
extern ScreenCell ProgressCursor;

void BeginProgress();
void ClearMessageWindow();
void ShowEntryLine(const PackageEntry& row, const String& destination);
void AdvanceProgress(int n);
void FinishProgress();
// Returns when a key has been read.
void ShowCompletion();

}  // namespace qvx
