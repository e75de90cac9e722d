#include "tools/qvx-pack/build_installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "installer/package/package_description.h"
#include "tools/qvx-pack/installer_image.h"
#include "tools/qvx-pack/package_rules.h"
#include "tools/qvx-pack/payload_writer.h"

namespace qvx::pack {

namespace {

constexpr size_t CopyBlock = 1 << 20;

// The temporary file being written, removed by the signal handler when the
// run is interrupted, so that no half-written file stays beside the output.
char PendingTemporary[4096];

void RemovePendingTemporary(int signal) {
  if (PendingTemporary[0]) unlink(PendingTemporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchSignals(bool on) {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, on ? RemovePendingTemporary : SIG_DFL);
}

// A folder's file that another file, or a link, took the place of after the
// folder was listed: the build reads only what was listed and checked.
std::string ChangedSource(const std::string& name) {
  return name +
         " is no longer the file that was listed (another file or a link took its place); run "
         "the build again";
}

// The row's source opened for reading, or -1 with the problem set; a
// folder's file must still be the one that was listed.
int OpenSource(const ManifestRow& row, std::string& problem) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (row.Listed && !row.ListedThroughLink) flags |= O_NOFOLLOW;
  int in = open(row.Source.c_str(), flags);
  if (in < 0) {
    problem = errno == ELOOP && row.Listed
                  ? ChangedSource(row.Source.string())
                  : "cannot read " + row.Source.string() + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (row.Listed && (fstat(in, &st) != 0 || st.st_dev != row.ListedDevice || st.st_ino != row.ListedInode)) {
    close(in);
    problem = ChangedSource(row.Source.string());
    return -1;
  }
  return in;
}

// Appends the source's bytes, each as a 16-bit word, low byte first, when
// widened, and takes them into the payload's checksum. The source must still
// hold exactly the bytes that were measured.
std::string AppendSource(PayloadWriter& out, const ManifestRow& row, std::vector<uint8_t>& buffer,
                         std::vector<uint8_t>& wide) {
  std::string name = row.Source.string();
  std::string problem;
  int in = OpenSource(row, problem);
  if (in < 0) return problem;
  int64_t left = row.SourceSize;
  while (problem.empty()) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot read " + name + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    if (n > left) {
      problem = name + " grew while it was packed; run the build again";
      break;
    }
    left -= n;
    const uint8_t* bytes = buffer.data();
    size_t size = static_cast<size_t>(n);
    if (row.Widen) {
      for (size_t i = 0; i < size; ++i) {
        wide[2 * i] = buffer[i];
        wide[2 * i + 1] = 0;
      }
      bytes = wide.data();
      size *= 2;
    }
    if (!out.Write(bytes, size)) problem = std::string("write failed: ") + std::strerror(errno);
  }
  if (problem.empty() && left > 0) problem = name + " shrank while it was packed; run the build again";
  close(in);
  return problem;
}

// Appends a file row's bytes: those qvx-pack carries, or its source's.
std::string AppendRow(PayloadWriter& out, const ManifestRow& row, std::vector<uint8_t>& buffer,
                      std::vector<uint8_t>& wide) {
  if (!row.IsCarried) return AppendSource(out, row, buffer, wide);
  if (!out.Write(row.Carried.data(), row.Carried.size()))
    return std::string("write failed: ") + std::strerror(errno);
  return {};
}

}  // namespace

