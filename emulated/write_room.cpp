#include "emulated/write_room.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/quota.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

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

// The bytes the file may still grow by under one kind of quota (user, group
// or project): INT64_MAX when none of that kind is in force, -1 when that
// cannot be told.
int64_t QuotaRoomOfKind(int fd, int type, unsigned id) {
  struct if_dqinfo info;
  if (Quota(fd, Q_GETINFO, type, 0, &info) != 0) {
    // None of the kind is in force (ESRCH), the file system has no quotas
    // (ENOSYS) or none of that kind (EINVAL).
    return errno == ESRCH || errno == ENOSYS || errno == EINVAL ? INT64_MAX : -1;
  }
  struct fsxattr attributes = {};
  if (type == PRJQUOTA) {
    if (ioctl(fd, FS_IOC_FSGETXATTR, &attributes) != 0) return -1;
    id = attributes.fsx_projid;
  }
  struct if_dqblk usage;
  if (Quota(fd, Q_GETQUOTA, type, id, &usage) != 0) return -1;
  // Past the soft limit the grace time may end at any moment, so the soft
  // limit counts as a limit too.
  int64_t room = INT64_MAX;
  for (uint64_t blocks : {usage.dqb_bsoftlimit, usage.dqb_bhardlimit}) {
    int64_t left = static_cast<int64_t>(blocks * QIF_DQBLKSIZE) - static_cast<int64_t>(usage.dqb_curspace);
    if (blocks != 0 && left < room) room = left;
  }
  return room;
}

// The bytes the file may still grow by under the quotas in force on its file
// system: INT64_MAX without any, -1 when that cannot be told.
int64_t QuotaRoom(int fd, uid_t owner, gid_t group) {
  // A kernel without the call answers any descriptor with ENOSYS; with it, a
  // file system without quotas answers ENOSYS only for a real one.
  static int known = -1;
  if (known < 0) known = Quota(-1, Q_GETINFO, USRQUOTA, 0, nullptr) != 0 && errno == EBADF;
  if (!known) return -1;
  int64_t room = INT64_MAX;
  for (int type = USRQUOTA; type <= PRJQUOTA; ++type) {
    int64_t left = QuotaRoomOfKind(fd, type, type == USRQUOTA ? owner : group);
    if (left < 0) return -1;
    if (left < room) room = left;
  }
  return room;
}
#else
int64_t QuotaRoom(int, uid_t, gid_t) { return -1; }
#endif

}  // namespace

int64_t RoomOnDisk(int fd, uid_t owner, gid_t group) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0 || !FreeSpaceExact(static_cast<long>(fs.f_type))) return 0;
  int64_t free = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_bsize);
  int64_t quota = QuotaRoom(fd, owner, group);
  int64_t certain = (quota < free ? quota : free) - Margin;
  return certain > 0 ? certain : 0;
}

uint64_t FileSizeLimit() {
  // No limit is the largest number.
  struct rlimit limit;
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 ? limit.rlim_cur : 0;
}

}  // namespace qvx
