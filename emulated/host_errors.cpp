#include "emulated/host_errors.h"

#include <cerrno>

#include "platform/runtime_error.h"

namespace qvx {

namespace {

// DOS has no code for running out of memory among the file codes; the program
// loader reports 8, and only a failed start can meet it.
constexpr uint16_t NotEnoughMemory = 8;
// The general failure of a device, for host errors DOS has no name for.
constexpr uint16_t GeneralFailure = 162;

}  // namespace

uint16_t DosErrorFromHost(int error, HostOp op) {
  switch (error) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PathNotFound;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case ETXTBSY:
    case EBUSY:
    case EBADF:
      return AccessDenied;
    case EXDEV:
      return NotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // Outside a write the disk is full only for a new directory entry,
      // which DOS reports as access denied.
      return op == HostOp::Write ? ShortWrite : AccessDenied;
    case EROFS:
      return WriteProtected;
    case ENXIO:
    case ENODEV:
      return DriveNotReady;
    case ENOMEM:
    case EAGAIN:
      return NotEnoughMemory;
    default:
      break;
  }
  if (op == HostOp::Write) return WriteFault;
  if (op == HostOp::Read) return ReadFault;
  return GeneralFailure;
}

}  // namespace qvx
