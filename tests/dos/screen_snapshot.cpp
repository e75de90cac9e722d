// A DOS program for the DOS tests that only takes the screen over as it finds
// it and ends: with QVX_SCREEN_DUMP set, its dump is the screen that the
// programs before it left, which a test cannot see otherwise.
#include "platform/platform_start.h"
#include "platform/process.h"

int main() {
  qvx::StartPlatform();
  qvx::EndProgram(0);
}
