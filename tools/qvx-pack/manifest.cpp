#include "tools/qvx-pack/manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/picture-check/picture_check.h"
#include "tools/qvx-pack/manifest_text.h"
#include "tools/qvx-pack/package_rules.h"
#include "tools/qvx-pack/table_fill.h"

namespace qvx::pack {

namespace {

namespace fs = std::filesystem;

// Far more than 18 rows and their comments take; a larger file is no manifest
// and is not read into memory.
constexpr int64_t LargestManifest = 1 << 20;

// Collects the messages of one manifest, each naming the file, the line and
// the field it is about.
class Reporter {
 public:
  Reporter(const std::string& file, ManifestMessages& messages) : file_(file), messages_(messages) {}

  void Error(uint32_t line, const std::string& where, const std::string& text) {
    messages_.Errors.push_back(Place(line) + "error: " + where + text);
  }
  void Warning(uint32_t line, const std::string& text) {
    messages_.Warnings.push_back(Place(line) + "warning: " + text);
  }
  // The same about a row: a folder's row is named by its own path.
  void Error(const ManifestRow& row, const std::string& where, const std::string& text) {
    messages_.Errors.push_back(Place(row) + "error: " + where + text);
  }
  void Note(const ManifestRow& row, const std::string& text) {
    messages_.Errors.push_back(Place(row) + "note: " + text);
  }

 private:
  std::string Place(uint32_t line) const {
    return file_ + ":" + (line ? std::to_string(line) + ":" : "") + " ";
  }
  std::string Place(const ManifestRow& row) const {
    return row.Place.empty() ? Place(row.Line) : row.Place + ": ";
  }

