// A small disk of a test's own: a tmpfs of a given size, mounted in a child
// process's own mount namespace, so that a test can fill it up, or give it a
// quota, without touching the machine's disks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvx::testing {

// The exit code of a child that could not have its disk (no privilege, no
// tmpfs of that kind); the test skips then.
constexpr int NoScratchDisk = 77;

// Runs body in a child process on a fresh tmpfs of the given size (and
// further mount options, such as "usrquota"), mounted at a new directory
// that C: is mapped to; body gets that directory. Returns body's exit code,
// 128 plus the signal when a signal ended the child, or NoScratchDisk.
// body reports its own failures on standard error and in its exit code.
int OnScratchDisk(uint64_t bytes, const std::string& options,
                  const std::function<int(const std::string&)>& body);

// Free bytes on the file system of path, as an unprivileged writer sees them.
uint64_t FreeBytes(const std::string& path);

}  // namespace qvx::testing
