/*
 * Plays a script of steps to the machine and records its requests. Press, Type and Pause append
 * steps, ReadKey uses them up from the front, and the sleeps only move Clock forward.
 */
#include "tests/support/recording_host.h"

#include <unistd.h>

#include <cstring>

namespace qvx::testing {

void RecordingHost::Press(BiosKey key, uint64_t at) { Script.push_back(Step{key, at}); }

void RecordingHost::Type(const std::string& text, uint64_t at) {
  for (unsigned char c : text) Press(BiosKey{c, 0}, at);
}

void RecordingHost::TypeExtended(uint8_t scan, uint64_t at) { Press(BiosKey{0, scan}, at); }

void RecordingHost::Pause() {
  Step pause;
  pause.Pause = true;
  Script.push_back(pause);
}

void RecordingHost::Present(const Machine& pc) {
  ++Presents;
  if (!KeepFrames || LastFrame == pc.FramesSeen) return;
  LastFrame = pc.FramesSeen;
  Frames.push_back(pc);
}

KeyPoll RecordingHost::ReadKey(BiosKey& key, bool) {
  ++Reads;
  // Taken before the push below, the size is the index this request's machine will get.
  if (Paused) AfterPause.push_back(AtReads.size());
  Paused = false;
  if (KeepMachineAtReads) AtReads.push_back(Pc());
  if (Script.empty()) return KeyPoll::Ended;
  const Step& next = Script.front();
  if (next.Pause) {
    // The pause stays at the front of the script until the machine's key buffer is empty; only
    // then is it removed, and this look still finds nothing.
    if (Pc().Keys.Count > 0) return KeyPoll::Nothing;
    Script.pop_front();
    Paused = true;
    return KeyPoll::Nothing;
  }
  if (!Paced && next.At > Clock) return KeyPoll::Nothing;
  key = next.Key;
  Script.pop_front();
  return KeyPoll::Key;
}

void RecordingHost::SleepUntil(uint64_t when) {
  if (when > Clock) Clock = when;
}

void RecordingHost::IdleUntil(uint64_t when) {
  ++Idles;
  // A live key due at 500 cuts a wait until 900 short at 500.
  if (!Paced && !Script.empty() && !Script.front().Pause && Script.front().At < when)
    when = Script.front().At;
  SleepUntil(when);
}

void RecordingHost::Note(const char* event) {
  Log += event;
  if (LogTo < 0) return;
  ssize_t unused = write(LogTo, event, std::strlen(event));
  (void)unused;
}

}  // namespace qvx::testing
