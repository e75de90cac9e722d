#include "extract/inflate_payload.h"

#include "inflate/inflate.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "installer/package/payload_crc.h"
#include "platform/decoding_window.h"
#include "platform/diagnostics.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t Unit = 0x0205;

// One number per checked call, so the failure message names the step.
enum Place : uint16_t {
  ReadStored = 1,
  WriteDecoded = 2,
  StreamEndedEarly = 3,
  StreamDamaged = 4,
  BorrowWindow = 5,
};
constexpr int32_t BlockSize = 2048;
static_assert(DecodingWindowBytes == InflateWindowBytes);

// The stored bytes, read a block at a time: never past the payload's end.
struct ProgramInput {
  ProgramInput(RecordFile& file, int32_t left) : File(file), Left(left) {}
  RecordFile& File;
  int32_t Left;  // bytes not yet read
  const uint8_t* Next = Block;
  const uint8_t* End = Block;
  uint8_t Block[BlockSize];

  bool More() {
    if (Left <= 0) return false;
    int32_t n = Left < BlockSize ? Left : BlockSize;
    ReadRecords(File, Block, n);
    CheckIo({Unit, ReadStored});
    Left -= n;
    Next = Block;
    End = Block + n;
    return true;
  }
};

// The window the platform lends: plain memory where the program reaches it
// as its own, otherwise through the platform's calls.
struct LentWindow {
  static uint8_t Get(uint32_t at) {
    uint8_t* near = DecodingWindowInProgram();
    return near ? near[at] : DecodingWindowByte(static_cast<uint16_t>(at));
  }
  static void Set(uint32_t at, uint8_t b) {
    uint8_t* near = DecodingWindowInProgram();
    if (near)
      near[at] = b;
    else
      SetDecodingWindowByte(static_cast<uint16_t>(at), b);
  }
  static void Repeat(uint32_t to, uint32_t from, uint32_t n) {
    uint8_t* near = DecodingWindowInProgram();
    if (near)
      InflateWindow::RepeatBytes(near, to, from, n);
    else
      RepeatInDecodingWindow(static_cast<uint16_t>(to), static_cast<uint16_t>(from),
                             static_cast<uint16_t>(n));
  }
};

// Each full window into the archive and into the checksum: from the copy
// block in one write, its checksum taken a part at a time from a copy
// behind it; or from the program's memory a block at a time.
struct ArchiveOutput {
  RecordFile& File;
  uint32_t Crc = 0;

  bool Write(LentWindow&, uint32_t n) {
    const uint8_t* window = DecodingWindowInProgram();
    if (window == nullptr) {
      WriteRecordsFromCopyBlock(File, static_cast<int32_t>(n));
      CheckIo({Unit, WriteDecoded});
      for (uint32_t at = 0; at < n; at += DecodingScratchBytes) {
        uint32_t count = n - at < DecodingScratchBytes ? n - at : DecodingScratchBytes;
        RepeatInDecodingWindow(DecodingWindowBytes, static_cast<uint16_t>(at), static_cast<uint16_t>(count));
        Crc = PayloadCrcOfCopyBlock(Crc, DecodingWindowBytes, static_cast<int32_t>(count));
      }
      return true;
    }
    for (uint32_t at = 0; at < n; at += BlockSize) {
      auto count = static_cast<uint16_t>(n - at < BlockSize ? n - at : BlockSize);
      WriteRecords(File, window + at, count);
      CheckIo({Unit, WriteDecoded});
      Crc = PayloadCrc(Crc, window + at, count);
    }
    return true;
  }
};

// The decoder's state in a fixed place; Start sets all of it for each
// decoding.
inflating::Decoder<ProgramInput, LentWindow, ArchiveOutput> Decoding;

}  // namespace

uint32_t InflatePayload(RecordFile& source, RecordFile& target, int32_t length) {
  // An empty payload stays the quiet end it is for a raw package.
  if (length <= 0) return 0;
  int64_t files = PackageFileBytes();
  auto total = static_cast<uint32_t>(files < INT32_MAX ? files : INT32_MAX);
  BorrowDecodingWindow();
  CheckIo({Unit, BorrowWindow});
  ProgramInput in{source, length};
  ArchiveOutput out{target, 0};
  LentWindow window;
  InflateCodes codes;
  Decoding.Start(in, window, out, total);
  InflateResult result = Decoding.Run(codes);
  ReturnDecodingWindow();
  if (result == Inflated) return out.Crc;
  bool early = result == InflateEndedEarly;
  SetIoError(early ? ShortRead : DataError);
  // The bytes handed to the decoder and used: those read less those of the
  // last block it left.
  auto taken = static_cast<int32_t>(length - in.Left - (in.End - in.Next));
  NoteUndecodablePayload(FileName(TempArchiveName), taken, length, early);
  CheckIo({Unit, early ? StreamEndedEarly : StreamDamaged});
  return out.Crc;
}

}  // namespace qvx
