// The rules every build of a package keeps, written once for the installer
// and for qvx-pack: how the releaser's name is stored, the name a widened
// file ends up with, the viewer the installer starts at its end, and the
// names of the installer's own temp files. Constant expressions only, so the
// installer takes from here just what it uses, and nothing touches the heap.
#pragma once

#include <cstdint>

#include "installer/package/package_description.h"
#include "platform/text.h"

namespace qvx {

// The one-byte constant added, modulo 256, to every character byte of the
// stored releaser name.
constexpr uint8_t ReleaserScramble = 0x9D;

// The stored form of a releaser's name: always all ten bytes, each a
// character of the name plus the constant, a shorter name filled up with
// code 0 plus the constant.
constexpr Text<ReleaserCapacity> ScrambleReleaserName(const uint8_t* name, int length) {
  Text<ReleaserCapacity> stored;
  for (int i = 0; i < ReleaserCapacity; ++i)
    stored.Append(static_cast<uint8_t>((i < length ? name[i] : 0) + ReleaserScramble));
  return stored;
}

// The shown name: the constant taken off every stored byte, also those behind
// the length, then trailing code-0 characters dropped (a name of nothing but
// code 0 becomes empty). A code 0 inside the name stays.
// In place, as the banner decodes it, or into a copy.
constexpr void DecodeReleaserNameInPlace(Text<ReleaserCapacity>& stored) {
  for (int i = 0; i < ReleaserCapacity; ++i) stored[i] = static_cast<uint8_t>(stored[i] - ReleaserScramble);
  while (!stored.Empty() && stored.Last() == 0) stored.Cut(stored.Size() - 1);
}
constexpr Text<ReleaserCapacity> DecodeReleaserName(Text<ReleaserCapacity> stored) {
  DecodeReleaserNameInPlace(stored);
  return stored;
}

// A file row whose name ends in WidenedMark holds each byte as a 16-bit word;
// the installer converts it into a file of the same name with that last
// character replaced by ConvertedMark ("SETUP.EX_" becomes "SETUP.EXC").
constexpr uint8_t WidenedMark = '_';
constexpr uint8_t ConvertedMark = 'C';

template <int N>
constexpr bool IsWidenedName(const Text<N>& name) {
  return !name.Empty() && name.Last() == WidenedMark;
}

template <int N>
constexpr Text<N> ConvertedName(const Text<N>& name) {
  Text<N> converted = name;
  if (!converted.Empty()) converted[converted.Size() - 1] = ConvertedMark;
  return converted;
}

// The package's information viewer, which the installer starts at its end: a
// directory row ViewerDirectory followed by the file row ViewerFile makes it
// below the destination.
inline constexpr char ViewerDirectory[] = "DOCS";
inline constexpr char ViewerFile[] = "QVX-INFO.EXE";

// "\DOCS\QVX-INFO.EXE": what the installer appends to the destination to
// start the viewer.
inline constexpr Text<sizeof ViewerDirectory + sizeof ViewerFile> ViewerPath = [] {
  Text<sizeof ViewerDirectory + sizeof ViewerFile> path;
  path.Append('\\');
  path.Append(ViewerDirectory);
  path.Append('\\');
  path.Append(ViewerFile);
  return path;
}();

// The installer's own temp files, named without a path: the archive lies in
// the directory current at the start, the scratch file of a conversion in the
// directory being unpacked into.
constexpr const char* TempArchiveName = "TEMPINST.QVX";
constexpr const char* ConversionScratchName = "TEMPUNP.TMP";

}  // namespace qvx
