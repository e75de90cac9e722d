// The headless host: standard output is not a terminal, so nothing is shown.
// Keys come from standard input, and the clock is virtual: sleeping only moves
// it on, so fades and retrace waits cost no time; only a program that polls
// for keys the input does not hold yet waits for them.
#include "hosts/headless_host.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "hosts/hosts.h"

namespace qvx {

KeyPoll PipedKeys::Read(BiosKey& key, bool wait) {
  // A signal that interrupts the read is no byte yet, so that the caller
  // can look at it.
  return Stream.Next(key, [&] {
    if (!wait) {
      pollfd ready = {Fd, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0) return PipedKeyStream::NoByteYet;
    }
    uint8_t byte;
    ssize_t n = read(Fd, &byte, 1);
    if (n == 1) return static_cast<int>(byte);
    return n < 0 && errno == EINTR ? PipedKeyStream::NoByteYet : PipedKeyStream::InputEnd;
  });
}

void PipedKeys::WaitUntilReady(int timeoutMs) {
  if (Stream.Ready()) return;
  pollfd ready = {Fd, POLLIN, 0};
  poll(&ready, 1, timeoutMs);
}

namespace {

constexpr uint64_t NsPerMs = 1'000'000;

class Headless final : public Host {
 public:
  KeyPoll ReadKey(BiosKey& key, bool wait) override { return Keys.Read(key, wait); }
  bool PacedKeys() const override { return true; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override {
    if (when > Clock) Clock = when;
  }
  // The one wait of the headless host in real time: nothing but the input
  // can change what a polling program sees.
  void IdleUntil(uint64_t when) override {
    if (when > Clock) Keys.WaitUntilReady(static_cast<int>((when - Clock + NsPerMs - 1) / NsPerMs));
    SleepUntil(when);
  }

  uint64_t Clock = 0;

 private:
  PipedKeys Keys{STDIN_FILENO};
};

Headless& TheHeadless() {
  static Headless host;
  return host;
}

}  // namespace

Host& HeadlessHost() { return TheHeadless(); }

uint64_t HeadlessClock() { return TheHeadless().Clock; }

}  // namespace qvx
