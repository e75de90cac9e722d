// The main sequence: every stage once, in a fixed order, ending with the start
// of the package's information viewer.
#pragma once

#include "extract/separate_payload.h"
#include "platform/text.h"

namespace qvx {

// The destination directory: edited by the field, expanded and accepted by
// the destination loop, handed to the extraction, base of the viewer's path.
extern String DestinationPath;

// Asks for the destination until one is found or created.
void AcceptDestination();
// Runs every stage; decoder takes a compressed payload in (none in a
// program that carries no decoder).
[[noreturn]] void RunInstaller(PayloadDecoder decoder);

}  // namespace qvx
