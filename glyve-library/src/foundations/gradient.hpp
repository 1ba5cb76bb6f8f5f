#pragma once
// `Gradient` and `Tiling` as the value model holds them: a gradient is its
// kind and a shared body (stops, colour space, placement, anti-aliasing and
// the geometry of its kind); a tiling is a shared body around its laid-out
// tile frame (with the frame's cached hash), tile size, spacing, offset and
// placement. Both are immutable once made; copying shares the body. The
// constructors, sampling and methods belong to the colour subsystem.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

// Where a gradient or tiling is placed: automatic, the shape itself, or its
// parent container.
enum class RelativeTo : uint8_t { Auto, Self, Parent };

struct GradientStop {
    Color color;
    Ratio offset;
};

enum class GradientKind : uint8_t { Linear = 0, Radial = 1, Conic = 2 };

struct GradientBody : Counted {
    CowVec<GradientStop> stops;
    MixingSpace space;
    RelativeTo relative = RelativeTo::Auto;
    bool anti_alias = true;
    // Linear and conic.
    Angle angle;
    // Radial and conic.
    Axes<Ratio> center{Ratio::of(0.5), Ratio::of(0.5)};
    // Radial.
    Ratio radius = Ratio::of(0.5);
    Axes<Ratio> focal_center{Ratio::of(0.5), Ratio::of(0.5)};
    Ratio focal_radius;
};

class Gradient {
public:
    Gradient(GradientKind kind, IntrusivePtr<GradientBody> body) noexcept : body_(std::move(body)), kind_(kind) {}

    GradientKind kind() const noexcept { return kind_; }
    const GradientBody& body() const noexcept { return *body_; }
    // The body for writing, cloned first when another holder shares it.
    GradientBody& body_mut() { return body_.make_unique(); }
    bool shares_body_with(const Gradient& o) const noexcept { return body_ == o.body_; }

private:
    IntrusivePtr<GradientBody> body_;
    GradientKind kind_;
};

// The angle a linear gradient's `dir` argument gives: ltr 0, rtl half a
// turn, ttb a quarter turn, btt three quarters.
Angle gradient_dir_angle(Dir dir) noexcept;

struct TilingBody : Counted {
    Frame frame;
    Size size;
    Axes<Abs> spacing;
    Axes<Abs> offset;
    RelativeTo relative = RelativeTo::Auto;
};

class Tiling {
public:
    explicit Tiling(IntrusivePtr<TilingBody> body) noexcept : body_(std::move(body)) {}

    const TilingBody& body() const noexcept { return *body_; }
    // The body for writing, cloned first when another holder shares it.
    TilingBody& body_mut() { return body_.make_unique(); }
    bool shares_body_with(const Tiling& o) const noexcept { return body_ == o.body_; }

private:
    IntrusivePtr<TilingBody> body_;
};

inline Value::Value(Gradient v) noexcept { emplace(ValueKind::Gradient, static_cast<uint8_t>(v.kind()), std::move(v)); }
inline Value::Value(Tiling v) noexcept { emplace(ValueKind::Tiling, 0, std::move(v)); }

} // namespace glyve
