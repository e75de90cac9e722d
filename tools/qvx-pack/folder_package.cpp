/*
 * Builds a manifest from a plain folder instead of from a written description. The folder is read
 * into groups, the first for its own files and one more for each folder in it; the viewer is
 * added, and the groups are then flattened into numbered rows. An entry with an empty Path stands
 * for the carried viewer through all these steps. Problems are gathered in the caller's messages
 * while the work goes on, so one run can report many of them.
 */
#include "tools/qvx-pack/folder_package.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/dos_names.h"
#include "tools/qvx-pack/carried_viewer.h"
#include "tools/qvx-pack/new_package.h"
#include "tools/qvx-pack/package_rules.h"

namespace qvx::pack {

namespace {

namespace fs = std::filesystem;

// Path is empty only for what AddViewer puts in, and the later steps test for that.
struct Entry {
  fs::path Path;
  std::string Name;
  // Its device and inode identify the file in IsOutput and again when the build opens it.
  struct stat Status {};  // of what the name leads to
  bool Link = false;
};

// One directory of the package; group 0 is the destination itself and gets no directory row.
struct Group {
  Entry Folder;  // no name for the folder itself
  std::vector<Entry> Files;
};

class FolderReport {
 public:
  explicit FolderReport(ManifestMessages& messages) : messages_(messages) {}
  void Error(const std::string& place, const std::string& text) {
    messages_.Errors.push_back(place + ": error: " + text);
  }
  void Warning(const std::string& place, const std::string& text) {
    messages_.Warnings.push_back(place + ": warning: " + text);
  }

 private:
  ManifestMessages& messages_;
};

// Names compared as DOS compares them, without regard to case.
bool SameName(const std::string& a, const char* b) {
  // The sizes must agree first, since equal reads as many characters of b as a has.
  return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return DosUpper(static_cast<uint8_t>(x)) == DosUpper(static_cast<uint8_t>(y));
         });
}

// A link the running user (or root) made, which the build follows.
bool OwnLink(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// The folder's entries, sorted by name, each looked up through links as the
// build will read it, links of other users refused; false when the folder
// cannot be listed.
bool ListFolder(const fs::path& folder, std::vector<Entry>& entries, FolderReport& report) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A failure while listing sets ec and ends the loop, so it is looked at once more behind it.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    Entry e;
    e.Path = it->path();
    e.Name = e.Path.filename().string();
    struct stat link {};
    // lstat describes the link itself, stat what it leads to. A link that leads nowhere fails in
    // stat and is reported; the other entries are still read.
    if (lstat(e.Path.c_str(), &link) != 0 || stat(e.Path.c_str(), &e.Status) != 0) {
      report.Error(e.Path.string(), std::string("cannot be read: ") + std::strerror(errno));
      continue;
    }
    e.Link = S_ISLNK(link.st_mode);
    if (e.Link && !OwnLink(link)) {
      std::error_code ignored;
      report.Error(e.Path.string(),
                   "is a link to " + fs::read_symlink(e.Path, ignored).string() + " that another user (" +
                       std::to_string(link.st_uid) +
                       ") made; qvx-pack follows only links of the user it runs as (or root's), so that a "
                       "folder others can write never makes it pack files it alone may read");
      continue;
    }
    entries.push_back(e);
  }
  if (ec) {
    report.Error(folder.string(), "cannot be read: " + ec.message());
    return false;
  }
  // The system lists a folder in no fixed order, and the order here becomes the order of the rows.
  // Names compare by bytes, so README comes before a.txt.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
  return true;
}

// Keeps an installer from an earlier build out of the new one when the output lies in the packed
// folder. Device and inode are compared rather than paths, so another spelling of the path or a
// link to the file is recognized too. An output that does not exist yet matches nothing.
bool IsOutput(const Entry& e, const std::string& output) {
  struct stat out {};
  return !output.empty() && stat(output.c_str(), &out) == 0 && out.st_dev == e.Status.st_dev &&
         out.st_ino == e.Status.st_ino;
}

// An earlier folder whose name is the same one to DOS, or none.
const Group* CaseTwin(const std::vector<Group>& groups, const std::string& name) {
  // Group 0 has no name, so the search begins behind it.
  for (size_t i = 1; i < groups.size(); ++i)
    if (SameName(groups[i].Folder.Name, name.c_str())) return &groups[i];
  return nullptr;
}

