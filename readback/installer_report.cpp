/*
 * Reports on a finished installer, as a listing of its contents or as a run of seven checks.
 * ListInstaller and CheckInstaller reset LostWrite, then List or Check has Load map the file and
 * decode its block into an Installer, which the printing code and the checks only read. Each check
 * owns a Rule that writes findings as they come and yields true on failure. Output passes through
 * Write, which keeps the first error in LostWrite, and Reported turns it into exit code 1.
 * LostWrite and the decoder's static buffers are shared, so reports must not run concurrently.
 */
#include "readback/installer_report.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "inflate/inflate.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/message_line.h"
#include "readback/dos_item_names.h"
#include "readback/installer_file.h"
#include "readback/package_checks.h"
#include "readback/picture_checks.h"

namespace qvx::readback {

namespace {

// Must equal the number of checks in Check: a smaller value does not compile, and a larger one
// would count absent checks as passed in the summary.
constexpr int RuleCount = 7;
constexpr int LineMax = 2048;

// The first error of a write that fell short, 0 while every byte went out:
// a report that its reader did not get must not end as if it had.
int LostWrite = 0;

// A write may take only part of the bytes, so the loop goes on from where it stopped; one
// interrupted by a signal is tried again.
void Write(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t done = write(fd, text, static_cast<size_t>(length));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A write that takes nothing sets no errno, so ENOSPC stands for it. A later error does not
      // replace the first.
      if (LostWrite == 0) LostWrite = done == 0 ? ENOSPC : errno;
      return;
    }
    text += done;
    length -= static_cast<int>(done);
  }
}

// Writes one line of printf's form behind a prefix; a line too long for the
// buffer is cut, its newline kept.
void WriteLine(int fd, const char* prefix, const char* format, va_list arguments) {
  char line[LineMax];
  int n = std::snprintf(line, sizeof line, "%s", prefix);
  int more = std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n), format, arguments);
  // vsnprintf returns the length the whole text would have had. With a prefix of 10 and 3000 more,
  // n becomes 2046, the newline goes to that index and 2047 bytes are written. A negative result
  // leaves just the prefix.
  n = more < 0 ? n : n + more < LineMax - 1 ? n + more : LineMax - 2;
  line[n++] = '\n';
  Write(fd, line, n);
}

[[gnu::format(printf, 2, 3)]] void Say(int fd, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(fd, "", format, arguments);
  va_end(arguments);
}

const char* Plural(int64_t n) { return n == 1 ? "" : "s"; }

// A text in AddQuoted's form, ready for %s.
class Quoted {
 public:
  Quoted(const uint8_t* text, size_t length) {
    MessageLine line;
    AddQuoted(line, text, length);
    // One place is kept back for the terminating zero, so a text too long for Chars is cut.
    int n =
        line.Size() < static_cast<int>(sizeof Chars) - 1 ? line.Size() : static_cast<int>(sizeof Chars) - 1;
    for (int i = 0; i < n; ++i) Chars[i] = line.Chars()[i];
    Chars[n] = '\0';
  }
  template <int N>
  explicit Quoted(const Text<N>& text) : Quoted(text.Chars, static_cast<size_t>(text.Size())) {}
  const char* Text() const { return Chars; }
  // Without the quotes, as the list's table shows a name.
  const char* Inside() {
    size_t n = 0;
    while (Chars[n]) ++n;
    // Changes the buffer: the closing quote becomes the terminating zero and the returned pointer
    // skips the opening one, so Text no longer gives the quoted form afterwards.
    Chars[n - 1] = '\0';
    return Chars + 1;
  }

 private:
  // Four characters for each of 255 bytes, two quotes and the terminating zero.
  char Chars[4 * 255 + 3];
};

