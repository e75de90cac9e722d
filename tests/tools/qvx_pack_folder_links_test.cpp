// Links in a folder that qvx-pack build packs. The user's own links are
// followed, to a file or a folder; a link another user made (in a folder
// they can write) is refused with its target named, so that a build run as
// root never packs a file only root may read without saying so; and a name
// that turns into another file or a link after the folder was listed is
// never read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/tools/qvx_pack_fixture.h"

namespace qvx::testing {
namespace {

// The user the planted links belong to: nobody.
constexpr uid_t OtherUser = 65534;

// The bytes only the running user may read, and the folder to pack.
struct LinkScene {
  PackFolder Scratch;
  fs::path Folder = Scratch.Root / "pkg";
  fs::path Secret = Scratch.Root / "secret";
  std::string Output = (Scratch.Root / "out").string();
  LinkScene() {
    WriteBytes(Folder / "README.TXT", "read me");
    WriteBytes(Secret, "the secret bytes");
    chmod(Secret.c_str(), 0600);
  }
  RunResult Build() { return RunPack({"build", Folder.string(), "-o", Output}); }
};

TEST(FolderLinks, OwnLinksAreFollowed) {
  LinkScene s;
  fs::create_symlink(s.Secret, s.Folder / "LINKED.TXT");
  WriteBytes(s.Scratch.Root / "elsewhere/ONE.DAT", "one");
  fs::create_directory_symlink(s.Scratch.Root / "elsewhere", s.Folder / "DATA");
  RunResult r = s.Build();
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string installer = ReadBytes(s.Output);
  EXPECT_NE(installer.find("the secret bytes"), std::string::npos);
  std::string list = RunPack({"list", s.Output}).Out;
  EXPECT_NE(list.find("file  LINKED.TXT"), std::string::npos) << list;
  EXPECT_NE(list.find("file  ONE.DAT"), std::string::npos) << list;
}

TEST(FolderLinks, ALinkAnotherUserMadeIsRefusedNamingItsTarget) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root here: not tried";
  struct Case {
    const char* Title;
    fs::path Link;
    bool ToFolder;
  };
  LinkScene s;
  WriteBytes(s.Scratch.Root / "private/KEY.DAT", "the secret bytes");
  chmod((s.Scratch.Root / "private").c_str(), 0700);
  fs::create_directories(s.Folder / "DOCS");
  for (const Case& c : {Case{"a file", s.Folder / "LINKED.TXT", false},
                        Case{"a file in a folder", s.Folder / "DOCS/LINKED.TXT", false},
                        Case{"a folder", s.Folder / "DATA", true}}) {
    SCOPED_TRACE(c.Title);
    fs::path target = c.ToFolder ? s.Scratch.Root / "private" : s.Secret;
    fs::create_symlink(target, c.Link);
    ASSERT_EQ(lchown(c.Link.c_str(), OtherUser, OtherUser), 0);
    RunResult r = s.Build();
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_TRUE(HasLine(r.Err, c.Link.string() + ": error: is a link to " + target.string() +
                                   " that another user (65534) made; qvx-pack follows only links of the "
                                   "user it runs as (or root's), so that a folder others can write never "
                                   "makes it pack files it alone may read"))
        << r.Err;
    EXPECT_FALSE(fs::exists(s.Output));
    fs::remove(c.Link);
  }
}

// Another user swaps a file of the folder for a link to the secret and back,
// over and over, while the folder is packed: each build either packs the
// file that was there or stops, and never packs the secret.
TEST(FolderLinks, AFileSwappedForALinkWhilePackedIsNeverRead) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root here: not tried";
  LinkScene s;
  // Bytes to read first, so that the swap falls between the listing and the read.
  WriteBytes(s.Folder / "A.DAT", std::string(8 << 20, 'a'));
  const fs::path name = s.Folder / "Z.TXT";
  const fs::path file = s.Scratch.Root / "file", link = s.Scratch.Root / "link";
  const std::string own = "the folder bytes";  // as long as the secret, so no size gives it away
  WriteBytes(name, own);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (bool toLink = true; !stop; toLink = !toLink) {
      if (toLink) {
        fs::create_symlink(s.Secret, link);
        lchown(link.c_str(), OtherUser, OtherUser);
        rename(link.c_str(), name.c_str());
      } else {
        WriteBytes(file, own);
        rename(file.c_str(), name.c_str());
      }
      usleep(200);
    }
  });
  int built = 0;
  for (int i = 0; i < 40; ++i) {
    RunResult r = s.Build();
    if (r.ExitCode != 0) continue;
    ++built;
    EXPECT_EQ(ReadBytes(s.Output).find("the secret bytes"), std::string::npos) << "build " << i;
  }
  stop = true;
  swapper.join();
  RecordProperty("builds", built);
}

}  // namespace
}  // namespace qvx::testing