std::vector<uint8_t> InstallerImage(std::span<const uint8_t> bareProgram, const Manifest& m,
                                    std::string& problem) {
  std::optional<size_t> at = FindPackageBlock(bareProgram);
  if (!at) {
    problem = "the installer program carries no package description block";
    return {};
  }
  if (FindPackageBlock(bareProgram, *at + 1)) {
    problem = "the installer program holds the block's signature twice";
    return {};
  }
  std::vector<uint8_t> image(bareProgram.begin(), bareProgram.end());
  auto* block = reinterpret_cast<PackageBlock*>(image.data() + *at);

  for (size_t i = 0; i < m.Rows.size() && i < PackageRowCount; ++i) {
    const ManifestRow& r = m.Rows[i];
    PackageEntry e;
    e.ItemName.Assign(reinterpret_cast<const uint8_t*>(r.Name.data()), static_cast<int>(r.Name.size()));
    e.Kind = r.Kind;
    e.DataOffset = r.Kind == FileKind ? static_cast<int32_t>(r.Offset) : 0;
    e.DataSize = r.Kind == FileKind ? static_cast<int32_t>(r.StoredSize) : 0;
    EncodeEntry(e, block->Table[i]);
  }
  ReleaseInfoRecord release;
  release.ReleaserName = ScrambleReleaser(m.Releaser);
  release.ReleaseTime.Assign(m.Time.c_str());
  release.ReleaseDate.Assign(m.Date.c_str());
  EncodeReleaseInfo(release, block->Release);
  std::memcpy(block->ScreenPicture, m.Picture.data(), sizeof block->ScreenPicture);
  EncodeInt32(static_cast<int32_t>(image.size()), block->PayloadOffset);
  // The checksum follows once the payload is written (WriteInstaller).
  int64_t payload = 0;
  for (const ManifestRow& r : m.Rows)
    if (r.Kind == FileKind) payload += r.StoredSize;
  EncodeInt32(static_cast<int32_t>(payload), block->PayloadLength);
  block->PayloadCoding[0] = m.Compress ? DeflatePayload : RawPayload;
  return image;
}

std::string WriteInstaller(const std::vector<uint8_t>& image, const Manifest& m, const std::string& output) {
  namespace fs = std::filesystem;
  fs::path target(output);
  fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  if (pattern.size() >= sizeof PendingTemporary) return "the output's path is too long";

  std::strcpy(PendingTemporary, pattern.c_str());
  WatchSignals(true);
  int out = mkstemp(PendingTemporary);
  if (out < 0) {
    int error = errno;
    PendingTemporary[0] = 0;
    WatchSignals(false);
    return "cannot create a file in " + directory.string() + ": " + std::strerror(error);
  }

  std::string problem;
  if (!WriteAll(out, image.data(), image.size()))
    problem = std::string("write failed: ") + std::strerror(errno);
  std::vector<uint8_t> buffer(CopyBlock);
  std::vector<uint8_t> wide(2 * CopyBlock);
  PayloadWriter payload(out, m.Compress);
  for (const ManifestRow& r : m.Rows) {
    if (!problem.empty()) break;
    if (r.Kind == FileKind) problem = AppendRow(payload, r, buffer, wide);
  }
  if (problem.empty() && !payload.Finish()) problem = std::string("write failed: ") + std::strerror(errno);
  // The checksum of the files' bytes, and how many bytes were appended,
  // which compression knows only now, go into the block's fields.
  if (std::optional<size_t> at = FindPackageBlock(image); problem.empty() && at) {
    uint8_t fields[8];
    EncodeInt32(static_cast<int32_t>(payload.Appended()), fields);
    EncodeInt32(static_cast<int32_t>(payload.Crc()), fields + 4);
    static_assert(offsetof(PackageBlock, PayloadCrc) == offsetof(PackageBlock, PayloadLength) + 4);
    auto where = static_cast<off_t>(*at + offsetof(PackageBlock, PayloadLength));
    if (pwrite(out, fields, sizeof fields, where) != static_cast<ssize_t>(sizeof fields))
      problem = std::string("write failed: ") + std::strerror(errno);
  }
  // The data must be on the disk before the name points at it, or a crash
  // could leave a complete-looking installer with missing bytes.
  if (problem.empty() && fsync(out) != 0) problem = std::string("write failed: ") + std::strerror(errno);
  if (problem.empty() && fchmod(out, 0755) != 0)
    problem = std::string("cannot mark it executable: ") + std::strerror(errno);
  if (close(out) != 0 && problem.empty()) problem = std::string("write failed: ") + std::strerror(errno);
  if (problem.empty() && rename(PendingTemporary, output.c_str()) != 0)
    problem = "cannot replace " + output + ": " + std::strerror(errno);
  if (!problem.empty()) unlink(PendingTemporary);
  PendingTemporary[0] = 0;
  WatchSignals(false);
  return problem;
}

}  // namespace qvx::pack
