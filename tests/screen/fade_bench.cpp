// Figures for the installer's palette fades on the terminal host, through a
// pseudo-terminal read by libvterm: the bytes one fade sends and how long it
// takes, for each colour depth the host speaks, and the bytes of the picture's
// first draw, which rewrites every cell.
// Run: build/tests/screen/qvx-fade-bench
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/terminal/pty_session.h"

using namespace qvx::testing;

int main() {
  struct Depth {
    const char* Name;
    std::vector<std::string> Environment;
  };
  const Depth Depths[] = {{"24-bit", {"TERM=xterm-256color", "COLORTERM=truecolor"}},
                          {"256", {"TERM=xterm-256color", "COLORTERM="}},
                          {"16", {"TERM=xterm", "COLORTERM="}}};
  const std::string screen = QVX_BUILD_DIR "/tests/screen/qvx-fade-bench-screen";
  const std::string picture = QVX_BUILD_DIR "/package-stage/art/screen.bin";
  for (const Depth& depth : Depths) {
    PtySession s;
    s.Start({screen, picture}, depth.Environment);
    if (!s.WaitFor([&] { return s.RowText(25) == "ready"; })) {
      std::printf("%s: the picture did not come up\n", depth.Name);
      return 1;
    }
    // Everything the terminal got until then, the whole picture drawn once:
    // what a step that rewrote every cell would send.
    std::printf("%-7s picture  drawn %7zu bytes\n", depth.Name, s.Output().size());
    for (bool out : {true, false}) {
      size_t before = s.Output().size();
      auto start = std::chrono::steady_clock::now();
      s.Type(out ? "o" : "i");
      // The terminal may hide the cursor while it draws, so the end of a fade-in
      // is its text.
      bool done = s.WaitFor(
          [&] { return out ? s.CursorVisible() : !s.CursorVisible() && s.RowText(25) == "faded in"; }, 10000);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      size_t bytes = s.Output().size() - before;
      std::printf("%-7s %-8s %s%7zu bytes, %5zu per step, %.3f s\n", depth.Name, out ? "FadeOut" : "FadeIn",
                  done ? "" : "(did not end) ", bytes, bytes / 64, took);
    }
    s.Type("q");
    s.WaitExit();
  }
  return 0;
}
