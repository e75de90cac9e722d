// Turns the DOS programs' binary screen dump (4004 bytes: the text page, the
// cursor's column and row, the cursor type's start and end lines) into the
// text form of the emulated PC's dump, with the emulated PC's own formatter,
// so a test compares the two platforms' screens as one text.
//
//   qvx-dos-dump-text DUMP.BIN > DUMP.TXT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "emulated/machine.h"
#include "emulated/screen_dump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvx-dos-dump-text DUMP.BIN\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t DumpBytes = qvx::VideoBytes + 4;
  if (bytes.size() != DumpBytes) {
    std::fprintf(stderr, "qvx-dos-dump-text: %s holds %zu bytes, not %zu\n", argv[1], bytes.size(),
                 DumpBytes);
    return 1;
  }
  qvx::ResetMachine(nullptr);
  qvx::Machine& pc = qvx::Pc();
  for (int i = 0; i < qvx::VideoBytes; ++i) pc.Video[i] = static_cast<uint8_t>(bytes[i]);
  const char* cursor = bytes.data() + qvx::VideoBytes;
  pc.CursorColumn = static_cast<uint8_t>(cursor[0]);
  pc.CursorRow = static_cast<uint8_t>(cursor[1]);
  pc.CursorStart = static_cast<uint8_t>(cursor[2]);
  pc.CursorEnd = static_cast<uint8_t>(cursor[3]);
  static char text[qvx::ScreenDumpMax];
  int length = qvx::FormatScreenDump(pc, text);
  std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  return 0;
}
