#include "readback/package_checks.h"

#include <cstring>
#include <initializer_list>

#include "installer/package/package_rules.h"
#include "platform/dos_names.h"

namespace qvx::readback {

namespace {

bool Printable(uint8_t c) { return c >= 32 && c < 127; }

bool SameDosName(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

bool SameDosName(const RowName& row, const char* name) {
  return SameDosName(row.Name, row.Length, reinterpret_cast<const uint8_t*>(name), std::strlen(name));
}

MessageLine& AddCharacters(MessageLine& line, size_t n) {
  return line.AddNumber(static_cast<int64_t>(n)).Add(n == 1 ? " character" : " characters");
}

// The name a row leaves in its directory: a widened file's converted name,
// every other row's own. A name too long for an item is refused on its own
// and takes no part in the conversion.
bool Widened(const RowName& row) {
  return row.Kind == FileKind && row.Length > 0 && row.Length <= ItemNameCapacity &&
         row.Name[row.Length - 1] == WidenedMark;
}

Text<255> KeptName(const RowName& row) {
  Text<255> name;
  name.Assign(row.Name, static_cast<int>(row.Length < 255 ? row.Length : 255));
  return Widened(row) ? ConvertedName(name) : name;
}

// The directory a row is unpacked in: the last directory row before it, or
// the destination itself (null) before any. A directory row named "" counts
// as the destination, as its name does.
bool SameDirectory(const RowName* a, const RowName* b) {
  return SameDosName(a ? a->Name : nullptr, a ? a->Length : 0, b ? b->Name : nullptr, b ? b->Length : 0);
}

// The latest file row before row that leaves the name in directory; 0 when
// there is none.
int EarlierFile(const RowName* rows, int row, const RowName* directory, const Text<255>& name) {
  const RowName* in = nullptr;
  int found = 0;
  for (int j = 0; j < row; ++j) {
    if (rows[j].Kind == DirectoryKind) in = &rows[j];
    if (rows[j].Kind != FileKind || !SameDirectory(in, directory)) continue;
    Text<255> kept = KeptName(rows[j]);
    if (SameDosName(kept.Chars, kept.Size(), name.Chars, name.Size())) found = j + 1;
  }
  return found;
}

}  // namespace

MessageLine& AddQuoted(MessageLine& line, const uint8_t* text, size_t length) {
  line.Add("\"");
  for (size_t i = 0; i < length; ++i) {
    const char* c = reinterpret_cast<const char*>(&text[i]);
    if (text[i] == '"' || text[i] == '\\')
      line.Add("\\").Add(c, 1);
    else if (Printable(text[i]))
      line.Add(c, 1);
    else
      line.Add("\\x").AddDigits(text[i], 2, 16);
  }
  return line.Add("\"");
}

bool ItemNameProblem(const uint8_t* name, size_t length, MessageLine& why) {
  if (length == 0) {
    why.Add("the name is empty");
    return true;
  }
  if (length > ItemNameCapacity) {
    AddCharacters(why.Add("the name has "), length).Add("; at most ").AddNumber(ItemNameCapacity).Add(" fit");
    return true;
  }
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) {
    why.Add("\"").Add(reinterpret_cast<const char*>(name), static_cast<int>(length));
    why.Add("\" names no item of its own");
    return true;
  }
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = name[i];
    const char* text = reinterpret_cast<const char*>(&name[i]);
    if (c == '\\' || c == '/' || c == ':') {
      why.Add("the name holds '").Add(text, 1).Add("'; an item is one name without drive or directory");
    } else if (c == '*' || c == '?') {
      // The installer looks a directory row up with a search in which these
      // are patterns, so such a row could enter some other directory.
      why.Add("the name holds '").Add(text, 1).Add("', a wildcard of DOS searches");
    } else if (c < 32 || c == 127) {
      why.Add("the name holds the control character ").AddNumber(c);
    } else if (!Printable(c)) {
      why.Add("the name holds a character outside printable ASCII");
    } else {
      continue;
    }
    return true;
  }
  // The installer keeps its own files under these names while it runs; an
  // item of the same name would be overwritten or erased under its feet.
  for (const char* own : {TempArchiveName, ConversionScratchName}) {
    if (!SameDosName(name, length, reinterpret_cast<const uint8_t*>(own), std::strlen(own))) continue;
    AddQuoted(why.Add("the name is that of the installer's temp file "),
              reinterpret_cast<const uint8_t*>(own), std::strlen(own));
    why.Add(", which it overwrites and erases while it unpacks");
    return true;
  }
  return false;
}

bool ReleaseTextProblem(const uint8_t* text, size_t length, int capacity, MessageLine& why) {
  if (length > static_cast<size_t>(capacity)) {
    AddCharacters(AddQuoted(why, text, length).Add(" has "), length).Add("; at most ").AddNumber(capacity);
    why.Add(" fit");
    return true;
  }
  for (size_t i = 0; i < length; ++i) {
    if (Printable(text[i])) continue;
    AddQuoted(why, text, length).Add(" holds a character outside printable ASCII");
    return true;
  }
  return false;
}

int ViewerRow(const RowName* rows, int count) {
  bool inViewerDirectory = false;
  for (int i = 0; i < count; ++i) {
    if (rows[i].Kind == DirectoryKind)
      inViewerDirectory = SameDosName(rows[i], ViewerDirectory);
    else if (inViewerDirectory && SameDosName(rows[i], ViewerFile))
      return i + 1;
  }
  return 0;
}

void FindRowClashes(const RowName* rows, int count, RowClashReport report, void* context) {
  const RowName* directory = nullptr;
  for (int i = 0; i < count; ++i) {
    const RowName& r = rows[i];
    MessageLine problem;
    Text<255> name = KeptName(r);
    if (r.Kind == DirectoryKind) {
      directory = &r;
      if (int earlier = EarlierFile(rows, i, nullptr, name)) {
        problem.Add("row ").AddNumber(earlier).Add(" already gives a file this name in the destination, ");
        problem.Add("so the installer cannot make the directory");
        report(context, i + 1, earlier, problem);
      }
      continue;
    }
    // The file is created under its own name first, which overwrites an
    // earlier file of that name in any case without a word.
    Text<255> created;
    created.Assign(r.Name, static_cast<int>(r.Length < 255 ? r.Length : 255));
    if (int earlier = EarlierFile(rows, i, directory, created)) {
      Text<255> taken = KeptName(rows[earlier - 1]);
      AddQuoted(problem.Add("row ").AddNumber(earlier).Add(" already gives the file "), taken.Chars,
                taken.Size());
      problem.Add(" in this directory, and DOS names do not differ in case: this row would overwrite it");
      report(context, i + 1, earlier, problem);
    } else if (Widened(r)) {
      if (int taken = EarlierFile(rows, i, directory, name)) {
        AddQuoted(problem.Add("converted, it takes the name "), name.Chars, name.Size()).Add(", which row ");
        problem.AddNumber(taken).Add(
            " already gives a file in this directory; the installer's rename never ");
        problem.Add("replaces a file");
        report(context, i + 1, taken, problem);
      }
    }
  }
}

}  // namespace qvx::readback
