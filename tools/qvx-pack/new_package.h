// A ready package folder, the start of a first package: a manifest whose 18
// rows explain themselves, the viewer qvx-pack carries, a starting picture
// both as the grids qvx-art reads and as the screen file the build packs,
// two text files and a note on what to change.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "installer/package/package_description.h"
#include "installer/package/picture_layout.h"
#include "tools/qvx-pack/installer_image.h"

namespace qvx::pack {

// The starting picture: a plain frame and the cells every picture keeps,
// which the picture layout gives.
std::array<uint8_t, ScreenPictureBytes> StartingPicture();

// The picture of a package built from a plain folder: the same frame with
// the package's name, and words for the user who installs it in place of
// the starting picture's words for its maker.
std::array<uint8_t, ScreenPictureBytes> FolderPicture(const std::string& name);

// Writes the package into dir, made anew or found empty, and tells out how to
// build it. Returns the exit code: 0, or 1 with the reason on err when dir
// holds files already or a write fails; then nothing of the package stays.
// A package for DOS carries the DOS viewer.
int NewPackage(const std::string& dir, Target target, std::ostream& out, std::ostream& err);

}  // namespace qvx::pack
