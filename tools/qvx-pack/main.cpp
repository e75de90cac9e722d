// qvx-pack: makes QVX installers from package manifests and lists and checks them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qvx-pack/build_installer.h"
#include "tools/qvx-pack/folder_package.h"
#include "tools/qvx-pack/installer_image.h"
#include "tools/qvx-pack/installer_report.h"
#include "tools/qvx-pack/manifest.h"
#include "tools/qvx-pack/new_package.h"

namespace {

using qvx::pack::BareInstaller;

// The exit codes the help texts promise: 1 when the package, the file or the host stands in the
// way, 2 when the command line itself is wrong.
constexpr int Refused = 1;
constexpr int Usage = 2;

// Goes to standard output when it was asked for, and to standard error with exit code 2 when no
// command was given.
constexpr const char* MainHelp =
    "Usage: qvx-pack COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes QVX installers from package manifests or plain folders, and lists and\n"
    "checks them.\n"
    "\n"
    "Commands:\n"
    "  new DIR                    write a ready package to start from into the new folder DIR\n"
    "  build MANIFEST -o OUTPUT   write a new installer for the package MANIFEST describes,\n"
    "                             for Linux or, with --target dos, as a DOS .EXE\n"
    "  build FOLDER -o OUTPUT     the same for the files of a plain folder\n"
    "  list INSTALLER             show an installer's package table, release and payload\n"
    "  check INSTALLER            check that an installer's package is consistent\n"
    "\n"
    "Run 'qvx-pack COMMAND --help' for the details of a command, and\n"
    "'qvx-pack --version' for the version.\n";

constexpr const char* NewHelp =
    "Usage: qvx-pack new DIR [--target linux|dos]\n"
    "\n"
    "Writes a ready package into DIR, a new folder or an empty one:\n"
    "  manifest.toml          the 18 rows, the release information and the\n"
    "                         picture, each explained in a comment\n"
    "  files/                 README.TXT and DOCS/ABOUT.TXT to replace, and\n"
    "                         DOCS/QVX-INFO.EXE, the viewer that qvx-pack carries\n"
    "  art/                   a starting picture as the grids qvx-art reads\n"
    "                         (glyphs.txt, foreground.txt, background.txt) and\n"
    "                         as the screen.bin they make\n"
    "  README.md              what to change\n"
    "'qvx-pack build DIR/manifest.toml -o OUTPUT' builds it as it is.\n"
    "\n"
    "Options:\n"
    "  -t, --target TARGET   dos: DOCS/QVX-INFO.EXE is the DOS viewer, for a package\n"
    "                        built with --target dos; linux (the default): the\n"
    "                        Linux one\n"
    "\n"
    "Exit code 0 when DIR was written, 1 when DIR holds files already or cannot\n"
    "be written (nothing of the package is left then), 2 for a wrong command line.\n";

// The options described here are parsed in two places: those with a value through
// BuildOptionTable, -z and --compress in TakeCompressFlag. Nothing generates this text, so a
// change in either place needs one here.
constexpr const char* BuildHelp =
    "Usage: qvx-pack build MANIFEST -o OUTPUT [--target linux|dos]\n"
    "       qvx-pack build FOLDER -o OUTPUT [--target linux|dos] [--releaser NAME]\n"
    "                      [--date DATE] [--time TIME]\n"
    "\n"
    "Writes the installer OUTPUT: the installer program that qvx-pack carries,\n"
    "with the package table, release information and screen picture in its\n"
    "image, and the file rows' contents appended in table order.\n"
    "Everything is checked before anything is written; OUTPUT appears complete\n"
    "or not at all, and the same inputs give the same bytes.\n"
    "\n"
    "A FOLDER is packed as it is: its files go into the destination, and each\n"
    "folder in it becomes a directory below the destination with that folder's\n"
    "files (in name order, the folder's own files first; folders inside those\n"
    "are refused, as the installer makes no deeper directories). The picture\n"
    "is the starting one of 'qvx-pack new', and DOCS\\QVX-INFO.EXE, the viewer\n"
    "the installer starts at its end, is added unless the folder has one.\n"
    "OUTPUT is left out when it lies in the folder.\n"
    "\n"
    "A MANIFEST chooses everything. It is TOML; paths are relative to its folder:\n"
    "\n"
    "  picture = \"art/screen.bin\"   # 4000 bytes: 80x25 cells of character, attribute\n"
    "  compress = true              # optional: the payload compressed, as --compress\n"
    "  [release]\n"
    "  releaser = \"QVX TEAM\"        # at most 10 characters\n"
    "  date = \"05-09-97\"            # at most 8\n"
    "  time = \"22:31\"               # at most 5\n"
    "  [[row]]                      # 1 to 18 rows, in extraction order\n"
    "  file = \"README.TXT\"          # a file row, unpacked into the current directory\n"
    "  source = \"files/README.TXT\"  # its bytes; by default the name beside the manifest\n"
    "  [[row]]\n"
    "  dir = \"DOCS\"                 # a directory row: later files go into DOCS\n"
    "  [[row]]\n"
    "  file = \"SETUP.EX_\"           # a name ending in _ is converted by the installer\n"
    "  source = \"files/SETUP.EXE\"   # into SETUP.EXC; widen = true stores each byte\n"
    "  widen = true                 # as the 16-bit word that conversion turns back\n"
    "\n"
    "The package table has 18 rows. A package of fewer is filled with rows that\n"
    "enter its first directory again, right behind it: that takes no bytes and\n"
    "changes nothing installed, and a line says so.\n"
    "\n"
    "Item names hold 1 to 79 printable ASCII characters, are not . or .., nor in\n"
    "any case TEMPINST.QVX or TEMPUNP.TMP (the installer's own temp files), and\n"
    "hold no \\, /, :, * or ?. Two files of one directory need names that differ\n"
    "in more than case. The installer ends by starting DOCS\\QVX-INFO.EXE in the\n"
    "destination; a manifest without it gets a warning.\n"
    "\n"
    "A DOS installer (--target dos) is a DOS .EXE for a 386 or later; its item\n"
    "names must be DOS names: 1 to 8 characters, optionally a dot and 1 to 3\n"
    "more, of letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~, and no\n"
    "device name such as CON or NUL.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUTPUT   the installer to write (replaced when it exists)\n"
    "  -t, --target TARGET   linux (the default): a Linux program on the emulated PC;\n"
    "                        dos: a DOS .EXE\n"
    "      --releaser NAME   a FOLDER's releaser, at most 10 characters; by\n"
    "                        default your login name in capitals\n"
    "      --date DATE       a FOLDER's release date, at most 8 characters; by\n"
    "                        default the day of its newest file, as 05-09-97\n"
    "      --time TIME       a FOLDER's release time, at most 5 characters; by\n"
    "                        default that file's time, as 22:31\n"
    "  -z, --compress        store the payload compressed (deflate), as the manifest's\n"
    "                        compress = true does; the installer decodes it into its\n"
    "                        temp archive. Worth it for text and programs, which\n"
    "                        shrink to a third or a half; files compressed already\n"
    "                        (ZIP, JPEG) gain nothing. A DOS installer then carries\n"
    "                        the decoder, a few kilobytes more\n"
    "  -h, --help            show this help\n"
    "\n"
    "Exit code 0 when OUTPUT was written, 1 when the manifest or folder was\n"
    "refused or the write failed, 2 for a wrong command line.\n";

constexpr const char* ListHelp =
    "Usage: qvx-pack list INSTALLER\n"
    "\n"
    "Shows what the installer carries: its 18 rows (kind, name, offset and size),\n"
    "its release information with the releaser name decoded, the payload offset,\n"
    "the payload's length against the sum of the file rows' sizes, and the\n"
    "payload's CRC-32 against the one the build wrote.\n"
    "\n"
    "Exit code 0, or 1 when INSTALLER cannot be read or is no QVX installer.\n";

constexpr const char* CheckHelp =
    "Usage: qvx-pack check INSTALLER\n"
    "\n"
    "Checks what a package build keeps consistent and prints each finding:\n"
    "  package table        18 rows of valid names and kinds; each file's offset\n"
    "                       the sum of the sizes before it, directories 0 and 0;\n"
    "                       no row needs a name an earlier row has taken\n"
    "  release information  the releaser stored scrambled; texts within capacity\n"
    "  payload offset       equal to the size of the program image\n"
    "  payload              as long as the file rows' sizes added up\n"
    "  payload checksum     the CRC-32 the build wrote matches the payload's bytes\n"
    "  viewer               a directory row DOCS followed by the file QVX-INFO.EXE\n"
    "  picture              the fixed cells the installer relies on; no blinking\n"
    "\n"
    "Exit code 0 when every check holds, 1 otherwise.\n";

// Prints a usage error with a pointer to the fitting help and returns the exit code, so that a
// caller can end with it in one statement. With "build" the message starts "qvx-pack build: "; an
// empty command leaves the name out and points to the main help.
int Fail(const std::string& command, const std::string& text) {
  std::cerr << "qvx-pack" << (command.empty() ? "" : " " + command) << ": " << text << "\n"
            << "Try 'qvx-pack" << (command.empty() ? "" : " " + command) << " --help'.\n";
  return Usage;
}

bool IsHelp(std::string_view a) { return a == "-h" || a == "--help"; }

// The target an option names: linux or dos. A usage error otherwise.
std::optional<int> TargetNamed(const std::string& command, const std::string& name,
                               qvx::pack::Target& target) {
  // The match is exact, so "DOS" is refused; target then keeps the value it had.
  if (name != "linux" && name != "dos")
    return Fail(command, "unknown target '" + name + "'; the targets are linux and dos");
  target = name == "dos" ? qvx::pack::Target::Dos : qvx::pack::Target::Linux;
  // No value means that the caller goes on; a value is the exit code to end with.
  return std::nullopt;
}

// Whether args[i] is the option of that short and long name with its value
// ("-o VALUE", "--output VALUE", "--output=VALUE", and "-oVALUE" when glued
// is allowed), the value then in value and i behind it. Missing: the value
// is not there.
enum class OptionTaken { No, Yes, Missing };
OptionTaken TakeOption(const std::vector<std::string>& args, size_t& i, const std::string& brief,
                       const std::string& name, bool glued, std::string& value) {
  const std::string& a = args[i];
  // An option without a short name comes with an empty brief, which must not match an empty
  // argument.
  if ((!brief.empty() && a == brief) || a == name) {
    // i stays on the option here, so the caller can still name it.
    if (i + 1 == args.size()) return OptionTaken::Missing;
    // The next argument is taken whatever it looks like: behind -o, even "--help" or "--" is the
    // output's name.
    value = args[++i];
    return OptionTaken::Yes;
  }
  // "--date=05-09-97" gives 05-09-97, and "--date=" an empty value that still counts as given. The
  // value is in the same argument, so i does not move.
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return OptionTaken::Yes;
  }
  // "-oout.exe" gives out.exe. A bare "-o" was dealt with above, so the value here has at least
  // one character.
  if (glued && a.size() > brief.size() && a.rfind(brief, 0) == 0) {
    value = a.substr(brief.size());
    return OptionTaken::Yes;
  }
  return OptionTaken::No;
}

