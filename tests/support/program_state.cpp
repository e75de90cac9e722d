/*
 * Keeps a byte copy of each registered global and writes it back on request.
 */
#include "tests/support/program_state.h"

#include <cstring>

namespace qvx::testing {

namespace {

struct SavedGlobal {
  ProgramGlobal Global;
  std::vector<unsigned char> StartBytes;
};

std::vector<SavedGlobal>& Registered() {
  // A local static is built at the first call, so initialisers in other source files can register
  // in whatever order they run.
  static std::vector<SavedGlobal> globals;
  return globals;
}

}  // namespace

bool KeepFreshBetweenTests(std::span<const ProgramGlobal> globals) {
  for (const ProgramGlobal& g : globals) {
    const auto* bytes = static_cast<const unsigned char*>(g.Address);
    Registered().push_back({g, std::vector<unsigned char>(bytes, bytes + g.Size)});
  }
  return true;
}

void RestoreProgramGlobals() {
  // The bytes are copied back raw, without running assignment or destructors.
  for (const SavedGlobal& saved : Registered())
    std::memcpy(saved.Global.Address, saved.StartBytes.data(), saved.Global.Size);
}

std::vector<std::string> FreshGlobalNames() {
  std::vector<std::string> names;
  for (const SavedGlobal& saved : Registered()) names.emplace_back(saved.Global.Name);
  return names;
}

}  // namespace qvx::testing
