// Writing a finished installer: a copy of the bare installer program with its
// package description block filled in, and the payload behind it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/qvx-pack/manifest.h"

namespace qvx::pack {

// The program image of the installer for this manifest: the bare program
// with the table, release information, picture and payload offset filled in.
// Empty, and problem set, when the program carries no usable block.
std::vector<uint8_t> InstallerImage(std::span<const uint8_t> bareProgram, const Manifest& manifest,
                                    std::string& problem);

// Writes the image and the payload to output through a temporary file beside
// it, renamed into place only when complete; on failure nothing is left
// behind and an existing output is untouched. Returns an empty string or the
// problem.
std::string WriteInstaller(const std::vector<uint8_t>& image, const Manifest& manifest,
                           const std::string& output);

}  // namespace qvx::pack
