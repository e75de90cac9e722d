#include "tools/qvx-info/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/runtime_error.h"

namespace qvx::info {

namespace {

constexpr int SummaryProbe = 256;  // bytes read to find a file's first line

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

bool EndsWith(const uint8_t* name, int length, const char* tail) {
  int n = static_cast<int>(std::strlen(tail));
  if (length < n) return false;
  for (int i = 0; i < n; ++i)
    if (Upper(name[length - n + i]) != static_cast<uint8_t>(tail[i])) return false;
  return true;
}

// Names compared as DOS shows them: letters without regard to case, then by
// their bytes so that the order is the same on every run.
bool ComesBefore(const FileName& a, const FileName& b) {
  for (int i = 0; i < a.Size() && i < b.Size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return Upper(a[i]) < Upper(b[i]);
  if (a.Size() != b.Size()) return a.Size() < b.Size();
  for (int i = 0; i < a.Size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

void InsertSorted(FileList& list, const ListedFile& file) {
  int at = list.Count;
  while (at > 0 && ComesBefore(file.Name, list.Files[at - 1].Name)) {
    list.Files[at] = list.Files[at - 1];
    --at;
  }
  list.Files[at] = file;
  ++list.Count;
}

// The first line of the file that holds anything but blanks, its leading
// blanks dropped, cut at the summary's length.
void ReadSummary(const Folder& folder, ListedFile& file) {
  FileName name;
  if (!EntryFileName(folder, file.Name, name)) {
    file.Error = PathNotFound;
    return;
  }
  RecordFile f;
  OpenRecordFile(f, name, 1);
  file.Error = TakeIoResult();
  if (file.Error != 0) return;
  uint8_t probe[SummaryProbe];
  int32_t got = 0;
  ReadRecords(f, probe, SummaryProbe, &got);
  file.Error = TakeIoResult();
  CloseFile(f);
  TakeIoResult();
  if (file.Error != 0) return;
  int i = 0;
  for (;;) {
    while (i < got && (probe[i] == ' ' || probe[i] == '\t')) ++i;
    if (i < got && (probe[i] == '\r' || probe[i] == '\n')) {
      ++i;
      continue;
    }
    break;
  }
  while (i < got && probe[i] != '\r' && probe[i] != '\n' && file.Summary.Size() < SummaryLength) {
    file.Summary.Append(probe[i] == '\t' ? uint8_t{' '} : probe[i]);
    ++i;
  }
  while (!file.Summary.Empty() && file.Summary.Last() == ' ') file.Summary.Cut(file.Summary.Size() - 1);
}

}  // namespace

bool LeftOutByName(const uint8_t* name, int length) {
  if (length == 0 || name[0] == '.') return true;
  for (int i = 0; i < length; ++i)
    if (name[i] < 32 || name[i] == '\\' || name[i] == ':' || name[i] == 127) return true;
  return EndsWith(name, length, ".EXE") || EndsWith(name, length, ".COM") || EndsWith(name, length, ".BAT");
}

void ListFolder(const Folder& folder, FileList& list) {
  list.Count = 0;
  list.Cut = false;
  list.Error = folder.Error;
  if (list.Error != 0) return;
  int dir = open(folder.HostPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    list.Error = AccessDenied;
    return;
  }
  // The entries arrive in the file system's own order; they are sorted as
  // they are taken in, so the list shows the same on every run.
  alignas(8) uint8_t entries[4096];
  for (;;) {
    ssize_t n = getdents64(dir, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(entries + at);
      at += e->d_reclen;
      const auto* name = reinterpret_cast<const uint8_t*>(e->d_name);
      int length = static_cast<int>(std::strlen(e->d_name));
      if (length > FileName::Capacity() || LeftOutByName(name, length)) continue;
      struct stat st;
      if (fstatat(dir, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      // An executable host file is a program, whatever its name says.
      if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) continue;
      ListedFile file;
      file.Name.Assign(name, length);
      file.Size = st.st_size;
      // A full list keeps the files that come first by name, so which ones
      // are shown does not depend on the order the entries arrive in.
      if (list.Count == MaxListed) {
        list.Cut = true;
        if (!ComesBefore(file.Name, list.Files[MaxListed - 1].Name)) continue;
        --list.Count;
      }
      InsertSorted(list, file);
    }
  }
  close(dir);
  for (int i = 0; i < list.Count; ++i) ReadSummary(folder, list.Files[i]);
}

}  // namespace qvx::info
