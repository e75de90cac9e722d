/*
 * Forks a child that enters its own mount namespace, mounts a tmpfs, maps C: to it and runs the
 * body; the parent waits, removes the directory and turns the child's status into a return code.
 */
#include "tests/support/scratch_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "emulated/drives.h"

namespace qvx::testing {

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A mount namespace of the child's own: as root directly, otherwise inside a
// user namespace in which the child is root.
bool OwnMountNamespace() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  // Read before the second unshare, as the ids inside a new user namespace stay unmapped until the
  // files below are written.
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // The kernel accepts an unprivileged gid_map only after setgroups is denied.
  return WriteText("/proc/self/setgroups", "deny") &&
         WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

int OnScratchDisk(uint64_t bytes, const std::string& options,
                  const std::function<int(const std::string&)>& body) {
  char pattern[] = "/tmp/qvx-disk-XXXXXX";
  std::string dir = mkdtemp(pattern);
  // Otherwise buffered output would be copied into the child and written twice.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    std::string data = "size=" + std::to_string(bytes) + ",mode=0777";
    if (!options.empty()) data += "," + options;
    // Making the mounts private first keeps the new one from spreading back to the parent's
    // namespace.
    if (!OwnMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("qvx-scratch", dir.c_str(), "tmpfs", 0, data.c_str()) != 0)
      _exit(NoScratchDisk);
    MapDrive('C', dir.c_str());
    int code = body(dir);
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

uint64_t FreeBytes(const std::string& path) {
  struct statvfs fs;
  if (statvfs(path.c_str(), &fs) != 0) return 0;
  // f_bavail counts blocks of f_frsize bytes: 256 blocks of 4096 give 1048576.
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace qvx::testing