// An installer as Load leaves it. Bytes and Block point into the mapping that File owns, so they
// are valid just as long as this object. Numbers are kept as the block states them, even
// impossible ones, for the checks to report.
struct Installer {
  MappedFile File;
  const uint8_t* Bytes = nullptr;
  const PackageBlock* Block = nullptr;
  PackageEntry Rows[PackageRowCount];
  RowName Names[PackageRowCount];
  ReleaseInfoRecord Release;
  int64_t PayloadOffset = 0;
  int64_t Size = 0;
  int64_t StoredLength = 0;  // what the build wrote into the block
  uint32_t StoredCrc = 0;
  uint8_t Form = RawPayload;
  bool Dos = false;  // a DOS .EXE, which begins with MZ
};

bool Load(const char* shown, const char* path, const ReportSetting& setting, Installer& in) {
  MessageLine problem;
  if (!in.File.Open(path, problem)) {
    Say(setting.Err, "%s: error: cannot read %s: %.*s", setting.Program, shown, problem.Size(),
        problem.Chars());
    return false;
  }
  std::optional<size_t> at = FindPackageBlock(in.File.Bytes(), setting.Signature);
  if (!at) {
    Say(setting.Err, "%s: error: %s is no QVX installer: it carries no package description block",
        setting.Program, shown);
    return false;
  }
  in.Bytes = in.File.Bytes().data();
  in.Block = reinterpret_cast<const PackageBlock*>(in.Bytes + *at);
  for (int i = 0; i < PackageRowCount; ++i) {
    in.Rows[i] = DecodeEntry(in.Block->Table[i]);
    const PackageEntry& e = in.Rows[i];
    in.Names[i] = {e.Kind, e.ItemName.Chars, static_cast<size_t>(e.ItemName.Size())};
  }
  in.Release = DecodeReleaseInfo(in.Block->Release);
  // Stays signed, unlike the length below: a damaged block may give a negative offset, which
  // StoredBytes, PayloadFiles and CheckPayloadOffset test for.
  in.PayloadOffset = DecodeInt32(in.Block->PayloadOffset);
  in.Size = static_cast<int64_t>(in.File.Bytes().size());
  // The step through uint32_t makes a length with its top bit set a large count and not a negative
  // one: FFFFFFFFh becomes 4294967295.
  in.StoredLength = static_cast<uint32_t>(DecodeInt32(in.Block->PayloadLength));
  in.StoredCrc = static_cast<uint32_t>(DecodeInt32(in.Block->PayloadCrc));
  in.Form = in.Block->PayloadCoding[0];
  // Also decides whether CheckName applies the DOS name rules and which header CheckPayloadOffset
  // reads.
  in.Dos = MzImageEnd(in.File.Bytes()).has_value();
  return true;
}

// Negative sizes are left out, as CheckTable leaves them out of its running offset; the sum is 64
// bits wide because the rows together may pass 2147483647.
int64_t SumOfSizes(const Installer& in) {
  int64_t sum = 0;
  for (const PackageEntry& e : in.Rows)
    if (e.Kind == FileKind && e.DataSize > 0) sum += e.DataSize;
  return sum;
}

// Counts to the end of the file, whatever length the block states; negative when the offset lies
// past the end.
int64_t PayloadBytes(const Installer& in) { return in.Size - in.PayloadOffset; }

// The stored bytes the build wrote, or as many as the file still holds.
int64_t StoredBytes(const Installer& in) {
  // An offset outside the file leaves nothing to read. Otherwise the smaller count holds: with a
  // stated length of 1000, 900 bytes behind the offset give 900, and 1200 give 1000.
  if (in.PayloadOffset < 0 || in.PayloadOffset > in.Size) return 0;
  return PayloadBytes(in) < in.StoredLength ? PayloadBytes(in) : in.StoredLength;
}

// The files' bytes as the installer sees them: the stored bytes, or what
// they decode to, with their checksum.
struct FilesBytes {
  int64_t Length = 0;
  uint32_t Crc = 0;
  // Stays Inflated for a payload that is not decoded, so List can test it whatever the form.
  InflateResult Result = Inflated;
  int64_t Read = 0;  // stored bytes the decoder took
};

