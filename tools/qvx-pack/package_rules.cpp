/*
 * Gives the checks and conversions of readback and the installer a std::string form. A check hands
 * the text's bytes and length to the function that holds the rule; a true answer means a problem,
 * whose words Words then copies out of the MessageLine. An empty string thus means that nothing is
 * wrong.
 */
#include "tools/qvx-pack/package_rules.h"

#include "readback/dos_item_names.h"
#include "readback/package_checks.h"

namespace qvx::pack {

namespace {

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
std::string Words(const MessageLine& line) {
  return std::string(line.Chars(), static_cast<size_t>(line.Size()));
}

// The result points into the names in rows, so rows must outlive it and stay unchanged. The order
// is kept, since row numbers are positions in this list.
std::vector<readback::RowName> RowNames(const std::vector<RowKindAndName>& rows) {
  std::vector<readback::RowName> names;
  for (const RowKindAndName& r : rows) names.push_back({r.Kind, Bytes(r.Name), r.Name.size()});
  return names;
}

}  // namespace

std::string ItemNameProblem(std::string_view name) {
  MessageLine why;
  return readback::ItemNameProblem(Bytes(name), name.size(), why) ? Words(why) : std::string();
}

std::string DosNameProblem(std::string_view name) {
  MessageLine why;
  return readback::DosNameProblem(Bytes(name), name.size(), why) ? Words(why) : std::string();
}

std::string ReleaseTextProblem(std::string_view text, int capacity) {
  MessageLine why;
  return readback::ReleaseTextProblem(Bytes(text), text.size(), capacity, why) ? Words(why) : std::string();
}

Text<ReleaserCapacity> ScrambleReleaser(std::string_view name) {
  // A name beyond the capacity is cut here, not refused.
  int length = name.size() < ReleaserCapacity ? static_cast<int>(name.size()) : ReleaserCapacity;
  return ScrambleReleaserName(Bytes(name), length);
}

std::string UnscrambleReleaser(const Text<ReleaserCapacity>& stored) {
  return Plain(DecodeReleaserName(stored));
}

int ViewerRow(const std::vector<RowKindAndName>& rows) {
  std::vector<readback::RowName> names = RowNames(rows);
  return readback::ViewerRow(names.data(), static_cast<int>(names.size()));
}

std::vector<RowClash> RowClashes(const std::vector<RowKindAndName>& rows) {
  std::vector<readback::RowName> names = RowNames(rows);
  std::vector<RowClash> clashes;
  readback::FindRowClashes(
      names.data(), static_cast<int>(names.size()),
      [](void* context, int row, int earlier, const MessageLine& problem) {
        // The lambda captures nothing; the list of clashes reaches it as context, the pointer
        // passed after it.
        static_cast<std::vector<RowClash>*>(context)->push_back({row, earlier, Words(problem)});
      },
      &clashes);
  return clashes;
}

std::string Quoted(std::string_view text) {
  MessageLine line;
  return Words(readback::AddQuoted(line, Bytes(text), text.size()));
}

}  // namespace qvx::pack
