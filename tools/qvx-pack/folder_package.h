// A package made of a plain folder, without a manifest: the folder's files
// land in the destination, each of its folders becomes a directory row with
// that folder's files behind it, and the picture and the viewer are the ones
// qvx-pack carries. A manifest stays the way to choose everything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/qvx-pack/installer_image.h"
#include "tools/qvx-pack/manifest.h"

namespace qvx::pack {

// What the command line says about a folder's package; unset fields take
// their defaults.
struct FolderOptions {
  std::optional<std::string> Releaser;  // the login name in capitals
  std::optional<std::string> Date;      // the newest packed file's day, MM-DD-YY
  std::optional<std::string> Time;      // and its time of day, HH:MM
  std::string Output;                   // left out when it lies in the folder
};

// Reads the folder as a package for an installer whose program image takes
// imageSize bytes before the payload, and checks it as a manifest is
// checked; messages name the paths they are about. Good for a build when no
// error was found.
Manifest ReadFolder(const std::string& folder, const FolderOptions& options, int64_t imageSize,
                    ManifestMessages& messages, Target target = Target::Linux);

}  // namespace qvx::pack