// Whether build's input names a folder to pack as it is; anything else is
// read as a manifest, which says what is wrong with it.
bool IsFolder(const std::string& input) {
  // With the error code the lookup does not throw on a host error; a path that cannot be looked up
  // counts as no folder.
  std::error_code ec;
  return std::filesystem::is_directory(input, ec);
}

// What build's command line asks for. Each option that takes a value is a
// row of BuildOptionTable.
struct BuildRequest {
  std::string Input;  // a manifest, or a folder to pack as it is
  // Unset is what CompleteBuildRequest reports as a missing output.
  std::optional<std::string> Output;
  // Kept as text until all arguments are taken; CompleteBuildRequest then turns it into a Target,
  // linux when it is unset.
  std::optional<std::string> Target;
  qvx::pack::FolderOptions Folder;
};

// One option with a value and the place that value goes to. A new one needs its row in the table
// and its spellings in TakeCompressFlag, or a "-z" given as its value would be taken for the flag.
struct ValueOption {
  const char* Brief;  // "" for none
  const char* Name;
  bool Glued;         // "-oVALUE" too
  const char* Needs;  // what the missing value is, for the message
  bool FolderOnly;    // the release options: a manifest gives its own
  // Exactly one of the two member pointers is set in a row: Value for a field of the request
  // itself, FolderValue for one of its Folder. TakeBuildOption uses FolderValue whenever Value is
  // null, so a row with neither would write through a null pointer.
  std::optional<std::string> BuildRequest::*Value;
  std::optional<std::string> qvx::pack::FolderOptions::*FolderValue;
};

