// The manifest reader on any text. The paths the text names are taken from a
// folder that does not exist, so only absolute ones reach any file, and those
// are only measured or read when they are regular files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/qvx-pack/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string File = "/nonexistent/qvx-fuzz/manifest.toml";
  qvx::pack::ManifestMessages messages;
  qvx::pack::ReadManifestText(std::string_view(reinterpret_cast<const char*>(data), size), File, 30000,
                              messages);
  // Every message names the manifest, as the build prints it.
  for (const std::string& e : messages.Errors)
    if (e.compare(0, File.size(), File) != 0) std::abort();
  for (const std::string& w : messages.Warnings)
    if (w.compare(0, File.size(), File) != 0) std::abort();
  return 0;
}
