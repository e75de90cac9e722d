// The payload copied out of the running program's own file: the test program
// stands in for the installer, and its last bytes for the payload.
#include "extract/separate_payload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
  for (size_t length :
       {size_t{0}, size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{6144}, size_t{98599}}) {
    int descriptors = OpenDescriptors();
    SeparatePayload(StartOfLast(length));
    EXPECT_EQ(Archive(), Program.substr(Program.size() - length)) << length << " bytes";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "both files are closed";
  }
}

TEST_F(SeparatePayloadTest, OverwritesAnExistingArchive) {
  std::string old(100000, 'x');
  FILE* f = fopen((Machine.DriveC + "/tempinst.qvx").c_str(), "wb");
  fwrite(old.data(), 1, old.size(), f);
  fclose(f);
  SeparatePayload(StartOfLast(300));
  EXPECT_EQ(ReadHostFile(Machine.DriveC + "/tempinst.qvx"), Program.substr(Program.size() - 300));
}

TEST_F(SeparatePayloadTest, AReadOnlyArchiveStopsWithCode5) {
  FILE* f = fopen((Machine.DriveC + "/TEMPINST.QVX").c_str(), "wb");
  fputs("kept", f);
  fclose(f);
  chmod((Machine.DriveC + "/TEMPINST.QVX").c_str(), 0444);
  EXPECT_EXIT(SeparatePayload(StartOfLast(300)), ::testing::ExitedWithCode(5), "");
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
        SeparatePayload(StartOfLast(300));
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

TEST_F(SeparatePayloadTest, AProgramShorterThanThePayloadStartStopsAtTheFirstRead) {
  EXPECT_EXIT(SeparatePayload(static_cast<int32_t>(Program.size() + 10)), ::testing::ExitedWithCode(100), "");
  struct stat st;
  ASSERT_EQ(stat((Machine.DriveC + "/TEMPINST.QVX").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0) << "the empty archive stays behind";
}

}  // namespace
}  // namespace qvx::testing
