// The temp files this run made (the temp archive, a conversion's scratch
// file), by the last name of the DOS path each was made under. Opened,
// renamed or erased again by that name, the name must still lead to the
// file this run wrote there: another file put in its place, by another user
// in a shared folder, is never read, moved or removed instead.
#pragma once

#include <sys/stat.h>

#include "platform/files.h"

namespace qvx {

// The file open at fd, whose status is st, made (or about to be emptied) for
// the program under name, held for this run until the program ends: false,
// with nothing noted, while another run holds the same file, so that two
// runs started in one folder never write one temp file in turn.
bool HoldOwnTempFile(const FileName& name, int fd, const struct stat& st);
// True unless name's last name is one the run made a temp file under and
// st is another file than the one made there last.
bool IsOwnTempFile(const FileName& name, const struct stat& st);
// A fresh program: no temp file made yet.
void ForgetOwnTempFiles();

constexpr const char* HeldTemp =
    "another run of the program is using it as its temp file; start this one when that one has ended";
constexpr const char* NotOurTemp =
    "it is no longer the temp file this run wrote there: another file has taken its place";

}  // namespace qvx
