// Every tool answers --version with its name and the one version of the
// build, on standard output, and touches nothing else.
#include <gtest/gtest.h>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

TEST(Version, EveryToolSaysTheBuildsVersion) {
  for (const char* tool : {"qvx-pack", "qvx-art", "qvx-info"}) {
    RunResult r = RunWith(std::string(QVX_BUILD_DIR) + "/tools/" + tool + "/" + tool, {"--version"});
    EXPECT_EQ(r.ExitCode, 0) << tool;
    EXPECT_EQ(r.Out, std::string(tool) + " " + QVX_VERSION + "\n");
    EXPECT_EQ(r.Err, "") << tool;
  }
}

}  // namespace
}  // namespace qvx::testing
