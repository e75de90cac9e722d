// The installer program that qvx-pack carries, and how to find the package
// description block in it and in a finished installer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qvx::pack {

// The platforms an installer is built for.
enum class Target { Linux, Dos };

// The bare installer program of the target, its block still empty, as it was
// built with this qvx-pack.
std::span<const uint8_t> BareInstaller(Target target = Target::Linux);

// The offset of the package description block: the first occurrence of its
// signature, when the whole block fits behind it.
std::optional<size_t> FindPackageBlock(std::span<const uint8_t> bytes, size_t from = 0);

// Where a 64-bit little-endian ELF executable's own bytes end: behind its
// headers, segments and sections. Anything after that is appended data.
std::optional<uint64_t> ElfImageEnd(std::span<const uint8_t> file);

// Where a DOS MZ executable's image ends, as its header declares it: what
// DOS loads. Anything after that is appended data.
std::optional<uint64_t> MzImageEnd(std::span<const uint8_t> file);

}  // namespace qvx::pack
