/*
 * Reads a finished installer file and reports on it in one of two ways: a listing of what its
 * package description block holds, or a check of that block and the payload against seven rules.
 * Both entry points start with Load, which maps the file, finds the block and fills an Installer;
 * the other functions read only that and the setting. In the check each rule collects its findings
 * in a Rule, which writes them as they come and tells at its end whether any was made. Report
 * lines go to the setting's Out and loading errors to its Err.
 */
#include "inspect/installer_report.h"

#include <unistd.h>

#include <cerrno>

#include "inspect/installer_file.h"
#include "inspect/package_checks.h"
#include "inspect/picture_checks.h"
#include "installer/package/package_description.h"
#include "installer/package/package_rules.h"
#include "platform/message_line.h"

namespace qvx::inspect {

namespace {

// Sizes the result array in CheckInstaller and is the total it prints. It must match the number of
// checks called there: an element without a call would be false and count as a rule that holds.
constexpr int RuleCount = 7;

// A write may take only part of the text, so the loop goes on behind what was taken. An
// interrupted call is repeated; any other error, or a write of nothing, ends the output, and the
// report's return value does not depend on it.
void Write(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t done = write(fd, text, static_cast<size_t>(length));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text += done;
    length -= static_cast<int>(done);
  }
}

// The line is taken by value, so the newline goes onto a copy and the caller's line stays as it
// was.
void WriteLine(int fd, MessageLine line) {
  line.Add("\n");
  Write(fd, line.Chars(), line.Size());
}

// Bytes and Block point into File's bytes, so they are of use only while File stays open. Rows and
// Release are decoded copies; checks that need the bytes as stored go back to Block.
struct Installer {
  MappedFile File;
  const uint8_t* Bytes = nullptr;
  const PackageBlock* Block = nullptr;
  PackageEntry Rows[PackageRowCount];
  RowName Names[PackageRowCount];
  ReleaseInfoRecord Release;
  // Decoded as a signed 32-bit number, so a damaged block can make it negative or larger than
  // Size. Test it against both ends before using it to reach into Bytes.
  int64_t PayloadOffset = 0;
  int64_t Size = 0;
  int64_t StoredLength = 0;  // what the build wrote into the block
  uint32_t StoredCrc = 0;
};

// Opens path but names the file as shown in messages. When it returns false, the error line is
// already written and the installer is not filled in, so the callers return 1 at once.
bool Load(const char* shown, const char* path, const ReportSetting& setting, Installer& in) {
  MessageLine problem;
  if (!in.File.Open(path, problem)) {
    MessageLine line;
    line.Add(setting.Program).Add(": error: cannot read ").Add(shown).Add(": ");
    WriteLine(setting.Err, line.Add(problem.Chars(), problem.Size()));
    return false;
  }
  std::optional<size_t> at = FindPackageBlock(in.File.Bytes());
  if (!at) {
    MessageLine line;
    line.Add(setting.Program).Add(": error: ").Add(shown);
    WriteLine(setting.Err, line.Add(" is no QVX installer: it carries no package description block"));
    return false;
  }
  in.Bytes = in.File.Bytes().data();
  in.Block = reinterpret_cast<const PackageBlock*>(in.Bytes + *at);
  for (int i = 0; i < PackageRowCount; ++i) {
    in.Rows[i] = DecodeEntry(in.Block->Table[i]);
    // The name is taken from the row kept in the installer, not from a temporary, so its
    // characters stay in place as long as the installer does.
    const PackageEntry& e = in.Rows[i];
    in.Names[i] = {e.Kind, e.ItemName.Chars, static_cast<size_t>(e.ItemName.Size())};
  }
  in.Release = DecodeReleaseInfo(in.Block->Release);
  in.PayloadOffset = DecodeInt32(in.Block->PayloadOffset);
  in.Size = static_cast<int64_t>(in.File.Bytes().size());
  // The step through uint32_t keeps a length with its top bit set from turning negative: four
  // bytes of 0xFF give 4294967295, not -1. StoredLength is therefore at least 0.
  in.StoredLength = static_cast<uint32_t>(DecodeInt32(in.Block->PayloadLength));
  in.StoredCrc = static_cast<uint32_t>(DecodeInt32(in.Block->PayloadCrc));
  return true;
}

// Negative sizes are left out, as in CheckTable's running sum, so that they cannot cancel other
// rows: 100, -40 and 50 give 150.
int64_t SumOfSizes(const Installer& in) {
  int64_t sum = 0;
  for (const PackageEntry& e : in.Rows)
    if (e.Kind == FileKind && e.DataSize > 0) sum += e.DataSize;
  return sum;
}

// Negative when the offset lies behind the file's end: a size of 1000 and an offset of 1200 give
// -200.
int64_t PayloadBytes(const Installer& in) { return in.Size - in.PayloadOffset; }

// The payload's checksum over the bytes the build wrote, or over as many as
// the file still holds.
uint32_t PayloadChecksum(const Installer& in, const ReportSetting& setting) {
  // Keeps the read inside the file: past this test the payload has 0 or more bytes, and the
  // smaller of the two lengths cannot reach beyond them. With 900 bytes left of 1000, the checksum
  // covers 900.
  if (in.PayloadOffset < 0 || in.PayloadOffset > in.Size) return 0;
  int64_t n = PayloadBytes(in) < in.StoredLength ? PayloadBytes(in) : in.StoredLength;
  return setting.Checksum(0, in.Bytes + in.PayloadOffset, static_cast<size_t>(n));
}

MessageLine& AddBytes(MessageLine& line, int64_t n) {
  return line.AddNumber(n).Add(n == 1 ? " byte" : " bytes");
}
MessageLine& AddHex(MessageLine& line, uint32_t n) { return line.AddDigits(n, 8, 16); }

template <int N>
MessageLine& AddQuoted(MessageLine& line, const Text<N>& text) {
  // The qualifier is needed: inside the unnamed namespace this template hides the three-argument
  // function of the same name.
  return inspect::AddQuoted(line, text.Chars, static_cast<size_t>(text.Size()));
}

// The row is counted from 1, as the listing shows it, while Rows is indexed from 0. A row of
// unknown kind is labelled with its name alone.
MessageLine& AddRowLabel(MessageLine& line, int row, const PackageEntry& e) {
  const char* kind = e.Kind == DirectoryKind ? "dir " : e.Kind == FileKind ? "file " : "";
  line.Add("row ").AddNumber(row).Add(" (").Add(kind);
  return AddQuoted(line, e.ItemName).Add(")");
}

// One rule of the check: each finding is written at once as a FAIL line; a
// rule without findings ends with its ok line and summary.
class Rule {
 public:
  Rule(const char* title, int out) : Title(title), Out(out) {}
  // A new finding, to be written by Fail once it is complete.
  MessageLine& Failure() {
    // Starting a finding discards the one before, so each must go through Fail before the next
    // begins; one that does not is neither written nor counted.
    Finding = MessageLine();
    return Finding.Add("FAIL  ").Add(Title).Add(": ");
  }
  void Fail() {
    WriteLine(Out, Finding);
    ++Failures;
  }
  // The summary, begun once; End writes it when nothing failed and returns
  // whether something did.
  MessageLine& Summary() { return Ok.Add("ok    ").Add(Title).Add(": "); }
  bool End() {
    // The checks build their summary even after a failure, when its words may not be true; it is
    // dropped here in that case.
    if (Failures == 0) WriteLine(Out, Ok);
    return Failures > 0;
  }

