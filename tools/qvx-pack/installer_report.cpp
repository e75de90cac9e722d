#include "tools/qvx-pack/installer_report.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "installer/package/package_description.h"
#include "tools/picture-check/picture_check.h"
#include "tools/qvx-pack/dos_item_names.h"
#include "tools/qvx-pack/installer_image.h"
#include "tools/qvx-pack/package_rules.h"

namespace qvx::pack {

namespace {

// The installer file mapped read-only, so that a large payload is never
// copied just to be measured.
class MappedFile {
 public:
  bool Open(const std::string& file, std::string& problem) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      problem = std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      problem = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
      close(fd);
      return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    if (size_ > 0) {
      void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p == MAP_FAILED) {
        problem = std::strerror(errno);
        close(fd);
        return false;
      }
      data_ = static_cast<const uint8_t*>(p);
    }
    close(fd);
    return true;
  }
  ~MappedFile() {
    if (data_) munmap(const_cast<uint8_t*>(data_), size_);
  }
  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

struct Installer {
  MappedFile File;
  Target Kind = Target::Linux;  // a DOS .EXE begins with MZ
  const PackageBlock* Block = nullptr;
  PackageEntry Rows[PackageRowCount];
  ReleaseInfoRecord Release;
  int64_t PayloadOffset = 0;
  int64_t Size = 0;
};

bool Load(const std::string& file, Installer& in, std::ostream& err) {
  std::string problem;
  if (!in.File.Open(file, problem)) {
    err << "qvx-pack: error: cannot read " << file << ": " << problem << "\n";
    return false;
  }
  std::optional<size_t> at = FindPackageBlock(in.File.Bytes());
  if (!at) {
    err << "qvx-pack: error: " << file << " is no QVX installer: it carries no package description block\n";
    return false;
  }
  in.Block = reinterpret_cast<const PackageBlock*>(in.File.Bytes().data() + *at);
  for (int i = 0; i < PackageRowCount; ++i) in.Rows[i] = DecodeEntry(in.Block->Table[i]);
  in.Release = DecodeReleaseInfo(in.Block->Release);
  in.PayloadOffset = DecodeInt32(in.Block->PayloadOffset);
  in.Size = static_cast<int64_t>(in.File.Bytes().size());
  in.Kind = MzImageEnd(in.File.Bytes()) ? Target::Dos : Target::Linux;
  return true;
}

int64_t SumOfSizes(const Installer& in) {
  int64_t sum = 0;
  for (const PackageEntry& e : in.Rows)
    if (e.Kind == FileKind && e.DataSize > 0) sum += e.DataSize;
  return sum;
}

std::string Bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string RowLabel(int row, const PackageEntry& e) {
  const char* kind = e.Kind == DirectoryKind ? "dir " : e.Kind == FileKind ? "file " : "";
  return "row " + std::to_string(row) + " (" + kind + Quoted(Plain(e.ItemName)) + ")";
}

// One rule of the check: its title and what was found wrong, if anything.
struct Rule {
  std::string Title;
  std::string Summary;  // shown when it holds
  std::vector<std::string> Failures;
};

Rule CheckTable(const Installer& in) {
  Rule rule{"package table", "", {}};
  int64_t offset = 0;
  int files = 0;
  for (int i = 0; i < PackageRowCount; ++i) {
    const uint8_t* raw = in.Block->Table[i];
    const PackageEntry& e = in.Rows[i];
    std::string label = RowLabel(i + 1, e);
    if (e.Kind != FileKind && e.Kind != DirectoryKind) {
      rule.Failures.push_back(label + ": kind " + std::to_string(e.Kind) +
                              " is neither 1 (file) nor 0 (directory)");
      continue;
    }
    if (raw[0] > ItemNameCapacity)
      rule.Failures.push_back(label + ": name length " + std::to_string(raw[0]) + " is over " +
                              std::to_string(ItemNameCapacity));
    std::string problem = ItemNameProblem(Plain(e.ItemName));
    if (problem.empty() && in.Kind == Target::Dos) problem = DosNameProblem(Plain(e.ItemName));
    if (!problem.empty()) rule.Failures.push_back(label + ": " + problem);
    for (int b = 1 + raw[0]; b < ItemNameBytes && raw[0] <= ItemNameCapacity; ++b) {
      if (raw[b] != 0) {
        rule.Failures.push_back(label + ": the name's unused bytes are not zero");
        break;
      }
    }
    if (e.Kind == DirectoryKind) {
      if (e.DataSize != 0 || e.DataOffset != 0)
        rule.Failures.push_back(label + ": a directory row has offset 0 and size 0, not " +
                                std::to_string(e.DataOffset) + " and " + std::to_string(e.DataSize));
      continue;
    }
    ++files;
    if (e.DataSize < 0) rule.Failures.push_back(label + ": negative size " + std::to_string(e.DataSize));
    if (e.DataOffset != offset)
      rule.Failures.push_back(label + ": offset " + std::to_string(e.DataOffset) + " is not " +
                              std::to_string(offset) + ", the sum of the sizes before it");
    if (e.DataSize > 0) offset += e.DataSize;
  }
  if (offset > INT32_MAX) rule.Failures.push_back("the sizes add up to more than 2147483647 bytes");
  std::vector<RowKindAndName> rows;
  for (const PackageEntry& e : in.Rows) rows.push_back({static_cast<EntryKind>(e.Kind), Plain(e.ItemName)});
  for (const RowClash& c : RowClashes(rows))
    rule.Failures.push_back(RowLabel(c.Row, in.Rows[static_cast<size_t>(c.Row - 1)]) + ": " + c.Problem);
  int directories = PackageRowCount - files;
  rule.Summary = std::to_string(PackageRowCount) + " rows, " + std::to_string(files) +
                 (files == 1 ? " file and " : " files and ") + std::to_string(directories) +
                 (directories == 1 ? " directory" : " directories") +
                 "; each offset the sum of the sizes before it";
  return rule;
}

Rule CheckRelease(const Installer& in) {
  Rule rule{"release information", "", {}};
  const uint8_t* raw = in.Block->Release;
  struct Field {
    const char* Name;
    uint8_t Length;
    int Capacity;
  };
  const Field fields[] = {{"releaser", raw[0], ReleaserCapacity},
                          {"time", raw[ReleaseTimeAt], TimeCapacity},
                          {"date", raw[ReleaseDateAt], DateCapacity}};
  for (const Field& f : fields)
    if (f.Length > f.Capacity)
      rule.Failures.push_back(std::string(f.Name) + ": stored length " + std::to_string(f.Length) +
                              " is over " + std::to_string(f.Capacity));
  if (raw[0] != ReleaserCapacity)
    rule.Failures.push_back("releaser: stored length " + std::to_string(raw[0]) +
                            "; a scrambled name is stored with its full length " +
                            std::to_string(ReleaserCapacity));
  std::string releaser = UnscrambleReleaser(in.Release.ReleaserName);
  if (releaser.find('\0') != std::string::npos)
    rule.Failures.push_back("releaser: the decoded name " + Quoted(releaser) +
                            " holds code 0 before its end");
  else if (std::string problem = ReleaseTextProblem(releaser, ReleaserCapacity); !problem.empty())
    rule.Failures.push_back("releaser: decoded, " + problem + "; is it stored scrambled?");
  if (std::string problem = ReleaseTextProblem(Plain(in.Release.ReleaseTime), TimeCapacity); !problem.empty())
    rule.Failures.push_back("time: " + problem);
  if (std::string problem = ReleaseTextProblem(Plain(in.Release.ReleaseDate), DateCapacity); !problem.empty())
    rule.Failures.push_back("date: " + problem);
  rule.Summary = "releaser " + Quoted(releaser) + " (stored scrambled), date " +
                 Quoted(Plain(in.Release.ReleaseDate)) + ", time " + Quoted(Plain(in.Release.ReleaseTime));
  return rule;
}

Rule CheckPayloadOffset(const Installer& in) {
  Rule rule{"payload offset", "", {}};
  std::optional<uint64_t> end =
      in.Kind == Target::Dos ? MzImageEnd(in.File.Bytes()) : ElfImageEnd(in.File.Bytes());
  if (!end)
    rule.Failures.push_back(
        "the program is neither a 64-bit ELF executable nor a DOS .EXE, so where its image ends is unknown");
  else if (static_cast<uint64_t>(in.PayloadOffset) != *end)
    rule.Failures.push_back(std::to_string(in.PayloadOffset) + " is not " + std::to_string(*end) +
                            ", the size of the program image");
  if (in.PayloadOffset < 0 || in.PayloadOffset > in.Size)
    rule.Failures.push_back(std::to_string(in.PayloadOffset) + " lies outside the file's " + Bytes(in.Size));
  rule.Summary = std::to_string(in.PayloadOffset) + ", where the program image ends";
  return rule;
}

Rule CheckPayload(const Installer& in) {
  Rule rule{"payload", "", {}};
  int64_t payload = in.Size - in.PayloadOffset;
  int64_t sum = SumOfSizes(in);
  if (in.Size > LargestInstaller)
    rule.Failures.push_back("the installer's " + Bytes(in.Size) + " pass 2147483647, more than it can read");
  if (payload > sum)
    rule.Failures.push_back(Bytes(payload) + ", " + Bytes(payload - sum) +
                            " more than the file rows' sizes add up to");
  else if (payload < sum)
    rule.Failures.push_back(Bytes(payload) + ", " + Bytes(sum - payload) +
                            " short of the file rows' sizes (" + std::to_string(sum) + ")");
  rule.Summary = Bytes(payload) + ", the file rows' sizes added up";
  return rule;
}

Rule CheckViewer(const Installer& in) {
  Rule rule{"viewer", "", {}};
  std::vector<RowKindAndName> rows;
  for (const PackageEntry& e : in.Rows) rows.push_back({static_cast<EntryKind>(e.Kind), Plain(e.ItemName)});
  int row = ViewerRow(rows);
  if (row == 0)
    rule.Failures.push_back(std::string("no directory row ") + Quoted(ViewerDirectory) +
                            " followed by the file " + Quoted(ViewerFile) +
                            ", which the installer starts at its end");
  rule.Summary = Plain(ViewerPath).substr(1) + " in row " + std::to_string(row);
  return rule;
}

Rule CheckPictureCells(const Installer& in) {
  Rule rule{
      "picture", "the markers, labels, prompts and blank regions hold their fixed cells; nothing blinks", {}};
  for (const PictureFinding& f : CheckPicture(in.Block->ScreenPicture)) rule.Failures.push_back(f.Message);
  return rule;
}

}  // namespace

