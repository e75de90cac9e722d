#include "emulated/own_temp_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/dos_names.h"

namespace qvx {

namespace {

struct OwnTemp {
  FileName Name;  // the last name of the path, in upper case
  dev_t Device;
  ino_t Inode;
  int Hold;  // a descriptor of the file whose lock keeps other runs off it, or -1
};
// The program makes two temp names; a few more do no harm.
constexpr int OwnTempNames = 4;
OwnTemp OwnTemps[OwnTempNames];
int OwnTempCount = 0;

FileName LastName(const FileName& name) {
  int from = name.Size();
  while (from > 0 && name[from - 1] != '\\' && name[from - 1] != ':') --from;
  FileName last;
  for (int i = from; i < name.Size(); ++i) last.Append(DosUpper(name[i]));
  return last;
}

OwnTemp* Named(const FileName& last) {
  for (int i = 0; i < OwnTempCount; ++i)
    if (OwnTemps[i].Name == last) return &OwnTemps[i];
  return nullptr;
}

}  // namespace

bool HoldOwnTempFile(const FileName& name, int fd, const struct stat& st) {
  FileName last = LastName(name);
  OwnTemp* t = Named(last);
  // The same file made again under the same name is held already.
  if (t && t->Hold >= 0 && t->Device == st.st_dev && t->Inode == st.st_ino) return true;
  // The lock belongs to the open file, so a descriptor of its own keeps it
  // while the program closes and opens the file again. A file system that
  // keeps no locks leaves the file unheld.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  int hold = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (!t) {
    t = &OwnTemps[OwnTempCount < OwnTempNames ? OwnTempCount++ : OwnTempNames - 1];
    t->Hold = -1;
  }
  if (t->Hold >= 0) close(t->Hold);
  t->Name = last;
  t->Device = st.st_dev;
  t->Inode = st.st_ino;
  t->Hold = hold;
  return true;
}

bool IsOwnTempFile(const FileName& name, const struct stat& st) {
  const OwnTemp* t = Named(LastName(name));
  return !t || (t->Device == st.st_dev && t->Inode == st.st_ino);
}

void ForgetOwnTempFiles() {
  for (int i = 0; i < OwnTempCount; ++i)
    if (OwnTemps[i].Hold >= 0) close(OwnTemps[i].Hold);
  OwnTempCount = 0;
}

}  // namespace qvx
