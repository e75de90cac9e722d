// Compressed packages, built by qvx-pack and run headless as a user runs
// them: they list and check with their stored and decoded sizes, install the
// same tree as the package stored as it is, and a damaged or cut payload
// stops before the picture with nothing installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/screen_dump_file.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

class CompressedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text that compresses, an empty file, bytes that do not, and a file
    // longer than the decoder's window.
    std::vector<size_t> sizes = {5000, 0, 3000, 70000, 1, 33000, 200};
    Package.Rows = SampleRows(sizes);
    Package.Rows[3].Bytes = Repeated("the temp archive is read strictly in sequence\r\n", 70000);
    Package.Rows[6].Bytes = Repeated("QVX unpacks every row; ", 33000);
    Manifest = Package.Write();
  }
  static std::string Repeated(const std::string& text, size_t size) {
    std::string s;
    while (s.size() < size) s += text;
    return s.substr(0, size);
  }
  // Builds with the arguments given after the manifest; asserts success.
  void Build(const std::string& output, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"build", Manifest, "-o", output};
    args.insert(args.end(), more.begin(), more.end());
    RunResult r = RunPack(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    chmod(output.c_str(), 0755);
  }
  RunResult Install(const std::string& installer, const fs::path& drive, const std::string& keys) {
    fs::create_directories(drive);
    RunOptions options;
    options.Input = keys;
    options.Directory = drive.string();
    options.Environment = {{"QVX_DRIVE_C", drive.string()}, {"QVX_SCREEN_DUMP", Dump}};
    return RunWith(installer, {}, options);
  }
  // Every file below folder with its bytes.
  static std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      t[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? ReadBytes(e.path()) : "(dir)";
    return t;
  }

  PackFolder Package;
  std::string Manifest;
  std::string Raw = (Package.Root / "raw-install").string();
  std::string Compressed = (Package.Root / "z-install").string();
  std::string Dump = (Package.Root / "screen.txt").string();
};

TEST_F(CompressedPackage, InstallsTheTreeOfThePackageStoredAsItIs) {
  Build(Raw);
  Build(Compressed, {"--compress"});
  EXPECT_LT(fs::file_size(Compressed) + 50000, fs::file_size(Raw)) << "the text compresses";
  RunResult raw = Install(Raw, Package.Root / "raw-drive", "C:\\DEST\rkk\x1b");
  RunResult z = Install(Compressed, Package.Root / "z-drive", "C:\\DEST\rkk\x1b");
  EXPECT_EQ(raw.ExitCode, 0) << raw.Out;
  EXPECT_EQ(z.ExitCode, 0) << z.Out << z.Err;
  EXPECT_EQ(z.Out, "");
  EXPECT_EQ(Tree(Package.Root / "z-drive"), Tree(Package.Root / "raw-drive"));
  EXPECT_EQ(ReadBytes(Package.Root / "z-drive/DEST/DOCS/ABOUT.TXT"), Package.Rows[5].Bytes);
}

TEST_F(CompressedPackage, TheManifestAsksForCompressionAsTheOptionDoes) {
  Build(Compressed, {"--compress"});
  std::string head = Package.Head;
  Package.Head = "compress = true\n" + head;
  Manifest = Package.Write();
  std::string fromManifest = (Package.Root / "m-install").string();
  Build(fromManifest);
  EXPECT_EQ(ReadBytes(fromManifest), ReadBytes(Compressed));

  Package.Head = "compress = \"yes\"\n" + head;
  RunResult r = RunPack({"build", Package.Write(), "-o", fromManifest});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("manifest.toml:1: error: compress: must be true or false"), std::string::npos)
      << r.Err;
}

TEST_F(CompressedPackage, ListAndCheckShowTheStoredAndTheDecodedBytes) {
  Build(Compressed, {"--compress"});
  std::string files = std::to_string(Package.Payload().size());
  RunResult list = RunPack({"list", Compressed});
  EXPECT_EQ(list.ExitCode, 0);
  EXPECT_NE(list.Out.find(" stored (deflate), " + files + " decoded; the file rows' sizes add up to " +
                          files + "\n"),
            std::string::npos)
      << list.Out;
  EXPECT_NE(list.Out.find(", as the build wrote it\n"), std::string::npos) << list.Out;
  RunResult check = RunPack({"check", Compressed});
  EXPECT_EQ(check.ExitCode, 0) << check.Out;
  EXPECT_NE(check.Out.find("compressed (deflate), decoding to " + files), std::string::npos) << check.Out;
  EXPECT_NE(check.Out.find("over the " + files + " decoded bytes, as the build wrote it"), std::string::npos);
  // The installer answers the same.
  RunResult self = RunWith(Compressed, {"--check"});
  EXPECT_EQ(self.ExitCode, 0);
  EXPECT_EQ(self.Out, check.Out);
}

