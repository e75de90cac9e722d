// Placeholder until the banner lands: waits for its key.
#include "screen/release_banner.h"

#include "installer/package_description.h"
#include "platform/console.h"

namespace qvx {

Text<10> DecodeReleaserName(Text<10> stored) {
  for (int i = 0; i < stored.Size(); ++i) stored[i] = static_cast<uint8_t>(stored[i] - ReleaserScramble);
  while (!stored.Empty() && stored.Last() == 0) stored.Cut(stored.Size() - 1);
  return stored;
}

void ShowReleaseBanner() {
  while (!KeyWaiting()) {
  }
  TakeKey();
}

}  // namespace qvx
