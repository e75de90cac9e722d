/*
 * Makes a new package folder that is ready to build, and paints the two pictures a package can
 * start with. NewPackage refuses a folder that is in use, has WritePackage write the files and
 * takes them back if one fails. Both pictures come from PaintPicture, which lays the art down
 * first and the installer's own cells over it. The grids in art/ are read off the same painted
 * picture that goes into art/screen.bin, so the two agree from the start. The texts, file names
 * and row numbers here refer to one another and have to change together.
 */
#include "tools/qvx-pack/new_package.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "tools/qvx-pack/carried_viewer.h"

namespace qvx::pack {

namespace fs = std::filesystem;

namespace {

// The rows that fill the table up to 18 enter DOCS again: that takes no bytes
// and leaves the files that follow where they were.
constexpr int OwnRows = 4;

// clang-format off
constexpr const char* ManifestHead =
    "# The package that qvx-pack builds into one installer:\n"
    "#   qvx-pack build manifest.toml -o OUTPUT\n"
    "# Paths are relative to this file's folder.\n"
    "\n"
    "# The screen picture: 4000 bytes, 80x25 cells of character and attribute.\n"
    "# It is made from the three grids in art/; after changing them, run\n"
    "#   qvx-art art/glyphs.txt art/foreground.txt art/background.txt art/screen.bin\n"
    "picture = \"art/screen.bin\"\n"
    "\n"
    "# What the release banner shows, as written.\n"
    "[release]\n"
    "releaser = \"YOUR NAME\"   # at most 10 characters\n";

// OwnRows counts the [[row]] blocks of this text: one more block without raising it would make a
// manifest of 19 rows. The source paths are the names under which WritePackage writes the files.
// ABOUT.TXT and QVX-INFO.EXE stand after the DOCS row because a file goes into the directory row
// before it.
constexpr const char* ManifestRows =
    "\n"
    "# Exactly 18 rows, unpacked in this order. A file row writes the bytes of\n"
    "# its source under its name into the current directory: the destination\n"
    "# itself until the first directory row, then that directory. A name ending\n"
    "# in _ is converted by the installer (see qvx-pack build --help).\n"
    "[[row]]                   # row 1\n"
    "file = \"README.TXT\"\n"
    "source = \"files/README.TXT\"\n"
    "\n"
    "# A directory row: DOCS below the destination; the files after it go into\n"
    "# it. Directories are never nested.\n"
    "[[row]]                   # row 2\n"
    "dir = \"DOCS\"\n"
    "\n"
    "[[row]]                   # row 3\n"
    "file = \"ABOUT.TXT\"\n"
    "source = \"files/DOCS/ABOUT.TXT\"\n"
    "\n"
    "# The installer ends by starting DOCS\\QVX-INFO.EXE, this information\n"
    "# viewer, which lists the text files beside it and shows them.\n"
    "[[row]]                   # row 4\n"
    "file = \"QVX-INFO.EXE\"\n"
    "source = \"files/DOCS/QVX-INFO.EXE\"\n"
    "\n"
    "# Rows 5 to 18 fill the table: entering DOCS again takes no bytes and\n"
    "# changes nothing. Put your own rows in their place, keeping 18 in all;\n"
    "# files for the destination itself go before row 2.\n";

constexpr const char* ReadmeText =
    "# A QVX package\n"
    "\n"
    "To make it yours, change the release information and the rows in\n"
    "`manifest.toml`, the files in `files/`, and the picture in `art/` (edit the\n"
    "grids, then `qvx-art art/glyphs.txt art/foreground.txt art/background.txt\n"
    "art/screen.bin`); build the installer with `qvx-pack build manifest.toml -o\n"
    "OUTPUT`. This note is not part of the package.\n";

// Lines end in CR LF here and in PackageAbout, as DOS programs expect of a text file; the manifest
// and README.md, which stay with the package's maker, have plain line feeds.
constexpr const char* PackageReadme =
    "YOUR PACKAGE\r\n"
    "============\r\n"
    "\r\n"
    "This is README.TXT of your package: the installer unpacks it into the\r\n"
    "destination itself. Replace it with your own.\r\n"
    "\r\n"
    "The documentation is in DOCS; read it with DOCS\\QVX-INFO.EXE.\r\n";

constexpr const char* PackageAbout =
    "ABOUT YOUR PACKAGE\r\n"
    "==================\r\n"
    "\r\n"
    "The information viewer QVX-INFO.EXE lists the text files of its own\r\n"
    "directory, DOCS, and shows them. The installer starts it when it is done.\r\n"
    "\r\n"
    "Put your documentation here, one text file each, and give every file a\r\n"
    "row in the manifest after the directory row DOCS.\r\n";
// clang-format on

using Picture = std::array<uint8_t, ScreenPictureBytes>;

// Paints into the picture it refers to, not into a copy, so that picture must outlive it. Columns
// and rows count from 1, and nothing checks them: callers keep to columns 1 to 80 and rows 1 to
// 25.
struct Painter {
  Picture& Cells;

  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    // A cell is two bytes, row after row: column 36 of row 2 is cell 80 + 35 = 115, so its
    // character is byte 230 and its attribute byte 231.
    size_t at = static_cast<size_t>(((row - 1) * PictureColumns + column - 1) * 2);
    Cells[at] = character;
    Cells[at + 1] = attribute;
  }
  void Fill(int firstColumn, int lastColumn, int row, uint8_t character, uint8_t attribute) {
    for (int column = firstColumn; column <= lastColumn; ++column) Put(column, row, character, attribute);
  }
  // Text is stored byte for byte, with no conversion to code page 437, so it should be ASCII. One
  // that is too long for its row would run on into the next, hence the lengths given in ArtTexts.
  void Write(int column, int row, const char* text, uint8_t attribute) {
    for (int i = 0; text[i]; ++i) Put(column + i, row, static_cast<uint8_t>(text[i]), attribute);
  }
};

// Code page 437's single-line box characters and the horizontal bar.
constexpr uint8_t TopLeft = 218, TopRight = 191, BottomLeft = 192, BottomRight = 217;
constexpr uint8_t Horizontal = 196, Vertical = 179;

// The texts of a picture's art; every cell of it is free for the package's
// own, and the cells the installer writes into come after, from the rules.
struct ArtTexts {
  std::string Title;    // row 2, in the title bar (at most 30)
  std::string Welcome;  // rows 2 and 3 on the right (at most 45 each)
  std::string WelcomeMore;
  std::vector<std::string> Panel;  // the framed panel, rows 6 to 20 (at most 30 each)
  std::string Banner;              // row 6 on the right (at most 43)
  std::string Footer;              // row 23 on the left and right
  std::string FooterRight;
};

void PaintArt(Painter& p, const ArtTexts& t) {
  // The low digit of an attribute is the character's colour and the high one the background: 0x1F
  // is bright white on blue, 0x4F bright white on red.
  constexpr uint8_t Frame = 0x03, Text = 0x07, Bright = 0x0F, Title = 0x1F, Banner = 0x4F, Rule = 0x08;
  // The bar is filled first because Write colours just the cells its text covers; this way it
  // reaches from column 2 to 34 however short the title is.
  p.Fill(2, 34, 2, ' ', Title);
  p.Write(4, 2, t.Title.c_str(), Title);
  p.Write(36, 2, t.Welcome.c_str(), Bright);
  p.Write(36, 3, t.WelcomeMore.c_str(), Text);

  p.Put(2, 4, TopLeft, Frame);
  p.Fill(3, 33, 4, Horizontal, Frame);
  p.Put(34, 4, TopRight, Frame);
  for (int row = 5; row <= 20; ++row) {
    p.Put(2, row, Vertical, Frame);
    p.Put(34, row, Vertical, Frame);
  }
  p.Put(2, 21, BottomLeft, Frame);
  p.Fill(3, 33, 21, Horizontal, Frame);
  p.Put(34, 21, BottomRight, Frame);
  // Panel lines start in column 4, so 30 characters end in column 33, just before the frame's
  // right edge. Rows 6 to 20 hold 15 lines; a sixteenth would overwrite the bottom edge in row 21.
  int row = 6;
  for (const std::string& line : t.Panel) p.Write(4, row++, line.c_str(), Text);

  p.Fill(36, 80, 6, ' ', Banner);
  p.Write(38, 6, t.Banner.c_str(), Banner);
  // These rows lie between the blocks of cells that picture_rules.cpp asks for in rows 7 to 8, 10
  // to 12 and 14 to 18. The word below ends in column 41, clear of the prompts in column 45.
  for (int rule : {9, 13, 19}) p.Fill(36, 80, rule, Horizontal, Rule);
  p.Write(37, 14, "files", Text);
  p.Write(3, 23, t.Footer.c_str(), Rule);
  // Set to end in column 79: the 13 characters of "(c) YOUR NAME" start in column 67. An empty
  // text writes nothing.
  p.Write(static_cast<int>(80 - t.FooterRight.size()), 23, t.FooterRight.c_str(), Rule);
}

Picture PaintPicture(const ArtTexts& texts) {
  Picture picture;
  // The array starts out uninitialised, so each cell gets a blank in 0x07 first; whatever neither
  // art nor region covers keeps it.
  for (size_t i = 0; i < picture.size(); i += 2) {
    picture[i] = ' ';
    picture[i + 1] = 0x07;
  }
  Painter p{picture};
  PaintArt(p, texts);
  // The regions come last so that their cells win wherever a text has strayed into them. Both ends
  // of an area are included.
  for (const PictureRegion& region : PictureRegions)
    for (int row = region.Area.Row; row <= region.Area.LastRow(); ++row)
      for (int column = region.Area.Column; column <= region.Area.LastColumn(); ++column)
        p.Put(column, row, region.CharacterAt(column), region.Attribute);
  return picture;
}

// A package's name as the picture shows it: its printable ASCII characters
// in capitals, at most max of them; "PACKAGE" when none is left.
std::string ShownName(const std::string& name, size_t max) {
  // Other characters are left out, not replaced, so the bytes of an accented UTF-8 letter vanish.
  // The cut at max comes before the trailing blanks go: "my tool" with a max of 3 becomes "MY "
  // and then "MY".
  std::string shown;
  for (char c : name)
    if (c >= ' ' && c <= '~' && shown.size() < max)
      shown += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown.empty() ? "PACKAGE" : shown;
}

// Takes the character byte of each cell and turns it from code page 437 into UTF-8, one line for
// each screen row. A box character needs several bytes there, so n tells how many to append, and
// lines of 80 characters differ in their bytes.
std::string GlyphGrid(const Picture& picture) {
  std::string text;
  for (int row = 0; row < PictureRows; ++row) {
    for (int column = 0; column < PictureColumns; ++column) {
      uint8_t utf8[4];
      int n = EncodeCp437(picture[static_cast<size_t>((row * PictureColumns + column) * 2)], utf8);
      text.append(reinterpret_cast<const char*>(utf8), static_cast<size_t>(n));
    }
    text += '\n';
  }
  return text;
}

// One hexadecimal digit per cell of the attribute's half that shift selects.
std::string ColourGrid(const Picture& picture, int shift, int mask) {
  // The shift comes before the mask, as >> binds tighter than &. For the attribute 0x4F, shift 0
  // with mask 15 gives F, the foreground, and shift 4 with mask 7 gives 4, the background; mask 7
  // drops the blink bit.
  std::string text;
  for (int row = 0; row < PictureRows; ++row) {
    for (int column = 0; column < PictureColumns; ++column)
      text +=
          "0123456789ABCDEF"[picture[static_cast<size_t>((row * PictureColumns + column) * 2 + 1)] >> shift &
                             mask];
    text += '\n';
  }
  return text;
}

// The parts are joined in an order that TOML depends on: a key belongs to the table header above
// it, so date and time must follow ManifestHead, whose last header is [release], and come before
// the first [[row]].
std::string ManifestText() {
  // The release date and time start as the day the package was made, in the
  // form the sample uses; the installer shows them as written.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], time[16];
  // This form gives 8 characters and the time's gives 5, exactly the limits stated in the comments
  // beside the two values.
  std::strftime(date, sizeof date, "%m-%d-%y", &local);
  std::strftime(time, sizeof time, "%H:%M", &local);
  std::string text = ManifestHead;
  text += "date = \"" + std::string(date) + "\"         # at most 8\n";
  text += "time = \"" + std::string(time) + "\"            # at most 5\n";
  text += ManifestRows;
  // Fills rows 5 to 18, 14 rows in all, which with the four of ManifestRows make the 18 that the
  // manifest asks for.
  for (int row = OwnRows + 1; row <= 18; ++row)
    text += "[[row]]                   # row " + std::to_string(row) + "\ndir = \"DOCS\"\n";
  return text;
}

// Writes one file, making the folders above it as needed, and returns what went wrong, or an empty
// string when nothing did.
std::string WriteFile(const fs::path& path, std::span<const uint8_t> bytes, bool program) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return "cannot make " + path.parent_path().string() + ": " + ec.message();
  // A stream tells that it failed but not why, so the reason is taken from errno. Clearing it
  // keeps an older error from passing for this one, and EIO stands in when nothing has set it.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show only now; the test of the
  // stream has to come after it.
  out.close();
  if (!out) return "cannot write " + path.string() + ": " + std::strerror(errno ? errno : EIO);
  if (program) {
    // The execute bits are added to the permissions the file was made with, which stay as they
    // are.
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    if (ec) return "cannot make " + path.string() + " executable: " + ec.message();
  }
  return {};
}

