/*
 * Parses a dump of exactly 51 lines, 25 of glyphs, 25 of attributes and one for the cursor, and
 * sets Read last, so a malformed dump can leave fields filled while Read stays false.
 */
#include "tests/support/screen_dump_file.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace qvx::testing {

uint8_t ScreenDumpFile::Attr(int column, int row) const {
  // Two hex digits make a cell, so column 3 starts at offset 4; a row outside the dump throws from
  // at().
  return static_cast<uint8_t>(std::stoi(Attrs.at(row - 1).substr((column - 1) * 2, 2), nullptr, 16));
}

ScreenDumpFile ReadScreenDump(const std::string& path) {
  ScreenDumpFile dump;
  std::ifstream in(path, std::ios::binary);
  if (!in) return dump;
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  if (lines.size() != 51) return dump;
  dump.Rows.assign(lines.begin(), lines.begin() + 25);
  dump.Attrs.assign(lines.begin() + 25, lines.begin() + 50);
  std::istringstream cursor(lines[50]);
  std::string word, start, end;
  cursor >> word >> dump.CursorColumn >> dump.CursorRow >> start >> end;
  if (word != "cursor" || start.size() != 2 || end.size() != 2) return dump;
  dump.CursorStart = std::stoi(start, nullptr, 16);
  dump.CursorEnd = std::stoi(end, nullptr, 16);
  dump.Read = true;
  return dump;
}

std::string TempFileName(const std::string& stem) {
  // The counter separates calls within a process, the process id separates test programs running
  // side by side.
  static std::atomic<int> counter{0};
  return "/tmp/qvx-" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace qvx::testing