// clang-format off
constexpr ValueOption BuildOptionTable[] = {
    // brief  name          glued  needs                  folder only  value
    {"-o",    "--output",   true,  "the output's name",   false, &BuildRequest::Output, nullptr},
    {"-t",    "--target",   false, "linux or dos",        false, &BuildRequest::Target, nullptr},
    {"",      "--releaser", false, "the releaser's name", true,  nullptr, &qvx::pack::FolderOptions::Releaser},
    {"",      "--date",     false, "the release date",    true,  nullptr, &qvx::pack::FolderOptions::Date},
    {"",      "--time",     false, "the release time",    true,  nullptr, &qvx::pack::FolderOptions::Time},
};
// clang-format on

// Whether args[i] is one of build's options, its value then in request and
// i behind it; option names the option unless it is none.
OptionTaken TakeBuildOption(const std::vector<std::string>& args, size_t& i, BuildRequest& request,
                            const ValueOption*& option) {
  for (const ValueOption& o : BuildOptionTable) {
    std::string value;
    OptionTaken t = TakeOption(args, i, o.Brief, o.Name, o.Glued, value);
    if (t == OptionTaken::No) continue;
    // Set for Missing as well, because the caller takes the text of its message from the row's
    // Needs.
    option = &o;
    // Both arms are an optional string inside request, so the assignment lands in the member the
    // row points to. An option given twice keeps its last value.
    if (t == OptionTaken::Yes) (o.Value ? request.*o.Value : request.Folder.*o.FolderValue) = value;
    return t;
  }
  return OptionTaken::No;
}

