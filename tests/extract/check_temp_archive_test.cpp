// The check that the temp archive holds something before the picture shows.
#include "extract/check_temp_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/test_machine.h"

namespace qvx::testing {
namespace {

class CheckTempArchiveTest : public ::testing::Test {
 protected:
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

}  // namespace
}  // namespace qvx::testing