// The folder's files and its folders' files, as the groups of rows they
// become: the folder's own first, then one per folder in name order.
std::vector<Group> ReadGroups(const fs::path& folder, const std::string& output, FolderReport& report) {
  // Group 0 exists even when the folder cannot be listed, and the later steps count on it.
  std::vector<Group> groups(1);
  std::vector<Entry> top;
  if (!ListFolder(folder, top, report)) return groups;
  for (const Entry& e : top) {
    // A package folder that qvx-pack new wrote is built from its manifest.
    if (e.Name == "manifest.toml")
      report.Warning(e.Path.string(),
                     "packed as a file of the folder; to build the package it describes, "
                     "name it: qvx-pack build " +
                         e.Path.string() + " -o OUTPUT");
    if (S_ISREG(e.Status.st_mode)) {
      if (!IsOutput(e, output)) groups[0].Files.push_back(e);
    } else if (S_ISDIR(e.Status.st_mode)) {
      // On a host that tells case apart, DOCS and Docs can stand side by side. DOCS sorts first
      // and is kept, and Docs is reported.
      if (const Group* twin = CaseTwin(groups, e.Name)) {
        report.Error(e.Path.string(),
                     "the folder " + twin->Folder.Path.string() +
                         " gives the same directory, and DOS names do not differ in case: the "
                         "files of both would land in one directory");
        continue;
      }
      Group g;
      g.Folder = e;
      std::vector<Entry> inside;
      // A failed listing has already been reported, and the folder still gets its group with
      // whatever was read before.
      ListFolder(e.Path, inside, report);
      for (const Entry& f : inside) {
        // The status was read through links, so a link to a folder is refused here as well.
        if (S_ISDIR(f.Status.st_mode))
          report.Error(f.Path.string(),
                       "is a folder inside a folder; the installer makes directories only directly below "
                       "the destination");
        else if (!S_ISREG(f.Status.st_mode))
          report.Error(f.Path.string(), "is not a regular file");
        else if (!IsOutput(f, output))
          g.Files.push_back(f);
      }
      groups.push_back(g);
    } else {
      report.Error(e.Path.string(), "is not a regular file or a folder");
    }
  }
  return groups;
}

ManifestRow FileRow(const Entry& e) {
  ManifestRow r;
  r.Kind = FileKind;
  r.Name = e.Name;
  r.Source = e.Path;
  r.Place = e.Path.string();
  // Both sizes are equal because a folder's files are stored as they are, not widened. The build
  // later holds the source to this size and stops if the file grew or shrank.
  r.SourceSize = r.StoredSize = e.Status.st_size;
  // These four fields let OpenSource refuse a file that was exchanged after the listing. One that
  // was no link now must not be a link then, and device and inode must still match.
  r.Listed = true;
  r.ListedThroughLink = e.Link;
  r.ListedDevice = e.Status.st_dev;
  r.ListedInode = e.Status.st_ino;
  return r;
}

// The viewer the installer starts at its end goes last into DOCS, unless the
// folder gives one of its own.
void AddViewer(std::vector<Group>& groups) {
  Group* docs = nullptr;
  for (size_t i = 1; i < groups.size(); ++i)
    if (SameName(groups[i].Folder.Name, ViewerDirectory)) docs = &groups[i];
  // A viewer in the folder's own DOCS wins, in whatever case its name is written.
  if (docs)
    for (const Entry& f : docs->Files)
      if (SameName(f.Name, ViewerFile)) return;
  if (!docs) {
    groups.push_back({});
    // The address is taken after push_back, which may move the groups to new memory.
    docs = &groups.back();
    docs->Folder.Name = ViewerDirectory;
  }
  // Path stays empty, which tells MakeRows to take the bytes from CarriedViewer.
  Entry viewer;
  viewer.Name = ViewerFile;
  docs->Files.push_back(viewer);
}

std::string LoginName() {
  const passwd* user = getpwuid(getuid());
  std::string name;
  // Spaces, control characters and bytes outside ASCII are dropped, and the capacity counts only
  // the characters kept. A user without a passwd entry gives an empty name here and so gets the
  // fallback.
  for (const char* c = user ? user->pw_name : ""; *c && name.size() < ReleaserCapacity; ++c)
    if (*c > ' ' && *c < 127) name += static_cast<char>(DosUpper(static_cast<uint8_t>(*c)));
  return name.empty() ? "QVX" : name;
}

// The day and time of the newest file of the package, so that the same
// files give the same installer.
void NewestTime(const std::vector<Group>& groups, std::string& date, std::string& time) {
  std::time_t newest = 0;
  for (const Group& g : groups)
    for (const Entry& f : g.Files)
      if (!f.Path.empty()) newest = std::max(newest, f.Status.st_mtime);
  // Reached when the viewer is the only file, as it has no time of its own.
  if (newest == 0) newest = std::time(nullptr);
  std::tm local{};
  localtime_r(&newest, &local);
  // The longer of the two texts, such as 03-09-24, takes 8 characters and the closing zero.
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%y", &local);
  date = text;
  std::strftime(text, sizeof text, "%H:%M", &local);
  time = text;
}

