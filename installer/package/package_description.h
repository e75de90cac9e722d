// The package description compiled into the installer: the package table, the
// release information, the screen picture and the payload offset, in one
// constant block behind a signature. qvx-pack finds the block by its
// signature in the installer program and fills it in; the installer reads it
// as constants and derives nothing from its file at run time.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

constexpr int PackageRowCount = 18;
constexpr int ItemNameBytes = 80;  // length byte and 79 characters
constexpr int PackageEntryBytes = ItemNameBytes + 4 + 4 + 1;
constexpr int ReleaseInfoBytes = (1 + 10) + (1 + 5) + (1 + 8);
constexpr int ScreenPictureBytes = 4000;
constexpr int SignatureBytes = 16;

// The one-byte constant added to every character byte of the stored releaser
// name; qvx-pack adds it and the release banner takes it off.
constexpr uint8_t ReleaserScramble = 0x9D;

// The temp archive, named without a path: it lies in the starting directory.
constexpr const char* TempArchiveName = "TEMPINST.QVX";
// The converted bytes of a widened file, in the file's own directory, until
// they take the converted name.
constexpr const char* ConversionScratchName = "TEMPUNP.TMP";

enum EntryKind : uint8_t { DirectoryKind = 0, FileKind = 1 };

struct PackageEntry {
  Text<79> ItemName;
  int32_t DataOffset = 0;  // written by the build; the installer never reads it
  int32_t DataSize = 0;
  uint8_t Kind = FileKind;
};

struct ReleaseInfoRecord {
  Text<10> ReleaserName;  // scrambled
  Text<5> ReleaseTime;
  Text<8> ReleaseDate;
};

// The block exactly as it lies in the executable; every multi-byte number is
// little-endian, every text a length byte and its capacity of characters.
// clang-format off
struct PackageBlock {
  uint8_t Signature[SignatureBytes];                       // PackageSignature
  uint8_t Table[PackageRowCount][PackageEntryBytes];       // name, offset, size, kind
  uint8_t Release[ReleaseInfoBytes];                       // releaser, time, date
  uint8_t ScreenPicture[ScreenPictureBytes];               // 80x25 cells: char, attr
  uint8_t PayloadOffset[4];                                // size of the image
};
// clang-format on
static_assert(sizeof(PackageBlock) == 16 + 18 * 89 + 26 + 4000 + 4);
static_assert(alignof(PackageBlock) == 1);

// Unique in an installer image: the block begins at its first occurrence.
// clang-format off
inline constexpr uint8_t PackageSignature[SignatureBytes] = {
  'Q', 'V', 'X', '-', 'P', 'A', 'C', 'K', 'A', 'G', 'E', 0xB0, 0xB1, 0xB2, 0xDB, 0x1A};
// clang-format on

// The block of this program.
const PackageBlock& Package();
// The same block, writable: tests set a table of their own here. The
// installer never writes it.
PackageBlock& PackageForTests();

// Row n of the table, 1 to 18.
PackageEntry PackageRow(int n);
ReleaseInfoRecord ReleaseInfo();
const uint8_t* ScreenPicture();
int32_t PayloadOffset();

// The byte layout, shared with qvx-pack.
PackageEntry DecodeEntry(const uint8_t* bytes);
void EncodeEntry(const PackageEntry& entry, uint8_t* bytes);
ReleaseInfoRecord DecodeReleaseInfo(const uint8_t* bytes);
void EncodeReleaseInfo(const ReleaseInfoRecord& info, uint8_t* bytes);
int32_t DecodeInt32(const uint8_t* bytes);
void EncodeInt32(int32_t value, uint8_t* bytes);

}  // namespace qvx
