/*
 * Converts between the packed bytes of the package block and the records that code works with. The
 * decoders and encoders take a caller's buffer in the header's layout and check no bounds; the
 * readers at the end apply the decoders to this program's own block, afresh at each call.
 */
#include "installer/package/package_description.h"

#include <cstring>

namespace qvx {

namespace {

template <int N>
void DecodeText(const uint8_t* bytes, Text<N>& out) {
  // A length byte of 200 in an item name is cut to 79, so the read stays within the field.
  out.Assign(bytes + 1, StoredTextLength(bytes, N));
}

// Writes the length byte, the characters and zeros behind them.
template <int N>
void EncodeText(const Text<N>& text, uint8_t* bytes) {
  // Clearing all N + 1 bytes first leaves no remains of a longer text.
  std::memset(bytes, 0, N + 1);
  bytes[0] = static_cast<uint8_t>(text.Size());
  std::memcpy(bytes + 1, text.Chars, static_cast<size_t>(text.Size()));
}

}  // namespace

void EncodeInt32(int32_t value, uint8_t* b) {
  auto v = static_cast<uint32_t>(value);
  // Lowest byte first: -2 becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

PackageEntry DecodeEntry(const uint8_t* bytes) {
  PackageEntry e;
  DecodeText(bytes, e.ItemName);
  e.DataOffset = DecodeInt32(bytes + DataOffsetAt);
  e.DataSize = DecodeInt32(bytes + DataSizeAt);
  e.Kind = bytes[KindAt];
  return e;
}

void EncodeEntry(const PackageEntry& e, uint8_t* bytes) {
  EncodeText(e.ItemName, bytes);
  EncodeInt32(e.DataOffset, bytes + DataOffsetAt);
  EncodeInt32(e.DataSize, bytes + DataSizeAt);
  bytes[KindAt] = e.Kind;
}

ReleaseInfoRecord DecodeReleaseInfo(const uint8_t* bytes) {
  ReleaseInfoRecord r;
  DecodeText(bytes, r.ReleaserName);
  DecodeText(bytes + ReleaseTimeAt, r.ReleaseTime);
  DecodeText(bytes + ReleaseDateAt, r.ReleaseDate);
  return r;
}

void EncodeReleaseInfo(const ReleaseInfoRecord& info, uint8_t* bytes) {
  EncodeText(info.ReleaserName, bytes);
  EncodeText(info.ReleaseTime, bytes + ReleaseTimeAt);
  EncodeText(info.ReleaseDate, bytes + ReleaseDateAt);
}

// Rows count from 1, so row 1 is Table[0]; n is not checked.
PackageEntry PackageRow(int n) { return DecodeEntry(Package().Table[n - 1]); }
int32_t PackageRowDataSize(int n) { return DecodeInt32(Package().Table[n - 1] + DataSizeAt); }
uint8_t PackageRowKind(int n) { return Package().Table[n - 1][KindAt]; }

int64_t PackageFileBytes() {
  // 64 bits, as two rows of 1,500,000,000 bytes already exceed an int32_t.
  int64_t bytes = 0;
  for (int n = 1; n <= PackageRowCount; ++n) {
    int32_t size = PackageRowDataSize(n);
    // A negative size adds nothing instead of lowering the sum.
    if (PackageRowKind(n) != DirectoryKind && size > 0) bytes += size;
  }
  return bytes;
}
ReleaseInfoRecord ReleaseInfo() { return DecodeReleaseInfo(Package().Release); }
const uint8_t* ScreenPicture() { return Package().ScreenPicture; }
int32_t PayloadOffset() { return DecodeInt32(Package().PayloadOffset); }
int32_t StoredPayloadLength() { return DecodeInt32(Package().PayloadLength); }
uint32_t StoredPayloadCrc() { return static_cast<uint32_t>(DecodeInt32(Package().PayloadCrc)); }
// Only the first byte counts, and a value other than 0 or 1 passes through unchanged.
PayloadForm StoredPayloadForm() { return static_cast<PayloadForm>(Package().PayloadCoding[0]); }

}  // namespace qvx
