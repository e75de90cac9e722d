#include "installer/run_installer.h"

#include "extract/check_temp_archive.h"
#include "extract/extract_package.h"
#include "extract/separate_payload.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "installer/package/picture_layout.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/directories.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "screen/fades.h"
#include "screen/input_field.h"
#include "screen/picture.h"
#include "screen/progress.h"
#include "screen/release_banner.h"

namespace qvx {

String DestinationPath;

namespace {

// The viewer's command line, empty: zeroed data that nothing writes, rather
// than a text cleared on the stack at the call.
Text<126> ViewerArguments;

}  // namespace

void AcceptDestination() {
  for (;;) {
    SetCursorShape(Underline);
    ReadInputField(DestinationField.Column, DestinationField.Row, DestinationField.Width,
                   DestinationFillColour, DestinationTextColour, DestinationBackground,
                   DestinationFillCharacter, DestinationEcho, DestinationPath);
    SetCursorShape(Hidden);
    DestinationPath = ExpandPath(DestinationPath);
    if (DestinationPath.Last() == '\\') DestinationPath.Cut(DestinationPath.Size() - 1);
    if (FindEntry(DestinationPath) == 0) return;
    MakeDirectory(DestinationPath);
    // The one failure that is handled: a path that cannot be made goes back
    // to the field for editing, and the platform tells why where it can.
    uint16_t code = TakeIoResult();
    if (code == 0) return;
    NoteRefusedDestination(DestinationPath, code);
  }
}

void RunInstaller(PayloadDecoder decoder) {
  SetCursorShape(Hidden);
  ProgressCursor = {ProgressBar.Column, ProgressBar.Row};
  ConsoleNewLine();

  SeparatePayload(PayloadOffset(), decoder);
  WriteWithBrightInitials("separated installation package archive from executable...", 2);
  ConsoleNewLine();
  CheckTempArchive();
  WriteWithBrightInitials("file allocation index read...", 2);

  SavePalette();
  FadeOut();
  ShowScreenPicture();
  FadeIn();

  DrawStageMarker(UserInput, ActiveMarkerColour);
  WriteHeaderLabel("destination");
  AcceptDestination();
  DrawStageMarker(UserInput, DoneMarkerColour);

  ShowReleaseBanner();
  ExtractPackage(DestinationPath);

  SavePalette();
  FadeOut();
  ClearScreen();
  FadeIn();

  // Nothing reads the destination after this, so the viewer's path is made
  // in it rather than in a copy.
  DestinationPath.Append(ViewerPath);
  StartProgram(DestinationPath, ViewerArguments);
  TakeIoResult();  // a failed start of the viewer is not reported
  EndProgram(0);
}

}  // namespace qvx
