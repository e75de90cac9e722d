// The host that tests run the emulated machine on: keys from a script, a
// virtual clock, and a record of what the machine asked of the host.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "emulated/machine.h"

namespace qvx::testing {

class RecordingHost final : public Host {
 public:
  // The keyboard. Paced: keys from a pipe, one per request of the machine;
  // after the last one the input has ended. Live (Paced false): each key
  // arrives at its time on the clock and then waits to be taken. Either way
  // the input ends after the last key.
  bool Paced = true;
  void Press(BiosKey key, uint64_t at = 0);
  // Plain keys (code, scan 0) and an extended key (code 0, scan code).
  void Type(const std::string& text, uint64_t at = 0);
  void TypeExtended(uint8_t scan, uint64_t at = 0);
  // A live user who watches the screen: waits until every key typed before
  // has been taken, and the first look after that finds nothing.
  void Pause();
  size_t KeysLeft() const { return Script.size(); }

  // The virtual clock, in nanoseconds; sleeps move it on.
  uint64_t Clock = 0;

  // What the machine asked for.
  int Presents = 0, Bells = 0, Reads = 0, Idles = 0;
  // The hand-overs, in order: "suspend ", "resume ", "shutdown ".
  std::string Log;
  // A descriptor that each hand-over is also written to as it happens, for a
  // test of a child process whose memory it cannot read afterwards.
  int LogTo = -1;
  // The machine as it stood at each key request, when asked for.
  bool KeepMachineAtReads = false;
  std::vector<Machine> AtReads;
  std::vector<size_t> AfterPause;  // into AtReads: the first request after each pause
  // The machine as each new retrace frame was presented, when asked for.
  bool KeepFrames = false;
  std::vector<Machine> Frames;

  void Present(const Machine& pc) override;
  void Bell() override { ++Bells; }
  KeyPoll ReadKey(BiosKey& key, bool wait) override;
  bool PacedKeys() const override { return Paced; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override;
  // Woken early by a live key that arrives within the wait.
  void IdleUntil(uint64_t when) override;
  void Suspend() override { Note("suspend "); }
  void Resume() override { Note("resume "); }
  void Shutdown() override { Note("shutdown "); }

 private:
  struct Step {
    BiosKey Key;
    uint64_t At = 0;
    bool Pause = false;
  };
  void Note(const char* event);

  std::deque<Step> Script;
  bool Paused = false;
  std::optional<uint64_t> LastFrame;
};

}  // namespace qvx::testing
