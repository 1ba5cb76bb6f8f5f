#include "glyve-library/src/foundations/duration.hpp"

namespace glyve {

std::optional<Duration> Duration::from_parts(int64_t seconds, int64_t nanoseconds) noexcept {
    constexpr int64_t kBillion = 1'000'000'000;
    int64_t carry = nanoseconds / kBillion;
    int64_t rest = nanoseconds % kBillion;
    int64_t total;
    if (__builtin_add_overflow(seconds, carry, &total)) return std::nullopt;
    // Give the rest the sign of the seconds.
    if (total > 0 && rest < 0) {
        --total;
        rest += kBillion;
    } else if (total < 0 && rest > 0) {
        ++total;
        rest -= kBillion;
    }
    return Duration(total, static_cast<int32_t>(rest));
}

} // namespace glyve
