#include "emulated/own_temp_files.h"

#include "platform/dos_names.h"

namespace qvx {

namespace {

struct OwnTemp {
  FileName Name;  // the last name of the path, in upper case
  dev_t Device;
  ino_t Inode;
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

void NoteOwnTempFile(const FileName& name, const struct stat& st) {
  FileName last = LastName(name);
  OwnTemp* t = Named(last);
  if (!t) t = &OwnTemps[OwnTempCount < OwnTempNames ? OwnTempCount++ : OwnTempNames - 1];
  t->Name = last;
  t->Device = st.st_dev;
  t->Inode = st.st_ino;
}

bool IsOwnTempFile(const FileName& name, const struct stat& st) {
  const OwnTemp* t = Named(LastName(name));
  return !t || (t->Device == st.st_dev && t->Inode == st.st_ino);
}

void ForgetOwnTempFiles() { OwnTempCount = 0; }

}  // namespace qvx
