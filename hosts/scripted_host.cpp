// The scripted host: nothing is shown, the keys are a fixed text typed one at
// a time, the clock is virtual, and no program is started. An install into a
// host directory given on the command line runs on it, so the installer's
// own sequence runs unchanged with nobody at the keyboard or the screen.
#include "hosts/hosts.h"
#include "platform/key_decoder.h"

namespace qvx {

namespace {

class Scripted final : public Host {
 public:
  KeyPoll ReadKey(BiosKey& key, bool) override {
    for (;;) {
      if (Next < Decoded.Count) {
        key = Decoded.Key[Next++];
        return KeyPoll::Key;
      }
      if (Ended) return KeyPoll::Ended;
      Next = 0;
      if (Script && *Script) {
        Decoded = Decoder.Feed(static_cast<uint8_t>(*Script++), 0);
      } else {
        Decoded = Decoder.Finish();
        Ended = true;
      }
    }
  }
  bool PacedKeys() const override { return true; }
  uint64_t Now() override { return Clock; }
  void SleepUntil(uint64_t when) override {
    if (when > Clock) Clock = when;
  }
  bool StartsPrograms() const override { return false; }

  const char* Script = nullptr;

 private:
  uint64_t Clock = 0;
  KeyDecoder Decoder;
  KeyDecoder::Keys Decoded;
  int Next = 0;
  bool Ended = false;
};

}  // namespace

Host& ScriptedHost(const char* keys) {
  static Scripted host;
  host.Script = keys;
  return host;
}

}  // namespace qvx
