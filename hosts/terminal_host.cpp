// The terminal host: the emulated screen drawn in the terminal on standard
// output, keys from standard input, and the 70 Hz retrace in real time.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "emulated/diagnostics.h"
#include "emulated/keyboard.h"
#include "hosts/hosts.h"
#include "hosts/terminal_keys.h"
#include "hosts/terminal_mode.h"
#include "hosts/terminal_output.h"
#include "hosts/terminal_screen.h"

namespace qvx {

namespace {

constexpr uint64_t Second = 1'000'000'000;
constexpr uint64_t Forever = ~uint64_t{0};
// The blink phase flips every 16 frames, as the card's blink counter does.
constexpr uint64_t BlinkFrames = 16;

uint64_t MonotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * Second + static_cast<uint64_t>(now.tv_nsec);
}

// Frames of the 70 Hz clock, counted from the clock's zero so that a program
// started from this one blinks in step with it.
uint64_t FrameAt(uint64_t t) { return t / Second * RetraceHz + t % Second * RetraceHz / Second; }
uint64_t FrameStart(uint64_t frame) {
  return frame / RetraceHz * Second + (frame % RetraceHz * Second + RetraceHz - 1) / RetraceHz;
}
bool BlinkOffAt(uint64_t t) { return FrameAt(t) / BlinkFrames % 2 == 1; }
uint64_t NextBlinkFlip(uint64_t t) { return FrameStart((FrameAt(t) / BlinkFrames + 1) * BlinkFrames); }

class Terminal final : public Host {
 public:
  Terminal();
  void Present(const Machine& pc) override;
  void ConsoleWritten(const Machine& pc) override;
  void Busy(const Machine& pc) override;
  void Bell() override { Out.Byte(7); }
  KeyPoll ReadKey(BiosKey& key, bool wait) override;
  bool PacedKeys() const override { return !LiveKeys; }
  uint64_t Now() override { return MonotonicNow(); }
  void SleepUntil(uint64_t when) override { Wait(when, false); }
  void IdleUntil(uint64_t when) override { Wait(when, true); }
  void Suspend() override;
  void Resume() override;
  void Shutdown() override;

 private:
  void Take();
  void CheckSize(bool clear);
  void Draw();
  void TakeEvents();
  void NoteBreak();
  void Arrived(const uint8_t* bytes, int n);
  bool ReadInput();
  void Wait(uint64_t until, bool forKey);
  uint64_t WakeAt(uint64_t now, uint64_t until, bool blinking) const;
  void Sleep(uint64_t now, uint64_t wake);
  bool ChildScreenStays(const Machine& pc) const;
  bool SizeFits() const {
    return Columns == 0 || Rows == 0 || (Columns >= ScreenColumns && Rows >= ScreenRows);
  }

