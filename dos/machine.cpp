#include "dos/machine.h"

namespace qvx::dos {

// Zeroed data, as the start-up code asks: nothing runs before main.
constinit Machine TheMachine{};

}  // namespace qvx::dos
