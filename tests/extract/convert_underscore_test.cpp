/*
 * Checks the narrowing of 16-bit words, low byte first, to single bytes. ReduceWord is compared
 * with a table and with a plain stepping rule; ConvertUnderscoreFile is then run on real files.
 * The conversion writes its bytes to TEMPUNP.TMP in the current directory, and on success that
 * content stands under the converted name while the widened and scratch files are gone. A failure
 * ends the program, so those tests run it in a child, match the call site in the message and look
 * at the files left behind.
 */
#include "extract/convert_underscore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/runtime_error.h"
#include "tests/support/stop_in_child.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;
using testing::LimitFileSize;
using testing::OutputToStderr;

// The rule as it is stated: a signed word stepped down by 255 while above 255.
uint8_t ReduceByStepping(uint16_t word) {
  // The cast makes 32768 to 65535 negative, so the loop leaves them alone. For 1000 it steps
  // through 745 and 490 to 235.
  int value = static_cast<int16_t>(word);
  while (value > 255) value -= 255;
  // A negative value keeps its low byte: 65535 is -1 here and gives 255.
  return static_cast<uint8_t>(value);
}

// The rule is not a plain remainder: 255 and 510 give 255, where a remainder by 255 would give 0.
TEST(ReduceWord, GivesTheByteOfEachWord) {
  struct Case {
    uint16_t Word;
    uint8_t Byte;
  };
  // clang-format off
  static const Case cases[] = {
    // word    byte
    {0,        0},
    {1,        1},
    {255,      255},
    {256,      1},
    {510,      255},
    {511,      1},
    {1000,     235},
    {32767,    127},   // 32767 = 128 * 255 + 127
    {32768,    0},     // negative as a signed word: its low byte
    {0x8001,   1},
    {0xFF00,   0},
    {65535,    255},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ReduceWord(c.Word), c.Byte) << "word " << c.Word;
}

TEST(ReduceWord, AgreesWithStepwiseSubtractionForEveryWord) {
  // The counter is wider than a word, since a 16-bit one would wrap from 65535 to 0 and the loop
  // would not end.
  for (uint32_t w = 0; w <= 0xFFFF; ++w) {
    auto word = static_cast<uint16_t>(w);
    ASSERT_EQ(ReduceWord(word), ReduceByStepping(word)) << "word " << w;
  }
}

// The helpers work on the host directory directly, without the emulated drive, so the checks do
// not depend on the file routines being tested.
class ConvertUnderscoreTest : public ::testing::Test {
 protected:
  testing::TestMachine Machine;

  std::string HostPath(const std::string& name) const { return Machine.DriveC + "/" + name; }

