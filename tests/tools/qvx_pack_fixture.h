// Small packages for the qvx-pack tests: a temporary folder with a manifest,
// its files and a picture that holds every fixed cell, and a way to run the
// built qvx-pack and installers as a user would.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qvx::testing {

namespace fs = std::filesystem;

// A test name made of a case's title.
template <typename Case>
std::string TitleName(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char* c = param.param.Title; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

inline std::string PackTool() { return std::string(QVX_BUILD_DIR) + "/tools/qvx-pack/qvx-pack"; }

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that differ from file to file and from position to position, so that
// a misplaced or missing byte shows.
inline std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// A picture of plain art (shade characters, white on blue) that holds every
// cell the installer relies on.
inline std::string GoodPicture() {
  std::string p(4000, '\0');
  auto put = [&](int column, int row, int ch, int attr) {
    size_t i = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
    p[i] = static_cast<char>(ch);
    p[i + 1] = static_cast<char>(attr);
  };
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      put(column, row, row < 24 ? 0xB1 : ' ', row < 24 ? 0x17 : 0x07);
  struct Stage {
    int Column, Row;
    const char* Label;
  };
  const Stage stages[] = {{40, 10, "user input"},      {60, 10, "validation"},   {40, 11, "path creation"},
                          {60, 11, "unpacking files"}, {40, 12, "erasing temp"}, {60, 12, "done!"}};
  for (const Stage& s : stages) {
    put(s.Column, s.Row, 254, 0x04);
    put(s.Column + 1, s.Row, ' ', 0x04);
    for (int k = 0; s.Label[k]; ++k) put(s.Column + 2 + k, s.Row, s.Label[k], 0x05);
  }
  for (int row = 14; row <= 18; ++row) {
    put(45, row, '>', 0x04);
    for (int column = 46; column <= 80; ++column) put(column, row, ' ', 0x0F);
  }
  for (int row = 7; row <= 8; ++row)
    for (int column = 36; column <= 80; ++column) put(column, row, ' ', 0x0F);
  return p;
}

inline void PutCell(std::string& picture, int column, int row, int ch, int attr) {
  size_t i = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
  picture[i] = static_cast<char>(ch);
  picture[i + 1] = static_cast<char>(attr);
}

struct PackRow {
  std::string Toml;   // the lines of the [[row]] table
  std::string Name;   // a file's source name below files/, empty for none
  std::string Bytes;  // its content
};

// The sample package's shape: four files, DOCS, thirteen files, the last the
// viewer. Sizes and contents are the test's.
inline std::vector<PackRow> SampleRows(const std::vector<size_t>& sizes) {
  static const char* names[] = {"README.TXT",   "LICENSE.TXT", "WHATSNEW.TXT", "FILE_ID.DIZ", "",
                                "ABOUT.TXT",    "INSTALL.TXT", "KEYS.TXT",     "DRIVES.TXT",  "PACKAGE.TXT",
                                "MANIFEST.TXT", "ERRORS.TXT",  "SCREEN.TXT",   "VIEWER.TXT",  "FAQ.TXT",
                                "HISTORY.TXT",  "FILES.TXT",   "QVX-INFO.EXE"};
  std::vector<PackRow> rows;
  size_t file = 0;
  for (int i = 0; i < 18; ++i) {
    if (i == 4) {
      rows.push_back({"dir = \"DOCS\"\n", "", ""});
      continue;
    }
    size_t size = file < sizes.size() ? sizes[file] : 0;
    std::string name = names[i];
    rows.push_back({"file = \"" + name + "\"\nsource = \"files/" + name + "\"\n", name,
                    Pattern(size, static_cast<unsigned>(i + 1))});
    ++file;
  }
  return rows;
}

// A package in a temporary folder, removed with the object.
class PackFolder {
 public:
  PackFolder() {
    char pattern[] = "/tmp/qvx-pack-test-XXXXXX";
    Root = mkdtemp(pattern);
    // Readable by every user, so that a test may run a program as another.
    chmod(Root.c_str(), 0755);
  }
  ~PackFolder() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Root, ec); it != fs::recursive_directory_iterator(); ++it)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Root, ec);
  }
  PackFolder(const PackFolder&) = delete;
  PackFolder& operator=(const PackFolder&) = delete;

  fs::path Root;
  std::string Picture = GoodPicture();
  std::string Head =
      "picture = \"art/screen.bin\"\n\n[release]\nreleaser = \"QVX TEAM\"\n"
      "date = \"05-09-97\"\ntime = \"22:31\"\n";
  std::vector<PackRow> Rows = SampleRows({100, 200, 300, 400});

  // The manifest text of Head and Rows.
  std::string ManifestText() const {
    std::string text = Head;
    for (const PackRow& r : Rows) text += "\n[[row]]\n" + r.Toml;
    return text;
  }
  // Writes the picture, the files and the manifest; returns its path.
  std::string Write(const std::string& manifestName = "manifest.toml") const {
    WriteBytes(Root / "art/screen.bin", Picture);
    for (const PackRow& r : Rows)
      if (!r.Name.empty()) WriteBytes(Root / "files" / r.Name, r.Bytes);
    WriteBytes(Root / manifestName, ManifestText());
    return (Root / manifestName).string();
  }
  // The payload the installer must carry: the file rows' bytes in order.
  std::string Payload() const {
    std::string p;
    for (const PackRow& r : Rows) p += r.Bytes;
    return p;
  }
};

