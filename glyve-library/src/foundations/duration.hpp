#pragma once
// `Duration`: a signed span of time as whole seconds and a nanosecond rest of
// the same sign (or zero) with a magnitude below 10^9. Ordering by the pair
// is numeric ordering because the two parts share their sign.

#include <compare>
#include <cstdint>
#include <optional>

namespace glyve {

class Duration {
public:
    constexpr Duration() noexcept = default;
    // Normalises any pair; none when the seconds leave 64 bits.
    static std::optional<Duration> from_parts(int64_t seconds, int64_t nanoseconds) noexcept;
    static constexpr Duration from_seconds(int64_t seconds) noexcept { return Duration(seconds, 0); }

    int64_t seconds() const noexcept { return seconds_; }
    int32_t nanoseconds() const noexcept { return nanoseconds_; }

    friend bool operator==(const Duration&, const Duration&) = default;
    friend auto operator<=>(const Duration&, const Duration&) = default;

private:
    constexpr Duration(int64_t seconds, int32_t nanoseconds) noexcept : seconds_(seconds), nanoseconds_(nanoseconds) {}

    int64_t seconds_ = 0;
    int32_t nanoseconds_ = 0;
};

// The span from whole weeks, days, hours, minutes and seconds, summed as
// s + m*60, + h*3600, + d*86400, + w*604800 in that order; none when a
// product or a partial sum leaves 64 bits.
std::optional<Duration> duration_from_parts(int64_t seconds, int64_t minutes, int64_t hours, int64_t days,
                                            int64_t weeks) noexcept;
// The whole span in seconds: the seconds and the nanoseconds made floats
// apart, then added. Units divide it.
double duration_as_seconds(const Duration& d) noexcept;

struct NativeFunc;
class Scope;

// `duration(..)` and the type's scope: seconds, minutes, hours, days, weeks.
const NativeFunc& duration_constructor();
void duration_type_scope(Scope& scope);

} // namespace glyve