// The usage error of a request whose arguments are all taken, if any: what
// it lacks, or a release option (folderOption) given with a manifest.
std::optional<int> CompleteBuildRequest(BuildRequest& request, const ValueOption* folderOption,
                                        qvx::pack::Target& platform) {
  // These tests wait until all arguments are taken, since options and input may come in any order:
  // with "--date" in front of the folder, the input is not known when the option is read. When
  // several things are wrong, the first test that fails gives the message.
  if (request.Input.empty()) return Fail("build", "no manifest or folder given");
  if (!request.Output) return Fail("build", "no output given; name it with -o OUTPUT");
  // A path that does not exist is no folder either, so a release option together with such a path
  // ends here too.
  if (folderOption && !IsFolder(request.Input))
    return Fail("build", std::string("option '") + folderOption->Name +
                             "' is for a folder; a manifest gives the release information in [release]");
  // Lets ReadFolder leave out an installer that an earlier build wrote into the same folder, which
  // would otherwise be packed into the new one.
  request.Folder.Output = *request.Output;
  return TargetNamed("build", request.Target.value_or("linux"), platform);
}

// The request that build's arguments make; the exit code when the command
// ends with them (its help, or a usage error).
std::optional<int> BuildArguments(const std::vector<std::string>& args, BuildRequest& request,
                                  qvx::pack::Target& platform) {
  // Set by "--"; from there on each argument is an operand, even one that begins with a dash.
  bool onlyOperands = false;
  // The last release option seen, kept for its name in the message of CompleteBuildRequest; null
  // when there was none.
  const ValueOption* folderOption = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Arguments are taken from left to right, so help wins over a mistake behind it but not over
    // one before it. A "--help" that is an option's value does not get here, as TakeOption has
    // moved i past it.
    if (!onlyOperands && IsHelp(a)) {
      std::cout << BuildHelp;
      // This is an optional that holds 0, not an empty one. The caller has to ask whether there is
      // a value; testing the number would let the build go on after the help.
      return 0;
    }
    if (!onlyOperands) {
      const ValueOption* option = nullptr;
      OptionTaken t = TakeBuildOption(args, i, request, option);
      if (t == OptionTaken::Missing) return Fail("build", "option '" + a + "' needs " + option->Needs);
      if (t == OptionTaken::Yes) {
        // Whether the option fits can only be said once the input is known, so it is just
        // remembered here.
        if (option->FolderOnly) folderOption = option;
        continue;
      }
    }
    if (!onlyOperands && a == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && a.size() > 1 && a[0] == '-') {
      // Reached by arguments of two or more characters that begin with a dash; a lone "-" is taken
      // as an operand.
      return Fail("build", "unknown option '" + a + "'");
    } else if (request.Input.empty()) {
      // An empty argument leaves Input empty and so counts as no input.
      request.Input = a;
    } else {
      return Fail("build", "one manifest or folder only; '" + a + "' is one too many");
    }
  }
  return CompleteBuildRequest(request, folderOption, platform);
}

