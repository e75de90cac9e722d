// Path expansion on any text: the first byte picks the current drive (C:,
// whose current directory is deep, or D: at its root), the rest is the path,
// which may name either or a drive that is not mapped. The result is a full
// path that expands to itself.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "emulated/drives.h"
#include "emulated/machine.h"
#include "platform/directories.h"
#include "platform/runtime_error.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool SameText(const qvx::String& a, const qvx::String& b) {
  return a.Size() == b.Size() && std::memcmp(a.Chars, b.Chars, static_cast<size_t>(a.Size())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // C: holds a current directory of 234 characters, so that it and the path
  // together pass 255 before the result is cut.
  static char root[] = "/tmp/qvx-fuzz-XXXXXX";
  if (!mkdtemp(root)) std::abort();
  std::atexit([] { std::filesystem::remove_all(root); });
  char deep[4096];
  std::strcpy(deep, root);
  for (int level = 0; level < 6; ++level) {
    std::strcat(deep, "/directory-of-forty-characters-and-more");
    mkdir(deep, 0700);
  }
  qvx::ResetMachine(nullptr);
  qvx::UnmapAllDrives();
  qvx::MapDrive('C', root);
  qvx::MapDrive('D', root);
  // One level at a time: a directory change takes 127 characters at most.
  for (int level = 0; level < 6; ++level)
    qvx::ChangeDirectory(qvx::String("DIRECTORY-OF-FORTY-CHARACTERS-AND-MORE"));
  if (qvx::TakeIoResult() != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qvx::SelectDrive(data[0] & 1 ? 'D' : 'C');
  qvx::String path;
  path.Assign(data + 1, static_cast<int>(size - 1 > 255 ? 255 : size - 1));
  qvx::String full = qvx::ExpandPath(path);

  Require(full.Size() >= 3);
  Require(full[0] >= 'A' && full[0] <= 'Z' && full[1] == ':' && full[2] == '\\');
  for (int i = 0; i < full.Size(); ++i) Require(!(full[i] >= 'a' && full[i] <= 'z'));
  // A result cut at 255 characters may end inside a component; any other is
  // made of whole components, none empty, "." or "..".
  if (full.Size() < qvx::String::Capacity()) {
    for (int i = 3; i < full.Size();) {
      int end = i;
      while (end < full.Size() && full[end] != '\\') ++end;
      int n = end - i;
      bool last = end == full.Size();
      Require(n > 0 || last);
      Require(!(n == 1 && full[i] == '.') && !(n == 2 && full[i] == '.' && full[i + 1] == '.'));
      i = end + 1;
    }
    Require(SameText(qvx::ExpandPath(full), full));
  }
  Require(qvx::TakeIoResult() == 0);
  return 0;
}