  TerminalOutput Out{STDOUT_FILENO};
  TerminalScreen Screen;
  TerminalKeys Keys;
  const Machine* Shown = nullptr;
  bool LiveKeys = false;   // standard input is a terminal
  bool Taken = false;      // the terminal's modes are ours
  bool Suspended = false;  // a started program has the terminal
  bool Fits = true;        // at least 80x25, or of unknown size
  int Columns = 0, Rows = 0;
  bool InputEnded = false;
  uint64_t InputCheckedAt = 0;  // when console output last looked at typed keys
  // Console output not yet sent, and the frame of the 70 Hz clock in which
  // the first of it was written: it goes out with the next frame, at a key
  // or retrace wait, or once that frame has passed.
  bool Pending = false;
  uint64_t PendingFrame = 0;
  bool BreakPending = false;  // for ReadKey to report
  bool BreakWake = false;     // for a wait for a key to end
  // Another program's screen shows since Resume, and stays until this
  // program changes its own; what the machine held at Suspend tells.
  bool ChildScreen = false;
  uint8_t VideoAtSuspend[VideoBytes] = {};
  uint8_t DacAtSuspend[DacEntries][3] = {};
};

Terminal::Terminal() {
  LiveKeys = isatty(STDIN_FILENO);
  // Lines for standard error would land in the middle of the screen; they
  // wait until the terminal is handed back at the end, behind what the
  // program itself writes last.
  HoldDiagnostics(true);
  Screen.Depth = ColourDepthFor(getenv("COLORTERM"), getenv("TERM"));
  Take();
  // The user's earlier output scrolls up into the terminal's history rather
  // than being erased, and the screen starts on an empty page.
  int rows = Rows > 0 ? Rows : ScreenRows;
  Out.Csi();
  Out.Number(static_cast<unsigned>(rows));
  Out.Bytes(";1H");
  for (int i = 0; i < rows; ++i) Out.Byte('\n');
  Out.Bytes("\x1B[H\x1B[0m");
  CheckSize(false);
  Out.Flush();
}

void Terminal::Take() {
  // Keys from a pipe leave the terminal's Ctrl-C to raise SIGINT.
  Taken = TakeTerminal(LiveKeys ? STDIN_FILENO : STDOUT_FILENO, !LiveKeys);
  // A SIGINT, typed or sent, wakes a wait on the terminal as the other
  // signals do.
  WakeOnInterrupt(SignalWakeWriteFd());
  TerminalSize(STDOUT_FILENO, Columns, Rows);
  Screen.Forget();
}

// clear: the terminal may show anything (after a resize, which may rewrap
// what is on it); the screen is drawn anew.
void Terminal::CheckSize(bool clear) {
  TerminalSize(STDOUT_FILENO, Columns, Rows);
  bool fits = SizeFits();
  if (clear) Out.Bytes("\x1B[0m\x1B[H\x1B[2J");
  Screen.Forget();
  Fits = fits;
  // Drawing over what a started program left begins now.
  ChildScreen = false;
  if (!fits) {
    Out.Bytes("\x1B[?25l\x1B[1;1HPlease make this terminal at least 80 x 25.");
    Out.Bytes("\x1B[2;1HIt is now ");
    Out.Number(static_cast<unsigned>(Columns));
    Out.Bytes(" x ");
    Out.Number(static_cast<unsigned>(Rows));
    Out.Bytes("; the screen appears when it fits.");
  }
  SetEndPlace(fits ? EndPlace::BelowScreen : EndPlace::NextLine);
}

bool Terminal::ChildScreenStays(const Machine& pc) const {
  return std::memcmp(pc.Video, VideoAtSuspend, sizeof VideoAtSuspend) == 0 &&
         std::memcmp(pc.Dac, DacAtSuspend, sizeof DacAtSuspend) == 0;
}

void Terminal::Draw() {
  if (!Shown || !Fits || Suspended) return;
  if (ChildScreen) {
    if (ChildScreenStays(*Shown)) return;
    ChildScreen = false;
    Out.Bytes("\x1B[0m\x1B[H\x1B[2J");
    Screen.Forget();
    SetEndPlace(EndPlace::BelowScreen);
  }
  Screen.Paint(*Shown, BlinkOffAt(Now()), Out);
}

void Terminal::Present(const Machine& pc) {
  Shown = &pc;
  Pending = false;
  TakeEvents();
  Draw();
  Out.Flush();
}

// Console output is gathered into frames, as the card shows video memory
// once a retrace: what a program writes in one go (a field, a message line,
// a percentage) reaches the terminal as one frame, with the cursor placed
// and shown once, at its end. A frame goes out when the program waits for a
// key or the retrace, and while it writes or works on files on and on, once
// the frame its first change was made in has passed.
void Terminal::ConsoleWritten(const Machine& pc) {
  uint64_t now = Now();
  // Typed keys wait in the terminal until the keyboard asks, except a
  // Ctrl-C, which breaks into output as Ctrl-Break does. Looking once a
  // frame is soon enough and keeps a long write cheap.
  if (LiveKeys && !Suspended && now - InputCheckedAt >= Second / RetraceHz) {
    InputCheckedAt = now;
    while (ReadInput()) {
    }
  }
  Shown = &pc;
  if (!Pending) {
    Pending = true;
    PendingFrame = FrameAt(now);
  } else if (FrameAt(now) != PendingFrame) {
    Present(pc);
  }
}

void Terminal::Busy(const Machine& pc) {
  if (Pending && FrameAt(Now()) != PendingFrame) Present(pc);
}

void Terminal::NoteBreak() {
  // Ctrl-Break empties the keyboard buffer before its own key goes in.
  Keys.Clear();
  RaiseBreak();
  BreakPending = BreakWake = true;
}

void Terminal::TakeEvents() {
  TerminalEvents e = TakeTerminalEvents();
  bool interrupted = TakeInterrupt();
  if (Suspended) return;
  if (e.Resumed) {
    Take();
    e.Resized = true;
  }
  if (e.Resized) {
    CheckSize(true);
    Draw();
    Out.Flush();
  }
  if (interrupted) NoteBreak();
}

void Terminal::Arrived(const uint8_t* bytes, int n) {
  uint64_t now = Now();
  for (int i = 0; i < n; ++i) {
    // Piped keys settle an escape sequence only at the end of the input, as
    // the headless host does: a pipe's timing means nothing.
    Keys.Feed(bytes[i], LiveKeys ? now : 0);
    if (Keys.TakeBreak()) NoteBreak();
  }
}

// Takes in what standard input has ready, without waiting; false when it had
// nothing. A terminal gives everything typed so far, a pipe one byte at a
// time, so a started program finds the rest of the input where it was.
bool Terminal::ReadInput() {
  if (InputEnded) return false;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return false;
  uint8_t bytes[256];
  ssize_t n = read(STDIN_FILENO, bytes, LiveKeys ? sizeof bytes : 1);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    InputEnded = true;
    Keys.Finish();
    if (Keys.TakeBreak()) NoteBreak();
    return false;
  }
  Arrived(bytes, static_cast<int>(n));
  return true;
}

