// A package manifest: the TOML file that names a package's picture, release
// information and 18 rows, read and checked in full before anything is
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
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
  // Where a row of a folder's package comes from, for messages in place of
  // the manifest's line: the path of its file or folder.
  std::string Place;
  // A folder's file as it was listed (its device and inode, and whether its
  // name was a link): the build reads that file and no other put in its place.
  bool Listed = false;
  bool ListedThroughLink = false;
  uint64_t ListedDevice = 0;
  uint64_t ListedInode = 0;
  // A file row whose bytes qvx-pack carries (the viewer) instead of a Source.
  bool IsCarried = false;
  std::span<const uint8_t> Carried;
};

struct Manifest {
  std::string File;  // as given on the command line, for messages
  std::vector<uint8_t> Picture;
  std::string Releaser;
  std::string Date;
  std::string Time;
  std::vector<ManifestRow> Rows;
  bool Compress = false;  // the payload stored as deflate streams
  // The rows the manifest or folder gave, and the directory rows that the
  // build added behind the first directory row to fill the table.
  size_t GivenRows = 0;
  int FillFirst = 0;  // 1-based; 0 when the table needed no filling
  int FillCount = 0;
  std::string FillNote;  // one line that says so
};

struct ManifestMessages {
  // Each "FILE:LINE: error: ...", maybe followed by a "FILE:LINE: note: ..."
  // that names the other line the error is about.
  std::vector<std::string> Errors;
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

// The rules across a package's rows, whether a manifest or a folder gave
// them: names that clash, the payload's size, the viewer, the DOS viewer's
// form; then, when messages holds no error, the filling of a short table.
// allRead says whether every given row was read (the rules across rows need
// all). messages holds this package's messages alone.
void CheckPackageRows(Manifest& m, int64_t imageSize, Target target, bool allRead,
                      ManifestMessages& messages);

}  // namespace qvx::pack
