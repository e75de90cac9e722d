// For death tests of a runtime-error stop: what the child process sets up
// before the call that stops it.
#pragma once

#include <sys/resource.h>

namespace qvx::testing {

// The failure message goes to standard output, but a death test reads
// standard error: standard output goes where the test reads it, and the
// diagnostic lines of standard error out of its way.
void OutputToStderr();

// No file may grow beyond the limit: the disk looks full from there on.
void LimitFileSize(rlim_t bytes);

}  // namespace qvx::testing
