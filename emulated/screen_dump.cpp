#include "emulated/screen_dump.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "emulated/diagnostics.h"
#include "platform/cp437.h"

namespace qvx {

namespace {

char DumpPath[PATH_MAX] = {};
char DumpText[ScreenDumpMax];  // static: the dump is written on the way out, when the stack may be deep

constexpr char Hex[] = "0123456789ABCDEF";

char* PutHex(char* at, uint8_t value) {
  *at++ = Hex[value >> 4];
  *at++ = Hex[value & 15];
  return at;
}

char* PutDecimal(char* at, int value) {
  if (value >= 10) at = PutDecimal(at, value / 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

}  // namespace

void SetScreenDumpFile(const char* path) {
  DumpPath[0] = '\0';
  if (!path || !*path) return;
  size_t length = std::strlen(path);
  size_t used = 0;
  // Later changes of the DOS current directory must not move the dump.
  if (path[0] != '/' && getcwd(DumpPath, sizeof DumpPath)) {
    used = std::strlen(DumpPath);
    if (used + 1 < sizeof DumpPath) DumpPath[used++] = '/';
  }
  if (used + length >= sizeof DumpPath) {
    DumpPath[0] = '\0';
    return;
  }
  std::memcpy(DumpPath + used, path, length + 1);
}

int FormatScreenDump(const Machine& pc, char* out) {
  char* at = out;
  for (int row = 0; row < ScreenRows; ++row) {
    const uint8_t* cell = pc.Video + row * ScreenColumns * 2;
    for (int column = 0; column < ScreenColumns; ++column)
      at += EncodeCp437(cell[column * 2], reinterpret_cast<uint8_t*>(at));
    *at++ = '\n';
  }
  for (int row = 0; row < ScreenRows; ++row) {
    const uint8_t* cell = pc.Video + row * ScreenColumns * 2;
    for (int column = 0; column < ScreenColumns; ++column) at = PutHex(at, cell[column * 2 + 1]);
    *at++ = '\n';
  }
  std::memcpy(at, "cursor ", 7);
  at += 7;
  at = PutDecimal(at, pc.CursorColumn);
  *at++ = ' ';
  at = PutDecimal(at, pc.CursorRow);
  *at++ = ' ';
  at = PutHex(at, pc.CursorStart);
  *at++ = ' ';
  at = PutHex(at, pc.CursorEnd);
  *at++ = '\n';
  return static_cast<int>(at - out);
}

void WriteScreenDump(const Machine& pc) {
  if (!DumpPath[0]) return;
  int length = FormatScreenDump(pc, DumpText);
  // The dump is an aid for scripts: one that cannot be written is said so,
  // and the program's own end comes first.
  const char* why = nullptr;
  int fd = OpenNamedFile(DumpPath, O_TRUNC, why);
  if (fd < 0) {
    MessageLine line;
    line.Add("QVX_SCREEN_DUMP: cannot write ").Add(DumpPath).Add(": ").Add(why);
    Diagnose(line);
    return;
  }
  for (int done = 0; done < length;) {
    ssize_t n = write(fd, DumpText + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  close(fd);
}

}  // namespace qvx
