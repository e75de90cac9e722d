// The installer's own file held to the length of its program, before the
// install begins: a file cut short into the program (an interrupted
// download) would otherwise run with parts of itself missing.
#pragma once

namespace qvx {

// Returns when the installer's file holds its whole program: every byte
// the loader maps and the image up to the payload's offset. Otherwise
// writes the failure line of a short read (100) and a line saying why, and
// ends with 100, having written nothing else. A file that cannot be
// measured goes on, and its own reads fail where they would.
void StopWhenProgramCut();

}  // namespace qvx
