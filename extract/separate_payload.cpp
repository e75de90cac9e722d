// Placeholder until the payload separation lands.
#include "extract/separate_payload.h"

namespace qvx {

void SeparatePayload(int32_t) {}

}  // namespace qvx
