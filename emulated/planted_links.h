// Links that another user planted where the program writes: at an item's
// name, or as a directory it enters, in a folder that others can write. The
// kernel refuses to follow such a link in a shared sticky folder (as /tmp
// is); the layer holds the same rule in every folder others can write, and
// refuses it with 5. The user's own links are followed, as DOS programs
// expect their names to lead where the user put them.
#pragma once

namespace qvx {

// True when the host path's last name is a link that neither the running
// user nor the folder's owner made, in a folder its group or others may
// write.
bool PlantedLink(const char* host);

constexpr const char* PlantedLinkReason =
    "it is a link that another user made in a folder others can write, which is never followed";

}  // namespace qvx
