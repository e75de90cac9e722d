#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/program_state.h"

namespace qvx {
namespace {

// The writable objects (in .data or .bss) that the libraries' symbol tables
// name, demangled: those of the code, not those a sanitizer adds.
std::set<std::string> WritableObjects() {
  std::set<std::string> names;
  std::string command = std::string("objdump -tC ") + QVX_OWN_CODE_LIBRARIES;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, binding, kind, section, size;
    if (!(fields >> address >> binding >> kind >> section >> size)) continue;
    if (kind != "O" || (section.rfind(".bss", 0) != 0 && section.rfind(".data", 0) != 0)) continue;
    // Read-only once relocated, or the sanitizers' own.
    if (section.rfind(".data.rel.ro", 0) == 0) continue;
    std::string name;
    std::getline(fields >> std::ws, name);
    if (name.rfind("__", 0) != 0) names.insert(name);
  }
  pclose(pipe);
  return names;
}

// Every global of the installer's own code that a run changes is put back
// between tests; the few others are named here with the reason they need
// no putting back.
TEST(InstallerState, EveryWritableGlobalIsPutBackBetweenTests) {
  const std::set<std::string> setBeforeEachUse = {
      // Written only by the package build, never by a run.
      "qvx::ProgramPackageBlock",
      // The viewer's empty command line, never written.
      "qvx::(anonymous namespace)::ViewerArguments",
      // ResetMachine clears them with the rest of the machine.
      "qvx::PendingIoError",
      "qvx::LastWriteSite",
      // The CRC-32's tables: made at their first use from the polynomial,
      // the same in every test.
      "qvx::(anonymous namespace)::Table",
      // Start sets the decoder's whole state before each decoding.
      "qvx::(anonymous namespace)::Decoding",
      // BeginProgress sets them before the bar is drawn.
      "qvx::(anonymous namespace)::CellsDrawn",
      "qvx::(anonymous namespace)::BarStep",
  };
  std::set<std::string> putBack;
  for (const std::string& name : testing::FreshGlobalNames()) putBack.insert(name);
  const std::set<std::string> found = WritableObjects();
  ASSERT_FALSE(found.empty()) << "objdump found no objects in " << QVX_OWN_CODE_LIBRARIES;
  for (const std::string& name : found)
    EXPECT_TRUE(putBack.count(name) != 0 || setBeforeEachUse.count(name) != 0)
        << name << " keeps its value between tests: add it to the list of its layer in tests/support/";
  for (const std::string& name : putBack)
    EXPECT_TRUE(found.count(name) != 0) << name << " is no longer a global";
}

}  // namespace
}  // namespace qvx
