// The BIOS keyboard buffer and how keys reach it from the host. Piped keys
// come in one at a time, each only when a poll has found the buffer empty, so
// that keys meant for a later wait are not swallowed as typed-ahead input; a
// live keyboard's keys come in as they arrive.
#include "emulated/keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "emulated/machine.h"
#include "platform/console.h"
#include "platform/process.h"

namespace qvx {

namespace {

volatile sig_atomic_t InterruptWakeFd = -1;

// Async-signal-safe: a flag and a write.
void OnInterrupt(int) {
  Pc().InterruptNoted = 1;
  int fd = InterruptWakeFd;
  if (fd < 0) return;
  int saved = errno;
  char byte = 1;
  ssize_t unused = write(fd, &byte, 1);
  (void)unused;
  errno = saved;
}

// How long a polling program sleeps when no key has come. The host wakes it
// early for a key, a signal or a change it must show (a blink flip), so the
// wait can be long and a waiting installer costs next to no processor time.
constexpr uint64_t IdleNs = 250'000'000;

// Asks the host for one key and files what it answers.
KeyPoll Fetch(Machine& pc, bool wait) {
  BiosKey key;
  KeyPoll answer = pc.TheHost->ReadKey(key, wait);
  pc.Keys.File(answer, key);
  PollInterrupt();
  return answer;
}

// A live keyboard: everything that has arrived, as far as the buffer holds it.
void TakeArrivedKeys(Machine& pc) {
  while (!pc.Keys.InputEnded && !pc.Keys.BreakFlag && pc.Keys.Count < KeyQueueSize)
    if (Fetch(pc, false) != KeyPoll::Key) break;
}

// The keyboard rules' key source on the emulated PC: the host, paced when it
// reads a pipe, live when it reads a terminal.
struct HostKeys {
  Machine& Pc;
  Host& TheHost;

  bool Paced() const { return TheHost.PacedKeys(); }
  static void PollBreak() { PollInterrupt(); }
  void Present() { TheHost.Present(Pc); }
  void Fetch() { qvx::Fetch(Pc, false); }
  void TakeArrived() { TakeArrivedKeys(Pc); }
  void Idle() { TheHost.IdleUntil(TheHost.Now() + IdleNs); }
  void AwaitArrival() {
    if (Pc.Keys.InputEnded) return;
    Idle();
    TakeArrivedKeys(Pc);
  }
  void WaitForKey() {
    if (Paced()) {
      qvx::Fetch(Pc, true);
    } else {
      TakeArrivedKeys(Pc);
      if (Pc.Keys.Count > 0) return;
      Idle();
      TakeArrivedKeys(Pc);
    }
  }
  static void HonourBreak() { qvx::HonourBreak(); }
};

}  // namespace

void CatchInterrupt() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on the keyboard returns, and the break is
  // raised at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

void WakeOnInterrupt(int fd) { InterruptWakeFd = fd; }

bool TakeInterrupt() {
  Machine& pc = Pc();
  if (!pc.InterruptNoted) return false;
  pc.InterruptNoted = 0;
  return true;
}

void PollInterrupt() {
  if (TakeInterrupt()) RaiseBreak();
}

void HonourBreak() {
  if (!Pc().Keys.TakeBreak()) return;
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleNewLine();
  EndProgram(255);
}

bool KeyWaiting() {
  Machine& pc = Pc();
  HostKeys source{pc, *pc.TheHost};
  return KeyWaitingRule(pc.Keys, source);
}

uint8_t TakeKey() {
  Machine& pc = Pc();
  HostKeys source{pc, *pc.TheHost};
  return TakeKeyRule(pc.Keys, source);
}

}  // namespace qvx
