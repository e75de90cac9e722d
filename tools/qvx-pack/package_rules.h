// What a package keeps consistent whether it comes from a manifest or is read
// back out of a finished installer: the item names the installer can create,
// the release texts it shows, the releaser scramble and the viewer it starts.
// The rules themselves (the scramble, the converted name, the viewer's path,
// the table's size and capacities) are the installer's own, in
// installer/package; the checks and their words are readback's, here in the
// std::string form the manifest's reader uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "readback/package_checks.h"

namespace qvx::pack {

using readback::LargestInstaller;

// Why the installer cannot create an item of this name; empty when it can.
std::string ItemNameProblem(std::string_view name);
// Why DOS cannot hold an item of this name (readback/dos_item_names.h); empty
// when it can.
std::string DosNameProblem(std::string_view name);
// Why a release text does not fit the banner; empty when it does.
std::string ReleaseTextProblem(std::string_view text, int capacity);

// The releaser's stored form (ScrambleReleaserName) and the name as the
// release banner shows it (DecodeReleaserName), for the build's texts.
Text<ReleaserCapacity> ScrambleReleaser(std::string_view name);
std::string UnscrambleReleaser(const Text<ReleaserCapacity>& stored);

struct RowKindAndName {
  EntryKind Kind;
  std::string Name;
};
// The row (1-based) of the file that the installer starts at its end,
// DOCS\QVX-INFO.EXE below the destination, or 0 when no row makes it. Names
// are compared as DOS does, without regard to case.
int ViewerRow(const std::vector<RowKindAndName>& rows);

// A row that needs a name an earlier row of the same package already took.
struct RowClash {
  int Row;      // 1-based
  int Earlier;  // the earlier row whose name it needs
  std::string Problem;
};
// A widened file is renamed to its converted name, and the installer's
// rename never replaces a file; a directory row cannot be made over a file
// of the destination; a file row would overwrite an earlier file of the
// same directory unseen. Names are compared as DOS does.
std::vector<RowClash> RowClashes(const std::vector<RowKindAndName>& rows);

// The name in double quotes, bytes outside printable ASCII as \xNN.
std::string Quoted(std::string_view text);

// The characters of a text of the installer's, as they stand.
template <int N>
std::string Plain(const Text<N>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), static_cast<size_t>(t.Size()));
}

}  // namespace qvx::pack