 private:
  const char* Title;
  int Out;
  int Failures = 0;
  MessageLine Finding;
  MessageLine Ok;
};

void CheckName(const Installer& in, int i, Rule& rule) {
  const uint8_t* raw = in.Block->Table[i];
  const PackageEntry& e = in.Rows[i];
  // The length is judged by the stored byte, the first of the row, with the name's characters
  // behind it.
  if (raw[0] > ItemNameCapacity) {
    AddRowLabel(rule.Failure(), i + 1, e)
        .Add(": name length ")
        .AddNumber(raw[0])
        .Add(" is over ")
        .AddNumber(ItemNameCapacity);
    rule.Fail();
  }
  MessageLine problem;
  if (ItemNameProblem(e.ItemName.Chars, static_cast<size_t>(e.ItemName.Size()), problem)) {
    AddRowLabel(rule.Failure(), i + 1, e).Add(": ").Add(problem.Chars(), problem.Size());
    rule.Fail();
  }
  // A name of 5 characters fills bytes 1 to 5, so the search starts at byte 6. An overlong length
  // leaves no unused part to look at and has been reported above. The first byte that is not zero
  // ends the search, for one finding a row.
  for (int b = 1 + raw[0]; b < ItemNameBytes && raw[0] <= ItemNameCapacity; ++b) {
    if (raw[b] == 0) continue;
    AddRowLabel(rule.Failure(), i + 1, e).Add(": the name's unused bytes are not zero");
    rule.Fail();
    break;
  }
}

bool CheckTable(const Installer& in, int out) {
  Rule rule("package table", out);
  // The sum of the file sizes so far, which is the offset the next file row must have. It has 64
  // bits, so that sizes adding up to more than 2147483647 are found below instead of wrapping.
  int64_t offset = 0;
  int files = 0;
  for (int i = 0; i < PackageRowCount; ++i) {
    const PackageEntry& e = in.Rows[i];
    if (e.Kind != FileKind && e.Kind != DirectoryKind) {
      AddRowLabel(rule.Failure(), i + 1, e)
          .Add(": kind ")
          .AddNumber(e.Kind)
          .Add(" is neither 1 (file) nor 0 (directory)");
      rule.Fail();
      // Without a known kind the size and offset have no meaning to check, so the row adds nothing
      // to the sum or the file count.
      continue;
    }
    CheckName(in, i, rule);
    if (e.Kind == DirectoryKind) {
      if (e.DataSize == 0 && e.DataOffset == 0) continue;
      MessageLine& f = AddRowLabel(rule.Failure(), i + 1, e);
      f.Add(": a directory row has offset 0 and size 0, not ").AddNumber(e.DataOffset).Add(" and ");
      f.AddNumber(e.DataSize);
      rule.Fail();
      continue;
    }
    ++files;
    if (e.DataSize < 0) {
      AddRowLabel(rule.Failure(), i + 1, e).Add(": negative size ").AddNumber(e.DataSize);
      rule.Fail();
    }
    // Each offset is compared with the sum and not with the row before, so one wrong offset gives
    // one finding: sizes 100, 50 and 20 with offsets 0, 90 and 150 fail only at the second, where
    // 100 is due.
    if (e.DataOffset != offset) {
      MessageLine& f = AddRowLabel(rule.Failure(), i + 1, e);
      f.Add(": offset ").AddNumber(e.DataOffset).Add(" is not ").AddNumber(offset);
      f.Add(", the sum of the sizes before it");
      rule.Fail();
    }
    if (e.DataSize > 0) offset += e.DataSize;
  }
  if (offset > INT32_MAX) {
    rule.Failure().Add("the sizes add up to more than 2147483647 bytes");
    rule.Fail();
  }
  // The callback below captures nothing and gets what it needs through a context pointer; this
  // struct carries the installer and the rule to it.
  struct Clashes {
    const Installer& In;
    Rule& Report;
  } clashes{in, rule};
  FindRowClashes(
      in.Names, PackageRowCount,
      [](void* context, int row, const MessageLine& problem) {
        auto& c = *static_cast<Clashes*>(context);
        // The row arrives counted from 1, hence the 1 taken off for the index.
        AddRowLabel(c.Report.Failure(), row, c.In.Rows[row - 1])
            .Add(": ")
            .Add(problem.Chars(), problem.Size());
        c.Report.Fail();
      },
      &clashes);
  // A row of unknown kind would be counted here as a directory, but it has already failed the
  // rule, so this summary is not written then.
  int directories = PackageRowCount - files;
  MessageLine& s = rule.Summary().AddNumber(PackageRowCount).Add(" rows, ").AddNumber(files);
  s.Add(files == 1 ? " file and " : " files and ").AddNumber(directories);
  s.Add(directories == 1 ? " directory" : " directories").Add("; each offset the sum of the sizes before it");
  return rule.End();
}

// A release text's problem as a finding: "time: ..." or "releaser: decoded, ...".
template <int N>
void CheckReleaseText(Rule& rule, const char* field, const Text<N>& text, int capacity, const char* before,
                      const char* after) {
  MessageLine problem;
  if (!ReleaseTextProblem(text.Chars, static_cast<size_t>(text.Size()), capacity, problem)) return;
  rule.Failure().Add(field).Add(": ").Add(before).Add(problem.Chars(), problem.Size()).Add(after);
  rule.Fail();
}

bool CheckRelease(const Installer& in, int out) {
  Rule rule("release information", out);
  const uint8_t* raw = in.Block->Release;
  struct Field {
    const char* Name;
    uint8_t Length;
    int Capacity;
  };
  const Field fields[] = {{"releaser", raw[0], ReleaserCapacity},
                          {"time", raw[ReleaseTimeAt], TimeCapacity},
                          {"date", raw[ReleaseDateAt], DateCapacity}};
  for (const Field& f : fields) {
    if (f.Length <= f.Capacity) continue;
    rule.Failure()
        .Add(f.Name)
        .Add(": stored length ")
        .AddNumber(f.Length)
        .Add(" is over ")
        .AddNumber(f.Capacity);
    rule.Fail();
  }
  // The releaser's length must be exactly the capacity, not just within it, so a longer one is
  // reported by both tests.
  if (raw[0] != ReleaserCapacity) {
    MessageLine& f = rule.Failure().Add("releaser: stored length ").AddNumber(raw[0]);
    f.Add("; a scrambled name is stored with its full length ").AddNumber(ReleaserCapacity);
    rule.Fail();
  }
  // The text rules apply to the decoded name. A name stored plain would be changed by the
  // decoding, which is why the finding asks whether it was scrambled.
  Text<ReleaserCapacity> releaser = DecodeReleaserName(in.Release.ReleaserName);
  bool inner0 = false;
  for (int i = 0; i < releaser.Size(); ++i) inner0 = inner0 || releaser[i] == 0;
  // A code 0 inside the name gets a finding of its own in place of the general text check, so the
  // same name is not reported twice.
  if (inner0) {
    AddQuoted(rule.Failure().Add("releaser: the decoded name "), releaser)
        .Add(" holds code 0 before its end");
    rule.Fail();
  } else {
    CheckReleaseText(rule, "releaser", releaser, ReleaserCapacity, "decoded, ", "; is it stored scrambled?");
  }
  CheckReleaseText(rule, "time", in.Release.ReleaseTime, TimeCapacity, "", "");
  CheckReleaseText(rule, "date", in.Release.ReleaseDate, DateCapacity, "", "");
  MessageLine& s = AddQuoted(rule.Summary().Add("releaser "), releaser).Add(" (stored scrambled), date ");
  AddQuoted(AddQuoted(s, in.Release.ReleaseDate).Add(", time "), in.Release.ReleaseTime);
  return rule.End();
}

bool CheckPayloadOffset(const Installer& in, int out) {
  Rule rule("payload offset", out);
  std::optional<uint64_t> end = ElfImageEnd(in.File.Bytes());
  if (!end) {
    rule.Failure().Add("the program is no 64-bit ELF executable, so where its image ends is unknown");
    rule.Fail();
  } else if (static_cast<uint64_t>(in.PayloadOffset) != *end) {
    // The comparison is unsigned, so a negative offset becomes a huge number and does not pass for
    // an image's end; the finding shows it with its sign.
    MessageLine& f =
        rule.Failure().AddNumber(in.PayloadOffset).Add(" is not ").AddNumber(static_cast<int64_t>(*end));
    f.Add(", the size of the program image");
    rule.Fail();
  }
  // Tested apart from the image's end, so one offset can give both findings. An offset equal to
  // the size is allowed: the payload is then empty.
  if (in.PayloadOffset < 0 || in.PayloadOffset > in.Size) {
    AddBytes(rule.Failure().AddNumber(in.PayloadOffset).Add(" lies outside the file's "), in.Size);
    rule.Fail();
  }
  rule.Summary().AddNumber(in.PayloadOffset).Add(", where the program image ends");
  return rule.End();
}

bool CheckPayload(const Installer& in, int out) {
  Rule rule("payload", out);
  int64_t payload = PayloadBytes(in);
  int64_t sum = SumOfSizes(in);
  if (in.Size > LargestInstaller) {
    AddBytes(rule.Failure().Add("the installer's "), in.Size).Add(" pass 2147483647, more than it can read");
    rule.Fail();
  }
  // The difference is taken the way round that makes it positive: 1010 bytes against a sum of 1000
  // are 10 more, 990 are 10 short.
  if (payload > sum) {
    AddBytes(AddBytes(rule.Failure(), payload).Add(", "), payload - sum)
        .Add(" more than the file rows' sizes add up to");
    rule.Fail();
  } else if (payload < sum) {
    MessageLine& f = AddBytes(AddBytes(rule.Failure(), payload).Add(", "), sum - payload);
    f.Add(" short of the file rows' sizes (").AddNumber(sum).Add(")");
    rule.Fail();
  }
  AddBytes(rule.Summary(), payload).Add(", the file rows' sizes added up");
  return rule.End();
}

// The CRC-32 that the build wrote beside the payload's length, against the
// bytes behind the image: a changed or lost payload byte shows here even when
// the lengths still agree.
bool CheckChecksum(const Installer& in, const ReportSetting& setting) {
  Rule rule("payload checksum", setting.Out);
  int64_t payload = PayloadBytes(in);
  uint32_t crc = PayloadChecksum(in, setting);
  // Compares two things the block itself says, so it can fail while the payload's bytes are whole.
  if (in.StoredLength != SumOfSizes(in)) {
    MessageLine& f = AddBytes(rule.Failure().Add("the build wrote "), in.StoredLength);
    f.Add(", but the file rows' sizes add up to ").AddNumber(SumOfSizes(in));
    rule.Fail();
  }
  // A short payload is reported as such and its checksum not compared, since it covers fewer bytes
  // than the stored one. Extra bytes do not matter here: with 1010 held and 1000 written, the
  // checksum covers the first 1000, and CheckPayload reports the other 10.
  if (payload < in.StoredLength) {
    MessageLine& f = AddBytes(rule.Failure().Add("the payload holds "), payload < 0 ? 0 : payload);
    f.Add(", fewer than the ").AddNumber(in.StoredLength).Add(" the build wrote: the installer is cut short");
    rule.Fail();
  } else if (crc != in.StoredCrc) {
    MessageLine& f = AddHex(rule.Failure().Add("CRC-32 "), crc).Add(" over the payload's ");
    AddHex(AddBytes(f, in.StoredLength).Add(", not "), in.StoredCrc);
    f.Add(" as the build wrote it: bytes of the payload have changed");
    rule.Fail();
  }
  AddBytes(AddHex(rule.Summary().Add("CRC-32 "), crc).Add(" over "), in.StoredLength)
      .Add(", as the build wrote it");
  return rule.End();
}

bool CheckViewer(const Installer& in, int out) {
  Rule rule("viewer", out);
  // Counted from 1, so that 0 can mean that no such pair of rows was found.
  int row = ViewerRow(in.Names, PackageRowCount);
  if (row == 0) {
    MessageLine& f =
        rule.Failure().Add("no directory row \"").Add(ViewerDirectory).Add("\" followed by the file \"");
    f.Add(ViewerFile).Add("\", which the installer starts at its end");
    rule.Fail();
  }
  MessageLine& s =
      rule.Summary().Add(reinterpret_cast<const char*>(ViewerPath.Chars) + 1, ViewerPath.Size() - 1);
  s.Add(" in row ").AddNumber(row);
  return rule.End();
}

bool CheckPictureCells(const Installer& in, int out) {
  Rule rule("picture", out);
  // The rule itself is the callback's context, so each finding is written and counted as it is
  // met, and End needs no result from CheckPicture.
  CheckPicture(
      in.Block->ScreenPicture,
      [](void* context, const MessageLine& finding) {
        auto& r = *static_cast<Rule*>(context);
        r.Failure().Add(finding.Chars(), finding.Size());
        r.Fail();
      },
      &rule);
  rule.Summary().Add("the markers, labels, prompts and blank regions hold their fixed cells; nothing blinks");
  return rule.End();
}

}  // namespace

