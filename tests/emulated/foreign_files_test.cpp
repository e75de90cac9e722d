// Files that someone else put where the program writes: a temp file another
// user owns or swapped in, a FIFO or a device at a file's name, a link
// another user planted in a folder others can write. Each is refused with
// access denied (5), left as it was, and never waited on. Each check runs in
// a child process under an alarm, so that a call that waits for ever fails
// the test instead of hanging it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "emulated/drives.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "tests/support/run_program.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The user the other files belong to: nobody.
constexpr uid_t OtherUser = 65534;

std::string Read(const std::string& path) { return testing::ReadHostFile(path); }

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// body in a child process that an alarm ends after 10 seconds; its exit code
// (0 when all held), or 128 plus the signal that ended it.
int Guarded(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs action as another user in a child process; false when that cannot be
// had (not root).
bool AsOtherUser(const std::function<void()>& action) {
  if (geteuid() != 0) return false;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(OtherUser, OtherUser, OtherUser) != 0 ||
        setresuid(OtherUser, OtherUser, OtherUser) != 0)
      _exit(2);
    action();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ForeignFiles : public ::testing::Test {
 protected:
  testing::TestMachine machine;
  // A folder everyone may write in, as /tmp is; sticky unless asked not to.
  std::string Shared(const char* name, mode_t mode = 01777) {
    std::string dir = machine.DriveC + "/" + name;
    fs::create_directory(dir);
    chmod(dir.c_str(), mode);
    chmod(machine.DriveC.c_str(), 0755);
    return dir;
  }
};

TEST_F(ForeignFiles, ATempFileAnotherUserOwnsIsRefused) {
  std::string dir = Shared("SHARED");
  for (const char* name : {"TEMPINST.QVX", "TEMPUNP.TMP"}) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    fs::remove(path);
    if (!AsOtherUser([&] { Write(path, ""); }))
      GTEST_SKIP() << "no second user to be had without root: the other user's temp file is not tried";
    int code = Guarded([&] {
      RecordFile f;
      CreateTempRecordFile(f, FileName((std::string("C:\\SHARED\\") + name).c_str()), 1);
      return TakeIoResult();
    });
    EXPECT_EQ(code, AccessDenied);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, OtherUser) << "the file stays the other user's";
    EXPECT_EQ(st.st_size, 0) << "and is not written";
  }
}

// A temp file of the run's own, opened, renamed or erased again after
// another file took its name: refused, and the other file stays as it is.
// The run's own file, untouched, is opened as before.
TEST_F(ForeignFiles, ATempFileIsOpenedAgainOnlyWhileItIsTheOneThisRunWrote) {
  struct Step {
    const char* What;
    std::function<uint16_t()> Call;
  };
  const Step steps[] = {
      {"opened as records",
       [] {
         RecordFile f;
         OpenRecordFile(f, "TEMPINST.QVX", 1);
         CloseFile(f);
         return TakeIoResult();
       }},
      {"opened as characters",
       [] {
         CharFile f;
         OpenCharFile(f, "TEMPINST.QVX");
         CloseFile(f);
         return TakeIoResult();
       }},
      {"erased",
       [] {
         RecordFile f;
         f.Name = "TEMPINST.QVX";
         EraseFile(f);
         return TakeIoResult();
       }},
      {"renamed",
       [] {
         RecordFile f;
         f.Name = "tempinst.qvx";
         RenameFile(f, "MOVED.BIN");
         return TakeIoResult();
       }},
  };
  const std::string path = machine.DriveC + "/TEMPINST.QVX";
  for (const Step& step : steps) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(step.What) + (swapped ? ", swapped" : ", untouched"));
      fs::remove(machine.DriveC + "/MOVED.BIN");
      int code = Guarded([&] {
        RecordFile f;
        CreateTempRecordFile(f, "TEMPINST.QVX", 1);
        WriteRecords(f, "ours", 4);
        CloseFile(f);
        if (TakeIoResult() != 0) return 99;
        if (swapped) {
          Write(path + ".new", "theirs");
          fs::rename(path + ".new", path);
        }
        return static_cast<int>(step.Call());
      });
      EXPECT_EQ(code, swapped ? AccessDenied : 0);
      if (swapped) {
        EXPECT_EQ(Read(path), "theirs");
      }
    }
  }
}

