// A package manifest: the TOML file that names a package's picture, release
// information and 18 rows, read and checked in full before anything is
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "installer/package/package_description.h"
#include "tools/qvx-pack/installer_image.h"

namespace qvx::pack {

struct ManifestRow {
  int Number = 0;     // 1 to 18
  uint32_t Line = 0;  // in the manifest, for messages
  EntryKind Kind = FileKind;
  std::string Name;
  std::filesystem::path Source;  // file rows
  bool Widen = false;            // each source byte stored as a 16-bit word
  int64_t SourceSize = 0;
  int64_t StoredSize = 0;  // the row's DataSize
  int64_t Offset = 0;      // the row's DataOffset
};

struct Manifest {
  std::string File;  // as given on the command line, for messages
  std::vector<uint8_t> Picture;
  std::string Releaser;
  std::string Date;
  std::string Time;
  std::vector<ManifestRow> Rows;
  bool Compress = false;  // the payload stored as deflate streams
};

struct ManifestMessages {
  std::vector<std::string> Errors;  // each "FILE:LINE: error: ..."
  std::vector<std::string> Warnings;
};

// Reads and checks the manifest for an installer whose program image takes
// imageSize bytes before the payload. A DOS installer's item names must be
// names DOS can hold, and its viewer a DOS program. The manifest is good for
// a build when no error was found.
Manifest ReadManifest(const std::string& file, int64_t imageSize, ManifestMessages& messages,
                      Target target = Target::Linux);
// The same for a manifest's text already read; file names it in messages,
// and the paths it gives are taken relative to file's folder.
Manifest ReadManifestText(std::string_view text, const std::string& file, int64_t imageSize,
                          ManifestMessages& messages, Target target = Target::Linux);

}  // namespace qvx::pack
