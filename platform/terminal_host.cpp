// Placeholder until the terminal host lands: the headless host stands in.
#include "platform/hosts.h"

namespace qvx {

Host& TerminalHost() { return HeadlessHost(); }

}  // namespace qvx
