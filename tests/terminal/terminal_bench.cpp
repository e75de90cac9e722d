// Figures for the terminal host, measured through a pseudo-terminal:
//   bytes written for a fade out and back in (64 steps each) and per step,
//   bytes and frames of the sample installer's whole run,
//   frames that sent anything, the fade's duration, and the CPU time used
//   while a program waits 10 s for a key.
// Run: build/tests/terminal/qvx-terminal-bench [frames]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/terminal/pty_session.h"

using namespace qvx::testing;

namespace {

size_t Count(const std::string& s, const std::string& part, size_t from) {
  size_t n = 0;
  for (size_t at = s.find(part, from); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

void Fade(const char* name, const std::vector<std::string>& env) {
  PtySession s;
  s.Start({DemoProgram()}, env);
  if (!DemoReady(s)) {
    std::printf("%s: the demo did not start\n", name);
    return;
  }
  size_t before = s.Output().size();
  auto start = std::chrono::steady_clock::now();
  s.Type("fx");  // the x waits in the buffer until the fade is over
  s.WaitFor([&] { return s.RowText(13) == "66 78"; }, 10000);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  size_t bytes = s.Output().size() - before;
  size_t frames = Count(s.Output(), "\x1B[?2026h", before);
  std::printf("%-10s fade out and in, 128 steps: %zu bytes, %zu per step, %zu frames sent, %.2f s\n", name,
              bytes, bytes / 128, frames, took);
  s.Type("q");
  s.WaitExit();
}

// The installer from its start to its destination field: the start-up
// messages, the fade out, the picture and the fade in.
void StartUp() {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  char pattern[] = "/tmp/qvx-terminal-bench-XXXXXX";
  std::string drive = mkdtemp(pattern);
  PtySession s;
  auto start = std::chrono::steady_clock::now();
  s.Start({"/bin/sh", "-c", "cd '" + drive + "' && exec '" + installer + "'"},
          {"TERM=xterm-256color", "COLORTERM=truecolor", "QVX_DRIVE_C=" + drive});
  bool open = s.WaitFor([&] { return s.CursorVisible() && s.CursorShape() == 2; }, 10000);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("installer start-up to its field (24-bit): %s%zu bytes, %zu frames sent, %.2f s\n",
              open ? "" : "(field never opened) ", s.Output().size(), Count(s.Output(), "\x1B[?2026h", 0),
              took);
  s.Type("\x03");
  s.WaitExit();
  std::string clean = "rm -rf '" + drive + "'";
  if (std::system(clean.c_str()) != 0) std::printf("could not remove %s\n", drive.c_str());
}

// The sample installer's whole run in 24-bit colour, from its start through
// the viewer to its end, as a user goes through it: every byte the terminal
// receives, the installer's and the viewer's, and the frames among them.
void WholeRun(const char* saveTo) {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  char pattern[] = "/tmp/qvx-terminal-bench-XXXXXX";
  std::string drive = mkdtemp(pattern);
  PtySession s;
  s.Start({"/bin/sh", "-c", "cd '" + drive + "' && exec '" + installer + "'"},
          {"TERM=xterm-256color", "COLORTERM=truecolor"});
  struct Step {
    const char* Waits;  // what the screen shows before the keys are typed
    const char* Keys;
  } steps[] = {{"destination", "C:\\QVX\r"},
               {"hit a key to start unpacking...", "k"},
               {"done!  press any key to exit!", "k"},
               {"ABOUT.TXT", "\x1b"}};
  bool through = true;
  for (const Step& step : steps) {
    through = through && s.WaitFor(
                             [&] {
                               for (int row = 1; row <= 25; ++row)
                                 if (s.RowText(row).find(step.Waits) != std::string::npos) return true;
                               return false;
                             },
                             20000);
    if (through) s.Type(step.Keys);
  }
  int status = s.WaitExit(20000);
  std::printf("whole run of the installer (24-bit): %s%zu bytes, %zu frames sent\n",
              through && status == 0 ? "" : "(the run did not go through) ", s.Output().size(),
              Count(s.Output(), "\x1B[?2026h", 0));
  if (saveTo) {
    FILE* out = std::fopen(saveTo, "wb");
    if (out) {
      std::fwrite(s.Output().data(), 1, s.Output().size(), out);
      std::fclose(out);
    }
  }
  std::string clean = "rm -rf '" + drive + "'";
  if (std::system(clean.c_str()) != 0) std::printf("could not remove %s\n", drive.c_str());
}

void Idle(int seconds) {
  PtySession s;
  s.Start({DemoProgram()}, TrueColour);
  if (!DemoReady(s)) return;
  s.WaitFor([] { return false; }, seconds * 1000);
  s.Type("q");
  s.WaitExit();
  const rusage& u = s.Usage();
  std::printf("waiting %2d s at a key prompt (start and end included): %.3f s user, %.3f s system\n", seconds,
              Seconds(u.ru_utime), Seconds(u.ru_stime));
}

}  // namespace

int main(int argc, char** argv) {
  // "frames [FILE]": the byte figures alone, without the timed waits, and
  // what the whole run sent kept in FILE.
  bool framesOnly = argc > 1 && std::string(argv[1]) == "frames";
  Fade("24-bit", {"TERM=xterm-256color", "COLORTERM=truecolor"});
  WholeRun(framesOnly && argc > 2 ? argv[2] : nullptr);
  if (framesOnly) return 0;
  Fade("256", {"TERM=xterm-256color", "COLORTERM="});
  Fade("16", {"TERM=xterm", "COLORTERM="});
  StartUp();
  Idle(0);
  Idle(10);
  return 0;
}
