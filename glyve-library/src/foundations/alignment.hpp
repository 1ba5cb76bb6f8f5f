#pragma once
// `Alignment`: where content sits in its container: horizontal only
// (start, left, center, right, end), vertical only (top, horizon, bottom),
// or both. `start` and `end` follow the text direction, so readers tell them
// apart from `left` and `right`. As a markup value it is the dynamic type
// "alignment"; its 23 possible values are boxes in static storage, so
// `alignment_into_value` never allocates.
//
// The narrower types are what element fields hold: `OuterHAlignment` and
// `OuterVAlignment` for things placed beside content, and
// `ResolvedAlignment`, one axis after the text direction fixed start and end.
// The scope, casts, folding and resolution live with the layout elements
// (layout/alignment.hpp).

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/dynamic.hpp"

namespace glyve {

enum class HAlignment : uint8_t { Start, Left, Center, Right, End };
enum class VAlignment : uint8_t { Top, Horizon, Bottom };
enum class OuterHAlignment : uint8_t { Start, Left, Right, End };
enum class OuterVAlignment : uint8_t { Top, Bottom };
enum class ResolvedAlignment : uint8_t { Start, Center, End };

class Alignment {
public:
    // The variant index of hashes and Debug forms.
    enum class Kind : uint8_t { H = 0, V = 1, Both = 2 };

    static constexpr Alignment h(HAlignment x) noexcept { return Alignment(x, std::nullopt); }
    static constexpr Alignment v(VAlignment y) noexcept { return Alignment(std::nullopt, y); }
    static constexpr Alignment both(HAlignment x, VAlignment y) noexcept { return Alignment(x, y); }

    constexpr std::optional<HAlignment> x() const noexcept { return x_; }
    constexpr std::optional<VAlignment> y() const noexcept { return y_; }
    constexpr Kind kind() const noexcept { return !y_ ? Kind::H : !x_ ? Kind::V : Kind::Both; }
    // The horizontal component of a horizontal-only alignment.
    constexpr std::optional<HAlignment> as_horizontal() const noexcept { return y_ ? std::nullopt : x_; }
    constexpr std::optional<VAlignment> as_vertical() const noexcept { return x_ ? std::nullopt : y_; }

    friend constexpr bool operator==(const Alignment&, const Alignment&) = default;

private:
    constexpr Alignment(std::optional<HAlignment> x, std::optional<VAlignment> y) noexcept : x_(x), y_(y) {}
    std::optional<HAlignment> x_;
    std::optional<VAlignment> y_;
};

std::string_view halignment_name(HAlignment x) noexcept;
std::string_view valignment_name(VAlignment y) noexcept;
// The Debug names: "Start" ... "End", "Top" ... "Bottom".
std::string_view halignment_debug_name(HAlignment x) noexcept;
std::string_view valignment_debug_name(VAlignment y) noexcept;

// The outer alignments as the components of the same names.
constexpr HAlignment halignment_of(OuterHAlignment x) noexcept {
    constexpr HAlignment kMap[] = {HAlignment::Start, HAlignment::Left, HAlignment::Right, HAlignment::End};
    return kMap[static_cast<int>(x)];
}
constexpr VAlignment valignment_of(OuterVAlignment y) noexcept {
    return y == OuterVAlignment::Top ? VAlignment::Top : VAlignment::Bottom;
}

class AlignmentObj final : public DynObj {
public:
    explicit AlignmentObj(Alignment a) noexcept : align_(a) {}
    constexpr AlignmentObj(Immortal tag, Alignment a) noexcept : DynObj(tag), align_(a) {}
    Alignment alignment() const noexcept { return align_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<AlignmentObj>(); }

private:
    Alignment align_;
};

// The alignment as a dynamic value: a shared static box, never allocated.
Value alignment_into_value(Alignment a);
// The alignment a value holds, or none.
std::optional<Alignment> alignment_of(const Value& v) noexcept;
// "left + top": the horizontal name, then the vertical one.
Str alignment_repr(Alignment a);
// "H(Left)", "V(Top)", "Both(Center, Horizon)".
void alignment_debug(Alignment a, DebugFormatter& f);
// The variant index, then the components present.
void alignment_hash(Alignment a, Sip13Hasher128& h);

} // namespace glyve
