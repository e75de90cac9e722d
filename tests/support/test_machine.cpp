#include "tests/support/test_machine.h"

#include <cstdlib>
#include <filesystem>

#include "emulated/drives.h"

namespace qvx::testing {

KeyPoll ScriptedHost::ReadKey(BiosKey& key, bool) {
  if (Keys.empty()) return KeyPoll::Ended;
  key = Keys.front();
  Keys.pop_front();
  return KeyPoll::Key;
}

void ScriptedHost::Type(const std::string& text) {
  for (unsigned char c : text) Keys.push_back(BiosKey{c, 0});
}

void ScriptedHost::TypeExtended(uint8_t scan) { Keys.push_back(BiosKey{0, scan}); }

TestMachine::TestMachine() {
  char pattern[] = "/tmp/qvx-test-XXXXXX";
  DriveC = mkdtemp(pattern);
  ResetMachine(&Host);
  UnmapAllDrives();
  MapDrive('C', DriveC.c_str());
}

TestMachine::~TestMachine() {
  UnmapAllDrives();
  std::error_code ec;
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