struct RunResult {
  int ExitCode = -1;  // 128 + signal number when killed by a signal
  std::string Out;
  std::string Err;
};

struct RunOptions {
  std::string Input;
  std::string Directory;
  std::map<std::string, std::string> Environment;
  bool AsOrdinaryUser = false;  // drop root's rights, so that permissions hold
  rlim_t FileSizeLimit = RLIM_INFINITY;
  std::vector<int> Closed;  // standard descriptors the program starts without
  // Standard input a pipe instead of Input: the test types into it while
  // the program runs, and the input ends when Typist returns.
  std::function<void(int input)> Typist;
  // Standard output a pipe that nobody reads any more.
  bool OutputClosed = false;
  // Standard error such a pipe.
  bool ErrorClosed = false;
};

inline std::string Drain(int fd) {
  std::string s;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<size_t>(n));
  close(fd);
  return s;
}

// Runs program with args; standard output and error are files, so the
// program runs headless and neither pipe can fill up.
inline RunResult RunWith(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {}) {
  FILE* in = tmpfile();
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  fwrite(options.Input.data(), 1, options.Input.size(), in);
  fflush(in);
  rewind(in);
  int typed[2] = {-1, -1}, closed[2] = {-1, -1};
  if (options.Typist && pipe2(typed, O_CLOEXEC) != 0) return {};
  if (options.OutputClosed || options.ErrorClosed) {
    if (pipe2(closed, O_CLOEXEC) != 0) return {};
    close(closed[0]);
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(options.Typist ? typed[0] : fileno(in), STDIN_FILENO);
    dup2(options.OutputClosed ? closed[1] : fileno(out), STDOUT_FILENO);
    dup2(options.ErrorClosed ? closed[1] : fileno(err), STDERR_FILENO);
    for (int fd : options.Closed) close(fd);
    for (const auto& [name, value] : options.Environment) setenv(name.c_str(), value.c_str(), 1);
    if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0) _exit(126);
    if (options.FileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{options.FileSizeLimit, options.FileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.AsOrdinaryUser && geteuid() == 0) {
      constexpr uid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (options.Typist) {
    // A program that ends before the typing does must not end the test.
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    close(typed[0]);
    options.Typist(typed[1]);
    close(typed[1]);
    sigaction(SIGPIPE, &before, nullptr);
  }
  if (options.OutputClosed || options.ErrorClosed) close(closed[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  rewind(out);
  rewind(err);
  r.Out = Drain(dup(fileno(out)));
  r.Err = Drain(dup(fileno(err)));
  fclose(in);
  fclose(out);
  fclose(err);
  return r;
}

// Types the bytes into a program's input.
inline void Type(int input, const std::string& bytes) {
  ssize_t unused = write(input, bytes.data(), bytes.size());
  (void)unused;
}

// Waits until the condition holds, looking every few milliseconds; false
// when it still does not after half a minute.
inline bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition()) return true;
    usleep(10000);
  }
  return condition();
}

inline RunResult RunPack(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return RunWith(PackTool(), args, options);
}

// Whether text holds the line, whole.
inline bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvx::testing
