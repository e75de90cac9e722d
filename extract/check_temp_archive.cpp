#include "extract/check_temp_archive.h"

#include "installer/package/package_rules.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0202;

// One number per checked call, so the failure message names the step.
enum Place : uint16_t {
  OpenArchive = 1,
  MeasureArchive = 2,
  ReadIndexLow = 3,
  ReadIndexHigh = 4,
  CloseArchive = 5,
  ShortPayload = 6,
};

}  // namespace

void CheckTempArchive() {
  RecordFile archive;
  OpenRecordFile(archive, FileName(TempArchiveName), 1);
  CheckIo({Unit, OpenArchive});
  int32_t size = RecordCount(archive);
  CheckIo({Unit, MeasureArchive});
  // An empty payload is no error: the installer ends quietly, leaving the
  // screen and the empty archive as they are.
  if (size == 0) EndProgram(0);

  // The file allocation index: two bytes, low half first. Nothing later uses
  // it; reading it proves the archive holds more than one byte.
  uint8_t low = 0;
  uint8_t high = 0;
  ReadRecords(archive, &low, 1);
  CheckIo({Unit, ReadIndexLow});
  ReadRecords(archive, &high, 1);
  CheckIo({Unit, ReadIndexHigh});
  [[maybe_unused]] uint16_t fileAllocationIndex = static_cast<uint16_t>(low | high << 8);

  CloseFile(archive);
  CheckIo({Unit, CloseArchive});

  // A payload cut short (an interrupted download) would be unpacked with its
  // missing end read as byte 26, a failure that looks like success; it stops
  // here instead, before any file is written.
  int64_t needed = PackageFileBytes();
  if (needed > size) {
    SetIoError(ShortRead);
    NoteShortPayload(FileName(TempArchiveName), size, needed);
    CheckIo({Unit, ShortPayload});
  }
}

}  // namespace qvx
