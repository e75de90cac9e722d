// qvx-pack build --target dos: the DOS installer it writes (an MZ .EXE whose
// header declares exactly the image, the payload behind), the names it
// refuses for DOS, and list and check on DOS installers.
#include <gtest/gtest.h>

#include <cstddef>

#include "installer/package/package_description.h"
#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

uint32_t Word(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

// A package for DOS: its viewer must be a DOS program, which begins with MZ.
struct DosPackFolder : PackFolder {
  DosPackFolder() { Rows[17].Bytes = "MZ a DOS viewer"; }
};

size_t BlockAt(const std::string& installer) {
  auto same = [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; };
  auto it = std::search(installer.begin(), installer.end(), std::begin(PackageSignature),
                        std::end(PackageSignature), same);
  return static_cast<size_t>(it - installer.begin());
}

TEST(QvxPackDos, WritesAnExeWhoseHeaderDeclaresTheImageAndNotThePayload) {
  DosPackFolder p;
  std::string manifest = p.Write();
  std::string output = (p.Root / "INSTALL.EXE").string();
  RunResult r = RunPack({"build", manifest, "-o", output, "--target", "dos"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string exe = ReadBytes(output);
  ASSERT_GE(exe.size(), 32u);
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  // Pages of 512 bytes, the last one partly used: the image DOS loads.
  uint32_t image = (Word(exe, 4) - 1) * 512 + (Word(exe, 2) ? Word(exe, 2) : 512);
  size_t at = BlockAt(exe);
  ASSERT_LT(at, exe.size());
  int32_t payloadOffset = DecodeInt32(reinterpret_cast<const PackageBlock*>(exe.data() + at)->PayloadOffset);
  EXPECT_EQ(image, static_cast<uint32_t>(payloadOffset));
  EXPECT_EQ(exe.substr(image), p.Payload());
  EXPECT_EQ(Word(exe, 6), 0u) << "relocations";
  // The memory asked for behind the image: as much at least as at most, so
  // that the viewer it starts finds the rest free; and all in one segment.
  EXPECT_EQ(Word(exe, 10), Word(exe, 12));
  EXPECT_LE(image - Word(exe, 8) * 16 + Word(exe, 10) * 16, 0x10000u);
  EXPECT_EQ(Word(exe, 14), 0u) << "SS at the image";
  EXPECT_EQ(Word(exe, 22), 0u) << "CS at the image";

  // The same manifest for Linux carries the same block and payload.
  std::string linux = (p.Root / "qvx-install").string();
  ASSERT_EQ(RunPack({"build", manifest, "-o", linux}).ExitCode, 0);
  std::string elf = ReadBytes(linux);
  EXPECT_EQ(elf.substr(0, 4),
            "\x7f"
            "ELF");
  size_t elfAt = BlockAt(elf);
  // Everything but the payload offset, which is each program's own size.
  constexpr size_t offsetAt = offsetof(PackageBlock, PayloadOffset);
  EXPECT_TRUE(exe.compare(at, offsetAt, elf, elfAt, offsetAt) == 0);
  constexpr size_t behind = sizeof(PackageBlock) - offsetAt - 4;
  EXPECT_TRUE(exe.compare(at + offsetAt + 4, behind, elf, elfAt + offsetAt + 4, behind) == 0);
}

TEST(QvxPackDos, ListAndCheckKnowADosInstaller) {
  DosPackFolder p;
  std::string output = (p.Root / "INSTALL.EXE").string();
  ASSERT_EQ(RunPack({"build", p.Write(), "-o", output, "--target=dos"}).ExitCode, 0);
  RunResult list = RunPack({"list", output});
  EXPECT_EQ(list.ExitCode, 0);
  EXPECT_NE(list.Out.find("\nprogram         DOS (MZ .EXE)\n"), std::string::npos) << list.Out;
  RunResult check = RunPack({"check", output});
  EXPECT_EQ(check.ExitCode, 0) << check.Out;
  EXPECT_NE(check.Out.find("all 7 checks hold"), std::string::npos) << check.Out;

  // A payload offset that is not where the header says the image ends.
  std::string exe = ReadBytes(output);
  exe[2] = static_cast<char>(exe[2] + 1);
  WriteBytes(output, exe);
  check = RunPack({"check", output});
  EXPECT_EQ(check.ExitCode, 1);
  EXPECT_NE(check.Out.find("FAIL  payload offset: "), std::string::npos) << check.Out;
}

struct DosName {
  const char* Name;
  const char* Problem;  // empty: DOS holds it
};

const DosName DosNames[] = {
    {"NEW.TXT", ""},
    {"new.txt", ""},  // DOS makes it upper case
    {"A", ""},
    {"A-B_C~1.$$$", ""},
    {"{X}!#%&'().@^`", "the name has 10 characters before its extension; a DOS name holds at most 8"},
    {"LONGFILENAME.TXT", "the name has 12 characters before its extension; a DOS name holds at most 8"},
    {"README.TEXT", "the name's extension has 4 characters; a DOS extension holds at most 3"},
    {"A.B.C", "the name holds two dots; a DOS name holds one"},
    {".PROFILE", "the name begins with a dot; a DOS name has 1 to 8 characters before it"},
    {"README.", "the name ends in a dot; a DOS name's extension has 1 to 3 characters"},
    {"MY FILE",
     "the name holds a space, which DOS names cannot hold; they hold letters, digits and "
     "!#$%&'()-@^_`{}~"},
    {"A+B",
     "the name holds '+', which DOS names cannot hold; they hold letters, digits and !#$%&'()-@^_`{}~"},
    {"NUL.TXT",
     "the name is that of the DOS device NUL, which DOS opens in its place whatever the extension"},
    {"con", "the name is that of the DOS device CON, which DOS opens in its place whatever the extension"},
    {"LPT1.DAT",
     "the name is that of the DOS device LPT1, which DOS opens in its place whatever the extension"},
};

class QvxPackDosNames : public ::testing::TestWithParam<DosName> {};

// A directory row in place of the second, so the name needs no file; Linux
// takes every one of them.
TEST_P(QvxPackDosNames, RefusedForDosWithTheirLine) {
  const DosName& c = GetParam();
  DosPackFolder p;
  p.Rows[1] = {std::string("dir = \"") + c.Name + "\"\n", "", ""};
  std::string manifest = p.Write();
  RunResult dos = RunPack({"build", manifest, "-o", (p.Root / "INSTALL.EXE").string(), "--target", "dos"});
  RunResult linux = RunPack({"build", manifest, "-o", (p.Root / "qvx-install").string()});
  EXPECT_EQ(linux.ExitCode, 0) << linux.Err;
  if (!*c.Problem) {
    EXPECT_EQ(dos.ExitCode, 0) << dos.Err;
    return;
  }
  EXPECT_EQ(dos.ExitCode, 1);
  // The head takes lines 1 to 6, the row before this one four.
  std::string line = manifest + ":" + std::to_string(6 + 4 + 3) + ": error: row 2 (dir \"" + c.Name +
                     "\"): dir: " + c.Problem + "\n";
  EXPECT_NE(dos.Err.find(line), std::string::npos) << dos.Err;
  EXPECT_FALSE(fs::exists(p.Root / "INSTALL.EXE"));
}

std::string CaseName(const ::testing::TestParamInfo<DosName>& param) {
  std::string name = std::to_string(param.index) + "_";
  for (const char* c = param.param.Name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Names, QvxPackDosNames, ::testing::ValuesIn(DosNames), CaseName);

// DOS would run a viewer without the MZ of an .EXE as a .COM program, and
// crash; the Linux viewer of a new package is one.
TEST(QvxPackDos, AViewerThatIsNoDosProgramIsRefused) {
  for (const char* bytes : {"\x7f"
                            "ELF and more",
                            "", "M"}) {
    DosPackFolder p;
    p.Rows[17].Bytes = bytes;
    std::string manifest = p.Write();
    RunResult r = RunPack({"build", manifest, "-o", (p.Root / "INSTALL.EXE").string(), "--target", "dos"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(
        HasLine(r.Err, manifest + ":" + std::to_string(6 + 17 * 4 + 1) +
                           ": error: row 18 (file \"QVX-INFO.EXE\"): source: \"" +
                           (p.Root / "files/QVX-INFO.EXE").string() +
                           "\" is no DOS program (an .EXE begins with MZ), and DOS would run the viewer "
                           "as a .COM program and crash; give the DOS viewer, which 'qvx-pack new DIR "
                           "--target dos' writes to "
                           "DIR/files/DOCS/QVX-INFO.EXE"))
        << r.Err;
    EXPECT_EQ(RunPack({"build", manifest, "-o", (p.Root / "qvx-install").string()}).ExitCode, 0);
  }
}

// A new package for DOS carries the DOS viewer, so it builds for DOS as it
// is; the Linux one is refused there.
TEST(QvxPackDos, ANewPackageForDosBuildsForDos) {
  PackFolder p;
  std::string dos = (p.Root / "dospkg").string(), linux = (p.Root / "pkg").string();
  RunResult r = RunPack({"new", dos, "--target", "dos"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The command it suggests names an output DOS can type, and runs as it
  // stands.
  std::string suggested =
      "qvx-pack build " + dos + "/manifest.toml -o " + p.Root.string() + "/INSTALL.EXE --target dos";
  EXPECT_NE(r.Out.find("build its installer with: " + suggested + "\n"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadBytes(fs::path(dos) / "files/DOCS/QVX-INFO.EXE").substr(0, 2), "MZ");
  r = RunPack({"build", dos + "/manifest.toml", "-o", (p.Root / "INSTALL.EXE").string(), "--target", "dos"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadBytes(p.Root / "INSTALL.EXE").substr(0, 2), "MZ");

  ASSERT_EQ(RunPack({"new", linux}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(fs::path(linux) / "files/DOCS/QVX-INFO.EXE").substr(0, 4),
            "\x7f"
            "ELF");
  r = RunPack({"build", linux + "/manifest.toml", "-o", (p.Root / "OTHER.EXE").string(), "--target", "dos"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("is no DOS program"), std::string::npos) << r.Err;
  // The way to a DOS viewer it names works outside a source tree.
  ASSERT_EQ(RunPack({"new", (p.Root / "DIR").string(), "--target", "dos"}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(p.Root / "DIR/files/DOCS/QVX-INFO.EXE").substr(0, 2), "MZ");
  EXPECT_EQ(RunPack({"new", (p.Root / "x").string(), "--target", "amiga"}).ExitCode, 2);
}

TEST(QvxPackDos, AnUnknownTargetIsAUsageError) {
  PackFolder p;
  RunResult r = RunPack({"build", p.Write(), "-o", (p.Root / "x").string(), "--target", "amiga"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err,
            "qvx-pack build: unknown target 'amiga'; the targets are linux and dos\n"
            "Try 'qvx-pack build --help'.\n");
}

}  // namespace
}  // namespace qvx::testing
