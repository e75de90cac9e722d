#include "screen/picture.h"

#include <cstring>

#include "installer/package/package_description.h"
#include "platform/video.h"

namespace qvx {

// One block copy, not console writes, so the whole picture is there at once
// while the palette is faded out; the cursor and the colours stay as they were.
void ShowScreenPicture() { std::memcpy(TextVideoMemory(), ScreenPicture(), ScreenPictureBytes); }

}  // namespace qvx
