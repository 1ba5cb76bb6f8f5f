// Wall-clock time for code that stamps what it stores.
//
// Such code takes the time from a Clock it is handed rather than asking the
// system, so tests can set the moment. The platform hands out the system's
// clock; the headless platform can be given a fixed one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmo {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallTime now() const = 0;
};

// The system's real-time clock.
const Clock& system_clock();

// A clock standing still at one moment.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(WallTime at) : at_(at) {}
  WallTime now() const override { return at_; }

 private:
  WallTime at_;
};

// Whole milliseconds since the Unix epoch (seconds × 1000 plus the whole
// milliseconds of the rest); nothing for a moment before the epoch.
std::optional<std::uint64_t> epoch_milliseconds(WallTime t);

// The moment `ms` milliseconds after (or, negative, before) the epoch;
// |ms| below about 9.2e12 (the clock counts nanoseconds in 64 bits).
inline WallTime wall_time_from_milliseconds(std::int64_t ms) {
  return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::milliseconds(ms)));
}

}  // namespace velmo
