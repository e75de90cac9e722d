// The checks a package's names and texts must pass, whether they come from a
// manifest or are read back out of a finished installer, and the words that
// say what breaks them: the item names the installer can create, the release
// texts it shows, the viewer it starts, the rows that would need a name an
// earlier row took. The rules themselves are the installer's own
// (installer/package/package_rules.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/package/package_description.h"
#include "platform/message_line.h"

namespace qvx::readback {

// The installer reads its own file with signed 32-bit positions.
constexpr int64_t LargestInstaller = INT32_MAX;

// The text in double quotes, bytes outside printable ASCII as \xNN and the
// quote and backslash escaped.
MessageLine& AddQuoted(MessageLine& line, const uint8_t* text, size_t length);

// Each adds why the installer cannot create an item of this name, or why a
// release text does not fit the banner, and returns true; false, adding
// nothing, when it can.
bool ItemNameProblem(const uint8_t* name, size_t length, MessageLine& why);
bool ReleaseTextProblem(const uint8_t* text, size_t length, int capacity, MessageLine& why);

// A row of the table as the checks see it.
struct RowName {
  uint8_t Kind;  // EntryKind, or whatever other byte a damaged table holds
  const uint8_t* Name;
  size_t Length;
};

// The row (1-based) of the file that the installer starts at its end,
// DOCS\QVX-INFO.EXE below the destination, or 0 when no row makes it. Names
// are compared as DOS does, without regard to case.
int ViewerRow(const RowName* rows, int count);

// Reports each row that needs a name an earlier row of the same package
// already took: a widened file is renamed to its converted name, and the
// installer's rename never replaces a file; a directory row cannot be made
// over a file of the destination; a file row would overwrite, unseen, the
// file an earlier row gives in the same directory. Names are compared as DOS
// does. report gets the row (1-based), the earlier row and the problem.
using RowClashReport = void (*)(void* context, int row, int earlier, const MessageLine& problem);
void FindRowClashes(const RowName* rows, int count, RowClashReport report, void* context);

}  // namespace qvx::readback
