// The emulated PC: the state the installer sees through the console, video
// memory, the cursor-type service, the VGA ports, the keyboard and the DOS
// drives, and the seam to the host that shows it. There is one current
// machine; tests make a fresh one with ResetMachine.
#pragma once

#include <csignal>
#include <cstdint>

#include "platform/bios_key.h"
#include "platform/keyboard_rules.h"
#include "platform/text.h"
#include "platform/video.h"

namespace qvx {

constexpr int KeyQueueSize = 16;  // as the BIOS buffer
constexpr int DacEntries = 256;
constexpr uint32_t RetraceHz = 70;
constexpr int DriveCount = 26;  // A: to Z:
constexpr int HostPathMax = 4096;

class Machine;

// What shows the machine and feeds it keys and time. Chosen once at start by
// StartMachine; tests pass their own.
class Host {
 public:
  // Brings what the user sees up to date with the machine (video memory, DAC,
  // cursor). Called at every key wait, retrace wait and exit.
  virtual void Present(const Machine&) {}
  virtual void Bell() {}
  // After each console write: a host that shows the screen shows the write
  // with the next frame at the latest, since a program may write for long
  // stretches without a key or retrace wait, and notes a Ctrl-Break typed or
  // signalled meanwhile.
  virtual void ConsoleWritten(const Machine&) {}
  // The program is at work on its files: a host that holds console output
  // back for the next frame sends it once that frame is due, so that a line
  // written before a long copy shows while the copy runs.
  virtual void Busy(const Machine&) {}
  // The next key from the user. wait: block until one arrives or the input
  // ends; otherwise return Nothing at once when none is ready. The keyboard
  // asks only a paced host to wait; between a live host's polls it idles.
  virtual KeyPoll ReadKey(BiosKey& key, bool wait) = 0;
  // Keys typed one at a time (piped input): a KeyWaiting that finds the queue
  // empty answers no, and only then is the next key taken in. A live host's
  // keys enter the queue as they arrive.
  virtual bool PacedKeys() const = 0;
  // Nanoseconds on a monotonic clock, and a sleep until such a time. A host
  // without a display may run a virtual clock that SleepUntil merely advances.
  virtual uint64_t Now() = 0;
  virtual void SleepUntil(uint64_t when) = 0;
  // A poll that found nothing twice in a row: wait up to the given time for a
  // key to arrive, without using the processor.
  virtual void IdleUntil(uint64_t when) { SleepUntil(when); }
  // Whether StartProgram runs programs at all; a host that runs nobody's
  // screen or keys (an install into a host directory) starts none, and the
  // start is skipped without an error.
  virtual bool StartsPrograms() const { return true; }
  // The terminal handed to a started program, and taken back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Last call before the process ends: hand back whatever was taken.
  virtual void Shutdown() {}

 protected:
  // A host lives as long as the program and is never deleted through this
  // class, so no destructor needs to be looked up, registered or run.
  ~Host() = default;
};

// A DOS drive: the host directory it stands for and its own current
// directory.
struct Drive {
  bool Mapped = false;
  int RootLength = 0;  // the host root "/" is kept as the empty root
  char Root[HostPathMax] = {};
  String Directory;  // below the root, components joined by backslashes
};

// Every member starts at zero, so that the machine, drive table and all,
// takes no room in the program file; PowerOn gives it its power-on state.
class Machine {
 public:
  uint8_t Video[VideoBytes] = {};  // cells row by row: character, attribute
  uint8_t CursorColumn = 0;        // 1-based
  uint8_t CursorRow = 0;
  uint8_t CursorStart = 0;  // last values given to the cursor-type service
  uint8_t CursorEnd = 0;
  uint8_t TextAttribute = 0;

  uint8_t Dac[DacEntries][3] = {};  // six-bit red, green, blue
  uint8_t DacReadIndex = 0;
  uint8_t DacWriteIndex = 0;
  uint8_t DacReadComponent = 0;  // 0..2 within the three-access cycle
  uint8_t DacWriteComponent = 0;
  bool DacReading = false;  // set by 3C7h, cleared by 3C8h; reading 3C7h tells which
  uint8_t LastStatus = 0;   // last value read from 3DAh (a reset machine: in retrace)
  uint64_t FramesSeen = 0;  // retrace starts that reads of 3DAh have seen

  // The BIOS keyboard buffer, the break and the piped input's pacing.
  KeyboardBuffer<KeyQueueSize> Keys;
  // A SIGINT that the process's handler has noted and nobody has yet raised
  // as a Ctrl-Break: the one member a signal handler writes.
  volatile sig_atomic_t InterruptNoted = 0;

  Drive Drives[DriveCount];
  char CurrentDrive = 0;  // 'A' to 'Z'

  Host* TheHost = nullptr;
};

// The current machine.
Machine& Pc();

// The cursor-type service hides the cursor when bit 5 of the start line is set.
inline bool CursorHidden(const Machine& pc) { return (pc.CursorStart & 0x20) != 0; }

// The attribute controller's palette in text mode: the DAC entry that shows
// each of the 16 text colours.
constexpr uint8_t TextColourDacEntry[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Starts the machine for a program on the host that shows it, as the
// environment sets it up: the diagnostic lines' file of QVX_LOG, a fresh
// machine (ResetMachine), the drives of QVX_DRIVE_x, the screen dump of
// QVX_SCREEN_DUMP, SIGINT as Ctrl-Break, and the signals that end the
// process at another's request first writing out what the files hold back
// (a handler the host installed before writes it out itself). The host is
// chosen above the machine (StartPlatform).
void StartMachine(Host& host);

// A fresh machine in its power-on state on the given host, every earlier
// state gone: screen, palette, keyboard and break, drives, pending error and
// the place of the last write.
// Without a host the machine has no keys and a virtual clock.
void ResetMachine(Host* host);

// The power-on state: a blank light-grey screen, the cursor at (1, 1) as an
// underline, the standard VGA palette, the retrace just seen, no drive
// mapped and C: current.
void PowerOn(Machine& pc);

// Fills the DAC with the standard VGA values: entries 0-63 the
// EGA-compatible colours, the rest black.
void LoadStandardPalette(Machine& pc);

// Writes out what the files hold back, presents the screen, writes the screen
// dump when one is asked for, and hands the host back. Called on every way
// out, just before the process ends.
void FinishMachine();

// Ctrl-Break as the BIOS handles it: empties the key queue, queues a key of
// code 0 and scan code 0 and sets the break flag. Safe to call from a signal
// handler's deferred path (not from the handler itself).
void RaiseBreak();

}  // namespace qvx
