// The payload copied out of the running program's own file: the test program
// stands in for the installer, and its last bytes for the payload.
#include "extract/separate_payload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "extract/inflate_payload.h"
#include "installer/package/package_description.h"
#include "installer/package/payload_crc.h"
#include "tests/support/run_program.h"
#include "tests/support/test_machine.h"

namespace qvx::testing {
namespace {

class SeparatePayloadTest : public ::testing::Test {
 protected:
  std::string Archive() const { return ReadHostFile(Machine.DriveC + "/TEMPINST.QVX"); }
  // The payload start that leaves the last length bytes of the program.
  int32_t StartOfLast(size_t length) const { return static_cast<int32_t>(Program.size() - length); }

  TestMachine Machine;
  std::string Program = ReadHostFile("/proc/self/exe");
};

TEST_F(SeparatePayloadTest, CopiesEverythingFromThePayloadStartToTheEnd) {
  // Nothing, one byte, either side of one block, whole blocks, and the sample
  // package's 48 full blocks and one of 295.
  // Both files are closed each time; the run keeps one hold of its temp
  // archive until it ends, so that no other run takes the file meanwhile.
  int descriptors = OpenDescriptors() + 1;
  for (size_t length :
       {size_t{0}, size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{6144}, size_t{98599}}) {
    SeparatePayload(StartOfLast(length), InflatePayload);
    EXPECT_EQ(Archive(), Program.substr(Program.size() - length)) << length << " bytes";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "both files are closed";
  }
}

TEST_F(SeparatePayloadTest, OverwritesAnExistingArchive) {
  std::string old(100000, 'x');
  FILE* f = fopen((Machine.DriveC + "/tempinst.qvx").c_str(), "wb");
  fwrite(old.data(), 1, old.size(), f);
  fclose(f);
  SeparatePayload(StartOfLast(300), InflatePayload);
  EXPECT_EQ(ReadHostFile(Machine.DriveC + "/tempinst.qvx"), Program.substr(Program.size() - 300));
}

TEST_F(SeparatePayloadTest, AReadOnlyArchiveStopsWithCode5) {
  FILE* f = fopen((Machine.DriveC + "/TEMPINST.QVX").c_str(), "wb");
  fputs("kept", f);
  fclose(f);
  chmod((Machine.DriveC + "/TEMPINST.QVX").c_str(), 0444);
  EXPECT_EXIT(SeparatePayload(StartOfLast(300), InflatePayload), ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(Archive(), "kept");
}

// The payload never goes through a link at the archive's name into the file
// it names, which keeps its bytes; the link stays as it was.
TEST_F(SeparatePayloadTest, ALinkAtTheArchivesNameStopsWithCode5) {
  std::string victim = Machine.DriveC + "/VICTIM.DAT";
  FILE* f = fopen(victim.c_str(), "wb");
  fputs("kept", f);
  fclose(f);
  ASSERT_EQ(symlink(victim.c_str(), (Machine.DriveC + "/TEMPINST.QVX").c_str()), 0);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        SeparatePayload(StartOfLast(300), InflatePayload);
      },
      ::testing::ExitedWithCode(5),
      // Standard error says why first, then the failure line follows.
      "^[^\n]*: runtime error 005 at 0201:0004: cannot create C:\\\\TEMPINST\\.QVX \\([^)]*\\): it is a "
      "symbolic link, which this file is never written through\nRuntime error 005 at 0201:0004\\.\r\n$");
  EXPECT_EQ(ReadHostFile(victim), "kept");
  char target[256] = {};
  EXPECT_GT(readlink((Machine.DriveC + "/TEMPINST.QVX").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), victim);
}

// The block says what the build appended: its length and CRC-32.
class DamagedPayloadTest : public SeparatePayloadTest {
 protected:
  void TearDown() override { Built(0, 0); }
  static void Built(int32_t length, uint32_t crc) {
    EncodeInt32(length, PackageForTests().PayloadLength);
    EncodeInt32(static_cast<int32_t>(crc), PackageForTests().PayloadCrc);
  }
  uint32_t CrcOfLast(size_t length, size_t judged) const {
    return PayloadCrc(0, reinterpret_cast<const uint8_t*>(Program.data()) + Program.size() - length, judged);
  }
};

TEST_F(DamagedPayloadTest, APayloadAsBuiltGoesOnAndBytesBehindItAreNotJudged) {
  // Around the block size, and a payload longer than the build wrote.
  for (auto [length, judged] : {std::pair<size_t, size_t>{2048, 2048},
                                {2049, 2049},
                                {98599, 98599},
                                {5000, 2047},
                                {5000, 2049},
                                {5000, 0}}) {
    Built(static_cast<int32_t>(judged), CrcOfLast(length, judged));
    SeparatePayload(StartOfLast(length), InflatePayload);
    EXPECT_EQ(Archive(), Program.substr(Program.size() - length))
        << length << " bytes, " << judged << " built";
  }
}

TEST_F(DamagedPayloadTest, OtherBytesThanTheBuildWroteStopWith154AfterTheCopy) {
  for (size_t length : {size_t{1}, size_t{2048}, size_t{6000}}) {
    Built(static_cast<int32_t>(length), CrcOfLast(length, length) ^ 0x00000100);
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          SeparatePayload(StartOfLast(length), InflatePayload);
        },
        ::testing::ExitedWithCode(154),
        "^[^\n]*: runtime error 154 at 0201:000B: the installer is damaged: the payload copied into "
        "C:\\\\TEMPINST\\.QVX \\([^)]*\\) has the CRC-32 [0-9A-F]{8}, not [0-9A-F]{8} as it was built \\(a "
        "changed byte, a bad copy\\?\\); nothing was installed; run the installer with --check to see more\n"
        "Runtime error 154 at 0201:000B\\.\r\n$")
        << length;
    EXPECT_EQ(Archive(), Program.substr(Program.size() - length))
        << "the archive stays, as every stop leaves it";
  }
}

// A payload shorter than the build wrote is the archive check's to name.
TEST_F(DamagedPayloadTest, APayloadCutShortIsLeftToTheArchivesCheck) {
  Built(3000, 0x12345678);
  SeparatePayload(StartOfLast(2999), InflatePayload);
  EXPECT_EQ(Archive(), Program.substr(Program.size() - 2999));
}

TEST_F(SeparatePayloadTest, AProgramShorterThanThePayloadStartStopsAtTheFirstRead) {
  EXPECT_EXIT(SeparatePayload(static_cast<int32_t>(Program.size() + 10), InflatePayload),
              ::testing::ExitedWithCode(100), "");
  struct stat st;
  ASSERT_EQ(stat((Machine.DriveC + "/TEMPINST.QVX").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0) << "the empty archive stays behind";
}

}  // namespace
}  // namespace qvx::testing
