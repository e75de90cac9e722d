// A fresh emulated machine for a test: scripted keys, a virtual clock, and
// drive C: mapped to a new temporary directory that is removed afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/recording_host.h"

namespace qvx::testing {

// Makes a fresh machine on its own RecordingHost and a temporary C: drive.
// Every state a program keeps between calls starts anew, as in a program
// just started, and is reset again at the end: the machine (screen, palette,
// keyboard and break, drives, pending error), no screen dump, and the
// globals of the program's own code that the test program registered
// (program_state.h).
class TestMachine {
 public:
  TestMachine();
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  RecordingHost Host;
  std::string DriveC;  // host directory of C:

  // The cell at (column, row), 1-based.
  uint8_t Char(int column, int row) const;
  uint8_t Attr(int column, int row) const;
  // The characters of a row from column, count cells.
  std::string RowText(int row, int column = 1, int count = 80) const;
};

}  // namespace qvx::testing
