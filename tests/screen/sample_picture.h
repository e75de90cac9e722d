// The screen tests' fixture: a fresh machine with the sample package's
// picture in the package block, put back as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/package/package_description.h"
#include "tests/support/test_machine.h"

namespace qvx::testing {

template <int N>
std::string Str(const Text<N>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

// The picture that the build makes from package/art.
inline std::vector<uint8_t> SamplePictureBytes() {
  std::ifstream in(QVX_BUILD_DIR "/package-stage/art/screen.bin", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { std::memcpy(saved_, PackageForTests().ScreenPicture, sizeof saved_); }
  ~ScreenTest() override { std::memcpy(PackageForTests().ScreenPicture, saved_, sizeof saved_); }

  // Puts the sample picture into the package block.
  void UseSamplePicture() {
    std::vector<uint8_t> bytes = SamplePictureBytes();
    ASSERT_EQ(bytes.size(), size_t{ScreenPictureBytes})
        << "build the sample picture first (target sample-art)";
    std::memcpy(PackageForTests().ScreenPicture, bytes.data(), bytes.size());
  }

  TestMachine machine_;

 private:
  uint8_t saved_[ScreenPictureBytes];
};

}  // namespace qvx::testing
