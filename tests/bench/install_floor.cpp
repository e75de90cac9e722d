// The floor under an install, for the benchmark to measure the installer
// against: the same host work done the plainest way, in transfers of 1 MiB.
// It copies the payload out of the installer's file into a temp archive,
// writes the package's files from it one after another, and erases the
// archive; no screen, no checks beyond the host's answers.
//   qvx-install-floor INSTALLER PAYLOAD-OFFSET DESTINATION SIZE...
// writes DESTINATION/FILE1.BIN, FILE2.BIN, ... of the sizes given, the temp
// archive in the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t Transfer = 1 << 20;
char Buffer[Transfer];

bool Copy(int from, int to, long long bytes) {
  while (bytes > 0) {
    size_t want = bytes < static_cast<long long>(Transfer) ? static_cast<size_t>(bytes) : Transfer;
    ssize_t got = read(from, Buffer, want);
    if (got <= 0 || write(to, Buffer, static_cast<size_t>(got)) != got) return false;
    bytes -= got;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s INSTALLER PAYLOAD-OFFSET DESTINATION SIZE...\n", argv[0]);
    return 2;
  }
  std::vector<long long> sizes;
  long long total = 0;
  for (int i = 4; i < argc; ++i) total += sizes.emplace_back(std::atoll(argv[i]));
  int installer = open(argv[1], O_RDONLY);
  int archive = open("TEMPINST.QVX", O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (installer < 0 || archive < 0 || lseek(installer, std::atoll(argv[2]), SEEK_SET) < 0 ||
      !Copy(installer, archive, total) || lseek(archive, 0, SEEK_SET) != 0) {
    std::perror("qvx-install-floor: the temp archive");
    return 1;
  }
  close(installer);
  for (size_t n = 0; n < sizes.size(); ++n) {
    std::string path = std::string(argv[3]) + "/FILE" + std::to_string(n + 1) + ".BIN";
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0 || !Copy(archive, file, sizes[n]) || close(file) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  close(archive);
  unlink("TEMPINST.QVX");
  return 0;
}
