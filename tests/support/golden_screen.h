// A whole screen as a picture, for tests of screens that read better so than
// as cell checks: the lines the screen dump (QVX_SCREEN_DUMP) writes, 25 of
// characters (CP437 glyphs in UTF-8), 25 of attributes in hexadecimal and
// "cursor COLUMN ROW START END".
//
// A picture may leave out what it does not care to spell out: a character
// line its trailing blanks, and an attribute line the end of its row, which
// then repeats the line's last attribute. It may begin with a line break, so
// that it can start on a line of its own in a raw string.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qvx {
class Machine;
}

namespace qvx::testing {

// The emulated screen against the picture. On a difference, the message
// names each line that differs and the column where it starts to, and shows
// the whole screen as it is, in the picture's short form, to compare with
// or to paste.
::testing::AssertionResult ScreenIs(const std::string& picture);
// The same for a machine kept from earlier, such as the screen during a wait.
::testing::AssertionResult ScreenIs(const Machine& pc, const std::string& picture);
// The same for the text of a screen dump file, such as a built program
// writes on its way out.
::testing::AssertionResult DumpIs(const std::string& dump, const std::string& picture);

}  // namespace qvx::testing
