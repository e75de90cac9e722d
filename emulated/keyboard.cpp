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
constexpr uint8_t CtrlC = 3;

void Enqueue(Machine& pc, BiosKey key) {
  if (key.Code == CtrlC) {
    RaiseBreak();
    return;
  }
  if (pc.QueueCount == KeyQueueSize) return;  // a full buffer drops the key, as the BIOS does
  pc.Queue[(pc.QueueHead + pc.QueueCount) % KeyQueueSize] = key;
  ++pc.QueueCount;
}

void Dequeue(Machine& pc) {
  pc.QueueHead = static_cast<uint8_t>((pc.QueueHead + 1) % KeyQueueSize);
  --pc.QueueCount;
}

// Asks the host for one key and files what it answers.
KeyPoll Fetch(Machine& pc, bool wait) {
  BiosKey key;
  KeyPoll answer = pc.TheHost->ReadKey(key, wait);
  switch (answer) {
    case KeyPoll::Key:
      Enqueue(pc, key);
      break;
    case KeyPoll::Ended:
      pc.InputEnded = true;
      break;
    case KeyPoll::Break:
      RaiseBreak();
      break;
    case KeyPoll::Nothing:
      break;
  }
  PollInterrupt();
  return answer;
}

// A live keyboard: everything that has arrived, as far as the buffer holds it.
void TakeArrivedKeys(Machine& pc) {
  while (!pc.InputEnded && !pc.BreakFlag && pc.QueueCount < KeyQueueSize)
    if (Fetch(pc, false) != KeyPoll::Key) break;
}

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
  Machine& pc = Pc();
  if (!pc.BreakFlag || pc.EndingOnBreak) return;
  pc.EndingOnBreak = true;
  pc.BreakFlag = false;
  pc.QueueHead = pc.QueueCount = 0;
  pc.HalfReadKey = false;
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleNewLine();
  EndProgram(255);
}

bool KeyWaiting() {
  Machine& pc = Pc();
  Host& host = *pc.TheHost;
  PollInterrupt();
  bool paced = host.PacedKeys();
  bool endedBefore = pc.InputEnded;
  if (!paced && pc.QueueCount == 0) TakeArrivedKeys(pc);
  if (pc.QueueCount > 0) {
    pc.EmptyPolls = 0;
    return true;
  }
  if (pc.EmptyPolls < 255) ++pc.EmptyPolls;
  host.Present(pc);
  if (endedBefore) {
    // Nothing more can come: a program that keeps waiting gets Ctrl-Break.
    if (pc.EmptyPolls < 2) return false;
    RaiseBreak();
    return true;
  }
  if (paced) {
    // This poll answers no; only now may the next piped key come in, and
    // only one that is there already: a poll never waits for the input, so
    // a field whose Enter is the last key typed so far still ends. A
    // program that polls on and on idles until the input has more.
    if (pc.EmptyPolls >= 2) host.IdleUntil(host.Now() + IdleNs);
    Fetch(pc, false);
  } else if (pc.EmptyPolls >= 2 && !pc.InputEnded) {
    // A program polling in a loop sleeps until a key comes.
    host.IdleUntil(host.Now() + IdleNs);
    TakeArrivedKeys(pc);
    if (pc.QueueCount > 0) {
      pc.EmptyPolls = 0;
      return true;
    }
  }
  // The poll that finds the input ended counts as the first empty one.
  if (pc.InputEnded) pc.EmptyPolls = 1;
  return false;
}

uint8_t TakeKey() {
  Machine& pc = Pc();
  Host& host = *pc.TheHost;
  PollInterrupt();
  HonourBreak();
  if (pc.QueueCount == 0 && !host.PacedKeys()) TakeArrivedKeys(pc);
  while (pc.QueueCount == 0) {
    host.Present(pc);
    if (pc.InputEnded)
      RaiseBreak();
    else if (host.PacedKeys())
      Fetch(pc, true);
    else {
      host.IdleUntil(host.Now() + IdleNs);
      TakeArrivedKeys(pc);
    }
  }
  HonourBreak();
  pc.EmptyPolls = 0;
  const BiosKey& key = pc.Queue[pc.QueueHead];
  if (pc.HalfReadKey) {
    pc.HalfReadKey = false;
    uint8_t scan = key.Scan;
    Dequeue(pc);
    return scan;
  }
  if (key.Code == 0) {
    // The scan code stays queued for the next call, as a DOS program reads it.
    pc.HalfReadKey = true;
    return 0;
  }
  uint8_t code = key.Code;
  Dequeue(pc);
  return code;
}

}  // namespace qvx
