/*
 * Prepares spawn attributes that reset the child's signal state.
 */
#include "child_spawn.h"

#include <signal.h>

namespace velmo {

void init_child_spawnattr(posix_spawnattr_t& attr, short extra_flags) {
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigmask(&attr, &empty);
  // The two signal sets stored above take effect only with their flags set here, so extra_flags is
  // added to them.
  posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
}

}  // namespace velmo
