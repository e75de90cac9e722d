#include "platform/runtime_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "emulated/machine.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

class RuntimeError : public ::testing::Test {
 protected:
  testing::TestMachine machine;
  std::string out = machine.DriveC + "/stdout.txt";

  // The host's hand-back goes to standard output as it happens, so the order
  // of that and the failure message shows.
  void SetUp() override { machine.Host.LogTo = STDOUT_FILENO; }
  // Standard output of the statement, run in a child that must end with code.
  void Capture() {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  std::string Output() {
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(RuntimeError, StopWritesTheMessageAfterHandingTheHostBack) {
  struct Case {
    uint16_t Code;
    CallSite Site;
    const char* Message;
  } cases[] = {
      {2, {0x0201, 0x0003}, "Runtime error 002 at 0201:0003.\r\n"},
      {101, {0x0204, 0x00AF}, "Runtime error 101 at 0204:00AF.\r\n"},
      {162, {0xFFFF, 0x0000}, "Runtime error 162 at FFFF:0000.\r\n"},
      {254, {0x1234, 0xBCDE}, "Runtime error 254 at 1234:BCDE.\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT((Capture(), RuntimeErrorStop(c.Code, c.Site)), ::testing::ExitedWithCode(c.Code), "");
    EXPECT_EQ(Output(), std::string("shutdown ") + c.Message);
  }
}

TEST_F(RuntimeError, CheckStopsOnlyWhenACodeIsPending) {
  CheckIo({0x0400, 1});  // nothing pending: returns
  SetIoError(FileNotFound);
  SetIoError(PathNotFound);  // the first code since the last check stays
  EXPECT_EXIT((Capture(), CheckIo({0x0400, 2})), ::testing::ExitedWithCode(FileNotFound), "");
  EXPECT_EQ(Output(), "shutdown Runtime error 002 at 0400:0002.\r\n");
  EXPECT_EQ(TakeIoResult(), FileNotFound);
  EXPECT_EQ(TakeIoResult(), 0);
}

}  // namespace
}  // namespace qvx
