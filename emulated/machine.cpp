#include "emulated/machine.h"

#include <stdlib.h>

#include "emulated/diagnostics.h"
#include "emulated/drives.h"
#include "emulated/host_transfers.h"
#include "emulated/keyboard.h"
#include "emulated/own_temp_files.h"
#include "emulated/screen_dump.h"
#include "emulated/vga_ports.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

Machine TheMachine;

// Stands in when no host was given: no keys, a clock that only sleeps move.
class Unplugged final : public Host {
 public:
  KeyPoll ReadKey(BiosKey&, bool) override { return KeyPoll::Ended; }
  bool PacedKeys() const override { return true; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override {
    if (when > Clock) Clock = when;
  }

 private:
  uint64_t Clock = 0;
};

Unplugged NoHost;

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

void PowerOn(Machine& pc) {
  pc = Machine{};
  for (int i = 0; i < VideoBytes; i += 2) {
    pc.Video[i] = ' ';
    pc.Video[i + 1] = 0x07;
  }
  pc.CursorColumn = 1;
  pc.CursorRow = 1;
  pc.CursorStart = 6;
  pc.CursorEnd = 7;
  LoadStandardPalette(pc);
  // The console's colours start as those of the cell under the cursor.
  int cell = ((pc.CursorRow - 1) * ScreenColumns + (pc.CursorColumn - 1)) * 2;
  pc.TextAttribute = pc.Video[cell + 1] & 0x7F;
  // As if the last status read had come in a retrace: the first retrace wait
  // then takes one frame, like every later one.
  pc.LastStatus = StatusInRetrace;
  pc.CurrentDrive = 'C';
}

void ResetMachine(Host* host) {
  PowerOn(TheMachine);
  PendingIoError = 0;
  LastWriteSite = {0, 0};
  ForgetOwnTempFiles();
  TheMachine.TheHost = host ? host : &NoHost;
}

void StartMachine(Host& host) {
  ResetMachine(&host);
  StartDiagnostics(getenv("QVX_LOG"));
  MapDrivesFromEnvironment();
  SetScreenDumpFile(getenv("QVX_SCREEN_DUMP"));
  CatchInterrupt();
  WriteOutOnEndingSignals();
}

void FinishMachine() {
  WriteOutAllFiles();
  Machine& pc = Pc();
  pc.TheHost->Present(pc);
  WriteScreenDump(pc);
  pc.TheHost->Shutdown();
}

void RaiseBreak() { Pc().Keys.RaiseBreak(); }

}  // namespace qvx
