// The Linux installer cut short into its own program (an interrupted
// download), run as a user would: where it still starts, it stops with 100
// before anything is written; where the loader cannot even start it, it
// dies before any code of its own runs. Either way no file appears, and no
// run waits.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// The program's headers, one after the other.
std::vector<Elf64_Phdr> ProgramHeaders(const std::string& elf) {
  Elf64_Ehdr header;
  std::memcpy(&header, elf.data(), sizeof header);
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  for (size_t i = 0; i < segments.size(); ++i)
    std::memcpy(&segments[i], elf.data() + header.e_phoff + i * sizeof segments[i], sizeof segments[i]);
  return segments;
}

// The end in the file of the last byte the loader maps: the program
// headers' loaded segments.
size_t MappedEnd(const std::string& elf) {
  size_t end = 0;
  for (const Elf64_Phdr& segment : ProgramHeaders(elf))
    if (segment.p_type == PT_LOAD) end = std::max<size_t>(end, segment.p_offset + segment.p_filesz);
  return end;
}

// Whether a cut at this byte lies in the file's part of the writable
// segment of a program built with AddressSanitizer, which keeps its own table
// of the program's globals there: the zeros behind such a cut can leave its
// start-up spinning before any code of ours runs, which says nothing about
// the installer (the build without it runs those cuts).
bool InSanitizerTables(const std::string& elf, size_t cut) {
#if defined(__SANITIZE_ADDRESS__)
  for (const Elf64_Phdr& segment : ProgramHeaders(elf))
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0 && cut >= segment.p_offset &&
        cut < segment.p_offset + segment.p_filesz)
      return true;
#else
  (void)elf;
  (void)cut;
#endif
  return false;
}

TEST(CutInstaller, StopsWith100BeforeWritingAnythingOrNeverStarts) {
  PackFolder package;
  package.Rows = SampleRows({3000, 200});
  std::string installer = (package.Root / "qvx-install").string();
  ASSERT_EQ(RunPack({"build", package.Write(), "-o", installer}).ExitCode, 0);
  std::string whole = ReadBytes(installer);
  size_t image = whole.size() - package.Payload().size();
  size_t mapped = MappedEnd(whole);
  ASSERT_LT(mapped, image);

  // Cuts where the program can tell (its section headers, the end of its
  // mapped bytes) and a sweep through the rest of it.
  std::vector<size_t> cuts = {image - 1, image - 100, mapped, mapped - 1, mapped - 300};
  for (size_t at = 4096; at < mapped; at += 7919) cuts.push_back(at);
  fs::path drive = package.Root / "drive";
  for (size_t cut : cuts) {
    if (InSanitizerTables(whole, cut)) continue;
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes of " + std::to_string(image));
    fs::remove_all(drive);
    fs::create_directories(drive);
    std::string program = (package.Root / "cut-install").string();
    WriteBytes(program, whole.substr(0, cut));
    chmod(program.c_str(), 0755);
    RunOptions options;
    options.Input = "C:\\DEST\rkk";
    options.Directory = drive.string();
    options.Environment["QVX_DRIVE_C"] = drive.string();
    RunResult r = RunWith("/usr/bin/timeout", {"-s", "KILL", "20", program}, options);
    EXPECT_TRUE(Entries(drive).empty()) << "written: " << Entries(drive).front();
    EXPECT_NE(r.ExitCode, 137) << "the run did not end";
    if (cut >= mapped) {
      EXPECT_EQ(r.ExitCode, 100);
      EXPECT_EQ(r.Out, "Runtime error 100 at 0101:0001.\r\n");
      EXPECT_EQ(r.Err, "cut-install: runtime error 100 at 0101:0001: the installer " + program + " holds " +
                           std::to_string(cut) + " bytes, but its program alone is " +
                           std::to_string(cut >= mapped ? image : mapped) +
                           ": it is cut short (an incomplete download?); nothing was installed\n");
    } else {
      EXPECT_TRUE(r.ExitCode == 100 || r.ExitCode > 128) << "exit code " << r.ExitCode;
    }
  }
}

}  // namespace
}  // namespace qvx::testing
