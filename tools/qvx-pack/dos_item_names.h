// The names DOS can hold: what a DOS installer's rows must keep to, on top of
// the rules of every package.
#pragma once

#include <string>
#include <string_view>

namespace qvx::pack {

// Why DOS cannot hold an item of this name; empty when it can. A DOS name is
// 1 to 8 characters, then optionally a dot and 1 to 3 more, of letters (DOS
// makes them upper case), digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~, and not
// the name of a device (CON, NUL, ...), which DOS would open instead of a
// file whatever the extension.
std::string DosNameProblem(std::string_view name);

}  // namespace qvx::pack
