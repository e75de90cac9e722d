/*
 * Sets up a test's machine on a temporary directory and reads its cells straight from video
 * memory, two bytes each, character then attribute. The state it resets belongs to the whole
 * process, so a second machine would wipe the first.
 */
#include "tests/support/test_machine.h"

#include <cstdlib>
#include <filesystem>

#include "emulated/drives.h"
#include "emulated/screen_dump.h"
#include "tests/support/program_state.h"

namespace qvx::testing {

namespace {

// Everything a program keeps from one call to the next, as at its start.
void ResetProgramState(Host* host) {
  ResetMachine(host);
  SetScreenDumpFile(nullptr);
  RestoreProgramGlobals();
}

}  // namespace

TestMachine::TestMachine() {
  char pattern[] = "/tmp/qvx-test-XXXXXX";
  DriveC = mkdtemp(pattern);
  ResetProgramState(&Host);
  // Mapped after the reset, which would drop the mapping.
  MapDrive('C', DriveC.c_str());
}

TestMachine::~TestMachine() {
  ResetProgramState(nullptr);
  std::error_code ec;
  // Owner permissions come back first, in case a test took them away and blocked removal; ec keeps
  // errors from throwing out of the destructor.
  std::filesystem::permissions(DriveC, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(DriveC, ec);
}

uint8_t TestMachine::Char(int column, int row) const {
  return Pc().Video[((row - 1) * ScreenColumns + (column - 1)) * 2];
}

uint8_t TestMachine::Attr(int column, int row) const {
  return Pc().Video[((row - 1) * ScreenColumns + (column - 1)) * 2 + 1];
}

std::string TestMachine::RowText(int row, int column, int count) const {
  std::string s;
  for (int c = column; c < column + count && c <= ScreenColumns; ++c) s += static_cast<char>(Char(c, row));
  return s;
}

}  // namespace qvx::testing
