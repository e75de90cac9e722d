// Directory searches through DOS's own find-first and find-next (4Eh, 4Fh),
// which keep their place in the disk transfer area: each search's state is
// its own transfer area, made current for each call.
#include "dos/dos_calls.h"
#include "platform/directories.h"

namespace qvx {

namespace {

// The transfer area as DOS fills it.
constexpr int FoundAttribute = 21;
constexpr int FoundSize = 26;
constexpr int FoundName = 30;
constexpr int TransferAreaBytes = 43;
static_assert(sizeof(DirectorySearch::State) >= TransferAreaBytes);

void UseTransferArea(DirectorySearch& search) {
  dos::Registers r;
  r.AX = 0x1A00;
  r.DX = dos::Offset(search.State);
  dos::CallDos(r);
}

bool IsDots(const uint8_t* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Makes the call, then passes over "." and "..", which no caller wants.
uint16_t Search(DirectorySearch& search, dos::Registers r, FoundEntry& entry) {
  UseTransferArea(search);
  for (;;) {
    if (uint16_t code = dos::DosResult(r)) return code;
    const uint8_t* area = search.State;
    if (!IsDots(area + FoundName)) break;
    r = dos::Registers{};
    r.AX = 0x4F00;
  }
  const uint8_t* area = search.State;
  entry.Name.Clear();
  for (const uint8_t* c = area + FoundName; *c && c < area + TransferAreaBytes; ++c) entry.Name.Append(*c);
  entry.Attributes = area[FoundAttribute];
  entry.Size = uint32_t{area[FoundSize]} | uint32_t{area[FoundSize + 1]} << 8 |
               uint32_t{area[FoundSize + 2]} << 16 | uint32_t{area[FoundSize + 3]} << 24;
  entry.Program = false;
  return 0;
}

}  // namespace

uint16_t FindFirstEntry(DirectorySearch& search, const String& path, uint8_t attributes, FoundEntry& entry) {
  char c[String::Capacity() + 1];
  path.CopyTo(c, sizeof c);
  dos::Registers r;
  r.AX = 0x4E00;
  r.CX = attributes;
  r.DX = dos::Offset(c);
  return Search(search, r, entry);
}

uint16_t FindNextEntry(DirectorySearch& search, FoundEntry& entry) {
  dos::Registers r;
  r.AX = 0x4F00;
  return Search(search, r, entry);
}

// DOS keeps nothing open for a search.
void EndSearch(DirectorySearch&) {}

}  // namespace qvx
