// The main sequence's globals, put back between the tests of the programs
// that link installer/ (screen_state.cpp has the presentation's).
#include "installer/run_installer.h"
#include "tests/support/program_state.h"

namespace qvx::testing {

namespace {

const ProgramGlobal InstallerGlobals[] = {
    {"qvx::DestinationPath", &DestinationPath, sizeof DestinationPath},
};

const bool Registered = KeepFreshBetweenTests(InstallerGlobals);

}  // namespace

}  // namespace qvx::testing
