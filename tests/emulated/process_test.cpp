/*
 * Starts small shell scripts through StartProgram on a drive C made of a host directory, and
 * judges each start by the I/O code it leaves, the host's log and the file the script writes.
 * TakeIoResult clears the code as it returns it, so a test takes it before the next operation. The
 * later tests ask the running test binary for its own DOS path, with and without a mapped drive
 * that reaches it, and end the program in a child process.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "emulated/drives.h"
#include "emulated/machine.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class Process : public ::testing::Test {
 protected:
  testing::TestMachine machine;
  // A reference into machine, so machine has to stay declared before it: members are initialised
  // in the order of declaration.
  testing::RecordingHost& host = machine.Host;

  void SetUp() override {
    // Mixed case on the host, while the tests name C:\TOOLS and WORK in capitals, so the lookups
    // have to match without regard to case.
    fs::create_directories(machine.DriveC + "/Tools");
    fs::create_directories(machine.DriveC + "/Work");
  }
  std::string Host(const std::string& name) { return machine.DriveC + "/" + name; }
  void Script(const std::string& name, const std::string& body, fs::perms perms) {
    // The unnamed stream closes at the end of the statement. Linux refuses to execute a file that
    // is still open for writing, so the script must be closed before a start.
    std::ofstream(Host(name)) << body;
    fs::permissions(Host(name), perms);
  }
  std::string Get(const std::string& name) {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Exe() { return fs::read_symlink("/proc/self/exe"); }
};

TEST_F(Process, StartRunsTheProgramInTheCurrentDirectoryWithItsWords) {
  // OUT.TXT is a relative name, so the place where it appears shows the script's working directory
  // as well as its text does.
  Script("Tools/show.bat", "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$0\" \"$@\"; } > OUT.TXT\n",
         fs::perms::owner_all);
  ChangeDirectory("WORK");
  // The doubled blank, the leading blank and the tab separate words and make none of their own:
  // the script gets exactly "one" and "two".
  StartProgram("C:\\TOOLS\\SHOW.BAT", " one  two\t");
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(host.Log, "suspend resume ");
  // pwd -P prints the path with its symbolic links resolved, so the expected path is resolved too.
  std::string work = fs::canonical(Host("Work"));
  EXPECT_EQ(Get("Work/OUT.TXT"), work + "\n" + Host("Tools/show.bat") + "\none\ntwo\n");
}

TEST_F(Process, FailedStartsLeaveACodeOnly) {
  Script("Tools/text.txt", "not a program\n", fs::perms::owner_read | fs::perms::owner_write);
  // Executable by its mode, but neither a script nor a binary the system can load, so the failure
  // comes from the content and not from the permissions.
  Script("Tools/junk.exe", "\x01\x02junk", fs::perms::owner_all);
  struct Case {
    const char* Path;
    uint16_t Code;
  } cases[] = {
      {"C:\\TOOLS\\MISSING.EXE", FileNotFound},
      {"C:\\NODIR\\QVX-INFO.EXE", PathNotFound},
      {"C:\\TOOLS\\TEXT.TXT", AccessDenied},
      {"C:\\TOOLS\\JUNK.EXE", AccessDenied},
      {"C:\\TOOLS", AccessDenied},
  };
  for (const Case& c : cases) {
    StartProgram(c.Path, Text<126>());
    EXPECT_EQ(TakeIoResult(), c.Code) << c.Path;
  }
}

// Cut to the 79 characters a DOS program start takes, a longer path could
// name another program; it names none.
TEST_F(Process, APathLongerThan79StartsNothing) {
  // 62 makes the cut fall at the end of a name: 3 for "C:\", 62, 6 for "\DOCS\" and 8 for
  // "QVX-INFO" are 79.
  std::string dir = std::string(62, 'D');
  fs::create_directories(Host(dir + "/DOCS"));
  // The script stands under the shortened name, so a start that cut the path would run it and
  // leave RAN.TXT.
  Script(dir + "/DOCS/QVX-INFO", "#!/bin/sh\necho ran > RAN.TXT\n", fs::perms::owner_all);
  std::string path = "C:\\" + dir + "\\DOCS\\QVX-INFO.EXE";  // 83 characters; the first 79 end at "QVX-INFO"
  ASSERT_EQ(path.substr(0, 79), "C:\\" + dir + "\\DOCS\\QVX-INFO");
  StartProgram(String(path.c_str()), Text<126>());
  EXPECT_EQ(TakeIoResult(), PathNotFound);
  EXPECT_EQ(host.Log, "");
  EXPECT_FALSE(fs::exists(Host("RAN.TXT")));
}

TEST_F(Process, OwnProgramPathOutsideEveryDriveIsReadOnlyAndReachesNothingElse) {
  String own = OwnProgramPath();
  std::string expected = "@:\\" + fs::path(Exe()).filename().string();
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(own.Chars), own.Size()), expected);

  RecordFile f;
  // With a record size of 1, the four records read below are the first four bytes of the program
  // file.
  OpenRecordFile(f, own, 1);
  char magic[4];
  ReadRecords(f, magic, 4);
  CloseFile(f);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(std::string(magic, 4),
            "\x7f"
            "ELF");

  CharFile c;
  CreateCharFile(c, own);
  EXPECT_EQ(TakeIoResult(), InvalidDrive);
  // f still names the program after CloseFile, so this asks for the running binary itself to be
  // erased.
  EraseFile(f);
  EXPECT_EQ(TakeIoResult(), InvalidDrive);
  EXPECT_TRUE(fs::exists(Exe()));
}

TEST_F(Process, OwnProgramPathInsideAMappedDrive) {
  fs::path exe = Exe();
  MapDrive('D', exe.parent_path().parent_path().c_str());
  MapDrive('E', exe.parent_path().c_str());  // the deeper root gives the shorter name
  String own = OwnProgramPath();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(own.Chars), own.Size()),
            "E:\\" + exe.filename().string());
}

TEST_F(Process, OwnProgramPathOnDriveMapsTheLastFreeLetterOntoAProgramOutsideEveryDrive) {
  fs::path exe = Exe();
  std::string name = exe.filename().string();
  auto Named = [](const String& s) { return std::string(reinterpret_cast<const char*>(s.Chars), s.Size()); };
  // Z is taken first, so the last free letter is Y.
  MapDrive('Z', machine.DriveC.c_str());
  EXPECT_EQ(Named(OwnProgramPathOnDrive()), "Y:\\" + name);
  ASSERT_TRUE(DriveMapped('Y'));
  // The program's files are now reached on the new drive like any other.
  EXPECT_EQ(FindEntry(String(("Y:\\" + name).c_str())), 0);
  // Once on a drive, nothing more is mapped.
  EXPECT_EQ(Named(OwnProgramPathOnDrive()), "Y:\\" + name);
  EXPECT_FALSE(DriveMapped('X'));

  // With every letter taken the program keeps its own name.
  UnmapAllDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) MapDrive(letter, machine.DriveC.c_str());
  EXPECT_EQ(Named(OwnProgramPathOnDrive()), "@:\\" + name);
}

TEST_F(Process, EndProgramHandsTheHostBackAndExits) {
  EXPECT_EXIT(EndProgram(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace qvx
