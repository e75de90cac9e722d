// What a failed file or directory service was doing, noted when its error code
// is set: the DOS name, where it lies on the host and the host's own reason.
// A runtime-error stop and a refused destination say it on the diagnostic
// lines (diagnostics.h); standard output keeps the DOS failure line alone.
#pragma once

#include <cstdint>

#include "platform/runtime_error.h"

namespace qvx {

enum class FileOp : uint8_t {
  Open,
  Create,
  Read,
  Write,
  Close,
  Erase,
  Rename,
  RenameTo,
  Seek,
  MakeDirectory,
  ChangeDirectory,
};

// The service call under way, for the failure it may meet: the name it was
// given or the file's bound name, and the file's host handle when it is open.
class OperationScope {
 public:
  OperationScope(FileOp op, const uint8_t* name, int length, int handle = -1);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

  FileOp Op;
  const uint8_t* Name;
  int Length;
  int Handle;

 private:
  OperationScope* Outer;
};

// Sets the pending code (the first since the last check wins) with the host's
// error number that caused it.
void SetHostIoError(uint16_t code, int hostError);
// Refuses the call under way with access denied (5) for a reason of the
// layer's own, which the diagnostic line gives as it stands.
void RefuseAccess(const char* why);
// Notes the failure whose code has just become the pending one; the host
// error is 0 when the layer itself refused.
void NoteFailure(uint16_t code, int hostError);
// The failure pending now is a write that the layer held back and could not
// make after its call had returned: a stop names the last write call
// checked, where a program writing at once would have stopped. handle is the
// file's.
void NoteHeldBackWriteFailed(int handle);
// The place that a stop at site names.
CallSite StopSite(CallSite site);
// The pending failure was taken by its caller, handled rather than stopped at.
void FailureTaken();
// The diagnostic line of a runtime-error stop: the code and place, and what
// failed where and why when a service noted it.
void DiagnoseStop(uint16_t code, CallSite site);

}  // namespace qvx
