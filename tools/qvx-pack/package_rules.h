// What a package keeps consistent whether it comes from a manifest or is read
// back out of a finished installer: the item names the installer can create,
// the release texts it shows, the releaser scramble and the viewer it starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/package/package_description.h"

namespace qvx::pack {

constexpr int ItemNameCapacity = 79;
constexpr int ReleaserCapacity = 10;
constexpr int TimeCapacity = 5;
constexpr int DateCapacity = 8;
// The installer reads its own file with signed 32-bit positions.
constexpr int64_t LargestInstaller = INT32_MAX;

// Why the installer cannot create an item of this name; empty when it can.
std::string ItemNameProblem(std::string_view name);
// Why a release text does not fit the banner; empty when it does.
std::string ReleaseTextProblem(std::string_view text, int capacity);

// The releaser's stored form: length byte 10 and ten bytes of character plus
// the scramble constant, a shorter name filled up with the constant itself.
Text<10> ScrambleReleaser(std::string_view name);
// The name as the release banner shows it: the constant taken off each
// stored byte, trailing bytes of code 0 dropped.
std::string UnscrambleReleaser(const Text<10>& stored);

struct RowKindAndName {
  EntryKind Kind;
  std::string Name;
};
// The row (1-based) of the file that the installer starts at its end,
// DOCS\QVX-INFO.EXE below the destination, or 0 when no row makes it. Names
// are compared as DOS does, without regard to case.
int ViewerRow(const std::vector<RowKindAndName>& rows);
constexpr const char* ViewerDirectory = "DOCS";

// A row the installer is sure to stop at because an earlier row of the same
// package already took the name it needs.
struct RowClash {
  int Row;  // 1-based
  std::string Problem;
};
// A widened file is renamed to its converted name, and the installer's
// rename never replaces a file; a directory row cannot be made over a file
// of the destination. Names are compared as DOS does.
std::vector<RowClash> RowClashes(const std::vector<RowKindAndName>& rows);
constexpr const char* ViewerFile = "QVX-INFO.EXE";

// The name in double quotes, bytes outside printable ASCII as \xNN.
std::string Quoted(std::string_view text);

}  // namespace qvx::pack
