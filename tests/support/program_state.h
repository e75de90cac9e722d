// The globals of a program's own code that keep their value from one call to
// the next. A test program registers those of the code it links, and every
// TestMachine puts them back to their values at program start, so no test
// sees what an earlier one left.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace qvx::testing {

struct ProgramGlobal {
  const char* Name;  // as the symbol table spells it, demangled
  void* Address;
  size_t Size;
};

// Takes the globals' present bytes as their start values; meant for a
// namespace-scope initialiser, which runs before any test.
bool KeepFreshBetweenTests(std::span<const ProgramGlobal> globals);

// Every registered global back to its start value.
void RestoreProgramGlobals();

// The names of the registered globals.
std::vector<std::string> FreshGlobalNames();

}  // namespace qvx::testing
