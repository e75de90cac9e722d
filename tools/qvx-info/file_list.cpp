#include "tools/qvx-info/file_list.h"

#include <cstring>

#include "platform/directories.h"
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
  String pattern = folder.NamePrefix;
  pattern.Append("*.*");
  // The entries arrive in the directory's own order; they are sorted as
  // they are taken in, so the list shows the same on every run. Hidden
  // entries and directories are not asked for.
  DirectorySearch search;
  FoundEntry entry;
  uint16_t code = FindFirstEntry(search, pattern, 0, entry);
  for (; code == 0; code = FindNextEntry(search, entry)) {
    if (entry.Program || LeftOutByName(entry.Name.Chars, entry.Name.Size())) continue;
    ListedFile file;
    file.Name = entry.Name;
    file.Size = static_cast<int64_t>(entry.Size);
    // A full list keeps the files that come first by name, so which ones
    // are shown does not depend on the order the entries arrive in.
    if (list.Count == MaxListed) {
      list.Cut = true;
      if (!ComesBefore(file.Name, list.Files[MaxListed - 1].Name)) continue;
      --list.Count;
    }
    InsertSorted(list, file);
  }
  EndSearch(search);
  if (code != NoMoreFiles) list.Error = code;
  for (int i = 0; i < list.Count; ++i) ReadSummary(folder, list.Files[i]);
}

}  // namespace qvx::info