// Takes -z and --compress out of build's arguments, up to a "--" and never
// the value of an option: true when one was there.
bool TakeCompressFlag(std::vector<std::string>& args) {
  bool found = false;
  // The header has no increment: an erase brings the next argument to position i, so only the
  // other branch steps on.
  for (size_t i = 0; i < args.size() && args[i] != "--";) {
    const std::string& a = args[i];
    if (a == "-z" || a == "--compress") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
    } else {
      // The spellings whose value is the next argument, which is stepped over unread: in "-o -z"
      // the output is named -z and no flag is found. "--output=x" and "-ox" hold their value
      // themselves and count as one argument. The list has to agree with BuildOptionTable.
      bool valued = a == "-o" || a == "--output" || a == "-t" || a == "--target" || a == "--releaser" ||
                    a == "--date" || a == "--time";
      // An option at the very end takes i beyond the size, which ends the loop; BuildArguments
      // reports the missing value later.
      i += valued ? 2 : 1;
    }
  }
  return found;
}

// Why the output cannot take the installer, said after its name; empty when
// it can. The installer replaces OUTPUT by a rename, which would put a
// regular file in place of a directory, a device or a pipe of that name. A
// name that leads nowhere yet is fine; one the host cannot look up is not.
std::string OutputProblem(const std::string& output) {
  std::error_code statusError;
  // status follows symbolic links, so a link is judged by what it leads to.
  auto outputStatus = std::filesystem::status(output, statusError);
  // A name that does not exist may set the error too, so the type is asked before the error
  // counts. What remains is a lookup that failed, for example in a folder the user may not search.
  if (statusError && outputStatus.type() != std::filesystem::file_type::not_found)
    return " not written: " + statusError.message();
  if (std::filesystem::is_directory(outputStatus))
    return " is a directory; name the installer to write with -o";
  // The test for existence is needed because a new name is not a regular file either and would be
  // refused.
  if (std::filesystem::exists(outputStatus) && !std::filesystem::is_regular_file(outputStatus))
    return " is not a regular file; name the installer to write with -o";
  return "";
}

void PrintBuilt(const std::string& output, const qvx::pack::Manifest& manifest, size_t imageSize) {
  int64_t payload = 0;
  int files = 0;
  for (const qvx::pack::ManifestRow& r : manifest.Rows) {
    payload += r.StoredSize;
    // The comparison adds 1 for a file row and 0 for any other.
    files += r.Kind == qvx::FileKind;
  }
  // Counted as the table's rows that are not files, so rows that only fill the table are included:
  // 3 files in a table of 18 rows give 15 directories.
  int directories = qvx::PackageRowCount - files;
  std::cout << output << ": " << files << " files, " << directories
            << (directories == 1 ? " directory" : " directories") << ", payload of " << payload
            << " bytes at offset " << imageSize << (manifest.Compress ? ", compressed" : "") << "\n";
}

