// The sample package's information viewer: lists the text files of its own
// folder and shows them one at a time. It takes no arguments but --version.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/platform_start.h"
#include "platform/process.h"
#include "platform/video.h"
#include "tools/qvx-info/layout.h"
#include "tools/qvx-info/list_view.h"
#include "tools/qvx-info/own_directory.h"

namespace {

qvx::info::Folder Own;

}  // namespace

int main(int argc, char** argv) {
  // Asked before the platform starts, so the answer is a plain line and the
  // screen stays untouched.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qvx-info " QVX_VERSION "\n", stdout);
    return 0;
  }
  qvx::StartPlatform();
  // Hidden while the viewer runs; the underline that DOS programs expect
  // comes back at the end.
  qvx::SetCursorType(0x20, 0);
  qvx::info::FindOwnFolder(Own);
  qvx::info::BrowseFolder(Own);
  qvx::SetForeground(qvx::info::LeftBehind & 15);
  qvx::SetBackground(qvx::info::LeftBehind >> 4);
  qvx::ClearScreen();
  qvx::SetCursorType(6, 7);
  qvx::EndProgram(0);
}