// The span points into the text and copies nothing, so the text must live as long as the span is
// used.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Stops at the first file that fails and returns its problem. The files written before it stay
// where they are; clearing them away is left to NewPackage.
std::string WritePackage(const fs::path& dir, Target target) {
  Picture picture = StartingPicture();
  struct File {
    const char* Name;
    std::span<const uint8_t> Bytes;
    bool Program;
  };
  // These are named variables, not temporaries, because the table below holds only spans into
  // them.
  std::string manifest = ManifestText(), glyphs = GlyphGrid(picture), foreground = ColourGrid(picture, 0, 15),
              background = ColourGrid(picture, 4, 7);
  // clang-format off
  const File files[] = {
      // name                     bytes                 a program
      {"manifest.toml",           Bytes(manifest),      false},
      {"README.md",               Bytes(ReadmeText),    false},
      {"art/glyphs.txt",          Bytes(glyphs),        false},
      {"art/foreground.txt",      Bytes(foreground),    false},
      {"art/background.txt",      Bytes(background),    false},
      {"art/screen.bin",          picture,              false},
      {"files/README.TXT",        Bytes(PackageReadme), false},
      {"files/DOCS/ABOUT.TXT",    Bytes(PackageAbout),  false},
      {"files/DOCS/QVX-INFO.EXE", CarriedViewer(target), true},
  };
  // clang-format on
  for (const File& f : files)
    if (std::string problem = WriteFile(dir / f.Name, f.Bytes, f.Program); !problem.empty()) return problem;
  return {};
}

