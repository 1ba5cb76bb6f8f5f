// The start-up attributes every child of the application gets.
#pragma once

#include <spawn.h>

namespace velmo {

// Initialises `attr` so the child starts with an empty signal mask and
// default handling of SIGPIPE: the application ignores SIGPIPE, and an
// ignored signal survives exec, so a pipeline such as `yes | head` in the
// child would print broken-pipe errors. `extra_flags` are added to the
// attribute's flags (POSIX_SPAWN_SETSID, for instance). Destroy with
// posix_spawnattr_destroy.
void init_child_spawnattr(posix_spawnattr_t& attr, short extra_flags = 0);

}  // namespace velmo
