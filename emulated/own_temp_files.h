// The temp files this run made (the temp archive, a conversion's scratch
// file), by the last name of the DOS path each was made under. Opened,
// renamed or erased again by that name, the name must still lead to the
// file this run wrote there: another file put in its place, by another user
// in a shared folder, is never read, moved or removed instead.
#pragma once

#include <sys/stat.h>

#include "platform/files.h"

namespace qvx {

// The file st was made (or emptied) for the program under name.
void NoteOwnTempFile(const FileName& name, const struct stat& st);
// True unless name's last name is one the run made a temp file under and
// st is another file than the one made there last.
bool IsOwnTempFile(const FileName& name, const struct stat& st);
// A fresh program: no temp file made yet.
void ForgetOwnTempFiles();

constexpr const char* NotOurTemp =
    "it is no longer the temp file this run wrote there: another file has taken its place";

}  // namespace qvx
