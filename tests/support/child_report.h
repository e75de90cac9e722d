// What a check run in a child process (forked, so that the parent's test
// machine stays as it is) found wrong, handed back through the exit code,
// and the size of a host file as the host sees it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace qvx::testing {

struct ChildReport {
  std::ostringstream Text;
  template <typename A, typename B>
  void Same(const A& got, const B& want, const std::string& what) {
    if (!(got == want)) Text << what << ": got " << got << ", want " << want << "\n";
  }
  void True(bool ok, const std::string& what) {
    if (!ok) Text << what << "\n";
  }
  // For the child's exit: 0 when nothing went wrong.
  int Code() {
    std::fputs(Text.str().c_str(), stderr);
    return Text.str().empty() ? 0 : 1;
  }
};

// 0 for a file that is not there.
inline uint64_t HostSize(const std::string& path) {
  std::error_code ec;
  uint64_t n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

}  // namespace qvx::testing
