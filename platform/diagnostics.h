// What a program tells its user beside the DOS screen: why a destination was
// refused, why a stop happened. The failure line on standard output stays the
// one trace a DOS program leaves; a platform with a place for more (standard
// error on Linux) says there which name failed, where and why. On DOS itself
// these say nothing.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/text.h"

namespace qvx {

// The destination loop did not accept path: it was neither found nor made,
// for the code that making it left.
void NoteRefusedDestination(const String& path, uint16_t code);
// The failure pending now is a file shorter than the package: it holds
// `bytes` bytes where the package's files need `needed`.
void NoteShortPayload(const FileName& name, int32_t bytes, int64_t needed);
// The failure pending now is the temp archive name ending before the rows
// that were still to come out of it.
void NoteCutArchive(const FileName& name);
// The failure pending now is a payload whose bytes, copied into the file
// name, have the CRC-32 found where the build wrote built.
void NoteDamagedPayload(const FileName& name, uint32_t found, uint32_t built);
// The failure pending now is a compressed payload of length bytes that
// could not be decoded into the file name: it ended early, or its bytes up
// to read made no stream an encoder writes.
void NoteUndecodablePayload(const FileName& name, int32_t read, int32_t length, bool endedEarly);

}  // namespace qvx
