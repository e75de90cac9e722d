// DOS names beyond ASCII on the host: a code page 437 character above 127 is
// its UTF-8 form in the host's name, host UTF-8 names are found as the DOS
// names they stand for, and a host name without a DOS form is never found
// nor mangled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulated/drives.h"
#include "emulated/host_directory.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "tests/support/run_program.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class HostNames : public ::testing::Test {
 protected:
  testing::TestMachine machine;

  std::string Host(const std::string& relative) const { return machine.DriveC + "/" + relative; }
  void Touch(const std::string& relative, const std::string& content = "x") {
    std::ofstream(Host(relative), std::ios::binary) << content;
  }
  std::vector<std::string> HostEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(machine.DriveC))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The content of the DOS file, or "error N" when it cannot be opened.
  std::string ReadDos(const char* name) {
    CharFile f;
    OpenCharFile(f, name);
    if (uint16_t code = TakeIoResult()) return "error " + std::to_string(code);
    std::string s;
    for (uint8_t c = ReadChar(f); !f.AtEnd; c = ReadChar(f)) s += static_cast<char>(c);
    CloseFile(f);
    TakeIoResult();
    return s;
  }
};

TEST_F(HostNames, NewNamesTakeTheUtf8FormOfTheirCharacters) {
  // 82h is e acute, 9Ch the pound sign, E1h the sharp s, B0h a light shade.
  MakeDirectory("C:\\CAF\x82");
  EXPECT_EQ(TakeIoResult(), 0);
  CharFile f;
  CreateCharFile(f,
                 "\x9C"
                 "5.TXT");
  WriteChar(f, 'a');
  CloseFile(f);
  CreateCharFile(f,
                 "STRA\xE1"
                 "E\xB0");
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(HostEntries(), (std::vector<std::string>{"CAF\u00e9", "STRA\u00dfE\u2591", "\u00a35.TXT"}));
  EXPECT_EQ(ReadDos("\x9C"
                    "5.txt"),
            "a");
}

TEST_F(HostNames, HostUtf8NamesAreFoundAsTheirDosNames) {
  fs::create_directory(Host("caf\u00e9"));
  Touch("caf\u00e9/\u00c5r.txt", "inside");
  struct Case {
    const char* Dos;
    const char* Result;
  } cases[] = {
      {"CAF\x82\\\x8FR.TXT", "inside"},  // a to z case-blind, e acute and A ring as they are
      {"caf\x82\\\x8Fr.Txt", "inside"},
      {"CAF\x90\\\x8FR.TXT", "error 3"},  // E acute is another character
      {"CAFE\\\x8FR.TXT", "error 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDos(c.Dos), c.Result) << c.Dos;

  ChangeDirectory("C:\\caf\x82");
  EXPECT_EQ(TakeIoResult(), 0);
  // The current directory shows the host's spelling in DOS form.
  EXPECT_EQ(CurrentDirectory(), String("C:\\caf\x82"));
  EXPECT_EQ(ReadDos("\x8Fr.txt"), "inside");
  EXPECT_EQ(FindEntry("C:\\CAF?"), 0);
  EXPECT_EQ(FindEntry("C:\\CAF\x82\\?R.*"), 0);
}

TEST_F(HostNames, AHostNameWithoutADosFormIsNeverFound) {
  Touch("caf\xE9.txt", "latin-1");         // no UTF-8
  Touch("\u263A.txt", "a smiling face");   // the glyph of code 1, no name's character
  Touch("\u4E2D.txt", "a CJK character");  // no code page 437 character
  struct Case {
    const char* Dos;
    const char* Result;
  } cases[] = {
      {"CAF\xE9.TXT", "error 2"},  // E9h is Theta in code page 437
      {"CAF\x82.TXT", "error 2"},
      {"\x01.TXT", "error 3"},  // a control code names nothing
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDos(c.Dos), c.Result) << c.Dos;
  EXPECT_EQ(FindEntry("C:\\*.*"), 2);
  EXPECT_EQ(FindEntry("C:\\CAF?.TXT"), 2);

  // A new file of the DOS name that would have matched is made beside the
  // host's, which stays as it was.
  CharFile f;
  CreateCharFile(f, "CAF\x82.TXT");
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(HostEntries(),
            (std::vector<std::string>{"CAF\u00e9.TXT", "caf\xE9.txt", "\u263A.txt", "\u4E2D.txt"}));
  EXPECT_EQ(testing::ReadHostFile(Host("caf\xE9.txt")), "latin-1");
}

TEST_F(HostNames, TheWorkingDirectoryAtStartInDosForm) {
  fs::create_directories(Host("Spi\u00e9l/\u4E2D"));
  std::string before = fs::current_path();
  setenv("QVX_DRIVE_C", machine.DriveC.c_str(), 1);
  fs::current_path(Host("Spi\u00e9l"));
  MapDrivesFromEnvironment();
  EXPECT_EQ(DriveDirectory('C'), String("Spi\x82l"));
  // A directory whose name has no DOS form cannot be C:'s current one.
  fs::current_path(Host("Spi\u00e9l/\u4E2D"));
  MapDrivesFromEnvironment();
  EXPECT_EQ(DriveDirectory('C'), String(""));
  fs::current_path(before);
  unsetenv("QVX_DRIVE_C");
}

TEST(HostNameForms, BothWaysAndTheirLimits) {
  char host[16];
  const uint8_t dos[] = {'A', 0x82, 0xFF, 0xDB};
  int n = HostFormOfDosName(dos, 4, host, sizeof host);
  EXPECT_EQ(std::string(host, static_cast<size_t>(n)), "A\u00e9\u00a0\u2588");
  EXPECT_EQ(HostFormOfDosName(dos, 4, host, n - 1), -1);
  uint8_t back[8];
  EXPECT_EQ(DosFormOfHostName(host, n, back, sizeof back), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4),
            std::string(reinterpret_cast<const char*>(dos), 4));
  EXPECT_EQ(DosFormOfHostName(host, n, back, 3), -1);
  // Overlong forms, surrogates, cut sequences and stray continuation bytes
  // are no UTF-8.
  for (const char* bad : {"\xC1\xA9", "\xE0\x83\xA9", "\xED\xA0\x80", "\xC3", "\xA9", "\xF8\x88\x80\x80\x80"})
    EXPECT_EQ(DosFormOfHostName(bad, static_cast<int>(std::strlen(bad)), back, sizeof back), -1) << bad;
}

}  // namespace
}  // namespace qvx
