#include "extract/convert_underscore.h"

#include "installer/package/package_rules.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0204;

// One number per checked call, so the failure message names the step.
enum Place : uint16_t {
  OpenWidened = 1,
  CreateScratch = 2,
  ReadWords = 3,
  WriteBytes = 4,
  TestEnd = 5,
  CloseWidened = 6,
  CloseScratch = 7,
  RenameScratch = 8,
  EraseWidened = 9,
};

constexpr int BlockWords = 2048;

}  // namespace

uint8_t ReduceWord(uint16_t word) {
  // The word counts as signed: from 32768 up it is negative and keeps its low
  // byte; above 255 it steps down by 255 until it fits, which the remainder
  // does in one go.
  int value = static_cast<int16_t>(word);
  if (value > 255) value = (value - 1) % 255 + 1;
  return static_cast<uint8_t>(value);
}

void ConvertUnderscoreFile(const Text<79>& itemName, const Text<79>& convertedName) {
  RecordFile widened;
  RecordFile scratch;
  OpenRecordFile(widened, itemName, 2);
  CheckIo({Unit, OpenWidened});
  CreateTempRecordFile(scratch, ConversionScratchName, 1);
  CheckIo({Unit, CreateScratch});

  // Both blocks are held at once; the words are read as bytes, low byte
  // first, so the result does not depend on the host's byte order.
  uint8_t wordBlock[BlockWords * 2];
  uint8_t byteBlock[BlockWords];
  for (;;) {
    int32_t words = 0;
    ReadRecords(widened, wordBlock, BlockWords, &words);
    CheckIo({Unit, ReadWords});
    for (int32_t i = 0; i < words; ++i) {
      auto word = static_cast<uint16_t>(wordBlock[2 * i] | wordBlock[2 * i + 1] << 8);
      byteBlock[i] = ReduceWord(word);
    }
    WriteRecords(scratch, byteBlock, words);
    CheckWrite({Unit, WriteBytes});
    bool atEnd = RecordFileAtEnd(widened);
    CheckIo({Unit, TestEnd});
    if (atEnd) break;
  }

  CloseFile(widened);
  CheckIo({Unit, CloseWidened});
  CloseFile(scratch);
  CheckIo({Unit, CloseScratch});
  // The rename never replaces a file of the new name, so an existing one
  // stops the installer here with the converted bytes kept in the scratch file.
  RenameFile(scratch, convertedName);
  CheckIo({Unit, RenameScratch});
  EraseFile(widened);
  CheckIo({Unit, EraseWidened});
}

}  // namespace qvx
