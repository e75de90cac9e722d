#include "emulated/planted_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "emulated/machine.h"

namespace qvx {

bool PlantedLink(const char* host) {
  struct stat link;
  if (lstat(host, &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == geteuid()) return false;
  char folder[HostPathMax];
  std::snprintf(folder, sizeof folder, "%s", host);
  char* slash = std::strrchr(folder, '/');
  if (!slash)
    std::snprintf(folder, sizeof folder, ".");
  else if (slash == folder)
    slash[1] = '\0';
  else
    *slash = '\0';
  struct stat dir;
  // A folder that cannot be looked at is not known to be safe.
  if (stat(folder, &dir) != 0) return true;
  return (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0 && link.st_uid != dir.st_uid;
}

}  // namespace qvx