  void WriteFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream f(HostPath(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  Bytes ReadFile(const std::string& name) const {
    std::ifstream f(HostPath(name), std::ios::binary);
    // A file that cannot be opened also reads as no bytes, so an absent file is told from an empty
    // one only by Exists.
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }

  bool Exists(const std::string& name) const { return fs::exists(HostPath(name)); }
};

// A widened file whose words run through every low and high byte pattern.
Bytes Widened(size_t bytes) {
  Bytes w(bytes);
  // The second term shifts each run of 256 bytes: byte 0 is 0, byte 256 is 13 and byte 4096 is
  // 208, so a block that is skipped or repeated shows.
  for (size_t i = 0; i < bytes; ++i) w[i] = static_cast<uint8_t>(i * 7 + i / 256 * 13);
  return w;
}

Bytes Narrowed(const Bytes& widened) {
  Bytes out;
  // Written as i + 1 < size because size - 1 would wrap on an empty vector. Five bytes give the
  // words at 0 and 2, and the last byte is dropped.
  for (size_t i = 0; i + 1 < widened.size(); i += 2)
    out.push_back(ReduceByStepping(static_cast<uint16_t>(widened[i] | widened[i + 1] << 8)));
  return out;
}

// The sizes lie on and around the block of 4096 bytes. The largest is 12299 bytes, which makes
// 6149 whole words and one byte left over.
TEST_F(ConvertUnderscoreTest, ConvertsFilesOfEveryBlockShape) {
  struct Case {
    const char* What;
    size_t WidenedBytes;
    size_t ConvertedBytes;
  };
  // clang-format off
  static const Case cases[] = {
    // what                                   widened  converted
    {"empty",                                 0,       0},
    {"a single byte belongs to no word",      1,       0},
    {"odd length loses its last byte",        5,       2},
    {"exactly one block",                     4096,    2048},
    {"one block and one word",                4098,    2049},
    {"one block and a trailing byte",         4097,    2048},
    {"several blocks, odd",                   3 * 4096 + 11, 3 * 2048 + 5},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes widened = Widened(c.WidenedBytes);
    WriteFile("DATA.BI_", widened);

    ConvertUnderscoreFile("DATA.BI_", "DATA.BIC");

    Bytes converted = ReadFile("DATA.BIC");
    EXPECT_EQ(converted.size(), c.ConvertedBytes);
    EXPECT_EQ(converted, Narrowed(widened));
    EXPECT_FALSE(Exists("DATA.BI_"));
    EXPECT_FALSE(Exists("TEMPUNP.TMP"));
    // The next case writes the same converted name, and a file already there would stop the
    // program with code 5.
    fs::remove(HostPath("DATA.BIC"));
  }
}

TEST_F(ConvertUnderscoreTest, WordsFromBothEndsOfTheRange) {
  // 0, 255, 256, 510, 511 and 65535, low byte first.
  WriteFile("W_", {0x00, 0x00, 0xFF, 0x00, 0x00, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0xFF});
  ConvertUnderscoreFile("W_", "WC");
  EXPECT_EQ(ReadFile("WC"), (Bytes{0, 255, 1, 255, 1, 255}));
}

TEST_F(ConvertUnderscoreTest, WorksInTheCurrentDirectory) {
  fs::create_directory(HostPath("SUB"));
  // The second word is 66 + 256 = 322, which steps down once to 67.
  WriteFile("SUB/PIC.DA_", {65, 0, 66, 1});
  ChangeDirectory("C:\\SUB");
  ASSERT_EQ(TakeIoResult(), 0);

  ConvertUnderscoreFile("PIC.DA_", "PIC.DAC");

  EXPECT_EQ(ReadFile("SUB/PIC.DAC"), (Bytes{65, 67}));
  EXPECT_FALSE(Exists("SUB/PIC.DA_"));
  EXPECT_FALSE(Exists("SUB/TEMPUNP.TMP"));
  // A conversion that worked from the root of the drive would have left its result here.
  EXPECT_FALSE(Exists("PIC.DAC"));
}

TEST_F(ConvertUnderscoreTest, EmptiesALeftoverScratchFile) {
  // Far longer than the two bytes written next, so a scratch file that was not emptied would bring
  // its old tail into AC.
  WriteFile("TEMPUNP.TMP", Bytes(5000, 'x'));
  WriteFile("A_", {1, 0, 2, 0});
  ConvertUnderscoreFile("A_", "AC");
  EXPECT_EQ(ReadFile("AC"), (Bytes{1, 2}));
  EXPECT_FALSE(Exists("TEMPUNP.TMP"));
}

TEST_F(ConvertUnderscoreTest, NeverReplacesAnExistingConvertedFile) {
  Bytes widened = Widened(300);
  WriteFile("DATA.BI_", widened);
  WriteFile("DATA.BIC", {'o', 'l', 'd'});

  EXPECT_EXIT(
      {
        OutputToStderr();
        ConvertUnderscoreFile("DATA.BI_", "DATA.BIC");
      },
      ::testing::ExitedWithCode(5), "^Runtime error 005 at 0204:0008\\.\r\n$");

  EXPECT_EQ(ReadFile("DATA.BIC"), (Bytes{'o', 'l', 'd'}));
  // All 150 bytes are in the scratch file: the conversion had finished and only the naming was
  // refused. The widened file is still there, so no data is lost.
  EXPECT_EQ(ReadFile("TEMPUNP.TMP"), Narrowed(widened));
  EXPECT_EQ(ReadFile("DATA.BI_"), widened);
}

TEST_F(ConvertUnderscoreTest, ALinkAtTheScratchNameStopsWithCode5) {
  Bytes widened = Widened(300);
  WriteFile("DATA.BI_", widened);
  WriteFile("VICTIM", {'k', 'e', 'e', 'p'});
  // Following the link would empty VICTIM and write the converted bytes into it. The stop has to
  // come before that, and the link itself stays.
  fs::create_symlink(HostPath("VICTIM"), HostPath("TEMPUNP.TMP"));

  EXPECT_EXIT(
      {
        OutputToStderr();
        ConvertUnderscoreFile("DATA.BI_", "DATA.BIC");
      },
      ::testing::ExitedWithCode(5), "^Runtime error 005 at 0204:0002\\.\r\n$");

  EXPECT_EQ(ReadFile("VICTIM"), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_symlink(HostPath("TEMPUNP.TMP")));
  EXPECT_EQ(ReadFile("DATA.BI_"), widened);
  EXPECT_FALSE(Exists("DATA.BIC"));
}

// The source is opened first, so a missing one leaves no scratch file behind.
TEST_F(ConvertUnderscoreTest, MissingWidenedFileStopsBeforeTheScratchFile) {
  EXPECT_EXIT(
      {
        OutputToStderr();
        ConvertUnderscoreFile("GONE.BI_", "GONE.BIC");
      },
      ::testing::ExitedWithCode(2), "^Runtime error 002 at 0204:0001\\.\r\n$");
  EXPECT_FALSE(Exists("TEMPUNP.TMP"));
  EXPECT_FALSE(Exists("GONE.BIC"));
}

TEST_F(ConvertUnderscoreTest, FullDiskStopsWithTheBytesConvertedSoFar) {
  // Three blocks; the file-size limit lets the first block and part of the
  // second reach the scratch file.
  Bytes widened = Widened(3 * 4096);
  WriteFile("BIG.DA_", widened);
  // One block converts to 2048 bytes, so the limit falls 952 bytes into the output of the second.
  constexpr rlim_t limit = 3000;

  EXPECT_EXIT(
      {
        OutputToStderr();
        LimitFileSize(limit);
        ConvertUnderscoreFile("BIG.DA_", "BIG.DAC");
      },
      ::testing::ExitedWithCode(101), "^Runtime error 101 at 0204:0004\\.\r\n$");

  Bytes expected = Narrowed(widened);
  // The full conversion is 6144 bytes; the scratch file must hold exactly its first 3000.
  expected.resize(limit);
  EXPECT_EQ(ReadFile("TEMPUNP.TMP"), expected);
  EXPECT_EQ(ReadFile("BIG.DA_"), widened);
  EXPECT_FALSE(Exists("BIG.DAC"));
}

}  // namespace
}  // namespace qvx