// Made or taken over, a temp file is one that nobody else may write into
// while the program uses it, whatever the umask says.
TEST_F(ForeignFiles, NobodyElseMayWriteATempFile) {
  const std::string path = machine.DriveC + "/TEMPINST.QVX";
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an old one of the user's own" : "a new one");
    fs::remove(path);
    if (existing) {
      Write(path, "old");
      chmod(path.c_str(), 0666);
    }
    int code = Guarded([] {
      umask(0);
      RecordFile f;
      CreateTempRecordFile(f, "TEMPINST.QVX", 1);
      CloseFile(f);
      return TakeIoResult();
    });
    EXPECT_EQ(code, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
}

// Two runs started in one folder share the temp files' names. While another
// run holds its temp file, this one never empties or writes it, and says
// why; once that run has ended, the file is this run's to take over.
TEST_F(ForeignFiles, ATempFileAnotherRunHoldsIsLeftToIt) {
  const std::string path = machine.DriveC + "/TEMPINST.QVX";
  auto create = [] {
    return Guarded([] {
      RecordFile f;
      CreateTempRecordFile(f, "TEMPINST.QVX", 1);
      WriteRecords(f, "ours", 4);
      CloseFile(f);
      return TakeIoResult();
    });
  };
  Write(path, "the other run's");
  int other = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  EXPECT_EQ(create(), AccessDenied);
  EXPECT_EQ(Read(path), "the other run's");
  close(other);
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(Read(path), "ours");
}

// Within one run, the temp file made again under its name is its own.
TEST_F(ForeignFiles, ATempFileMadeAgainByTheSameRunIsItsOwn) {
  int code = Guarded([] {
    for (int i = 0; i < 3; ++i) {
      RecordFile f;
      CreateTempRecordFile(f, "TEMPUNP.TMP", 1);
      WriteRecords(f, "ours", 4);
      CloseFile(f);
      if (int result = TakeIoResult()) return result;
    }
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A FIFO at a file's name: nobody reading it, or a reader at its other end.
// Either way the create is refused at once and the FIFO stays; an open for
// reading does not wait for a writer either.
TEST_F(ForeignFiles, AFifoAtAFileNameIsRefusedAndNeverWaitedOn) {
  const std::string fifo = machine.DriveC + "/README.TXT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader at the other end" : "nobody reading");
    for (bool temp : {false, true}) {
      int code = Guarded([&] {
        int other = reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        if (temp) {
          RecordFile f;
          CreateTempRecordFile(f, "README.TXT", 1);
        } else {
          CharFile f;
          CreateCharFile(f, "README.TXT");
        }
        if (other >= 0) close(other);
        return TakeIoResult();
      });
      EXPECT_EQ(code, AccessDenied) << (temp ? "as a temp file" : "as a text file");
    }
  }
  int code = Guarded([] {
    CharFile f;
    OpenCharFile(f, "README.TXT");
    uint8_t first = ReadChar(f);
    CloseFile(f);
    return TakeIoResult() == 0 && first == 26 ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "an open for reading gives an empty file at once";
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ForeignFiles, ADeviceAtAFileNameIsRefused) {
  fs::create_symlink("/dev/null", machine.DriveC + "/NULL.TXT");
  int code = Guarded([] {
    CharFile f;
    CreateCharFile(f, "NULL.TXT");
    return TakeIoResult();
  });
  EXPECT_EQ(code, AccessDenied);
}

// Links at a file's name: the user's own are followed; one another user
// made is refused where others can write the folder (unless the folder is
// that user's own), and followed where they cannot.
TEST_F(ForeignFiles, ALinkAnotherUserPlantedInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root here: not tried";
  struct Case {
    const char* What;
    mode_t FolderMode;
    bool OthersFolder;  // the folder belongs to the other user
    bool OthersLink;
    bool Followed;
  };
  const Case cases[] = {
      {"the user's own link in a shared folder", 01777, false, false, true},
      {"another's link in a sticky shared folder", 01777, false, true, false},
      {"another's link in a folder all may write", 0777, false, true, false},
      {"another's link in a folder its group may write", 0775, false, true, false},
      {"another's link in a folder only its owner writes", 0755, false, true, true},
      {"the folder owner's link in the owner's shared folder", 0777, true, true, true},
  };
  const std::string target = machine.DriveC + "/TARGET.TXT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string dir = Shared("FOLDER", c.FolderMode);
    if (c.OthersFolder) {
      ASSERT_EQ(chown(dir.c_str(), OtherUser, OtherUser), 0);
    }
    Write(target, "target");
    std::string link = dir + "/ITEM.TXT";
    fs::create_symlink(target, link);
    if (c.OthersLink) {
      ASSERT_EQ(lchown(link.c_str(), OtherUser, OtherUser), 0);
    }
    int code = Guarded([] {
      CharFile f;
      CreateCharFile(f, "C:\\FOLDER\\ITEM.TXT");
      WriteChar(f, 'x');
      CloseFile(f);
      return TakeIoResult();
    });
    EXPECT_EQ(code, c.Followed ? 0 : AccessDenied);
    EXPECT_EQ(Read(target), c.Followed ? "x" : "target");
    fs::remove_all(dir);
  }
}

// A link to a directory at a directory row's name: entered only when the
// same rule lets it be followed, so that no file is made where another
// user's link leads.
TEST_F(ForeignFiles, ADirectoryLinkAnotherUserPlantedIsNotEntered) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root here: not tried";
  const std::string elsewhere = machine.DriveC + "/ELSEWHERE";
  fs::create_directory(elsewhere);
  for (bool others : {false, true}) {
    SCOPED_TRACE(others ? "another's link" : "the user's own link");
    std::string dir = Shared("DEST", 0777);
    std::string link = dir + "/DOCS";
    fs::create_symlink(elsewhere, link);
    if (others) {
      ASSERT_EQ(lchown(link.c_str(), OtherUser, OtherUser), 0);
    }
    int code = Guarded([] {
      ChangeDirectory("C:\\DEST\\DOCS");
      return TakeIoResult();
    });
    EXPECT_EQ(code, others ? AccessDenied : 0);
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace qvx
