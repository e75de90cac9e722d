/*
 * Clears three capability bits from the calling thread's own sets through raw capget and capset
 * calls.
 */
#include "tests/support/file_modes.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qvx::testing {

bool MeetFileModes() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // The current sets are read first, so that every other capability is written back unchanged.
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr unsigned overrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;
  data[0].effective &= ~overrides;
  data[0].permitted &= ~overrides;
  data[0].inheritable &= ~overrides;
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace qvx::testing
