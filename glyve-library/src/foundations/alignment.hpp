#pragma once
// `Alignment`: where content sits in its container: horizontal only
// (start, left, center, right, end), vertical only (top, horizon, bottom),
// or both, a vertical and a horizontal component. `start` and `end` follow
// the text direction, so readers tell them apart from `left` and `right`.
// As a markup value it is the dynamic type "alignment".
//
// The layout elements own the alignment's operators and its scope; this is
// the value they build on.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/dynamic.hpp"

namespace glyve {

enum class HAlignment : uint8_t { Start, Left, Center, Right, End };
enum class VAlignment : uint8_t { Top, Horizon, Bottom };

class Alignment {
public:
    static constexpr Alignment h(HAlignment x) noexcept { return Alignment(x, std::nullopt); }
    static constexpr Alignment v(VAlignment y) noexcept { return Alignment(std::nullopt, y); }
    static constexpr Alignment both(HAlignment x, VAlignment y) noexcept { return Alignment(x, y); }

    std::optional<HAlignment> x() const noexcept { return x_; }
    std::optional<VAlignment> y() const noexcept { return y_; }
    // The horizontal component of a horizontal-only alignment.
    std::optional<HAlignment> as_horizontal() const noexcept { return y_ ? std::nullopt : x_; }

    friend bool operator==(const Alignment&, const Alignment&) = default;

private:
    constexpr Alignment(std::optional<HAlignment> x, std::optional<VAlignment> y) noexcept : x_(x), y_(y) {}
    std::optional<HAlignment> x_;
    std::optional<VAlignment> y_;
};

std::string_view halignment_name(HAlignment x) noexcept;
std::string_view valignment_name(VAlignment y) noexcept;

class AlignmentObj final : public DynObj {
public:
    explicit AlignmentObj(Alignment a) noexcept : align_(a) {}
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

// The alignment boxed as a dynamic value.
Value alignment_into_value(Alignment a);
// The alignment a value holds, or none.
std::optional<Alignment> alignment_of(const Value& v) noexcept;

} // namespace glyve