  const std::string& file_;
  ManifestMessages& messages_;
};

uint32_t LineOf(const toml::node& node) { return node.source().begin.line; }

std::string HostError(int error) { return std::strerror(error); }

// Opens a regular file for reading and measures it, or explains why not. Not
// blocking, so that a pipe or a device is refused instead of waited on.
int OpenRegularFile(const fs::path& path, int64_t& size, std::string& problem) {
  problem.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = "cannot be read: " + HostError(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0)
    problem = "cannot be read: " + HostError(errno);
  else if (S_ISDIR(st.st_mode))
    problem = "is a directory, not a file";
  else if (!S_ISREG(st.st_mode))
    problem = "is not a regular file";
  if (!problem.empty()) {
    close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

// The size of a readable regular file, or an explanation why it is not one.
bool SourceSize(const fs::path& path, int64_t& size, std::string& problem) {
  int fd = OpenRegularFile(path, size, problem);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Reads a whole regular file, or explains why it cannot. A file larger than
// most is not read at all (size tells how large), so that a huge or sparse
// file never has to fit in memory.
bool ReadWhole(const fs::path& path, int64_t most, std::vector<uint8_t>& bytes, int64_t& size,
               std::string& problem) {
  size = 0;
  int fd = OpenRegularFile(path, size, problem);
  if (fd < 0) return false;
  if (size > most) {
    close(fd);
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = n < 0 ? "cannot be read: " + HostError(errno) : "shrank while it was read";
      close(fd);
      return false;
    }
    have += static_cast<size_t>(n);
  }
  close(fd);
  return true;
}

const toml::node* StringField(const toml::table& table, const char* key, const std::string& where,
                              Reporter& report) {
  const toml::node* node = table.get(key);
  if (node && !node->is_string()) {
    report.Error(LineOf(*node), where + ": ", "must be a string in double quotes");
    return nullptr;
  }
  return node;
}

void ReadPicture(const toml::table& top, const fs::path& base, Manifest& m, Reporter& report) {
  const toml::node* node = StringField(top, "picture", "picture", report);
  if (!node) {
    if (!top.get("picture"))
      report.Error(0, "picture: ", "missing; give picture = \"FILE\", the 4000-byte screen picture");
    return;
  }
  std::string name = **node->as_string();
  std::string problem;
  int64_t size = 0;
  if (!ReadWhole(base / name, ScreenPictureBytes, m.Picture, size, problem)) {
    report.Error(LineOf(*node), "picture: ",
                 Quoted(name) + (problem.empty() ? ": " + PictureSizeProblem(size) : " " + problem));
    return;
  }
  for (const PictureFinding& finding : CheckPicture(m.Picture))
    report.Error(LineOf(*node), "picture: ", Quoted(name) + ": " + finding.Message);
}

void ReadRelease(const toml::table& top, Manifest& m, Reporter& report) {
  const toml::node* node = top.get("release");
  if (!node) {
    report.Error(0, "release: ", "missing; give [release] with releaser, date and time");
    return;
  }
  const toml::table* release = node->as_table();
  if (!release) {
    report.Error(LineOf(*node), "release: ", "must be a table: [release] with releaser, date and time");
    return;
  }
  struct Field {
    const char* Key;
    int Capacity;
    std::string* Value;
  };
  const Field fields[] = {{"releaser", ReleaserCapacity, &m.Releaser},
                          {"date", DateCapacity, &m.Date},
                          {"time", TimeCapacity, &m.Time}};
  for (const Field& field : fields) {
    std::string where = std::string("release.") + field.Key;
    const toml::node* value = StringField(*release, field.Key, where, report);
    if (!value) {
      if (!release->get(field.Key)) report.Error(LineOf(*node), where + ": ", "missing");
      continue;
    }
    *field.Value = **value->as_string();
    std::string problem = ReleaseTextProblem(*field.Value, field.Capacity);
    if (!problem.empty()) report.Error(LineOf(*value), where + ": ", problem);
  }
  for (auto&& [key, value] : *release) {
    if (key != "releaser" && key != "date" && key != "time")
      report.Error(LineOf(value), "release." + std::string(key.str()) + ": ",
                   "unknown field; [release] holds releaser, date and time");
  }
}

// The row's kind and its name; false, with the reason reported, for a row
// that is neither kind or both or whose name is no text. where gains the
// name; problem is what is wrong with it as an item name, if anything.
bool ReadKindAndName(const toml::table& row, Target target, ManifestRow& r, std::string& where,
                     std::string& problem, Reporter& report) {
  const toml::node* file = row.get("file");
  const toml::node* dir = row.get("dir");
  if (file && dir) {
    report.Error(r.Line, where + ": ", "holds both file and dir; a row is a file row or a directory row");
    return false;
  }
  if (!file && !dir) {
    report.Error(r.Line, where + ": ",
                 "is neither a file row (file = \"NAME\") nor a directory row (dir = \"NAME\")");
    return false;
  }
  r.Kind = file ? FileKind : DirectoryKind;
  const char* nameKey = file ? "file" : "dir";
  const toml::node* name = StringField(row, nameKey, where + ": " + nameKey, report);
  if (!name) return false;
  r.Name = **name->as_string();
  where += " (" + std::string(nameKey) + " " + Quoted(r.Name) + ")";
  problem = ItemNameProblem(r.Name);
  if (problem.empty() && target == Target::Dos) problem = DosNameProblem(r.Name);
  if (!problem.empty()) report.Error(LineOf(*name), where + ": " + nameKey + ": ", problem);
  return true;
}

void ReadWiden(const toml::node& widen, const std::string& where, ManifestRow& r, Reporter& report) {
  if (!widen.is_boolean()) {
    report.Error(LineOf(widen), where + ": widen: ", "must be true or false");
    return;
  }
  r.Widen = **widen.as_boolean();
  if (r.Widen && (r.Name.empty() || r.Name.back() != WidenedMark))
    report.Error(LineOf(widen), where + ": widen: ",
                 "only a file whose name ends in \"_\" is stored widened; the installer converts no other");
}

// The file row's source (the item's own name beside the manifest when it
// names none) and the size it will take in the payload; false, with the
// reason reported, when there is no such file to read.
bool ReadSource(const toml::table& row, const fs::path& base, const std::string& where, ManifestRow& r,
                Reporter& report) {
  const toml::node* source = row.get("source");
  std::string sourceName = r.Name;
  uint32_t sourceLine = r.Line;
  if (source) {
    if (!StringField(row, "source", where + ": source", report)) return false;
    sourceName = **source->as_string();
    sourceLine = LineOf(*source);
  }
  r.Source = base / sourceName;
  std::string problem;
  if (!SourceSize(r.Source, r.SourceSize, problem)) {
    report.Error(sourceLine, where + ": source: ", Quoted(sourceName) + " " + problem);
    return false;
  }
  r.StoredSize = r.Widen ? 2 * r.SourceSize : r.SourceSize;
  if (r.StoredSize > INT32_MAX) {
    report.Error(sourceLine, where + ": source: ",
                 Quoted(sourceName) + " is " + std::to_string(r.SourceSize) + " bytes" +
                     (r.Widen ? " (" + std::to_string(r.StoredSize) + " widened)" : "") +
                     "; an item holds at most 2147483647");
    r.StoredSize = 0;
  }
  return true;
}

void ReadRow(const toml::table& row, int number, const fs::path& base, Target target, Manifest& m,
             Reporter& report) {
  ManifestRow r;
  r.Number = number;
  r.Line = LineOf(row);
  std::string where = "row " + std::to_string(number);
  std::string problem;
  if (!ReadKindAndName(row, target, r, where, problem, report)) return;
  for (auto&& [key, value] : row) {
    if (key != "file" && key != "dir" && key != "source" && key != "widen")
      report.Error(LineOf(value), where + ": " + std::string(key.str()) + ": ",
                   "unknown field; a row holds file or dir, and a file row source and widen");
  }

  const toml::node* source = row.get("source");
  const toml::node* widen = row.get("widen");
  if (r.Kind == DirectoryKind) {
    if (source) report.Error(LineOf(*source), where + ": source: ", "a directory row takes no source");
    if (widen) report.Error(LineOf(*widen), where + ": widen: ", "a directory row stores no bytes to widen");
    m.Rows.push_back(r);
    return;
  }
  if (widen) ReadWiden(*widen, where, r, report);
  // A file named after a refused item name would only repeat that refusal.
  if (!source && !problem.empty()) {
    m.Rows.push_back(r);
    return;
  }
  if (ReadSource(row, base, where, r, report)) m.Rows.push_back(r);
}

void PlaceRows(int64_t imageSize, Manifest& m, Reporter& report) {
  int64_t offset = 0;
  for (ManifestRow& r : m.Rows) {
    if (r.Kind == DirectoryKind) continue;
    r.Offset = offset;
    offset += r.StoredSize;
    if (imageSize + offset > LargestInstaller) {
      report.Error(r, "row " + std::to_string(r.Number) + " (file " + Quoted(r.Name) + "): ",
                   "the payload reaches " + std::to_string(offset) + " bytes here; behind the program's " +
                       std::to_string(imageSize) +
                       " bytes the installer would pass 2147483647 bytes, more than it can read");
      return;
    }
  }
}

// The text as TOML; false, with the reason reported, when it is none.
bool ParseManifest(std::string_view text, const std::string& file, toml::table& top,
                   ManifestMessages& messages, Reporter& report) {
  ReaderText reader = TextForReader(text);
  if (reader.Problem) {
    report.Error(reader.Problem->Line, "", reader.Problem->Message);
    return false;
  }
  try {
    top = toml::parse(reader.Ascii, file);
  } catch (const toml::parse_error& e) {
    uint32_t line = e.source().begin.line;
    messages.Errors.push_back(file + ":" + std::to_string(line) + ":" +
                              std::to_string(reader.ManifestColumn(line, e.source().begin.column)) +
                              ": error: " + std::string(e.description()));
    return false;
  }
  return true;
}

// The [[row]] tables, each read in order, count set to how many there are;
// false when "row" is no list of tables and nothing was read.
bool ReadRows(const toml::table& top, const fs::path& base, Target target, Manifest& m, size_t& count,
              Reporter& report) {
  const toml::node* rows = top.get("row");
  const toml::array* list = rows ? rows->as_array() : nullptr;
  if (rows && (!list || !list->is_array_of_tables())) {
    report.Error(LineOf(*rows), "row: ", "must be [[row]] tables, one per package row");
    return false;
  }
  count = list ? list->size() : 0;
  // A short table is filled once its rows are known to be good.
  if (count > PackageRowCount)
    report.Error(LineOf(*list->get(PackageRowCount)), "",
                 "the package table has exactly " + std::to_string(PackageRowCount) +
                     " rows; the manifest gives " + std::to_string(count) +
                     " [[row]] tables; put fewer files in the package");
  if (count == 0)
    report.Error(0, "",
                 "the manifest gives no [[row]] tables; a package has 1 to " +
                     std::to_string(PackageRowCount) + " rows");
  for (size_t i = 0; i < count; ++i)
    ReadRow(*list->get(i)->as_table(), static_cast<int>(i) + 1, base, target, m, report);
  return true;
}

std::string RowLabel(const ManifestRow& r) {
  return "row " + std::to_string(r.Number) + " (" + (r.Kind == FileKind ? "file " : "dir ") + Quoted(r.Name) +
         ")";
}

// The rules that rows break together: names that clash, and the viewer the
// installer starts at its end.
void CheckAcrossRows(const Manifest& m, Reporter& report) {
  std::vector<RowKindAndName> kinds;
  for (const ManifestRow& r : m.Rows) kinds.push_back({r.Kind, r.Name});
  for (const RowClash& c : RowClashes(kinds)) {
    const ManifestRow& r = m.Rows[static_cast<size_t>(c.Row - 1)];
    report.Error(r, RowLabel(r) + ": ", c.Problem);
    if (c.Earlier > 0) {
      const ManifestRow& e = m.Rows[static_cast<size_t>(c.Earlier - 1)];
      report.Note(e, RowLabel(e) + " is here");
    }
  }
  if (ViewerRow(kinds) == 0)
    report.Warning(0, std::string("no directory row ") + Quoted(ViewerDirectory) + " followed by the file " +
                          Quoted(ViewerFile) + "; the installer ends by starting " +
                          Plain(ViewerPath).substr(1) + " in the " +
                          "destination and will find nothing to start");
}

// DOS runs any file it starts that does not begin with "MZ" as a .COM
// program, jumping into its first byte: a Linux viewer started by a DOS
// installer would crash the machine.
void CheckDosViewer(const Manifest& m, Reporter& report) {
  std::vector<RowKindAndName> kinds;
  for (const ManifestRow& r : m.Rows) kinds.push_back({r.Kind, r.Name});
  int viewer = ViewerRow(kinds);
  if (viewer == 0) return;
  const ManifestRow& r = m.Rows[static_cast<size_t>(viewer - 1)];
  if (r.IsCarried) return;
  char head[2] = {};
  int fd = open(r.Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  bool program = fd >= 0 && read(fd, head, 2) == 2 && head[0] == 'M' && head[1] == 'Z' && !r.Widen;
  if (fd >= 0) close(fd);
  if (!program)
    report.Error(r, RowLabel(r) + ": source: ",
                 Quoted(r.Source.string()) +
                     " is no DOS program (an .EXE begins with MZ), and DOS would run the viewer as a .COM "
                     "program and crash; give the DOS viewer, which 'qvx-pack new DIR --target dos' "
                     "writes to DIR/files/DOCS/QVX-INFO.EXE");
}

}  // namespace

Manifest ReadManifest(const std::string& file, int64_t imageSize, ManifestMessages& messages, Target target) {
  Manifest m;
  m.File = file;
  Reporter report(m.File, messages);

  std::vector<uint8_t> bytes;
  std::string problem;
  int64_t size = 0;
  if (!ReadWhole(file, LargestManifest, bytes, size, problem)) {
    if (problem.empty())
      problem = "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(LargestManifest) +
                " a manifest may hold";
    report.Error(0, "", "the manifest " + problem);
    return m;
  }
  return ReadManifestText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file,
                          imageSize, messages, target);
}

Manifest ReadManifestText(std::string_view text, const std::string& file, int64_t imageSize,
                          ManifestMessages& messages, Target target) {
  Manifest m;
  m.File = file;
  Reporter report(m.File, messages);
  toml::table top;
  if (!ParseManifest(text, file, top, messages, report)) return m;
  fs::path base = fs::path(file).parent_path();

  for (auto&& [key, value] : top) {
    if (key != "picture" && key != "release" && key != "row" && key != "compress")
      report.Error(LineOf(value), std::string(key.str()) + ": ",
                   "unknown field; a manifest holds picture, compress, [release] and [[row]] tables");
  }
  if (const toml::node* compress = top.get("compress")) {
    if (compress->is_boolean())
      m.Compress = **compress->as_boolean();
    else
      report.Error(LineOf(*compress), "compress: ", "must be true or false");
  }
  ReadPicture(top, base, m, report);
  ReadRelease(top, m, report);
  size_t count = 0;
  if (!ReadRows(top, base, target, m, count, report)) return m;
  m.GivenRows = count;
  CheckPackageRows(m, imageSize, target, m.Rows.size() == count, messages);
  return m;
}

void CheckPackageRows(Manifest& m, int64_t imageSize, Target target, bool allRead,
                      ManifestMessages& messages) {
  Reporter report(m.File, messages);
  PlaceRows(imageSize, m, report);
  // The rules across rows need every row.
  if (allRead) CheckAcrossRows(m, report);
  // The viewer's file is read only when all else holds.
  if (target == Target::Dos && allRead && messages.Errors.empty()) CheckDosViewer(m, report);
  if (!allRead || !messages.Errors.empty() || m.Rows.empty() || m.Rows.size() >= PackageRowCount) return;
  TableFill fill = FillTable(m.Rows);
  if (fill.Count == 0) {
    report.Error(0, "",
                 "the package table has " + std::to_string(PackageRowCount) + " rows and " +
                     std::to_string(m.Rows.size()) + (m.Rows.size() == 1 ? " is" : " are") +
                     " given, none a directory row; a short table is filled by entering a directory row "
                     "again, so give one (the file rows after it go into that directory) or all " +
                     std::to_string(PackageRowCount) + " rows");
    return;
  }
  m.FillFirst = fill.First;
  m.FillCount = fill.Count;
  m.FillNote = FillNote(fill, m.GivenRows);
}

}  // namespace qvx::pack
