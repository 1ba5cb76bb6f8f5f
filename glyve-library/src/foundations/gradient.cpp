/*
 * Maps a direction to a fixed angle by a switch; the final return gives zero for a value no case
 * lists.
 */
#include "glyve-library/src/foundations/gradient.hpp"

#include <numbers>

namespace glyve {

Angle gradient_dir_angle(Dir dir) noexcept {
    switch (dir) {
    case Dir::Ltr: return Angle::from_rad(0.0);
    case Dir::Rtl: return Angle::from_rad(std::numbers::pi);
    case Dir::Ttb: return Angle::from_rad(std::numbers::pi / 2.0);
    case Dir::Btt: return Angle::from_rad(3.0 * std::numbers::pi / 2.0);
    }
    return Angle::zero();
}

} // namespace glyve
