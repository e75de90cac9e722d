// The presentation's globals, put back between the tests of the programs
// that link screen/ (installer_state.cpp has the main sequence's).
// tests/installer/installer_state_test.cpp holds both lists to the
// libraries' symbol tables, so a global added to the code and not here
// fails a test instead of leaking from one test into the next.
#include "screen/fades.h"
#include "screen/message_window.h"
#include "screen/progress.h"
#include "tests/support/program_state.h"

namespace qvx::testing {

namespace {

const ProgramGlobal ScreenGlobals[] = {
    {"qvx::Palette", Palette, sizeof Palette},
    {"qvx::MessageLines", MessageLines, sizeof MessageLines},
    {"qvx::NextLineSlot", &NextLineSlot, sizeof NextLineSlot},
    {"qvx::ProgressCursor", &ProgressCursor, sizeof ProgressCursor},
};

const bool Registered = KeepFreshBetweenTests(ScreenGlobals);

}  // namespace

}  // namespace qvx::testing