// Where a build of the package in dir is best written: beside the folder,
// named after it.
std::string OutputFor(const std::string& dir) {
  fs::path typed = fs::path(dir).lexically_normal();
  // A trailing slash leaves the path without a file name: "my/pkg/" is taken back to "my/pkg", and
  // the result is "my/pkg-install".
  if (!typed.has_filename()) typed = typed.parent_path();
  std::string name = typed.filename().string();
  // A path such as "." does not tell the folder's name, so it is looked up in the file system. The
  // root folder has no name even then, and gives "package-install".
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = fs::weakly_canonical(dir, ec).filename().string();
    return (name.empty() ? std::string("package") : name) + "-install";
  }
  return typed.string() + "-install";
}

// A DOS installer is best named as DOS users type it: INSTALL.EXE, beside
// the folder.
std::string DosOutputFor(const std::string& dir) {
  fs::path typed = fs::path(dir).lexically_normal();
  if (!typed.has_filename()) typed = typed.parent_path();
  // "my/pkg" gives "my/INSTALL.EXE"; a plain "pkg" has no parent part and gives "INSTALL.EXE".
  return (typed.parent_path() / "INSTALL.EXE").string();
}

}  // namespace

// The panel's 15 lines fill rows 6 to 20 completely, so a line can be added only where another
// goes.
Picture StartingPicture() {
  return PaintPicture(
      {"YOUR PACKAGE",
       "Welcome! This program installs your",
       "package and starts its viewer when done.",
       {"Draw your own picture in", "three grids of 80x25 cells", "in the folder art/:", "",
        "glyphs.txt      characters", "foreground.txt  colours 0-F", "background.txt  colours 0-7", "",
        "then make art/screen.bin", "of them with qvx-art.", "", "Keep the markers, the prompts",
        "and the black cells at the", "right: the installer writes", "into them."},
       "YOUR PACKAGE INSTALLER",
       "YOUR PACKAGE 1.0",
       "(c) YOUR NAME"});
}

