/*
 * Picks one of three installer programs by target and by need of the decoder, and returns it as a
 * view of bytes linked into qvx-pack. Nothing is copied, so the span needs no owner.
 */
#include "tools/qvx-pack/installer_image.h"

// Each pair of symbols bounds one program, the end lying one past its last byte.
extern "C" const uint8_t qvx_bare_installer_start[];
extern "C" const uint8_t qvx_bare_installer_end[];
extern "C" const uint8_t qvx_bare_dos_installer_start[];
extern "C" const uint8_t qvx_bare_dos_installer_end[];
extern "C" const uint8_t qvx_bare_dos_inflating_installer_start[];
extern "C" const uint8_t qvx_bare_dos_inflating_installer_end[];

namespace qvx::pack {

std::span<const uint8_t> BareInstaller(Target target, bool decodes) {
  if (target == Target::Dos && decodes)
    return {
        qvx_bare_dos_inflating_installer_start,
        static_cast<size_t>(qvx_bare_dos_inflating_installer_end - qvx_bare_dos_inflating_installer_start)};
  if (target == Target::Dos)
    return {qvx_bare_dos_installer_start,
            static_cast<size_t>(qvx_bare_dos_installer_end - qvx_bare_dos_installer_start)};
  return {qvx_bare_installer_start, static_cast<size_t>(qvx_bare_installer_end - qvx_bare_installer_start)};
}

}  // namespace qvx::pack
