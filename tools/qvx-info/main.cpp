// The sample package's information viewer: lists the text files of its own
// folder and shows them one at a time. The installer starts it with no
// arguments; on Linux a user may ask it --help or --version
// (viewer_options.h). The DOS program reads no command line.

#include "platform/console.h"
#include "platform/platform_start.h"
#include "platform/process.h"
#include "platform/video.h"
#include "tools/qvx-info/layout.h"
#include "tools/qvx-info/list_view.h"
#include "tools/qvx-info/own_directory.h"
#if QVX_VIEWER_OPTIONS
#include "tools/qvx-info/viewer_options.h"
#endif

namespace {

qvx::info::Folder Own;

}  // namespace

int main(int argc, char** argv) {
#if QVX_VIEWER_OPTIONS
  if (argc > 1) return qvx::info::AnswerViewerOptions(argc, argv);
#else
  (void)argc;
  (void)argv;
#endif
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
