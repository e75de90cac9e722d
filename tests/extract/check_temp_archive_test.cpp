// The check that the temp archive holds what the table needs before the
// picture shows.
#include "extract/check_temp_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "installer/package/package_description.h"
#include "tests/support/run_program.h"
#include "tests/support/stop_in_child.h"
#include "tests/support/test_machine.h"

namespace qvx::testing {
namespace {

class CheckTempArchiveTest : public ::testing::Test {
 protected:
  // No file rows unless a test gives its own.
  void SetUp() override { std::memset(PackageForTests().Table, 0, sizeof PackageForTests().Table); }
  void TearDown() override { SetUp(); }
  // File rows of the given sizes; Dir stands for a directory row.
  static constexpr int32_t Dir = INT32_MIN;
  void UseSizes(const std::vector<int32_t>& sizes) {
    SetUp();
    for (size_t i = 0; i < sizes.size(); ++i) {
      PackageEntry e;
      e.ItemName = "F.TXT";
      e.Kind = sizes[i] == Dir ? DirectoryKind : FileKind;
      e.DataSize = sizes[i] == Dir ? 0 : sizes[i];
      EncodeEntry(e, PackageForTests().Table[i]);
    }
  }
  void WriteArchive(const std::string& bytes) {
    FILE* f = fopen((Machine.DriveC + "/TEMPINST.QVX").c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string Archive() const { return ReadHostFile(Machine.DriveC + "/TEMPINST.QVX"); }

  TestMachine Machine;
};

TEST_F(CheckTempArchiveTest, AnEmptyArchiveEndsTheProgramWithCode0) {
  WriteArchive("");
  EXPECT_EXIT(CheckTempArchive(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Archive(), "") << "the empty archive stays";
}

TEST_F(CheckTempArchiveTest, AOneByteArchiveStopsWithTheReadError) {
  WriteArchive("A");
  EXPECT_EXIT(CheckTempArchive(), ::testing::ExitedWithCode(100), "");
}

TEST_F(CheckTempArchiveTest, AMissingArchiveStopsWithCode2) {
  EXPECT_EXIT(CheckTempArchive(), ::testing::ExitedWithCode(2), "");
}

TEST_F(CheckTempArchiveTest, TwoBytesOrMoreReturnWithTheArchiveClosedAndUnchanged) {
  for (const std::string& bytes :
       {std::string("\0\0", 2), std::string("\xFF\xFF"), std::string("MZ and more")}) {
    WriteArchive(bytes);
    int descriptors = OpenDescriptors();
    CheckTempArchive();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Archive(), bytes);
  }
}

TEST_F(CheckTempArchiveTest, AnArchiveShorterThanTheFileRowsStopsWith100) {
  struct Case {
    std::vector<int32_t> Sizes;
    std::string Archive;
    bool Stops;
  } cases[] = {
      {{3, 4}, "1234567", false},            // exactly enough
      {{3, 4}, "123456", true},              // one byte short
      {{3, Dir, 5}, "12345678", false},      // a directory row needs nothing
      {{2, 0, Dir, 2}, "123", true},         // the last row is the one that does not fit
      {{INT32_MAX, INT32_MAX}, "12", true},  // sizes whose sum passes 32 bits
      {{-5, 2}, "12", false},                // a negative size is no need
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Archive);
    UseSizes(c.Sizes);
    WriteArchive(c.Archive);
    if (c.Stops) {
      EXPECT_EXIT(
          {
            OutputToStderr();
            CheckTempArchive();
          },
          ::testing::ExitedWithCode(100), "^Runtime error 100 at 0202:0006\\.\r\n$");
    } else {
      CheckTempArchive();
    }
    EXPECT_EQ(Archive(), c.Archive) << "the archive stays";
  }
}

}  // namespace
}  // namespace qvx::testing
