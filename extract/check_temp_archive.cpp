// Placeholder until the temp-archive check lands.
#include "extract/check_temp_archive.h"

namespace qvx {

void CheckTempArchive() {}

}  // namespace qvx