int ListInstaller(const std::string& file, std::ostream& out, std::ostream& err) {
  Installer in;
  if (!Load(file, in, err)) return 1;
  char header[128];
  std::snprintf(header, sizeof header, "%3s  %-4s  %-16s %11s %11s\n", "row", "kind", "name", "offset",
                "size");
  out << file << "\n\n" << header;
  for (int i = 0; i < PackageRowCount; ++i) {
    const PackageEntry& e = in.Rows[i];
    const char* kind = e.Kind == FileKind ? "file" : e.Kind == DirectoryKind ? "dir " : "?   ";
    std::string name = Quoted(Plain(e.ItemName));
    name = name.substr(1, name.size() - 2);
    char line[256];
    std::snprintf(line, sizeof line, "%3d  %s  %-16s %11d %11d\n", i + 1, kind, name.c_str(), e.DataOffset,
                  e.DataSize);
    out << line;
  }
  int64_t payload = in.Size - in.PayloadOffset;
  int64_t sum = SumOfSizes(in);
  out << "\nprogram         " << (in.Kind == Target::Dos ? "DOS (MZ .EXE)" : "Linux (ELF)") << "\n"
      << "releaser        " << Quoted(UnscrambleReleaser(in.Release.ReleaserName)) << "\n"
      << "release date    " << Quoted(Plain(in.Release.ReleaseDate)) << "\n"
      << "release time    " << Quoted(Plain(in.Release.ReleaseTime)) << "\n"
      << "payload offset  " << in.PayloadOffset << "\n"
      << "payload         " << Bytes(payload) << "; the file rows' sizes add up to " << sum;
  if (payload != sum) out << " (" << (payload > sum ? "+" : "") << payload - sum << ")";
  out << "\n";
  return 0;
}

int CheckInstaller(const std::string& file, std::ostream& out, std::ostream& err) {
  Installer in;
  if (!Load(file, in, err)) return 1;
  const Rule rules[] = {CheckTable(in),   CheckRelease(in), CheckPayloadOffset(in),
                        CheckPayload(in), CheckViewer(in),  CheckPictureCells(in)};
  int failed = 0;
  for (const Rule& rule : rules) {
    if (rule.Failures.empty()) {
      out << "ok    " << rule.Title << ": " << rule.Summary << "\n";
      continue;
    }
    ++failed;
    for (const std::string& f : rule.Failures) out << "FAIL  " << rule.Title << ": " << f << "\n";
  }
  out << (failed ? std::to_string(failed) + " of 6 checks failed" : "all 6 checks hold") << "\n";
  return failed ? 1 : 0;
}

}  // namespace qvx::pack