// Goes through the command line, the output's name and the package in this order, and ends at the
// first of them that is refused. WriteInstaller comes last, so a refused package leaves an
// existing output as it was.
int Build(const std::vector<std::string>& args) {
  BuildRequest request;
  qvx::pack::Target platform = qvx::pack::Target::Linux;
  // A copy, because TakeCompressFlag erases the flags from the list it is given.
  std::vector<std::string> rest = args;
  // Has to come before BuildArguments, which has no row for -z or --compress and would call them
  // unknown options.
  bool compress = TakeCompressFlag(rest);
  if (std::optional<int> ended = BuildArguments(rest, request, platform)) return *ended;
  // There is a value here: CompleteBuildRequest has turned away a request without an output.
  const std::string& output = *request.Output;
  std::string problem = OutputProblem(output);
  if (!problem.empty()) {
    std::cerr << "qvx-pack: error: " << output << problem << "\n";
    return Refused;
  }
  std::span<const uint8_t> program = BareInstaller(platform);
  // The payload starts right behind the program, so both readers need the program's size to check
  // the package.
  auto imageSize = static_cast<int64_t>(program.size());
  qvx::pack::ManifestMessages messages;
  qvx::pack::Manifest manifest =
      IsFolder(request.Input)
          ? qvx::pack::ReadFolder(request.Input, request.Folder, imageSize, messages, platform)
          : qvx::pack::ReadManifest(request.Input, imageSize, messages, platform);
  // Whether the manifest asks for compression is known once it is read; a
  // compressed DOS installer is made from the program with the decoder, and
  // the package is read again for its size.
  if (manifest.Compress || compress) {
    // For Linux this is the same program again and the size does not change; for DOS it is another
    // program with another size, which makes the first reading out of date.
    program = BareInstaller(platform, true);
    imageSize = static_cast<int64_t>(program.size());
    // Without this the findings of the first reading would be printed a second time.
    messages = {};
    manifest = IsFolder(request.Input)
                   ? qvx::pack::ReadFolder(request.Input, request.Folder, imageSize, messages, platform)
                   : qvx::pack::ReadManifest(request.Input, imageSize, messages, platform);
    // The second reading replaced the whole manifest, so a compression that only the command line
    // asked for has to be set again.
    manifest.Compress = true;
  }
  // Warnings come out whether or not the package is accepted, and ahead of the errors.
  for (const std::string& w : messages.Warnings) std::cerr << w << "\n";
  if (!messages.Errors.empty()) {
    for (const std::string& e : messages.Errors) std::cerr << e << "\n";
    std::cerr << "qvx-pack: " << request.Input << " refused; " << output << " not written\n";
    return Refused;
  }
  // problem is empty at this point and is filled when the image cannot be made. Writing is then
  // skipped, and the message below gives that first reason.
  std::vector<uint8_t> image = qvx::pack::InstallerImage(program, manifest, problem);
  if (problem.empty()) problem = qvx::pack::WriteInstaller(image, manifest, output);
  if (!problem.empty()) {
    std::cerr << "qvx-pack: error: " << output << " not written: " << problem << "\n";
    return Refused;
  }
  if (!manifest.FillNote.empty()) std::cout << request.Input << ": " << manifest.FillNote << "\n";
  // The image's size is also the payload's offset, as the file contents are appended directly to
  // it.
  PrintBuilt(output, manifest, image.size());
  return 0;
}

