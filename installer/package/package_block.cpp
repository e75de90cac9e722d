// The block itself, alone in its file and not const, so that no reader of it
// can have its values folded into code: qvx-pack rewrites these bytes in the
// finished executable.
#include "installer/package/package_description.h"

namespace qvx {

namespace {

// Evaluated by the compiler, so the signature lies in the image once, at the
// head of the block, and nowhere else.
constexpr PackageBlock EmptyBlock() {
  PackageBlock b{};
  for (int i = 0; i < SignatureBytes; ++i) b.Signature[i] = PackageSignature[i];
  return b;
}

}  // namespace

[[gnu::used]] PackageBlock ProgramPackageBlock = EmptyBlock();

}  // namespace qvx
