#include "emulated/write_room.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/quota.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace qvx {

namespace {

// Room a write must leave on the file system and under a quota: what the
// file system itself needs for the blocks that map the data, and what the
// statistics lag behind.
constexpr int64_t Margin = int64_t{8} << 20;

// File systems whose free space counts exactly what a write may still use.
// Copy-on-write and network file systems, overlays and user-space ones may
// refuse a write with space to spare, so nothing is held back there.
bool FreeSpaceExact(long type) {
  constexpr long Ext = 0xEF53, Xfs = 0x58465342, Tmpfs = 0x01021994;
  return type == Ext || type == Xfs || type == Tmpfs;
}

#ifdef SYS_quotactl_fd
long Quota(int fd, int command, int type, unsigned id, void* answer) {
  return syscall(SYS_quotactl_fd, fd, QCMD(command, type), id, answer);
}

// The project the file is charged to, or false.
bool ProjectOf(int fd, unsigned& project) {
  struct fsxattr attributes = {};
  if (ioctl(fd, FS_IOC_FSGETXATTR, &attributes) != 0) return false;
  project = attributes.fsx_projid;
  return true;
}

// Bytes the file may still grow by under the quotas in force on its file
// system, or -1 when that cannot be told.
int64_t QuotaRoom(int fd, uid_t owner, gid_t group) {
  // A kernel without the call answers any descriptor with ENOSYS; with it, a
  // file system without quotas answers ENOSYS only for a real one.
  static int known = -1;
  if (known < 0) known = Quota(-1, Q_GETINFO, USRQUOTA, 0, nullptr) != 0 && errno == EBADF;
  if (!known) return -1;
  int64_t room = INT64_MAX;
  for (int type = USRQUOTA; type <= PRJQUOTA; ++type) {
    struct if_dqinfo info;
    if (Quota(fd, Q_GETINFO, type, 0, &info) != 0) {
      // None of the kind is in force (ESRCH), the file system has no quotas
      // (ENOSYS) or none of that kind (EINVAL).
      if (errno == ESRCH || errno == ENOSYS || errno == EINVAL) continue;
      return -1;
    }
    unsigned id = type == USRQUOTA ? owner : group;
    if (type == PRJQUOTA && !ProjectOf(fd, id)) return -1;
    struct if_dqblk usage;
    if (Quota(fd, Q_GETQUOTA, type, id, &usage) != 0) return -1;
    // Past the soft limit the grace time may end at any moment, so the soft
    // limit counts as the limit.
    uint64_t blocks = usage.dqb_bsoftlimit;
    if (blocks == 0 || (usage.dqb_bhardlimit != 0 && usage.dqb_bhardlimit < blocks))
      blocks = usage.dqb_bhardlimit;
    if (blocks == 0) continue;
    int64_t left = static_cast<int64_t>(blocks * QIF_DQBLKSIZE) - static_cast<int64_t>(usage.dqb_curspace);
    if (left < room) room = left;
  }
  return room;
}
#else
int64_t QuotaRoom(int, uid_t, gid_t) { return -1; }
#endif

}  // namespace

bool RoomIsCertain(int fd, uid_t owner, gid_t group, int64_t end, int64_t bytes) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && static_cast<uint64_t>(end) > limit.rlim_cur) return false;
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0 || !FreeSpaceExact(static_cast<long>(fs.f_type))) return false;
  auto unit = static_cast<int64_t>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
  if (static_cast<int64_t>(fs.f_bavail) < (bytes + Margin) / unit + 1) return false;
  return QuotaRoom(fd, owner, group) >= bytes + Margin;
}

}  // namespace qvx
