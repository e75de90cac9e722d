// Whether the host is certain to take a write: the one question behind every
// write that is held back instead of made at once.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace qvx {

// True when bytes more bytes, the last of them before offset end of the
// file, are certain to be written now: the file lies on a file system whose
// free space is known to be exact (ext2/3/4, XFS, tmpfs) and that space, the
// quotas of the file's owner, group and project and the file-size limit all
// leave room for them and a margin besides. False whenever one of these
// cannot be told.
bool RoomIsCertain(int fd, uid_t owner, gid_t group, int64_t end, int64_t bytes);

}  // namespace qvx
