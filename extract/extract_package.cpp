// Placeholder until the extraction lands: keeps the final key wait.
#include "extract/extract_package.h"

#include "screen/progress.h"

namespace qvx {

void ExtractPackage(String) { ShowCompletion(); }

}  // namespace qvx
