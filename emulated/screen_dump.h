// The screen dump: with QVX_SCREEN_DUMP=FILE the emulated screen is written to
// FILE on every way out, so scripts and tests can see what a user saw.
//
// Format, each line ending in \n:
//   25 lines of 80 characters, the glyphs of the cells' codes in UTF-8 (code 0
//     as a space);
//   25 lines of 160 upper-case hexadecimal digits, the 80 attribute bytes of
//     the row;
//   "cursor COLUMN ROW START END": the 1-based cursor position in decimal and
//     the last start and end scan lines given to the cursor-type service, two
//     hexadecimal digits each (start bit 5 set: cursor hidden).
#pragma once

#include "emulated/machine.h"

namespace qvx {

// Every glyph is at most three bytes of UTF-8.
constexpr int ScreenDumpMax =
    ScreenRows * (ScreenColumns * 3 + 1) + ScreenRows * (ScreenColumns * 2 + 1) + 32;

// Names the file of the dump; null or empty asks for none. A relative name is
// taken from the working directory of this call.
void SetScreenDumpFile(const char* path);
// The dump of the machine's screen; returns its length.
int FormatScreenDump(const Machine& pc, char* out);
// Writes the dump to the named file, when one was named.
void WriteScreenDump(const Machine& pc);

}  // namespace qvx
