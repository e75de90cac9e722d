// File modes that hold for the superuser too, so that a test of an
// unreadable file runs as root as well as as an ordinary user.
#pragma once

namespace qvx::testing {

// Drops the capabilities that let this process pass over file modes (read,
// write and search of any file); meant for a child process, as it cannot be
// undone. False where the process cannot drop them.
bool MeetFileModes();

}  // namespace qvx::testing
