// INSTALLER --target DIR: the install into a host directory with nobody at
// the screen or the keyboard. The installer's own sequence runs unchanged;
// only what it runs on differs: the scripted host (no screen, the keys typed
// from a fixed text, no program started) and two drives over DIR's parent,
// C: current at its root, so that the temp archive is made beside DIR, and
// D: with DIR as its current directory, which the typed "D:" and Enter
// choose as the destination.
#pragma once

namespace qvx {

// Installs into dir (made when its parent exists) and ends the program, as a
// run without arguments ends it: exit code 0 or the DOS error code, with
// the runtime-error line on standard output and the reason on standard
// error. A dir that cannot be the destination is refused before anything is
// written: one line on standard error, and 3 (no such parent, not a
// directory, a name no DOS path reaches) or the code of the host's error.
int InstallIntoTarget(const char* dir);

}  // namespace qvx