// A changed byte of the stream: the decoding finds a stream no encoder
// writes, or the decoded bytes' checksum differs; either is 154, before the
// picture, with only the temp archive left. A cut stream ends early: 100.
TEST_F(CompressedPackage, ADamagedOrCutPayloadStopsBeforeThePicture) {
  Build(Compressed, {"--compress"});
  std::string whole = ReadBytes(Compressed);
  Build(Raw);
  size_t stored = whole.size() - (ReadBytes(Raw).size() - Package.Payload().size());
  size_t start = whole.size() - stored;
  struct Case {
    const char* Name;
    std::string Bytes;
    int Code;
  };
  std::vector<Case> cases;
  for (size_t at : {start + 10, start + stored / 2, whole.size() - 3}) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    cases.push_back({"a changed byte", changed, 154});
  }
  for (size_t missing : {size_t{1}, stored / 2, stored - 2})
    cases.push_back({"cut", whole.substr(0, whole.size() - missing), 100});
  for (const Case& c : cases) {
    WriteBytes(Compressed, c.Bytes);
    chmod(Compressed.c_str(), 0755);
    fs::path drive = Package.Root / "drive";
    fs::remove_all(drive);
    RunResult r = Install(Compressed, drive, "C:\\DEST\rkk\x1b");
    EXPECT_EQ(r.ExitCode, c.Code) << c.Name << ": " << r.Out << r.Err;
    EXPECT_NE(r.Err.find("the installer is damaged"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("nothing was installed; run the installer with --check"), std::string::npos)
        << r.Err;
    EXPECT_EQ(Entries(drive), std::vector<std::string>{"TEMPINST.QVX"}) << c.Name;
    EXPECT_LE(fs::file_size(drive / "TEMPINST.QVX"), Package.Payload().size());
    ScreenDumpFile screen = ReadScreenDump(Dump);
    for (const std::string& row : screen.Rows) EXPECT_EQ(row.find("user input"), std::string::npos);
    EXPECT_EQ(RunPack({"check", Compressed}).ExitCode, 1) << c.Name;
  }
}

// A stream changed in its last bytes (a bit the stream does not use changes
// nothing), where the decoder has asked for the bytes after them and found
// none: the byte it names as the one where the decoding failed lies within
// the stored bytes.
TEST_F(CompressedPackage, TheByteWhereTheDecodingFailedIsOneOfTheStoredOnes) {
  Build(Compressed, {"--compress"});
  std::string whole = ReadBytes(Compressed);
  Build(Raw);
  size_t stored = whole.size() - (ReadBytes(Raw).size() - Package.Payload().size());
  int named = 0;
  for (size_t back : {1, 2}) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = whole;
      changed[whole.size() - back] = static_cast<char>(changed[whole.size() - back] ^ (1 << bit));
      WriteBytes(Compressed, changed);
      chmod(Compressed.c_str(), 0755);
      fs::path drive = Package.Root / "drive";
      fs::remove_all(drive);
      RunResult r = Install(Compressed, drive, "C:\\DEST\rkk\x1b");
      size_t found = r.Err.find("does not decode at byte ");
      if (found == std::string::npos) continue;
      ++named;
      EXPECT_LE(std::stoul(r.Err.substr(found + 24)), stored) << r.Err;
    }
  }
  EXPECT_GT(named, 0) << "no change made a stream that does not decode";
}

// Only a DOS installer of a compressed package carries the decoder: one of a
// package stored as it is keeps the program it had. The DOS viewer is a DOS
// program, as a DOS package needs.
TEST_F(CompressedPackage, OnlyACompressedDosInstallerCarriesTheDecoder) {
  Package.Rows.back().Bytes = "MZ" + Package.Rows.back().Bytes;
  Manifest = Package.Write();
  std::string raw = (Package.Root / "INSTALL.EXE").string();
  std::string z = (Package.Root / "INSTALLZ.EXE").string();
  Build(raw, {"--target", "dos"});
  Build(z, {"--target", "dos", "--compress"});
  auto offset = [](const std::string& installer) {
    std::string out = RunPack({"list", installer}).Out;
    size_t at = out.find("payload offset  ");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
  };
  EXPECT_GT(offset(z), offset(raw) + 1000) << "the decoder's code";
  RunResult list = RunPack({"list", z});
  EXPECT_NE(list.Out.find("DOS (MZ .EXE)"), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find(" stored (deflate), "), std::string::npos) << list.Out;
  RunResult check = RunPack({"check", z});
  EXPECT_EQ(check.ExitCode, 0) << check.Out;
}

}  // namespace
}  // namespace qvx::testing
