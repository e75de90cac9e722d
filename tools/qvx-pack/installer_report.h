// Reading a finished installer back: the list of what it carries and the
// check of everything a package build keeps consistent.
#pragma once

#include <ostream>
#include <string>

namespace qvx::pack {

// Both print to out and report problems reading the file to err; they return
// the exit code: 0, or 1 when the file is no installer (list) or a rule
// fails (check).
int ListInstaller(const std::string& file, std::ostream& out, std::ostream& err);
int CheckInstaller(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace qvx::pack
