#include "platform/keyboard_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvx {
namespace {

// The program ended on a Ctrl-Break ("^C", exit code 255).
struct EndedOnBreak {};

// Piped keys in a script, fed to the rules as each platform's raw source
// feeds them: one key into the buffer per Fetch, the end after the last.
template <int Size>
struct ScriptedKeys {
  KeyboardBuffer<Size>& Buffer;
  std::vector<BiosKey> Keys;
  size_t Next = 0;

  static bool Paced() { return true; }
  static void PollBreak() {}
  static void Present() {}
  void Fetch() {
    BiosKey key;
    KeyPoll answer = Next < Keys.size() ? KeyPoll::Key : KeyPoll::Ended;
    if (answer == KeyPoll::Key) key = Keys[Next++];
    Buffer.File(answer, key);
  }
  static void TakeArrived() {}
  static void Idle() {}
  static void AwaitArrival() {}
  void WaitForKey() { Fetch(); }
  void HonourBreak() {
    if (Buffer.TakeBreak()) throw EndedOnBreak{};
  }
};

// A transcript of calls, each written as what it answered: "w1" and "w0" a
// KeyWaiting that answered yes or no, "t65" a TakeKey that gave 65, "^C"
// the end on a break.
template <int Size>
std::string Transcript(const std::vector<BiosKey>& keys, const std::string& calls) {
  KeyboardBuffer<Size> buffer;
  ScriptedKeys<Size> source{buffer, keys};
  std::string out;
  try {
    for (char c : calls) {
      if (!out.empty()) out += ' ';
      if (c == 'w')
        out += KeyWaitingRule(buffer, source) ? "w1" : "w0";
      else
        out += "t" + std::to_string(TakeKeyRule(buffer, source));
    }
  } catch (EndedOnBreak) {
    out += "^C";
  }
  return out;
}

struct Case {
  const char* Name;
  std::vector<BiosKey> Keys;
  std::string Calls;  // w KeyWaiting, t TakeKey
  std::string Answers;
};

constexpr BiosKey Up{0, 0x48};

const Case Cases[] = {
    {"a poll that finds nothing lets the next key in",
     {{'a', 30}, {'b', 48}},
     "wwtwwt",
     "w0 w1 t97 w0 w1 t98"},
    {"a take on an empty buffer takes the next key", {{'a', 30}, {'b', 48}}, "tt", "t97 t98"},
    {"an extended key gives 0, then its scan code", {Up, {'a', 30}}, "tt", "t0 t72"},
    {"the scan code waits for the next take", {Up}, "wwtwt", "w0 w1 t0 w1 t72"},
    {"an extended key at a wait for any key ends the next wait too",
     {Up, {'a', 30}},
     "wwtwtwwt",
     "w0 w1 t0 w1 t72 w0 w1 t97"},
    {"the second empty poll after the end is a break", {{'a', 30}}, "wwtwwt", "w0 w1 t97 w0 w1 ^C"},
    {"a take after the end is a break", {}, "t", "^C"},
    {"a typed Ctrl-C is a break", {{'a', 30}, {3, 46}}, "ttt", "t97 ^C"},
};

TEST(KeyboardRules, OneKeyBufferAsOnDosAndTheBiosBufferAnswerAlike) {
  for (const Case& c : Cases) {
    EXPECT_EQ(Transcript<1>(c.Keys, c.Calls), c.Answers) << c.Name << ", a buffer of one key";
    EXPECT_EQ(Transcript<16>(c.Keys, c.Calls), c.Answers) << c.Name << ", a buffer of 16 keys";
  }
}

TEST(KeyboardRules, AFullBufferDropsTheKeyAndABreakEmptiesIt) {
  KeyboardBuffer<2> buffer;
  buffer.Add({'a', 30});
  buffer.Add({'b', 48});
  buffer.Add({'c', 46});
  EXPECT_EQ(buffer.Count, 2);
  EXPECT_EQ(buffer.Take(), 'a');
  EXPECT_EQ(buffer.Take(), 'b');
  buffer.Add(Up);
  EXPECT_EQ(buffer.Take(), 0);
  buffer.RaiseBreak();
  EXPECT_FALSE(buffer.HalfRead);
  ASSERT_EQ(buffer.Count, 1);
  EXPECT_EQ(buffer.Take(), 0);
  EXPECT_EQ(buffer.Take(), 0) << "the break key's scan code";
  EXPECT_TRUE(buffer.TakeBreak());
  EXPECT_FALSE(buffer.TakeBreak()) << "a break is honoured once";
}

}  // namespace
}  // namespace qvx
