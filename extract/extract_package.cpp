#include "extract/extract_package.h"

#include "extract/convert_underscore.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/diagnostics.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "screen/progress.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0203;

// One number per checked call, so the failure message names the step.
enum Place : uint16_t {
  OpenArchive = 1,
  EnterDestination = 2,
  CreateItem = 3,
  ReadArchive = 4,
  WriteItem = 5,
  CloseItem = 6,
  BackToDestination = 7,
  MakeItemDirectory = 8,
  EnterItemDirectory = 9,
  CloseArchive = 10,
  BackToStart = 11,
  EraseArchive = 12,
};

// The row's bytes are simply the next DataSize bytes of the archive: it is
// read strictly in sequence, so where a row begins follows from the order of
// the rows alone. The check before made sure the archive holds the bytes of
// every row, so an end met here means that it was cut since: that stops the
// installer as a short read, rather than filling the row with the 26 that
// ReadChar gives past the end.
void ExtractFile(CharFile& archive, const PackageEntry& row) {
  CharFile item;
  CreateCharFile(item, row.ItemName);
  CheckIo({Unit, CreateItem});
  for (int32_t left = row.DataSize; left > 0; --left) {
    // The bytes that need no call that could fail go in one copy; the pair
    // below makes the call that may need the host, and is checked. Its read
    // goes to the refill at once, which takes a buffered byte as well.
    left -= CopyChars(archive, item, left);
    if (left == 0) break;
    uint8_t byte = RefillAndReadChar(archive);
    if (archive.AtEnd && PendingIoError == 0) {
      SetIoError(ShortRead);
      NoteCutArchive(archive.Name);
    }
    CheckIo({Unit, ReadArchive});
    WriteChar(item, byte);
    CheckWrite({Unit, WriteItem});
  }
  CloseFile(item);
  CheckIo({Unit, CloseItem});

  if (IsWidenedName(row.ItemName)) ConvertUnderscoreFile(row.ItemName, ConvertedName(row.ItemName));
}

// Directories lie directly below the destination, never inside each other:
// the lookup and the creation happen with the destination current.
void EnterDirectory(const String& destination, const PackageEntry& row) {
  ChangeDirectory(destination);
  CheckIo({Unit, BackToDestination});
  // Any entry of that name counts, an ordinary file too; changing into a file
  // then fails with path not found.
  String name = row.ItemName;
  if (FindEntry(name) != 0) {
    MakeDirectory(name);
    CheckIo({Unit, MakeItemDirectory});
  }
  ChangeDirectory(name);
  CheckIo({Unit, EnterItemDirectory});
}

}  // namespace

void ExtractPackage(const String& destination) {
  BeginProgress();

  // Named without a path, the archive lies in the directory current at the
  // start; it stays open, and is read only forward, until every row is done.
  CharFile archive;
  OpenCharFile(archive, TempArchiveName);
  CheckIo({Unit, OpenArchive});
  String startDirectory = CurrentDirectory();
  ChangeDirectory(destination);
  CheckIo({Unit, EnterDestination});
  ClearMessageWindow();

  for (int n = 1; n <= PackageRowCount; ++n) {
    PackageEntry row = PackageRow(n);
    // Shown before the row is processed, so the line names the directory
    // that is current now.
    ShowEntryLine(row, destination);
    if (row.Kind == DirectoryKind) {
      EnterDirectory(destination, row);
    } else {
      ExtractFile(archive, row);
    }
    AdvanceProgress(n);
  }
  FinishProgress();

  CloseFile(archive);
  CheckIo({Unit, CloseArchive});
  // The start directory carries its drive letter, so the drive comes back too,
  // and the archive is erased by the name it was opened with.
  ChangeDirectory(startDirectory);
  CheckIo({Unit, BackToStart});
  EraseFile(archive);
  CheckIo({Unit, EraseArchive});
  ShowCompletion();
}

}  // namespace qvx
