#include "extract/separate_payload.h"

#include "installer/package_description.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0201;
constexpr int32_t BlockSize = 2048;

}  // namespace

void SeparatePayload(int32_t payloadStart) {
  uint8_t block[BlockSize];
  RecordFile source;
  RecordFile target;
  FileName sourceName = OwnProgramPath();

  OpenRecordFile(source, sourceName, 1);
  CheckIo({Unit, 1});
  SeekRecord(source, payloadStart);
  CheckIo({Unit, 2});
  int32_t payloadLength = RecordCount(source) - payloadStart;
  CheckIo({Unit, 3});
  CreateRecordFile(target, FileName(TempArchiveName), 1);
  CheckIo({Unit, 4});

  for (;;) {
    // The block length comes from the target's size, so every byte that has
    // not reached the archive is asked for again.
    int32_t copied = RecordCount(target);
    CheckIo({Unit, 5});
    int32_t blockLength = payloadLength - copied < BlockSize ? payloadLength - copied : BlockSize;
    // A program file shorter than the payload start leaves nothing to read:
    // the source stands past its end, where a full block cannot be delivered
    // either, and the read fails without a count the buffer cannot hold.
    if (blockLength < 0) blockLength = BlockSize;
    ReadRecords(source, block, blockLength);
    CheckIo({Unit, 6});
    WriteRecords(target, block, blockLength);
    CheckIo({Unit, 7});
    // The end comes from the source's position, after the transfer, so an
    // empty payload still makes one transfer of nothing.
    bool atEnd = RecordFileAtEnd(source);
    CheckIo({Unit, 8});
    if (atEnd) break;
  }

  CloseFile(source);
  CheckIo({Unit, 9});
  CloseFile(target);
  CheckIo({Unit, 10});
}

}  // namespace qvx
