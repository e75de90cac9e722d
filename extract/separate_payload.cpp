#include "extract/separate_payload.h"

#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "installer/package/payload_crc.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0201;

// One number per checked call, so the failure message names the step.
enum Place : uint16_t {
  OpenProgram = 1,
  SeekPayload = 2,
  MeasureProgram = 3,
  CreateArchive = 4,
  MeasureCopied = 5,
  ReadBlock = 6,
  WriteBlock = 7,
  TestProgramEnd = 8,
  CloseProgram = 9,
  CloseArchive = 10,
  DamagedPayload = 11,
};
constexpr int32_t BlockSize = 2048;

// Copies the payload as it is, taking the checksum of the first built bytes.
// Where the platform keeps a copy block, the payload goes through it in
// whole numbers of blocks, a few transfers in all; a read that cannot fill
// it leaves the rest to the blocks of our own, which stop where they always
// would, so that the archive and the stop are the same either way.
uint32_t CopyPayload(RecordFile& source, RecordFile& target, int32_t payloadLength, int32_t built) {
  uint8_t block[BlockSize];
  int32_t large = CopyBlockBytes() / BlockSize * BlockSize;
  uint32_t crc = 0;
  for (;;) {
    // The copied count is the size of what the archive holds, not a counter
    // of our own, so the next block always follows the last byte written.
    int32_t copied = RecordCount(target);
    CheckIo({Unit, MeasureCopied});
    int32_t size = large > 0 ? large : BlockSize;
    int32_t blockLength = payloadLength - copied < size ? payloadLength - copied : size;
    bool throughCopyBlock = large > 0 && ReadRecordsIntoCopyBlock(source, blockLength);
    if (!throughCopyBlock) {
      large = 0;
      if (blockLength > BlockSize) blockLength = BlockSize;
      // A program file shorter than the payload start gives a negative
      // length, which no read can satisfy: the copy stops at its first read.
      ReadRecords(source, block, blockLength);
      CheckIo({Unit, ReadBlock});
      WriteRecords(target, block, blockLength);
    } else {
      WriteRecordsFromCopyBlock(target, blockLength);
    }
    CheckWrite({Unit, WriteBlock});
    int32_t judged = built - copied < blockLength ? built - copied : blockLength;
    if (judged > 0)
      crc = throughCopyBlock ? PayloadCrcOfCopyBlock(crc, 0, judged)
                             : PayloadCrc(crc, block, static_cast<size_t>(judged));
    // The end comes from the source's position, after the transfer, so an
    // empty payload still makes one transfer of nothing.
    bool atEnd = RecordFileAtEnd(source);
    CheckIo({Unit, TestProgramEnd});
    if (atEnd) return crc;
  }
}

}  // namespace

void SeparatePayload(int32_t payloadStart, PayloadDecoder decoder) {
  RecordFile source;
  RecordFile target;
  FileName sourceName = OwnProgramPath();

  OpenRecordFile(source, sourceName, 1);
  CheckIo({Unit, OpenProgram});
  SeekRecord(source, payloadStart);
  CheckIo({Unit, SeekPayload});
  int32_t payloadLength = RecordCount(source) - payloadStart;
  CheckIo({Unit, MeasureProgram});
  CreateTempRecordFile(target, FileName(TempArchiveName), 1);
  CheckIo({Unit, CreateArchive});

  // The checksum is taken as the bytes pass, over as many as the build
  // appended: bytes added behind them later are copied but not judged. A
  // program without a decoder copies a compressed payload as it is, and
  // its checksum then tells that these are not the files' bytes.
  int32_t built = StoredPayloadLength();
  uint32_t crc = decoder && StoredPayloadForm() == DeflatePayload
                     ? decoder(source, target, payloadLength)
                     : CopyPayload(source, target, payloadLength, built);

  CloseFile(source);
  CheckIo({Unit, CloseProgram});
  CloseFile(target);
  CheckIo({Unit, CloseArchive});

  // A payload cut short is left to the archive's check, which names it; a
  // whole one with other bytes than the build wrote installs nothing.
  if (payloadLength >= built && crc != StoredPayloadCrc()) {
    SetIoError(DataError);
    NoteDamagedPayload(FileName(TempArchiveName), crc, StoredPayloadCrc());
    CheckIo({Unit, DamagedPayload});
  }
}

}  // namespace qvx