// The decoder's input, already complete in memory: Next moves towards End, Start stays behind for
// counting the bytes taken, and More returns false because there is nothing to refill from.
struct MemoryInput {
  const uint8_t* Next;
  const uint8_t* End;
  const uint8_t* Start;
  bool More() { return false; }
};

// The decoder's output: the decoded bytes are not kept, only added to the running checksum and
// length. Files refers to the caller's result, which must outlive this object.
struct ChecksumOutput {
  ChecksumFunction Checksum;
  FilesBytes& Files;
  bool Write(const InflateWindow& window, uint32_t n) {
    Files.Crc = Checksum(Files.Crc, window.Bytes, n);
    Files.Length += n;
    return true;
  }
};

// Computes length and checksum of the files' bytes. A deflate payload is decoded and the checksum
// covers what comes out; any other form, an unknown one included, is taken as it stands.
FilesBytes PayloadFiles(const Installer& in, const ReportSetting& setting) {
  FilesBytes files;
  // An offset outside the file is replaced by 0, so that no pointer is formed beyond the mapping.
  // StoredBytes gives 0 for the same offsets, so nothing is read from there.
  const uint8_t* start =
      in.Bytes + (in.PayloadOffset < 0 || in.PayloadOffset > in.Size ? 0 : in.PayloadOffset);
  int64_t stored = StoredBytes(in);
  if (in.Form != DeflatePayload) {
    files.Length = stored;
    files.Crc = setting.Checksum(0, start, static_cast<size_t>(stored));
    return files;
  }
  // As the installer decodes it: an empty payload is no stream, and the
  // files' sizes bound what may come out.
  if (stored == 0) return files;
  // Capped so that the cast below loses nothing: rows of 2000000000 and 1000000000 bytes give a
  // bound of 2147483647.
  int64_t total = SumOfSizes(in) < INT32_MAX ? SumOfSizes(in) : INT32_MAX;
  MemoryInput input{start, start + stored, start};
  ChecksumOutput output{setting.Checksum, files};
  // Static, so they take no stack and are used again by the next call; two decodes must not
  // overlap.
  static InflateWindow window;
  static InflateCodes codes;
  files.Result = Inflate(input, window, output, codes, static_cast<uint32_t>(total));
  // Tells CheckPayload how far the decoder came, which places the damage it reports.
  files.Read = input.Next - input.Start;
  return files;
}

// "raw" or "deflate", as the list and the check name the payload's form.
const char* FormName(uint8_t form) {
  return form == RawPayload ? "raw" : form == DeflatePayload ? "deflate" : "unknown";
}

// "row 3 (file "WHATSNEW.TXT")", ready for %s.
class RowLabel {
 public:
  RowLabel(int row, const PackageEntry& e) {
    const char* kind = e.Kind == DirectoryKind ? "dir " : e.Kind == FileKind ? "file " : "";
    // The temporary Quoted lives until the end of this statement, long enough for its text to be
    // copied into Chars.
    std::snprintf(Chars, sizeof Chars, "row %d (%s%s)", row, kind, Quoted(e.ItemName).Text());
  }
  const char* Text() const { return Chars; }

 private:
  char Chars[4 * 255 + 32];
};

