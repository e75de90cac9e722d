#include "platform/machine.h"

#include <unistd.h>

#include "platform/drives.h"
#include "platform/hosts.h"

namespace qvx {

namespace {
Machine TheMachine;
}  // namespace

Machine& Pc() { return TheMachine; }

void LoadStandardPalette(Machine& pc) {
  // Entry i of the EGA-compatible part: bits 0-2 are the primary blue, green
  // and red at two thirds, bits 3-5 the secondary ones at one third.
  for (int i = 0; i < 64; ++i) {
    int b = ((i & 1) ? 42 : 0) + ((i & 8) ? 21 : 0);
    int g = ((i & 2) ? 42 : 0) + ((i & 16) ? 21 : 0);
    int r = ((i & 4) ? 42 : 0) + ((i & 32) ? 21 : 0);
    pc.Dac[i][0] = static_cast<uint8_t>(r);
    pc.Dac[i][1] = static_cast<uint8_t>(g);
    pc.Dac[i][2] = static_cast<uint8_t>(b);
  }
  for (int i = 64; i < DacEntries; ++i) pc.Dac[i][0] = pc.Dac[i][1] = pc.Dac[i][2] = 0;
}

void ResetMachine(Host* host) {
  TheMachine = Machine{};
  for (int i = 0; i < VideoBytes; i += 2) {
    TheMachine.Video[i] = ' ';
    TheMachine.Video[i + 1] = 0x07;
  }
  LoadStandardPalette(TheMachine);
  TheMachine.TheHost = host;
}

void StartMachine() {
  MapDrivesFromEnvironment();
  ResetMachine(isatty(STDOUT_FILENO) ? &TerminalHost() : &HeadlessHost());
}

}  // namespace qvx

namespace qvx {

void FinishMachine() {
  Machine& pc = Pc();
  if (pc.TheHost) {
    pc.TheHost->Present(pc);
    pc.TheHost->Shutdown();
  }
}

void RaiseBreak() {
  Machine& pc = Pc();
  pc.QueueHead = 0;
  pc.QueueCount = 1;
  pc.Queue[0] = BiosKey{0, 0};
  pc.BreakFlag = true;
}

}  // namespace qvx
