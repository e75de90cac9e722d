// On DOS the failure line is the one trace a program leaves: there is no
// second stream beside the screen that a user would read, so these say
// nothing.
#include "platform/diagnostics.h"

namespace qvx {

void NoteRefusedDestination(const String&, uint16_t) {}
void NoteShortPayload(const FileName&, int32_t, int64_t) {}
void NoteCutArchive(const FileName&) {}
void NoteDamagedPayload(const FileName&, uint32_t, uint32_t) {}
void NoteUndecodablePayload(const FileName&, int32_t, int32_t, bool) {}

}  // namespace qvx