// A command of one operand, what, and no options but --help.
int New(const std::vector<std::string>& args) {
  std::string dir;
  qvx::pack::Target target = qvx::pack::Target::Linux;
  bool onlyOperands = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!onlyOperands && IsHelp(a)) {
      std::cout << NewHelp;
      return 0;
    }
    std::string named;
    // Behind "--" no option is looked for, so "new -- --target" names a folder called --target.
    OptionTaken t = onlyOperands ? OptionTaken::No : TakeOption(args, i, "-t", "--target", false, named);
    if (t == OptionTaken::Missing) return Fail("new", "option '" + a + "' needs linux or dos");
    if (t == OptionTaken::Yes) {
      // The target is checked as soon as it is read, so a wrong name is reported before a missing
      // folder; build does it the other way round.
      if (std::optional<int> ended = TargetNamed("new", named, target)) return *ended;
    } else if (!onlyOperands && a == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && a.size() > 1 && a[0] == '-') {
      return Fail("new", "unknown option '" + a + "'");
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Fail("new", "one folder only; '" + a + "' is one too many");
    }
  }
  if (dir.empty()) return Fail("new", "no folder given");
  // The streams are handed over for its messages, and what it returns becomes the exit code.
  return qvx::pack::NewPackage(dir, target, std::cout, std::cerr);
}

// The argument loop that list and check share: it finds the single operand and hands it to run,
// whose result becomes the exit code. The noun in what completes the messages; "installer" gives
// "no installer given".
int OneOperand(const std::string& command, const std::vector<std::string>& args, const char* help,
               const std::string& what, int (*run)(const std::string&, std::ostream&, std::ostream&)) {
  std::string file;
  bool onlyOperands = false;
  for (const std::string& a : args) {
    if (!onlyOperands && IsHelp(a)) {
      std::cout << help;
      return 0;
    }
    if (!onlyOperands && a == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && a.size() > 1 && a[0] == '-') {
      return Fail(command, "unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return Fail(command, "one " + what + " only; '" + a + "' is one too many");
    }
  }
  if (file.empty()) return Fail(command, "no " + what + " given");
  return run(file, std::cout, std::cerr);
}

// Picks the command by its first argument and returns the exit code for main. Options in front of
// a command are not supported, apart from help and --version, which stand in its place.
int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << MainHelp;
    return Usage;
  }
  // A copy, since the erase below moves the other arguments down and a reference to args[0] would
  // then name the next one.
  std::string command = args[0];
  args.erase(args.begin());
  if (IsHelp(command)) {
    std::cout << MainHelp;
    return 0;
  }
  if (command == "--version") {
    std::cout << "qvx-pack " << QVX_VERSION << "\n";
    return 0;
  }
  if (command == "new") return New(args);
  if (command == "build") return Build(args);
  // The reports write to the descriptors themselves, so nothing of ours may
  // wait in the streams' buffers.
  auto list = [](const std::string& file, std::ostream& out, std::ostream& err) {
    out.flush();
    err.flush();
    return qvx::pack::ListInstaller(file);
  };
  auto check = [](const std::string& file, std::ostream& out, std::ostream& err) {
    out.flush();
    err.flush();
    return qvx::pack::CheckInstaller(file);
  };
  // The two lambdas capture nothing, which is what lets them convert to the plain function pointer
  // OneOperand takes.
  if (command == "list") return OneOperand(command, args, ListHelp, "installer", list);
  if (command == "check") return OneOperand(command, args, CheckHelp, "installer", check);
  // An empty command is fine here: command[0] is then the terminating null character, and the text
  // below calls it an unknown command.
  if (command[0] == '-') return Fail("", "unknown option '" + command + "'");
  return Fail("", "unknown command '" + command + "'");
}

}  // namespace

// Every host failure the commands foresee is reported where it happens, with
// the path it concerns; anything else still ends with a message and exit
// code 1 rather than an abort.
int main(int argc, char** argv) {
  // Needs no first value, because the catch below leaves main and every other way on has set it.
  int code;
  try {
    code = Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "qvx-pack: error: " << e.what() << "\n";
    return Refused;
  }
  // An answer that standard output did not take is said, never lost with 0.
  std::cout.flush();
  // A stream stays in its failed state, so this also finds a write that failed earlier, not just
  // the flush.
  if (!std::cout) {
    std::cerr << "qvx-pack: error: cannot write standard output: " << std::strerror(errno) << "\n";
    // A command that failed keeps its own code; only a 0 becomes 1.
    return code == 0 ? Refused : code;
  }
  return code;
}