// One rule of the check: each finding is written at once as a FAIL line; a
// rule without findings ends with its ok line and summary.
class Rule {
 public:
  Rule(const char* title, int out) : Out(out) { std::snprintf(Title, sizeof Title, "%s: ", title); }
  [[gnu::format(printf, 2, 3)]] void Fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    WriteFinding("FAIL  ", format, arguments);
    va_end(arguments);
    ++Failures;
  }
  // Writes the summary when nothing failed; true when something did.
  [[gnu::format(printf, 2, 3)]] bool End(const char* format, ...) {
    // The findings are already written, so the summary is left out and the check returns true for
    // failed.
    if (Failures > 0) return true;
    va_list arguments;
    va_start(arguments, format);
    WriteFinding("ok    ", format, arguments);
    va_end(arguments);
    return false;
  }

 private:
  void WriteFinding(const char* mark, const char* format, va_list arguments) {
    // Room for the mark of 6 characters and a Title of at most 39, with its terminating zero.
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%s%s", mark, Title);
    WriteLine(Out, prefix, format, arguments);
  }

  char Title[40];
  int Out;
  int Failures = 0;
};

void CheckName(const Installer& in, int i, Rule& rule) {
  const uint8_t* raw = in.Block->Table[i];
  RowLabel label(i + 1, in.Rows[i]);
  const Text<ItemNameCapacity>& name = in.Rows[i].ItemName;
  // Read from the stored row, so that an overlong length is reported as it was written.
  if (raw[0] > ItemNameCapacity)
    rule.Fail("%s: name length %d is over %d", label.Text(), raw[0], ItemNameCapacity);
  MessageLine problem;
  // The DOS rules are asked only when the general ones find nothing, so a name gets at most one of
  // the two reasons.
  if (ItemNameProblem(name.Chars, static_cast<size_t>(name.Size()), problem) ||
      (in.Dos && DosNameProblem(name.Chars, static_cast<size_t>(name.Size()), problem)))
    rule.Fail("%s: %.*s", label.Text(), problem.Size(), problem.Chars());
  // The bytes behind the name must be zero: with a length of 5 the test starts at byte 6. An
  // overlong length leaves no unused bytes, so the loop does not run, and the first nonzero byte
  // ends it with one finding for the row.
  for (int b = 1 + raw[0]; b < ItemNameBytes && raw[0] <= ItemNameCapacity; ++b) {
    if (raw[b] == 0) continue;
    rule.Fail("%s: the name's unused bytes are not zero", label.Text());
    break;
  }
}

// What the callback in CheckTable needs. It captures nothing, so both references reach it through
// the void pointer.
struct ClashContext {
  const Installer& In;
  Rule& Report;
};

bool CheckTable(const Installer& in, int out) {
  Rule rule("package table", out);
  // Where the next file's data must begin: files of 100, 0 and 50 bytes belong at offsets 0, 100
  // and 100, and directories take no part. Being 64 bits wide, it can pass 2147483647 and be
  // reported after the loop.
  int64_t offset = 0;
  int files = 0;
  for (int i = 0; i < PackageRowCount; ++i) {
    const PackageEntry& e = in.Rows[i];
    RowLabel label(i + 1, e);
    if (e.Kind != FileKind && e.Kind != DirectoryKind) {
      rule.Fail("%s: kind %d is neither 1 (file) nor 0 (directory)", label.Text(), e.Kind);
      // The tests below depend on the kind, so a row of unknown kind is left at this finding.
      continue;
    }
    CheckName(in, i, rule);
    if (e.Kind == DirectoryKind) {
      if (e.DataSize != 0 || e.DataOffset != 0)
        rule.Fail("%s: a directory row has offset 0 and size 0, not %d and %d", label.Text(), e.DataOffset,
                  e.DataSize);
      continue;
    }
    ++files;
    if (e.DataSize < 0) rule.Fail("%s: negative size %d", label.Text(), e.DataSize);
    if (e.DataOffset != offset)
      rule.Fail("%s: offset %d is not %" PRId64 ", the sum of the sizes before it", label.Text(),
                e.DataOffset, offset);
    // Moves on by the size, not from the row's own offset, so one misplaced row does not make the
    // rows behind it fail too.
    if (e.DataSize > 0) offset += e.DataSize;
  }
  if (offset > INT32_MAX) rule.Fail("the sizes add up to more than 2147483647 bytes");
  ClashContext clashes{in, rule};
  FindRowClashes(
      in.Names, PackageRowCount,
      [](void* context, int row, int, const MessageLine& problem) {
        auto& c = *static_cast<ClashContext*>(context);
        // Rows are numbered from 1 here, hence the row - 1.
        c.Report.Fail("%s: %.*s", RowLabel(row, c.In.Rows[row - 1]).Text(), problem.Size(), problem.Chars());
      },
      &clashes);
  // Exact whenever it is printed: a row of unknown kind has failed the rule, and then End writes
  // no summary.
  int directories = PackageRowCount - files;
  return rule.End("%d rows, %d file%s and %d director%s; each offset the sum of the sizes before it",
                  PackageRowCount, files, Plural(files), directories, directories == 1 ? "y" : "ies");
}

