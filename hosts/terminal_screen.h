// What the terminal shows of the emulated screen: a copy of every cell as it
// was last sent, the pen and the cursor, so that a frame sends only the cells
// whose glyph or colours differ from what the machine now holds.
#pragma once

#include <cstdint>

#include "emulated/machine.h"
#include "hosts/terminal_colours.h"
#include "hosts/terminal_output.h"

namespace qvx {

// How the hardware cursor looks with the machine's cursor-type start and end
// lines.
enum class CursorLook : uint8_t { Hidden, Underline, Block };
CursorLook CursorLookFor(const Machine& pc);

// The screen is drawn at the terminal's top-left corner.
class TerminalScreen {
 public:
  explicit TerminalScreen(ColourDepth depth = ColourDepth::Direct) : Depth(depth) {}

  ColourDepth Depth;

  // The terminal's content, pen and cursor become unknown, so the next Paint
  // sends everything.
  void Forget();
  // Sends what differs between the machine's screen and the terminal's.
  // blinkOff: the blink phase in which blinking cells show their foreground
  // as the background. Returns whether anything was sent.
  bool Paint(const Machine& pc, bool blinkOff, TerminalOutput& out);
  // Whether any cell on the screen blinks, as of the last Paint.
  bool Blinking() const { return AnyBlink; }

 private:
  struct Cell {
    uint8_t Glyph;
    bool Known;
    uint32_t Foreground;
    uint32_t Background;
  };
  void MoveTo(int cell, TerminalOutput& out);
  void SetPen(const Cell& c, TerminalOutput& out);
  void ShowCursor(const Machine& pc, TerminalOutput& out);
  // Notes in Changed and Wanted the cells whose glyph or colours differ from
  // what the terminal shows; their count.
  int FindChanges(const Machine& pc, const uint32_t* colours, bool blinkOff);
  // Sends the noted cells, pen by pen.
  void SendChanges(int count, TerminalOutput& out);
  // Sends the noted cells that the pen of these colours draws as they are
  // (a blank one whatever its foreground); their count.
  int SendPass(int count, uint32_t foreground, bool foregroundKnown, uint32_t background,
               TerminalOutput& out);

  Cell Cells[ScreenColumns * ScreenRows] = {};
  // A frame's work: the cells that differ, by index in screen order (-1 once
  // sent), and what each of them is to show.
  int16_t Changed[ScreenColumns * ScreenRows] = {};
  Cell Wanted[ScreenColumns * ScreenRows] = {};
  // What the last Paint was given, so that a frame in which nothing changed
  // costs a comparison and no more (a program waiting for a key presents 70
  // times a second).
  bool LastKnown = false;
  uint8_t LastVideo[VideoBytes] = {};
  uint32_t LastColours[16] = {};
  bool LastBlinkOff = false;
  uint8_t LastCursor[4] = {};
  bool AnyBlink = false;
  int At = -1;  // the cell under the terminal's cursor; -1 unknown
  bool ForegroundKnown = false, BackgroundKnown = false;
  uint32_t PenForeground = 0, PenBackground = 0;
  int8_t CursorShown = -1;  // as last sent with ?25h or ?25l; -1 unknown
  bool ShapeKnown = false;
  CursorLook Shape = CursorLook::Block;  // as last sent with DECSCUSR
};

}  // namespace qvx
