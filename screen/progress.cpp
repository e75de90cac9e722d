// Placeholder until the progress display lands: keeps the final key wait.
#include "screen/progress.h"

#include "platform/console.h"

namespace qvx {

ScreenCell ProgressCursor = {0, 0};

void BeginProgress() {}
void ClearMessageWindow() {}
void ShowEntryLine(const PackageEntry&, const String&) {}
void AdvanceProgress(int) {}
void FinishProgress() {}

void ShowCompletion() {
  while (!KeyWaiting()) {
  }
  TakeKey();
}

}  // namespace qvx
