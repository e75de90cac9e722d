/* A stand-in for pwrite(2), loaded into a built installer with LD_PRELOAD:
   the host transfer to the file named QVX_FAULT_FILE (its last name) that
   covers byte QVX_FAULT_AT fails with EIO, the first time only, or every
   time when QVX_FAULT_LASTING is set. Everything else is written as asked. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static int fired;

static int hits(int fd, size_t n, off_t at) {
  const char* name = getenv("QVX_FAULT_FILE");
  const char* where = getenv("QVX_FAULT_AT");
  if (!name || !where) return 0;
  long long byte = atoll(where);
  if (at > byte || at + (off_t)n <= byte) return 0;
  if (fired && !getenv("QVX_FAULT_LASTING")) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t k = readlink(link, path, sizeof path - 1);
  if (k <= 0) return 0;
  path[k] = '\0';
  const char* last = strrchr(path, '/');
  return strcmp(last ? last + 1 : path, name) == 0;
}

static ssize_t faulty(int fd, const void* p, size_t n, off_t at) {
  if (hits(fd, n, at)) {
    fired = 1;
    errno = EIO;
    return -1;
  }
  return syscall(SYS_pwrite64, fd, p, n, at);
}

ssize_t pwrite(int fd, const void* p, size_t n, off_t at) { return faulty(fd, p, n, at); }
ssize_t pwrite64(int fd, const void* p, size_t n, off_t at) { return faulty(fd, p, n, at); }
