// The package description compiled into the installer: the package table, the
// release information, the screen picture, the payload offset and the
// payload's length, checksum and form, in one constant block behind a
// signature. qvx-pack finds the block by its signature in the installer program and fills it in; the
// installer reads it as constants and derives nothing from its file at run time.
#pragma once

#include <cstdint>

#include "installer/package/picture_layout.h"
#include "platform/text.h"

namespace qvx {

// The table has exactly this many rows, in every build.
constexpr int PackageRowCount = 18;
// The most characters of each text of the block.
constexpr int ItemNameCapacity = 79;
constexpr int ReleaserCapacity = 10;
constexpr int TimeCapacity = 5;
constexpr int DateCapacity = 8;

constexpr int ItemNameBytes = 1 + ItemNameCapacity;  // a length byte and the characters
constexpr int DataOffsetAt = ItemNameBytes;          // in a row
constexpr int DataSizeAt = DataOffsetAt + 4;
constexpr int KindAt = DataSizeAt + 4;
constexpr int PackageEntryBytes = KindAt + 1;
constexpr int ReleaseTimeAt = 1 + ReleaserCapacity;  // in the release information
constexpr int ReleaseDateAt = ReleaseTimeAt + 1 + TimeCapacity;
constexpr int ReleaseInfoBytes = ReleaseDateAt + 1 + DateCapacity;
constexpr int ScreenPictureBytes = PictureColumns * PictureRows * 2;  // character, attribute
constexpr int SignatureBytes = 16;

enum EntryKind : uint8_t { DirectoryKind = 0, FileKind = 1 };

// How the files' bytes lie behind the image: as they are, or compressed as
// raw deflate streams (inflate/inflate.h), which the separation decodes into
// the temp archive. The CRC-32 is that of the files' bytes either way.
enum PayloadForm : uint8_t { RawPayload = 0, DeflatePayload = 1 };

// Both records are set up member by member, for the reason platform/files.h
// gives for its files.
struct PackageEntry {
  PackageEntry() {}
  Text<ItemNameCapacity> ItemName;
  int32_t DataOffset = 0;  // written by the build; the installer never reads it
  int32_t DataSize = 0;
  uint8_t Kind = FileKind;
};

struct ReleaseInfoRecord {
  ReleaseInfoRecord() {}
  Text<ReleaserCapacity> ReleaserName;  // scrambled (package_rules.h)
  Text<TimeCapacity> ReleaseTime;
  Text<DateCapacity> ReleaseDate;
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
  uint8_t PayloadLength[4];                                // bytes the build appended
  uint8_t PayloadCrc[4];                                   // the files' CRC-32 (payload_crc.h)
  uint8_t PayloadCoding[4];                                // PayloadForm, in its first byte
};
// clang-format on
static_assert(sizeof(PackageBlock) == 16 + 18 * 89 + 26 + 4000 + 4 + 4 + 4 + 4);
static_assert(alignof(PackageBlock) == 1);

// Unique in an installer image: the block begins at its first occurrence.
// clang-format off
inline constexpr uint8_t PackageSignature[SignatureBytes] = {
  'Q', 'V', 'X', '-', 'P', 'A', 'C', 'K', 'A', 'G', 'E', 0xB0, 0xB1, 0xB2, 0xDB, 0x1A};
// clang-format on

// The block of this program, defined where no optimisation across files can
// see its bytes (package_block.cpp); the readers reach it by its address, not
// through a call.
extern PackageBlock ProgramPackageBlock;
inline const PackageBlock& Package() { return ProgramPackageBlock; }
// The same block, writable: tests set a table of their own here. The
// installer never writes it.
inline PackageBlock& PackageForTests() { return ProgramPackageBlock; }

// Row n of the table, 1 to 18; its size and kind alone, read without its name.
PackageEntry PackageRow(int n);
int32_t PackageRowDataSize(int n);
uint8_t PackageRowKind(int n);
// The bytes the table's file rows hold together: what the payload must give
// them.
int64_t PackageFileBytes();
ReleaseInfoRecord ReleaseInfo();
const uint8_t* ScreenPicture();
int32_t PayloadOffset();
// What the build appended behind the image, and the CRC-32 of those bytes.
int32_t StoredPayloadLength();
uint32_t StoredPayloadCrc();
PayloadForm StoredPayloadForm();

// The byte layout, shared with qvx-pack.
// The characters of the text stored at bytes: its length byte, and no more
// than the text's capacity whatever that byte says.
constexpr int StoredTextLength(const uint8_t* bytes, int capacity) {
  return bytes[0] > capacity ? capacity : bytes[0];
}
PackageEntry DecodeEntry(const uint8_t* bytes);
void EncodeEntry(const PackageEntry& entry, uint8_t* bytes);
ReleaseInfoRecord DecodeReleaseInfo(const uint8_t* bytes);
void EncodeReleaseInfo(const ReleaseInfoRecord& info, uint8_t* bytes);
// Inline: on a little-endian machine the four bytes are one load.
[[gnu::always_inline]] inline int32_t DecodeInt32(const uint8_t* b) {
  uint32_t v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return static_cast<int32_t>(v);
}
void EncodeInt32(int32_t value, uint8_t* bytes);

}  // namespace qvx
