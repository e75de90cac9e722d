#include "hosts/terminal_screen.h"

#include <cstring>

#include "platform/cp437.h"

namespace qvx {

namespace {

// Codes whose glyph is empty: only their background shows.
bool BlankGlyph(uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

}  // namespace

CursorLook CursorLookFor(const Machine& pc) {
  if (CursorHidden(pc)) return CursorLook::Hidden;
  int first = pc.CursorStart & 0x1F, last = pc.CursorEnd & 0x1F;
  // The card draws no cursor when the start line lies below the end line.
  if (first > last) return CursorLook::Hidden;
  // Half the cell or more looks like a block, less like an underline.
  return last - first + 1 >= 4 ? CursorLook::Block : CursorLook::Underline;
}

void TerminalScreen::Forget() {
  for (Cell& c : Cells) c.Known = false;
  LastKnown = false;
  At = -1;
  ForegroundKnown = BackgroundKnown = false;
  CursorShown = -1;
  ShapeKnown = false;
}

void TerminalScreen::MoveTo(int cell, TerminalOutput& out) {
  if (At == cell) return;
  int row = cell / ScreenColumns, column = cell % ScreenColumns;
  out.Csi();
  if (At >= 0 && At / ScreenColumns == row && At < cell) {
    if (cell - At > 1) out.Number(static_cast<unsigned>(cell - At));
    out.Byte('C');
  } else {
    out.Number(static_cast<unsigned>(row + 1));
    if (column) {
      out.Byte(';');
      out.Number(static_cast<unsigned>(column + 1));
    }
    out.Byte('H');
  }
  At = cell;
}

void TerminalScreen::SetPen(const Cell& c, TerminalOutput& out) {
  // A blank glyph shows no foreground, so whatever pen is set will do.
  bool foreground = c.Glyph != ' ' && (!ForegroundKnown || PenForeground != c.Foreground);
  bool background = !BackgroundKnown || PenBackground != c.Background;
  if (!foreground && !background) return;
  out.Csi();
  if (foreground) {
    // A 16-colour console may keep the bold of a bright colour through a
    // later dark one; normal intensity comes first.
    if (Depth == ColourDepth::Basic16 && c.Foreground < 8) out.Bytes("22;");
    ColourParameters(out, Depth, c.Foreground, false);
    ForegroundKnown = true;
    PenForeground = c.Foreground;
  }
  if (foreground && background) out.Byte(';');
  if (background) {
    ColourParameters(out, Depth, c.Background, true);
    BackgroundKnown = true;
    PenBackground = c.Background;
  }
  out.Byte('m');
}

void TerminalScreen::ShowCursor(const Machine& pc, TerminalOutput& out) {
  CursorLook look = CursorLookFor(pc);
  if (look == CursorLook::Hidden) {
    if (CursorShown != 0) out.Bytes("\x1B[?25l");
    CursorShown = 0;
    return;
  }
  int column = pc.CursorColumn < 1 ? 1 : pc.CursorColumn > ScreenColumns ? ScreenColumns : pc.CursorColumn;
  int row = pc.CursorRow < 1 ? 1 : pc.CursorRow > ScreenRows ? ScreenRows : pc.CursorRow;
  MoveTo((row - 1) * ScreenColumns + column - 1, out);
  if (!ShapeKnown || Shape != look) {
    // The PC's cursor blinks: DECSCUSR 1 is a blinking block, 3 a blinking
    // underline.
    out.Bytes(look == CursorLook::Block ? "\x1B[1 q" : "\x1B[3 q");
    ShapeKnown = true;
    Shape = look;
  }
  if (CursorShown != 1) out.Bytes("\x1B[?25h");
  CursorShown = 1;
}

int TerminalScreen::FindChanges(const Machine& pc, const uint32_t* colours, bool blinkOff) {
  int count = 0;
  AnyBlink = false;
  for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
    uint8_t code = pc.Video[2 * i], attribute = pc.Video[2 * i + 1];
    Cell want{code, true, colours[attribute & 15], colours[attribute >> 4 & 7]};
    if (attribute & 0x80) {
      AnyBlink = true;
      if (blinkOff) want.Foreground = want.Background;
    }
    // A glyph drawn in its background colour shows as nothing but that.
    if (BlankGlyph(code) || want.Foreground == want.Background) {
      want.Glyph = ' ';
      want.Foreground = want.Background;
    }
    const Cell& shown = Cells[i];
    if (shown.Known && shown.Glyph == want.Glyph && shown.Foreground == want.Foreground &&
        shown.Background == want.Background)
      continue;
    Changed[count] = static_cast<int16_t>(i);
    Wanted[i] = want;
    ++count;
  }
  return count;
}

int TerminalScreen::SendPass(int count, uint32_t foreground, bool foregroundKnown, uint32_t background,
                             TerminalOutput& out) {
  int sent = 0;
  for (int k = 0; k < count; ++k) {
    if (Changed[k] < 0) continue;
    int i = Changed[k];
    const Cell& want = Wanted[i];
    // A blank cell takes any foreground.
    if (want.Background != background ||
        (want.Glyph != ' ' && (!foregroundKnown || want.Foreground != foreground)))
      continue;
    MoveTo(i, out);
    SetPen(want, out);
    uint8_t glyph[4];
    out.Bytes(glyph, EncodeCp437(want.Glyph, glyph));
    Cells[i] = want;
    At = i % ScreenColumns == ScreenColumns - 1 ? -1 : i + 1;
    Changed[k] = -1;
    ++sent;
  }
  return sent;
}

// The cells go in passes, one pen each, so that a screen of a few colours
// (a fade step repaints them all) changes the pen a few times rather than at
// every change of colour along a row: first those the pen set now draws,
// then, again and again, those of the pen of the first cell left.
void TerminalScreen::SendChanges(int count, TerminalOutput& out) {
  int left = count;
  if (BackgroundKnown) left -= SendPass(count, PenForeground, ForegroundKnown, PenBackground, out);
  for (int first = 0; left > 0; ++first) {
    if (Changed[first] < 0) continue;
    const Cell& c = Wanted[Changed[first]];
    bool glyph = c.Glyph != ' ';
    left -=
        SendPass(count, glyph ? c.Foreground : PenForeground, glyph || ForegroundKnown, c.Background, out);
  }
}

bool TerminalScreen::Paint(const Machine& pc, bool blinkOff, TerminalOutput& out) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = TerminalColour(Depth, pc.Dac[DacEntryOf(i)]);
  const uint8_t cursor[4] = {pc.CursorColumn, pc.CursorRow, pc.CursorStart, pc.CursorEnd};
  if (LastKnown && (LastBlinkOff == blinkOff || !AnyBlink) &&
      std::memcmp(LastVideo, pc.Video, VideoBytes) == 0 &&
      std::memcmp(LastColours, colours, sizeof colours) == 0 &&
      std::memcmp(LastCursor, cursor, sizeof cursor) == 0)
    return false;
  LastKnown = true;
  std::memcpy(LastVideo, pc.Video, VideoBytes);
  std::memcpy(LastColours, colours, sizeof colours);
  std::memcpy(LastCursor, cursor, sizeof cursor);
  LastBlinkOff = blinkOff;

  int count = FindChanges(pc, colours, blinkOff);
  bool sent = count > 0;
  if (sent) {
    // The terminal may show a frame half drawn; a terminal that knows
    // synchronised updates waits for its end, and the cursor stays out of
    // the way meanwhile.
    out.Bytes("\x1B[?2026h");
    if (CursorShown != 0) out.Bytes("\x1B[?25l");
    CursorShown = 0;
    SendChanges(count, out);
  }
  // The cursor is placed and shown last, once the frame is complete.
  int before = out.Size();
  ShowCursor(pc, out);
  if (sent) out.Bytes("\x1B[?2026l");
  return sent || out.Size() != before;
}

}  // namespace qvx
