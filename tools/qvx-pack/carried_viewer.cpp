// The build names the viewers' files in QVX_CARRIED_VIEWER (Linux) and
// QVX_CARRIED_DOS_VIEWER and rebuilds this file whenever one changes.
#include "tools/qvx-pack/carried_viewer.h"

#ifndef QVX_CARRIED_VIEWER
#error "QVX_CARRIED_VIEWER names the viewer program to carry"
#endif
#ifndef QVX_CARRIED_DOS_VIEWER
#error "QVX_CARRIED_DOS_VIEWER names the DOS viewer program to carry"
#endif

// The assembler copies both programs in byte for byte, with nothing added, so each end label lies
// directly behind the last byte. The labels are not global: only code assembled together with this
// block can refer to them.
asm(".section .rodata.qvx_carried_viewer,\"a\"\n"
    "qvx_carried_viewer_start:\n"
    ".incbin \"" QVX_CARRIED_VIEWER
    "\"\n"
    "qvx_carried_viewer_end:\n"
    "qvx_carried_dos_viewer_start:\n"
    ".incbin \"" QVX_CARRIED_DOS_VIEWER
    "\"\n"
    "qvx_carried_dos_viewer_end:\n"
    ".previous\n");

// The asm names tie these declarations to the labels exactly as spelled above. They are arrays,
// not pointers, because the label's address is itself where the bytes begin.
extern "C" const uint8_t qvx_carried_viewer_start[] asm("qvx_carried_viewer_start");
extern "C" const uint8_t qvx_carried_viewer_end[] asm("qvx_carried_viewer_end");
extern "C" const uint8_t qvx_carried_dos_viewer_start[] asm("qvx_carried_dos_viewer_start");
extern "C" const uint8_t qvx_carried_dos_viewer_end[] asm("qvx_carried_dos_viewer_end");

namespace qvx::pack {

std::span<const uint8_t> CarriedViewer(Target target) {
  if (target == Target::Dos)
    return {qvx_carried_dos_viewer_start,
            static_cast<size_t>(qvx_carried_dos_viewer_end - qvx_carried_dos_viewer_start)};
  return {qvx_carried_viewer_start, static_cast<size_t>(qvx_carried_viewer_end - qvx_carried_viewer_start)};
}

}  // namespace qvx::pack