// A release text's problem as a finding: "time: ..." or "releaser: decoded, ...".
template <int N>
void CheckReleaseText(Rule& rule, const char* field, const Text<N>& text, int capacity, const char* before,
                      const char* after) {
  MessageLine problem;
  if (ReleaseTextProblem(text.Chars, static_cast<size_t>(text.Size()), capacity, problem))
    rule.Fail("%s: %s%.*s%s", field, before, problem.Size(), problem.Chars(), after);
}

bool CheckRelease(const Installer& in, int out) {
  Rule rule("release information", out);
  const uint8_t* raw = in.Block->Release;
  struct Field {
    const char* Name;
    uint8_t Length;
    int Capacity;
  };
  // The lengths come from the stored bytes and not from the decoded texts, so the finding shows
  // the value in the block.
  const Field fields[] = {{"releaser", raw[0], ReleaserCapacity},
                          {"time", raw[ReleaseTimeAt], TimeCapacity},
                          {"date", raw[ReleaseDateAt], DateCapacity}};
  for (const Field& f : fields)
    if (f.Length > f.Capacity) rule.Fail("%s: stored length %d is over %d", f.Name, f.Length, f.Capacity);
  if (raw[0] != ReleaserCapacity)
    rule.Fail("releaser: stored length %d; a scrambled name is stored with its full length %d", raw[0],
              ReleaserCapacity);
  Text<ReleaserCapacity> releaser = DecodeReleaserName(in.Release.ReleaserName);
  // A code 0 inside the decoded name gets a finding of its own; the general text check runs only
  // on a name without one.
  bool inner0 = false;
  for (int i = 0; i < releaser.Size(); ++i) inner0 = inner0 || releaser[i] == 0;
  if (inner0)
    rule.Fail("releaser: the decoded name %s holds code 0 before its end", Quoted(releaser).Text());
  else
    CheckReleaseText(rule, "releaser", releaser, ReleaserCapacity, "decoded, ", "; is it stored scrambled?");
  CheckReleaseText(rule, "time", in.Release.ReleaseTime, TimeCapacity, "", "");
  CheckReleaseText(rule, "date", in.Release.ReleaseDate, DateCapacity, "", "");
  return rule.End("releaser %s (stored scrambled), date %s, time %s", Quoted(releaser).Text(),
                  Quoted(in.Release.ReleaseDate).Text(), Quoted(in.Release.ReleaseTime).Text());
}

bool CheckPayloadOffset(const Installer& in, int out) {
  Rule rule("payload offset", out);
  // Worked out from the program's own headers, so it is independent of the offset stored in the
  // block that it is compared with.
  std::optional<uint64_t> end = in.Dos ? MzImageEnd(in.File.Bytes()) : ElfImageEnd(in.File.Bytes());
  if (!end)
    rule.Fail(
        "the program is neither a 64-bit ELF executable nor a DOS .EXE, so where its image ends is "
        "unknown");
  else if (static_cast<uint64_t>(in.PayloadOffset) != *end)
    rule.Fail("%" PRId64 " is not %" PRIu64 ", the size of the program image", in.PayloadOffset, *end);
  // Tested apart from the comparison, so it is reported even when the image end is unknown. A
  // negative offset fails there as well, since its cast to uint64_t exceeds the file size that
  // bounds the image end.
  if (in.PayloadOffset < 0 || in.PayloadOffset > in.Size)
    rule.Fail("%" PRId64 " lies outside the file's %" PRId64 " byte%s", in.PayloadOffset, in.Size,
              Plural(in.Size));
  return rule.End("%" PRId64 ", where the program image ends", in.PayloadOffset);
}

