// A fresh emulated machine for a test: scripted keys, a virtual clock, and
// drive C: mapped to a new temporary directory that is removed afterwards.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "emulated/machine.h"

namespace qvx::testing {

class ScriptedHost final : public Host {
 public:
  // Keys to hand out, in order; after the last one the input has ended.
  std::deque<BiosKey> Keys;
  bool Paced = true;
  uint64_t Clock = 0;
  int Presents = 0;
  int Bells = 0;

  void Present(const Machine&) override { ++Presents; }
  void Bell() override { ++Bells; }
  KeyPoll ReadKey(BiosKey& key, bool wait) override;
  bool PacedKeys() const override { return Paced; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override {
    if (when > Clock) Clock = when;
  }

  // Queues the bytes as plain keys (code, scan 0).
  void Type(const std::string& text);
  // Queues an extended key: code 0 and the scan code.
  void TypeExtended(uint8_t scan);
};

// Makes a fresh machine on a new ScriptedHost and a temporary C: drive.
class TestMachine {
 public:
  TestMachine();
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  ScriptedHost Host;
  std::string DriveC;  // host directory of C:

  // The cell at (column, row), 1-based.
  uint8_t Char(int column, int row) const;
  uint8_t Attr(int column, int row) const;
  // The characters of a row from column, count cells.
  std::string RowText(int row, int column = 1, int count = 80) const;
};

}  // namespace qvx::testing
