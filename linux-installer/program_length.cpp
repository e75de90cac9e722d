#include "linux-installer/program_length.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "emulated/diagnostics.h"
#include "installer/package/package_description.h"
#include "platform/message_line.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

// The place the failure line names: the installer's own start, as the DOS
// start-up code names it.
constexpr CallSite ProgramCut = {0x0101, 0x0001};

// The end, in the file, of the last byte that the loader maps: read from
// the program headers, which the loader maps with the first page.
int64_t MappedEnd() {
  auto headers =
      reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));  // NOLINT(performance-no-int-to-ptr)
  auto count = static_cast<int>(getauxval(AT_PHNUM));
  int64_t end = 0;
  for (int i = 0; headers && i < count; ++i) {
    if (headers[i].p_type != PT_LOAD) continue;
    auto last = static_cast<int64_t>(headers[i].p_offset + headers[i].p_filesz);
    if (last > end) end = last;
  }
  return end;
}

[[noreturn]] void StopCut(const char* path, int64_t size, int64_t needed) {
  char m[RuntimeErrorMessageLength];
  int length = FormatRuntimeErrorMessage(ShortRead, ProgramCut, m);
  StartDiagnostics(getenv("QVX_LOG"));
  MessageLine line;
  line.Add("runtime error 100 at 0101:0001: the installer ").Add(path).Add(" holds ").AddNumber(size);
  line.Add(" bytes, but its program alone is ").AddNumber(needed);
  line.Add(": it is cut short (an incomplete download?); nothing was installed");
  Diagnose(line);
  ssize_t unused = write(STDOUT_FILENO, m, static_cast<size_t>(length));
  (void)unused;
  _exit(ShortRead);
}

}  // namespace

void StopWhenProgramCut() {
  static const char Self[] = "/proc/self/exe";
  struct stat st;
  if (stat(Self, &st) != 0) return;
  char path[4096];
  ssize_t n = readlink(Self, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  int64_t mapped = MappedEnd();
  if (st.st_size < mapped) StopCut(path, st.st_size, mapped);
  // The mapped bytes are all there, the package description among them.
  int64_t image = PayloadOffset();
  if (st.st_size < image) StopCut(path, st.st_size, image);
}

}  // namespace qvx
