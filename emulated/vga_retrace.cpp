// The input status register at 3DAh and the 70 Hz vertical retrace behind it,
// derived from the host's clock. Each second holds exactly 70 frames; the
// retrace takes the first twentieth of each.
#include "emulated/vga_ports.h"

namespace qvx {

namespace {

constexpr uint64_t Second = 1'000'000'000;
// Positions within a frame are counted in 1/(70 * 10^9) s, so that a frame is
// exactly Second units long and nothing is rounded.
constexpr uint64_t RetraceUnits = Second / 20;

struct FramePhase {
  bool Retrace;
  uint64_t NextChange;  // host time of the next change of the status
};

FramePhase PhaseAt(uint64_t now) {
  uint64_t second = now / Second;
  uint64_t units = now % Second * RetraceHz;  // position in the second
  uint64_t frameStart = units / Second * Second;
  bool retrace = units - frameStart < RetraceUnits;
  uint64_t boundary = frameStart + (retrace ? RetraceUnits : Second);
  // The first nanosecond at or after the boundary.
  uint64_t next = second * Second + (boundary + RetraceHz - 1) / RetraceHz;
  return FramePhase{retrace, next};
}

}  // namespace

uint8_t ReadInputStatus(Machine& pc) {
  Host& host = *pc.TheHost;
  FramePhase phase = PhaseAt(host.Now());
  uint8_t status = phase.Retrace ? StatusInRetrace : StatusDisplaying;
  if (status == pc.LastStatus) {
    // The program is waiting for the status to change: show the frame, and
    // sleep until it does instead of letting the loop spin. The answer is the
    // new status even when the sleep ran late, so every wait costs one phase.
    host.Present(pc);
    host.SleepUntil(phase.NextChange);
    status = phase.Retrace ? StatusDisplaying : StatusInRetrace;
  }
  if (status == StatusInRetrace && pc.LastStatus != StatusInRetrace) ++pc.FramesSeen;
  pc.LastStatus = status;
  return status;
}

}  // namespace qvx
