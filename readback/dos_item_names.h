// The names DOS can hold: what a DOS installer's rows keep to, on top of the
// rules of every package, whether they come from a manifest or are read back
// out of a finished DOS installer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/message_line.h"

namespace qvx::readback {

// Adds why DOS cannot hold an item of this name and returns true; false,
// adding nothing, when it can. A DOS name is 1 to 8 characters, then
// optionally a dot and 1 to 3 more, of letters (DOS makes them upper case),
// digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~, and not the name of a device
// (CON, NUL, ...), which DOS would open instead of a file whatever the
// extension.
bool DosNameProblem(const uint8_t* name, size_t length, MessageLine& why);

}  // namespace qvx::readback
