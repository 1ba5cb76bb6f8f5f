/*
 * Supplies one shared clock that reads system time, and converts moments to unsigned epoch
 * milliseconds.
 */
#include "clock.h"

namespace velmo {

namespace {

class SystemClock final : public Clock {
 public:
  WallTime now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

std::optional<std::uint64_t> epoch_milliseconds(WallTime t) {
  auto since = t.time_since_epoch();
  // Without this check, one millisecond before the epoch would wrap to a huge unsigned number.
  if (since < WallTime::duration::zero()) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace velmo
