// Placeholder headless host: raw bytes of standard input as keys.
#include <unistd.h>

#include "platform/hosts.h"

namespace qvx {

namespace {

class Headless final : public Host {
 public:
  KeyPoll ReadKey(BiosKey& key, bool) override {
    uint8_t b;
    if (read(STDIN_FILENO, &b, 1) != 1) return KeyPoll::Ended;
    key = BiosKey{b == 10 ? uint8_t{13} : b, 0};
    return KeyPoll::Key;
  }
  bool PacedKeys() const override { return true; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override {
    if (when > Clock) Clock = when;
  }

 private:
  uint64_t Clock = 0;
};

}  // namespace

Host& HeadlessHost() {
  static Headless host;
  return host;
}

}  // namespace qvx