bool CheckPayload(const Installer& in, const ReportSetting& setting) {
  int out = setting.Out;
  Rule rule("payload", out);
  int64_t payload = PayloadBytes(in);
  int64_t sum = SumOfSizes(in);
  if (in.Size > LargestInstaller)
    rule.Fail("the installer's %" PRId64 " bytes pass 2147483647, more than it can read", in.Size);
  if (in.Form != RawPayload && in.Form != DeflatePayload)
    rule.Fail("form %d is neither 0 (raw) nor 1 (deflate)", in.Form);
  // The order of the tests picks the most direct cause: a file cut short, then a stream that ends
  // early, then damage, and last a full decode of the wrong length. A cut file could fail the
  // later tests too, but gets just the first finding.
  if (in.Form == DeflatePayload) {
    FilesBytes files = PayloadFiles(in, setting);
    if (payload < in.StoredLength)
      rule.Fail("%" PRId64 " stored byte%s, fewer than the %" PRId64
                " the build wrote: the installer is cut short",
                payload < 0 ? 0 : payload, Plural(payload), in.StoredLength);
    else if (files.Result == InflateEndedEarly)
      rule.Fail("the compressed payload ends inside a block after %" PRId64 " byte%s decoded", files.Length,
                Plural(files.Length));
    else if (files.Result != Inflated)
      rule.Fail("the compressed payload does not decode: damaged at or before stored byte %" PRId64,
                files.Read);
    else if (files.Length != sum)
      rule.Fail("decodes to %" PRId64 " byte%s, not the %" PRId64 " the file rows' sizes add up to",
                files.Length, Plural(files.Length), sum);
    return rule.End("%" PRId64 " byte%s compressed (deflate), decoding to %" PRId64
                    ", the file rows' sizes added up",
                    payload, Plural(payload), files.Length);
  }
  // Without compression the files lie in the payload as they are, so its length must equal the sum
  // of their sizes. Against a sum of 1000, a payload of 1010 is 10 bytes more and one of 990 is 10
  // short.
  if (payload > sum)
    rule.Fail("%" PRId64 " byte%s, %" PRId64 " byte%s more than the file rows' sizes add up to", payload,
              Plural(payload), payload - sum, Plural(payload - sum));
  else if (payload < sum)
    rule.Fail("%" PRId64 " byte%s, %" PRId64 " byte%s short of the file rows' sizes (%" PRId64 ")", payload,
              Plural(payload), sum - payload, Plural(sum - payload), sum);
  return rule.End("%" PRId64 " byte%s, the file rows' sizes added up", payload, Plural(payload));
}

