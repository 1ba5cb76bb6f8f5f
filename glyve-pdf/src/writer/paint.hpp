#pragma once
// What a path is painted with: device and spot colours, gradients and tiling
// patterns, and the fill and stroke records that carry them.
//
// Gradient geometry lives in the paint's own space (the unit square for
// linear and radial gradients, points for sweeps); `transform` maps that space
// into the coordinates the path is drawn in. All stops of one gradient are in
// one device space or one spot colorant; the caller unifies them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve::pdfw {

struct Gray {
    uint8_t v = 0;
    friend bool operator==(const Gray&, const Gray&) = default;
};
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct Cmyk {
    uint8_t c = 0, m = 0, y = 0, k = 0;
    friend bool operator==(const Cmyk&, const Cmyk&) = default;
};
using DeviceColor = std::variant<Gray, Rgb, Cmyk>;

// A byte as a share of 255: a channel or an opacity as the file writes it.
inline float byte_unit(uint8_t v) noexcept { return static_cast<float>(v) / 255.0f; }

// A spot colorant: named (a `/Separation` of that name), the one that stands
// for all colorants (`/All`), or without a name (drawn as its fallback).
struct Colorant {
    enum class Kind : uint8_t { Unnamed, All, Named };
    Kind kind = Kind::Unnamed;
    std::string name;
    DeviceColor fallback;
    friend bool operator==(const Colorant&, const Colorant&) = default;
};

struct SpotColor {
    Colorant colorant;
    uint8_t tint = 255;
    friend bool operator==(const SpotColor&, const SpotColor&) = default;
};

using Color = std::variant<Gray, Rgb, Cmyk, SpotColor>;

struct Stop {
    float offset = 0;
    Color color;
    float opacity = 1;
};

struct LinearGradient {
    Point start;
    Point end{1, 0};
    Transform transform;
    std::vector<Stop> stops;
    bool anti_alias = true;
};

struct RadialGradient {
    Point focal_center{0.5f, 0.5f};
    float focal_radius = 0;
    Point center{0.5f, 0.5f};
    float radius = 0.5f;
    Transform transform;
    std::vector<Stop> stops;
    bool anti_alias = true;
};

// Angles in degrees, clockwise in the y-down drawing space.
struct SweepGradient {
    Point center;
    float start_angle = 0;
    float end_angle = 360;
    Transform transform;
    std::vector<Stop> stops;
    bool anti_alias = true;
};

// The ops of one stream (a page, a form, a soft mask, a tiling cell); it
// belongs to the document whose surface recorded it.
struct RecordedStream final : Counted {
    ContentStream content;
    uint32_t index = 0;  // the document's number for it
};

struct TilingPattern {
    Rc<RecordedStream> cell;
    Transform transform;
    float width = 0;   // the cell
    float height = 0;
    float x_step = 0;  // cell plus spacing
    float y_step = 0;
};

using Paint = std::variant<Color, LinearGradient, RadialGradient, SweepGradient, TilingPattern>;

struct Fill {
    Paint paint;
    float opacity = 1;
    FillRule rule = FillRule::NonZero;
};

enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

struct Dash {
    std::vector<float> array;
    float phase = 0;
};

struct Stroke {
    Paint paint;
    float width = 1;
    float miter_limit = 4;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float opacity = 1;
    std::optional<Dash> dash;
};

// A device colour fill and an undashed device colour stroke: what most
// shapes are painted with, drawn by `Surface::draw_solid` without building
// paints.
struct SolidFill {
    DeviceColor color;
    float opacity = 1;
    FillRule rule = FillRule::NonZero;
};

struct SolidStroke {
    DeviceColor color;
    float opacity = 1;
    float width = 1;
    float miter_limit = 4;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
};

// A colorant without a name, as its fallback lightened by one minus the tint.
DeviceColor spot_fallback(const SpotColor& spot);

} // namespace glyve::pdfw