// The first moment a wait must act: its end, the next blink flip while
// blinking cells show, or when a half-typed escape sequence settles.
uint64_t Terminal::WakeAt(uint64_t now, uint64_t until, bool blinking) const {
  uint64_t wake = until;
  if (blinking && NextBlinkFlip(now) < wake) wake = NextBlinkFlip(now);
  uint64_t keyDeadline = LiveKeys ? Keys.Deadline() : 0;
  if (keyDeadline && keyDeadline < wake) wake = keyDeadline;
  return wake;
}

// Sleeps until a signal, typed input or the wake time, and takes in what
// came.
void Terminal::Sleep(uint64_t now, uint64_t wake) {
  pollfd fds[2];
  nfds_t count = 0;
  if (SignalWakeFd() >= 0) fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  int input = -1;
  if (!InputEnded) {
    input = static_cast<int>(count);
    fds[count++] = pollfd{STDIN_FILENO, POLLIN, 0};
  }
  timespec timeout;
  timespec* limit = nullptr;
  if (wake != Forever) {
    uint64_t left = wake > now ? wake - now : 0;
    timeout.tv_sec = static_cast<time_t>(left / Second);
    timeout.tv_nsec = static_cast<long>(left % Second);
    limit = &timeout;
  }
  int ready = ppoll(fds, count, limit, nullptr);
  // The pipe is emptied before the flags are looked at, so a signal that
  // comes meanwhile leaves a byte that wakes the next poll.
  if (ready > 0 && SignalWakeFd() >= 0 && fds[0].revents) DrainSignalWake();
  if (ready > 0 && input >= 0 && fds[input].revents) ReadInput();
}

void Terminal::Wait(uint64_t until, bool forKey) {
  for (;;) {
    TakeEvents();
    if (LiveKeys) Keys.Expire(Now());
    if (forKey && (Keys.Ready() || BreakWake || InputEnded)) {
      BreakWake = false;
      return;
    }
    uint64_t now = Now();
    if (now >= until) return;
    bool blinking = Shown && Fits && !ChildScreen && Screen.Blinking();
    Sleep(now, WakeAt(now, until, blinking));
    if (blinking && Now() >= NextBlinkFlip(now)) {
      Draw();
      Out.Flush();
    }
  }
}

KeyPoll Terminal::ReadKey(BiosKey& key, bool wait) {
  TakeEvents();
  for (;;) {
    while (!Keys.Ready() && !BreakPending && ReadInput()) {
    }
    if (LiveKeys) Keys.Expire(Now());
    if (BreakPending) {
      BreakPending = false;
      return KeyPoll::Break;
    }
    if (Keys.Take(key)) return KeyPoll::Key;
    if (InputEnded) return KeyPoll::Ended;
    if (!wait) return KeyPoll::Nothing;
    Wait(Forever, true);
  }
}

void Terminal::Suspend() {
  if (Shown) Present(*Shown);
  if (Shown) {
    // The started program finds the cursor where the emulated one is.
    std::memcpy(VideoAtSuspend, Shown->Video, sizeof VideoAtSuspend);
    std::memcpy(DacAtSuspend, Shown->Dac, sizeof DacAtSuspend);
    Out.Csi();
    Out.Number(Shown->CursorRow);
    Out.Byte(';');
    Out.Number(Shown->CursorColumn);
    Out.Byte('H');
  }
  Out.Flush();
  ChildScreen = true;
  SetEndPlace(EndPlace::Here);
  HandBackTerminal();
  Taken = false;
  Suspended = true;
}

void Terminal::Resume() {
  Suspended = false;
  Take();
  // A Ctrl-C typed into the started program was that program's.
  TakeTerminalEvents();
  TakeInterrupt();
  BreakPending = BreakWake = false;
  Fits = SizeFits();
}

void Terminal::Shutdown() {
  Out.Flush();
  if (Taken) HandBackTerminal();
  Taken = false;
}

}  // namespace

Host& TerminalHost() {
  static Terminal host;
  return host;
}

}  // namespace qvx