// The CRC-32 that the build wrote beside the payload's length, against the
// bytes behind the image: a changed payload byte shows here even when the
// lengths still agree.
bool CheckChecksum(const Installer& in, const ReportSetting& setting) {
  Rule rule("payload checksum", setting.Out);
  int64_t payload = PayloadBytes(in);
  // Taken anew and not handed over from CheckPayload, so either check can stand alone; a deflate
  // payload is decoded once for each.
  FilesBytes files = PayloadFiles(in, setting);
  uint32_t crc = files.Crc;
  if (in.Form == DeflatePayload) {
    // A checksum over part of the bytes would differ even where none had changed, so an incomplete
    // decode gets its own finding.
    if (payload < in.StoredLength || files.Result != Inflated)
      rule.Fail("the files' bytes cannot be decoded in full, so their CRC-32 cannot be taken");
    else if (crc != in.StoredCrc)
      rule.Fail("CRC-32 %08" PRIX32 " over the %" PRId64 " decoded byte%s, not %08" PRIX32
                " as the build wrote it: bytes of the payload have changed",
                crc, files.Length, Plural(files.Length), in.StoredCrc);
    return rule.End("CRC-32 %08" PRIX32 " over the %" PRId64 " decoded byte%s, as the build wrote it", crc,
                    files.Length, Plural(files.Length));
  }
  // Compared only for a payload that is not deflate: there the stored length counts the files' own
  // bytes, while for deflate it counts compressed ones.
  if (in.StoredLength != SumOfSizes(in))
    rule.Fail("the build wrote %" PRId64 " byte%s, but the file rows' sizes add up to %" PRId64,
              in.StoredLength, Plural(in.StoredLength), SumOfSizes(in));
  if (payload < in.StoredLength)
    rule.Fail("the payload holds %" PRId64 " byte%s, fewer than the %" PRId64
              " the build wrote: the installer is cut short",
              payload < 0 ? 0 : payload, Plural(payload), in.StoredLength);
  else if (crc != in.StoredCrc)
    rule.Fail("CRC-32 %08" PRIX32 " over the payload's %" PRId64 " byte%s, not %08" PRIX32
              " as the build wrote it: bytes of the payload have changed",
              crc, in.StoredLength, Plural(in.StoredLength), in.StoredCrc);
  return rule.End("CRC-32 %08" PRIX32 " over %" PRId64 " byte%s, as the build wrote it", crc, in.StoredLength,
                  Plural(in.StoredLength));
}

bool CheckViewer(const Installer& in, int out) {
  Rule rule("viewer", out);
  // A row number counted from 1; 0 means that the pair of rows was not found.
  int row = ViewerRow(in.Names, PackageRowCount);
  if (row == 0)
    rule.Fail("no directory row \"%s\" followed by the file \"%s\", which the installer starts at its end",
              ViewerDirectory, ViewerFile);
  // The pointer and the size both move by one, which leaves out the first character of ViewerPath.
  return rule.End("%.*s in row %d", ViewerPath.Size() - 1, ViewerPath.Chars + 1, row);
}

bool CheckPictureCells(const Installer& in, int out) {
  Rule rule("picture", out);
  // The Rule passes through the void pointer, so the last argument must stay a Rule for the cast
  // in the callback to hold.
  CheckPicture(
      in.Block->ScreenPicture,
      [](void* context, const MessageLine& finding, const PictureFindingPlace&) {
        static_cast<Rule*>(context)->Fail("%.*s", finding.Size(), finding.Chars());
      },
      &rule);
  return rule.End("the markers, labels, prompts and blank regions hold their fixed cells; nothing blinks");
}

}  // namespace

