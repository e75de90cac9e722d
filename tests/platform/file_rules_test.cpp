#include "platform/file_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {

// This test program is the platform: the failure rule's pending code, and
// the text files' calls on the rules over files in memory (below).
void SetIoError(uint16_t code) { PendIoError(code); }
uint16_t TakeIoResult() { return ClearIoError(); }

namespace {

// One file in memory behind the rules' handle calls, read in the pieces
// that a platform's reads give.
struct MemoryHandles {
  static inline std::string Content;
  static inline std::string Written;
  static inline int32_t Piece = 1000;  // the most one read gives
  static inline size_t At = 0;
  static inline int Closes = 0;
  static inline int32_t LastCloseBytes = -1;

  static int OpenExisting(const FileName&) { return 3; }
  static int CreateEmptied(const FileName&) { return 4; }
  static int32_t Read(int, uint8_t* buffer, int32_t count) {
    auto n = static_cast<int32_t>(
        std::min<size_t>({static_cast<size_t>(count), static_cast<size_t>(Piece), Content.size() - At}));
    Content.copy(reinterpret_cast<char*>(buffer), static_cast<size_t>(n), At);
    At += static_cast<size_t>(n);
    return n;
  }
  static void WriteAll(int, const uint8_t* buffer, int32_t count) {
    Written.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  }
  static void Close(int& handle, int32_t closeBytes) {
    ++Closes;
    LastCloseBytes = closeBytes;
    handle = -1;
  }
};
using Rules = CharFileRules<MemoryHandles>;

class CharFileRulesTest : public ::testing::Test {
 protected:
  CharFileRulesTest() {
    MemoryHandles::Content.clear();
    MemoryHandles::Written.clear();
    MemoryHandles::Piece = 1000;
    MemoryHandles::At = 0;
    MemoryHandles::Closes = 0;
    TakeIoResult();
  }
};

// Every byte comes back unchanged, whatever pieces the reads give, and the
// end is 26 on every call with no error.
TEST_F(CharFileRulesTest, ReadsEveryByteThenTheEndOnEveryCall) {
  for (int32_t piece : {1, 7, 128, 1000}) {
    MemoryHandles::Content = std::string("\x1A\x00\xFF", 3) + std::string(300, 'x') + "end";
    MemoryHandles::At = 0;
    MemoryHandles::Piece = piece;
    CharFile f;
    Rules::Open(f, FileName("A.TXT"));
    std::string read;
    for (size_t i = 0; i < MemoryHandles::Content.size(); ++i) read += static_cast<char>(ReadChar(f));
    EXPECT_EQ(read, MemoryHandles::Content) << "pieces of " << piece;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadChar(f), EndOfFileChar);
    EXPECT_EQ(TakeIoResult(), 0);
    Rules::Close(f);
  }
}

// Written bytes go out a full buffer at a time, and the rest at the close.
TEST_F(CharFileRulesTest, WritesFullBuffersAndTheRestAtTheClose) {
  CharFile f;
  Rules::Create(f, FileName("B.TXT"));
  for (int i = 0; i < 300; ++i) WriteChar(f, static_cast<uint8_t>(i));
  EXPECT_EQ(MemoryHandles::Written.size(), 256u);
  Rules::Close(f);
  ASSERT_EQ(MemoryHandles::Written.size(), 300u);
  EXPECT_EQ(MemoryHandles::LastCloseBytes, 44) << "the close wrote the last 44 bytes itself";
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(static_cast<uint8_t>(MemoryHandles::Written[static_cast<size_t>(i)]), i % 256);
  EXPECT_EQ(MemoryHandles::Closes, 1);
}

// A file used against its open mode is 5; a file not open is 6.
TEST_F(CharFileRulesTest, TheWrongUseIsAnError) {
  CharFile reading, writing, closed;
  Rules::Open(reading, FileName("A.TXT"));
  WriteChar(reading, 'x');
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  Rules::Create(writing, FileName("B.TXT"));
  EXPECT_EQ(ReadChar(writing), EndOfFileChar);
  EXPECT_EQ(TakeIoResult(), AccessDenied);
  EXPECT_EQ(ReadChar(closed), EndOfFileChar);
  EXPECT_EQ(TakeIoResult(), InvalidHandle);
  // Opened again, a file lets go of what it had open.
  Rules::Open(reading, FileName("C.TXT"));
  EXPECT_EQ(MemoryHandles::Closes, 1);
}

// A record read counts whole records; without a count to receive them, a
// short read is 100.
TEST(RecordRules, AReadCountsWholeRecordsOrIsShort) {
  int32_t got = -1;
  CountRecordsRead(10, 7, 2, &got);
  EXPECT_EQ(got, 3);
  CountRecordsRead(3, 6, 2, nullptr);
  EXPECT_EQ(TakeIoResult(), 0);
  CountRecordsRead(4, 7, 2, nullptr);
  EXPECT_EQ(TakeIoResult(), ShortRead);
  CountRecordsRead(-1, 0, 1, nullptr);
  EXPECT_EQ(TakeIoResult(), ShortRead);
}

// One transfer of 16-bit count takes at most 65,535 bytes of whole records;
// a larger count is cut to that, never wrapped to a small number.
TEST(RecordRules, ATransferBeyondItsCountIsCutNotWrapped) {
  EXPECT_EQ(RecordsInOneTransfer(100, 2, 0xFFFF), 100);
  EXPECT_EQ(RecordsInOneTransfer(0x8000, 2, 0xFFFF), 0x7FFF);
  EXPECT_EQ(RecordsInOneTransfer(0x10000, 1, 0xFFFF), 0xFFFF);
  EXPECT_EQ(RecordsInOneTransfer(-5, 1, 0xFFFF), 0);
}

}  // namespace

uint8_t RefillAndReadChar(CharFile& f) { return Rules::RefillAndRead(f); }
void WriteCharAndFlush(CharFile& f, uint8_t byte) { Rules::WriteAndFlush(f, byte); }

}  // namespace qvx
