// Whether the host is certain to take a write: the one question behind every
// write that is held back instead of made at once.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace qvx {

// The bytes more that the host is certain to take now on the file's file
// system, under the quotas of its owner, group and project, with a margin
// left over besides: 0 when any of these cannot be told, or the file system
// is not one whose free space is known to be exact (ext2/3/4, XFS, tmpfs).
int64_t RoomOnDisk(int fd, uid_t owner, gid_t group);
// The file-size limit: no file may grow past it (the largest number when
// there is none, 0 when it cannot be told).
uint64_t FileSizeLimit();

}  // namespace qvx
