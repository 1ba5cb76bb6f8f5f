#pragma once
// `Dir`: the four directions, in this order: left to right, right to left,
// top to bottom, bottom to top ("ltr", "rtl", "ttb", "btt"). As a markup
// value it is the dynamic type "direction"; `Axis` and `Side` are the
// vocabulary its methods answer in.
//
// Direction values never allocate: `dir_value` hands out one of four boxes
// in static storage whose counts never reach zero.

#include <cstdint>
#include <string_view>

#include "glyve-library/src/foundations/dynamic.hpp"

namespace glyve {

enum class Dir : uint8_t { Ltr = 0, Rtl = 1, Ttb = 2, Btt = 3 };
enum class Axis : uint8_t { X = 0, Y = 1 };
// In the order of per-side values.
enum class Side : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

constexpr std::string_view dir_repr(Dir d) noexcept {
    constexpr std::string_view kNames[] = {"ltr", "rtl", "ttb", "btt"};
    return kNames[static_cast<int>(d) & 3];
}
constexpr std::string_view dir_debug_name(Dir d) noexcept {
    constexpr std::string_view kNames[] = {"LTR", "RTL", "TTB", "BTT"};
    return kNames[static_cast<int>(d) & 3];
}
// "horizontal" or "vertical".
constexpr std::string_view axis_name(Axis a) noexcept { return a == Axis::X ? "horizontal" : "vertical"; }

constexpr Axis dir_axis(Dir d) noexcept { return d == Dir::Ltr || d == Dir::Rtl ? Axis::X : Axis::Y; }
constexpr bool dir_is_positive(Dir d) noexcept { return d == Dir::Ltr || d == Dir::Ttb; }
constexpr int dir_sign(Dir d) noexcept { return dir_is_positive(d) ? 1 : -1; }
constexpr Dir dir_inv(Dir d) noexcept {
    constexpr Dir kInv[] = {Dir::Rtl, Dir::Ltr, Dir::Btt, Dir::Ttb};
    return kInv[static_cast<int>(d) & 3];
}
// The side a direction starts at, and the one it ends at.
constexpr Side dir_start(Dir d) noexcept {
    constexpr Side kStart[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};
    return kStart[static_cast<int>(d) & 3];
}
constexpr Side dir_end(Dir d) noexcept {
    constexpr Side kEnd[] = {Side::Right, Side::Left, Side::Bottom, Side::Top};
    return kEnd[static_cast<int>(d) & 3];
}
// The direction that starts at a side, and the one that ends there.
constexpr Dir dir_from_side(Side s) noexcept {
    constexpr Dir kFrom[] = {Dir::Ltr, Dir::Ttb, Dir::Rtl, Dir::Btt};
    return kFrom[static_cast<int>(s) & 3];
}
constexpr Dir dir_to_side(Side s) noexcept { return dir_inv(dir_from_side(s)); }

class DirObj final : public DynObj {
public:
    explicit DirObj(Dir d) noexcept : dir_(d) {}
    constexpr DirObj(Immortal tag, Dir d) noexcept : DynObj(tag), dir_(d) {}
    Dir dir() const noexcept { return dir_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<DirObj>(); }

private:
    Dir dir_;
};

// The shared box of `d`; never allocates.
Value dir_value(Dir d);

} // namespace glyve