// The name is cut to the room of each place: 30 characters in the title bar, 45 in the welcome,
// and 33 in the banner, where the 10 of " INSTALLER" bring it to the 43 that fit.
Picture FolderPicture(const std::string& name) {
  std::string title = ShownName(name, 30);
  return PaintPicture(
      {title,
       "Welcome! This program installs",
       ShownName(name, 45),
       {"Type the directory to", "install into in the field", "on the right and press",
        "Enter; a directory that does", "not exist yet is made.", "", "Press a key when the release",
        "is shown, and the files are", "unpacked into the directory.", "", "When all are in place, a",
        "key starts the package's", "viewer."},
       ShownName(name, 33) + " INSTALLER",
       title,
       ""});
}

int NewPackage(const std::string& dir, Target target, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  fs::file_status status = fs::status(dir, ec);
  // Remembers whether the folder is this call's own, which decides how much a failed write takes
  // away again.
  bool made = false;
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      err << "qvx-pack: error: " << dir << " is not a folder; name a new folder for the package\n";
      return 1;
    }
    // is_empty answers false when it fails, so a folder that cannot be read is refused here as
    // well, and ec then picks the message.
    if (!fs::is_empty(dir, ec) || ec) {
      err << "qvx-pack: error: " << dir
          << (ec ? " cannot be read: " + ec.message() : std::string(" already holds files"))
          << "; name a new folder for the package, or an empty one\n";
      return 1;
    }
  } else {
    fs::path parent = fs::path(dir).lexically_normal().parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      err << "qvx-pack: error: cannot make " << dir << ": the folder " << parent.string()
          << " does not exist\n";
      return 1;
    }
    if (!fs::create_directory(dir, ec)) {
      err << "qvx-pack: error: cannot make " << dir << ": " << ec.message() << "\n";
      return 1;
    }
    made = true;
  }

  if (std::string problem = WritePackage(dir, target); !problem.empty()) {
    // The folder goes back to how it was found, so that running the command
    // again after fixing the cause meets no half-made package.
    if (made) {
      fs::remove_all(dir, ec);
    } else {
      // A folder that was there before stays, and just its contents go. It was found empty above,
      // so they are what WritePackage left.
      for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    }
    err << "qvx-pack: error: " << dir << " not written: " << problem << "\n";
    return 1;
  }
  std::string manifest = (fs::path(dir) / "manifest.toml").string();
  out << dir << ": a new package of " << PackageRowCount << " rows; "
      << (fs::path(dir) / "README.md").string() << " says what to change\n"
      << "build its installer with: qvx-pack build " << manifest << " -o "
      << (target == Target::Dos ? DosOutputFor(dir) + " --target dos" : OutputFor(dir)) << "\n";
  return 0;
}

}  // namespace qvx::pack
