// A program run in a pseudo-terminal whose output is read by libvterm, a real
// terminal emulator, so tests see the screen a user would: glyphs, colours,
// cursor position, visibility and shape, cell by cell.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qvx::testing {

struct ScreenCell {
  uint32_t Char = 0;  // first code point; 0 for an empty cell
  bool DefaultForeground = false, DefaultBackground = false;
  bool Indexed = false;                     // colours below are indexes, not 24-bit
  uint32_t Foreground = 0, Background = 0;  // 0xRRGGBB or an index
};

class PtySession {
 public:
  PtySession(int columns = 80, int rows = 25);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts the program with these variables added to (or replacing those of)
  // the environment. jobControl: as a shell with job control starts it, in a
  // process group of its own under a parent that waits for it, so that a
  // stop signal stops it.
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             bool jobControl = false);
  void Type(const std::string& bytes);
  // Reads output until the predicate holds or the time runs out.
  bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);
  // Reads output until the program ends; its wait status.
  int WaitExit(int milliseconds = 10000);
  void Signal(int signal);
  void Resize(int columns, int rows);

  ScreenCell Cell(int column, int row) const;  // 1-based
  std::string RowText(int row) const;          // UTF-8, trailing blanks cut
  int CursorColumn() const;                    // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return Visible; }
  int CursorShape() const { return Shape; }  // VTERM_PROP_CURSORSHAPE_*
  int Bells() const { return BellCount; }

  // Every byte the program wrote, and the slave side's modes.
  const std::string& Output() const { return All; }
  termios SlaveModes() const;
  termios InitialModes() const { return Initial; }
  pid_t Pid() const { return Program; }
  const rusage& Usage() const { return ChildUsage; }

  // Callbacks from libvterm.
  int OnProp(int prop, int value);
  void OnBell() { ++BellCount; }

 private:
  bool Pump(int milliseconds);

  int Master = -1, Slave = -1;
  pid_t Child = -1;
  pid_t Program = -1;  // the program itself, Child or below it
  bool Exited = false;
  int Status = 0;
  rusage ChildUsage = {};
  termios Initial = {};
  VTerm* Term = nullptr;
  VTermScreen* Screen = nullptr;
  std::string All;
  bool Visible = true;
  int Shape = 1;
  int BellCount = 0;
};

// Where the test programs were built.
std::string DemoProgram();
// The demo has drawn its screen and waits for keys.
bool DemoReady(PtySession& s);
// A terminal that announces 24-bit colour.
extern const std::vector<std::string> TrueColour;
// Starts the demo in the session and waits until it is ready.
bool StartDemo(PtySession& s, const std::vector<std::string>& env = TrueColour, bool jobControl = false);
// Ends the demo with its quit key; its wait status.
int QuitDemo(PtySession& s);

}  // namespace qvx::testing