// Shows the values without judging them: once the file is loaded it returns 0, even where the
// payload and the table disagree.
int ListInstaller(const char* shown, const char* path, const ReportSetting& setting) {
  Installer in;
  if (!Load(shown, path, setting, in)) return 1;
  int out = setting.Out;
  WriteLine(out, MessageLine().Add(shown));
  WriteLine(out, MessageLine());
  // The headings end where the numbers below them end: an offset takes 11 columns after column 28
  // and ends at 39, as does "offset" begun at 33; a size ends at 51, as does "size" begun at 47.
  WriteLine(out, MessageLine().Add("row  kind  name").PadTo(33).Add("offset").PadTo(47).Add("size"));
  for (int i = 0; i < PackageRowCount; ++i) {
    const PackageEntry& e = in.Rows[i];
    const char* kind = e.Kind == FileKind ? "file" : e.Kind == DirectoryKind ? "dir " : "?   ";
    // The name is first written as the findings show it, then the quotes at its two ends are cut
    // off, hence the 1 and the 2 below.
    MessageLine quoted;
    AddQuoted(quoted, e.ItemName);
    MessageLine line;
    line.AddNumber(i + 1, 3).Add("  ").Add(kind).Add("  ").Add(quoted.Chars() + 1, quoted.Size() - 2);
    WriteLine(out, line.PadTo(27).Add(" ").AddNumber(e.DataOffset, 11).Add(" ").AddNumber(e.DataSize, 11));
  }
  WriteLine(out, MessageLine());
  WriteLine(out,
            AddQuoted(MessageLine().Add("releaser        "), DecodeReleaserName(in.Release.ReleaserName)));
  WriteLine(out, AddQuoted(MessageLine().Add("release date    "), in.Release.ReleaseDate));
  WriteLine(out, AddQuoted(MessageLine().Add("release time    "), in.Release.ReleaseTime));
  WriteLine(out, MessageLine().Add("payload offset  ").AddNumber(in.PayloadOffset));
  int64_t payload = PayloadBytes(in);
  int64_t sum = SumOfSizes(in);
  MessageLine line;
  AddBytes(line.Add("payload         "), payload).Add("; the file rows' sizes add up to ").AddNumber(sum);
  // A minus sign comes with the number but a plus must be added: 1010 against 1000 shows (+10),
  // 990 shows (-10).
  if (payload != sum) line.Add(" (").Add(payload > sum ? "+" : "").AddNumber(payload - sum).Add(")");
  WriteLine(out, line);
  uint32_t crc = PayloadChecksum(in, setting);
  MessageLine checksum;
  AddHex(checksum.Add("payload CRC-32  "), crc);
  // The length is tested too, because the checksum of a payload cut short covers only the bytes
  // left.
  if (crc == in.StoredCrc && payload >= in.StoredLength)
    checksum.Add(", as the build wrote it");
  else
    AddHex(checksum.Add("; the build wrote "), in.StoredCrc);
  WriteLine(out, checksum);
  return 0;
}

// Returns 0 only when every rule holds, and 1 for a failed rule as for a file that cannot be
// loaded. The calls in the braced list run from left to right, which fixes the order of the
// report.
int CheckInstaller(const char* shown, const char* path, const ReportSetting& setting) {
  Installer in;
  if (!Load(shown, path, setting, in)) return 1;
  int out = setting.Out;
  // Every rule runs and reports, whatever the others found.
  const bool failed[RuleCount] = {
      CheckTable(in, out),        CheckRelease(in, out), CheckPayloadOffset(in, out), CheckPayload(in, out),
      CheckChecksum(in, setting), CheckViewer(in, out),  CheckPictureCells(in, out)};
  int failures = 0;
  // Counts the rules that failed, not their findings: a rule with five FAIL lines adds 1.
  for (bool f : failed) failures += f;
  MessageLine end;
  if (failures)
    end.AddNumber(failures).Add(" of ").AddNumber(RuleCount).Add(" checks failed");
  else
    end.Add("all ").AddNumber(RuleCount).Add(" checks hold");
  WriteLine(out, end);
  return failures ? 1 : 0;
}

}  // namespace qvx::inspect