void ReadRelease(const FolderOptions& options, const std::vector<Group>& groups, Manifest& m,
                 FolderReport& report) {
  NewestTime(groups, m.Date, m.Time);
  m.Releaser = options.Releaser.value_or(LoginName());
  // Each option replaces only its own value, so --time alone keeps the newest file's date.
  if (options.Date) m.Date = *options.Date;
  if (options.Time) m.Time = *options.Time;
  struct Field {
    const char* Option;
    const std::string& Value;
    int Capacity;
  };
  // Bound to the final values, so a derived releaser or date is checked just like a given one.
  const Field fields[] = {{"--releaser", m.Releaser, ReleaserCapacity},
                          {"--date", m.Date, DateCapacity},
                          {"--time", m.Time, TimeCapacity}};
  for (const Field& f : fields)
    if (std::string problem = ReleaseTextProblem(f.Value, f.Capacity); !problem.empty())
      report.Error(std::string("qvx-pack build ") + f.Option, problem);
}

// The rows of the groups, each name checked as the manifest's are.
void MakeRows(const std::vector<Group>& groups, Target target, Manifest& m, FolderReport& report) {
  // Reports at most one problem for a row, since each check runs only if those before it found
  // nothing. The row is added even then, which keeps the numbers in step with the positions and
  // lets the remaining rows be checked too.
  auto add = [&](ManifestRow r) {
    std::string problem = ItemNameProblem(r.Name);
    if (problem.empty() && target == Target::Dos) problem = DosNameProblem(r.Name);
    if (problem.empty() && r.Kind == FileKind && r.Name.back() == WidenedMark)
      problem =
          "the name ends in \"_\", and the installer would convert the file as one stored widened; "
          "rename it, or pack it with a manifest and widen = true";
    // InstallerImage stores the size in a signed 32-bit field, whose largest value is this limit.
    if (problem.empty() && r.StoredSize > INT32_MAX)
      problem = "is " + std::to_string(r.StoredSize) + " bytes; an item holds at most 2147483647";
    if (!problem.empty()) report.Error(r.Place, problem);
    r.Number = static_cast<int>(m.Rows.size()) + 1;
    m.Rows.push_back(r);
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    if (i > 0) {
      ManifestRow dir;
      dir.Kind = DirectoryKind;
      dir.Name = g.Folder.Name;
      // A DOCS group made by AddViewer has no path on the disk, so its problems are reported
      // against the packed folder.
      dir.Place = g.Folder.Path.empty() ? m.File : g.Folder.Path.string();
      add(dir);
    }
    for (const Entry& f : g.Files) {
      if (!f.Path.empty()) {
        add(FileRow(f));
        continue;
      }
      ManifestRow viewer;
      viewer.Kind = FileKind;
      viewer.Name = f.Name;
      viewer.IsCarried = true;
      viewer.Carried = CarriedViewer(target);
      viewer.SourceSize = viewer.StoredSize = static_cast<int64_t>(viewer.Carried.size());
      viewer.Place = m.File + " (the viewer qvx-pack adds)";
      add(viewer);
    }
  }
}

}  // namespace

// The manifest comes back even when errors were found, so only the messages tell whether it can be
// built.
Manifest ReadFolder(const std::string& folder, const FolderOptions& options, int64_t imageSize,
                    ManifestMessages& messages, Target target) {
  Manifest m;
  m.File = folder;
  FolderReport report(messages);
  // The picture names the package after its folder, whatever way the folder
  // was given ("." or with a slash behind).
  std::error_code ec;
  // In /work/GAME the folder "." becomes /work/GAME, and the picture is made for GAME. m.File
  // keeps the spelling that was given, for the messages.
  fs::path whole = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  std::array<uint8_t, ScreenPictureBytes> picture = FolderPicture(whole.filename().string());
  m.Picture.assign(picture.begin(), picture.end());

  std::vector<Group> groups = ReadGroups(folder, options.Output, report);
  // Must come before MakeRows, or the viewer would get no row and be missing from the count below.
  AddViewer(groups);
  ReadRelease(options, groups, m, report);
  MakeRows(groups, target, m, report);
  m.GivenRows = m.Rows.size();
  // InstallerImage fills no more than PackageRowCount rows of the table, so a longer list ends
  // here with its own message and skips the checks below.
  if (m.Rows.size() > PackageRowCount) {
    int directories = 0;
    for (const ManifestRow& r : m.Rows) directories += r.Kind == DirectoryKind;
    int files = static_cast<int>(m.Rows.size()) - directories;
    report.Error(folder, "the package needs " + std::to_string(m.Rows.size()) + " rows (" +
                             std::to_string(files) + " files and " + std::to_string(directories) +
                             (directories == 1 ? " directory" : " directories") +
                             ", the viewer included), and the package table has " +
                             std::to_string(PackageRowCount) + "; pack fewer files or folders");
    return m;
  }
  CheckPackageRows(m, imageSize, target, true, messages);
  return m;
}

}  // namespace qvx::pack
