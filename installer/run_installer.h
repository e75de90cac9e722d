// The main sequence: every stage once, in a fixed order, ending with the start
// of the package's information viewer.
#pragma once

#include "platform/text.h"

namespace qvx {

// The destination directory: edited by the field, expanded and accepted by
// the destination loop, handed to the extraction, base of the viewer's path.
extern String DestinationPath;

// Asks for the destination until one is found or created.
void AcceptDestination();
[[noreturn]] void RunInstaller();

}  // namespace qvx
