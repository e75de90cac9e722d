// The one place a program brings its platform up. Each platform implements it
// in its own folder; nothing above this seam knows which one is linked.
#pragma once

namespace qvx {

// Brings the machine up for a program before its first service call: the
// display, the keyboard and Ctrl-Break, the drives and every setting the
// platform reads from its environment.
void StartPlatform();

}  // namespace qvx