namespace {

// The exit code of a report: 1, with a line on the error descriptor, when
// the report itself did not all go out.
int Reported(int code, const ReportSetting& setting) {
  if (LostWrite == 0) return code;
  // Sent to the error descriptor, since the output has already refused bytes.
  Say(setting.Err, "%s: cannot write standard output: %s", setting.Program, std::strerror(LostWrite));
  // A line that the error descriptor did not take either is not waited on.
  LostWrite = 0;
  return 1;
}

// Describes without judging: sizes or a checksum that disagree are shown and the result is still
// 0. It is 1 only when Load fails.
int List(const char* shown, const char* path, const ReportSetting& setting) {
  Installer in;
  if (!Load(shown, path, setting, in)) return 1;
  int out = setting.Out;
  Say(out, "%s\n\n%3s  %-4s  %-16s %11s %11s", shown, "row", "kind", "name", "offset", "size");
  for (int i = 0; i < PackageRowCount; ++i) {
    const PackageEntry& e = in.Rows[i];
    const char* kind = e.Kind == FileKind ? "file" : e.Kind == DirectoryKind ? "dir " : "?   ";
    Quoted name(e.ItemName);
    Say(out, "%3d  %s  %-16s %11d %11d", i + 1, kind, name.Inside(), e.DataOffset, e.DataSize);
  }
  Say(out,
      "\nprogram         %s\nreleaser        %s\nrelease date    %s\nrelease time    %s\npayload offset  "
      "%" PRId64,
      in.Dos ? "DOS (MZ .EXE)" : "Linux (ELF)", Quoted(DecodeReleaserName(in.Release.ReleaserName)).Text(),
      Quoted(in.Release.ReleaseDate).Text(), Quoted(in.Release.ReleaseTime).Text(), in.PayloadOffset);
  int64_t payload = PayloadBytes(in);
  int64_t sum = SumOfSizes(in);
  FilesBytes files = PayloadFiles(in, setting);
  // For a payload that is not deflate the whole rest of the file counts, so extra bytes show up in
  // the difference below.
  int64_t decoded = in.Form == DeflatePayload ? files.Length : payload;
  char difference[32] = "";
  // The sign is printed too: 990 bytes against sizes of 1000 give (-10). The text stays empty when
  // both agree.
  if (decoded != sum) std::snprintf(difference, sizeof difference, " (%+" PRId64 ")", decoded - sum);
  if (in.Form == RawPayload) {
    Say(out, "payload         %" PRId64 " byte%s; the file rows' sizes add up to %" PRId64 "%s", payload,
        Plural(payload), sum, difference);
  } else {
    const char* how = files.Result == Inflated            ? ""
                      : files.Result == InflateEndedEarly ? ", ending early"
                                                          : ", damaged";
    Say(out,
        "payload         %" PRId64 " byte%s stored (%s), %" PRId64
        " decoded%s; the file rows' sizes add up to %" PRId64 "%s",
        payload, Plural(payload), FormName(in.Form), decoded, how, sum, difference);
  }
  uint32_t crc = files.Crc;
  // An equal checksum is not enough by itself: the payload must also have its stated length and
  // have decoded to its end.
  if (crc == in.StoredCrc && payload >= in.StoredLength && files.Result == Inflated)
    Say(out, "payload CRC-32  %08" PRIX32 ", as the build wrote it", crc);
  else
    Say(out, "payload CRC-32  %08" PRIX32 "; the build wrote %08" PRIX32, crc, in.StoredCrc);
  return 0;
}

// The braced list below evaluates the checks from left to right, which fixes the order of their
// lines in the report. Each gives true for failed.
int Check(const char* shown, const char* path, const ReportSetting& setting) {
  Installer in;
  if (!Load(shown, path, setting, in)) return 1;
  int out = setting.Out;
  // Every rule runs and reports, whatever the others found.
  const bool failed[RuleCount] = {CheckTable(in, out),         CheckRelease(in, out),
                                  CheckPayloadOffset(in, out), CheckPayload(in, setting),
                                  CheckChecksum(in, setting),  CheckViewer(in, out),
                                  CheckPictureCells(in, out)};
  int failures = 0;
  // A bool adds 0 or 1, so this counts failed rules and not their single findings.
  for (bool f : failed) failures += f;
  if (failures)
    Say(out, "%d of %d checks failed", failures, RuleCount);
  else
    Say(out, "all %d checks hold", RuleCount);
  return failures ? 1 : 0;
}

}  // namespace

int ListInstaller(const char* shown, const char* path, const ReportSetting& setting) {
  LostWrite = 0;
  // List finishes as the argument before Reported looks at LostWrite, so every line of the listing
  // is accounted for.
  return Reported(List(shown, path, setting), setting);
}

int CheckInstaller(const char* shown, const char* path, const ReportSetting& setting) {
  LostWrite = 0;
  return Reported(Check(shown, path, setting), setting);
}

}  // namespace qvx::readback
