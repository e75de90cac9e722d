// The build names the viewer's file in QVX_CARRIED_VIEWER and rebuilds this
// file whenever it changes.
#include "tools/qvx-pack/carried_viewer.h"

#ifndef QVX_CARRIED_VIEWER
#error "QVX_CARRIED_VIEWER names the viewer program to carry"
#endif

asm(".section .rodata.qvx_carried_viewer,\"a\"\n"
    "qvx_carried_viewer_start:\n"
    ".incbin \"" QVX_CARRIED_VIEWER
    "\"\n"
    "qvx_carried_viewer_end:\n"
    ".previous\n");

extern "C" const uint8_t qvx_carried_viewer_start[] asm("qvx_carried_viewer_start");
extern "C" const uint8_t qvx_carried_viewer_end[] asm("qvx_carried_viewer_end");

namespace qvx::pack {

std::span<const uint8_t> CarriedViewer() {
  return {qvx_carried_viewer_start, static_cast<size_t>(qvx_carried_viewer_end - qvx_carried_viewer_start)};
}

}  // namespace qvx::pack
