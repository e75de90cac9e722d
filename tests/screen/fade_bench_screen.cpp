// The program the fade benchmark runs in a pseudo-terminal: the sample
// picture on the terminal host, then on each key one of the installer's
// fades. 'o' fades out and then shows the cursor (a change the terminal shows
// even on a black screen); 'i' fades in, hides the cursor again and writes
// "faded in" on row 25; 'q' ends.
#include <cstdio>

#include "installer/package/package_description.h"
#include "platform/console.h"
#include "platform/platform_start.h"
#include "platform/process.h"
#include "screen/fades.h"
#include "screen/picture.h"

using namespace qvx;

int main(int argc, char** argv) {
  StartPlatform();
  FILE* picture = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
  if (!picture ||
      std::fread(PackageForTests().ScreenPicture, 1, ScreenPictureBytes, picture) != ScreenPictureBytes)
    EndProgram(3);
  std::fclose(picture);
  SetCursorShape(Hidden);
  ShowScreenPicture();
  SavePalette();
  MoveCursor(1, 25);
  ConsoleWrite("ready");
  for (;;) {
    uint8_t key = TakeKey();
    if (key == 'o') {
      FadeOut();
      SetCursorShape(Underline);
    } else if (key == 'i') {
      FadeIn();
      SetCursorShape(Hidden);
      MoveCursor(1, 25);
      ConsoleWrite("faded in");
    } else if (key == 'q') {
      EndProgram(0);
    }
  }
}
