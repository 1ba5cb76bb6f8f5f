/*
 * Writes the Debug text of colours, gradients and tilings into a DebugFormatter that the caller
 * owns. Composite values open a tuple, struct or list, pass a closure for each part, and then call
 * finish on it. The closures write through the same formatter, so the order of calls is the order
 * of the text. Colours sit at the bottom: a gradient formats its stops with color_debug, which
 * hands process colours to process_color_debug and spot colours to spot_colorant_debug, and a spot
 * colorant's fallback returns to process_color_debug.
 */
#include "glyve-library/src/foundations/color_debug.hpp"

#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

namespace {

void component(float v, DebugFormatter& f) {
    std::string out;
    append_number_f32(out, v);
    f.write(out);
}

// The empty tuple name leaves a bare pair, x before y; centers of gradients go through here.
void ratio_axes(const Axes<Ratio>& a, DebugFormatter& f) {
    auto t = f.tuple("");
    t.entry([&] { debug_ratio(a.x, f); });
    t.entry([&] { debug_ratio(a.y, f); });
    t.finish();
}

void abs_axes(const Axes<Abs>& a, DebugFormatter& f) {
    auto t = f.tuple("");
    t.entry([&] { debug_abs(a.x, f); });
    t.entry([&] { debug_abs(a.y, f); });
    t.finish();
}

// `Auto`, or `Custom(Self_)` / `Custom(Parent)`.
void relative_to(RelativeTo r, DebugFormatter& f) {
    // Auto stands alone without parentheses. After that only Self is tested for, so the remaining
    // value prints as Parent.
    if (r == RelativeTo::Auto) {
        f.write("Auto");
        return;
    }
    auto t = f.tuple("Custom");
    t.entry([&] { f.write(r == RelativeTo::Self ? "Self_" : "Parent"); });
    t.finish();
}

} // namespace

// The space's name around its components; hues as angles reduced into
// 0deg..360deg, the rest as plain floats.
void process_color_debug(const ProcessColor& color, DebugFormatter& f) {
    // Indexed by the numeric value of the space, so the order here must follow the enumerators of
    // ProcessSpace; a new space needs its name at the matching position.
    static constexpr std::string_view kNames[] = {"Luma", "Oklab", "Oklch", "Rgb", "LinearRgb", "Cmyk", "Hsl", "Hsv"};
    const auto& c = color.c;
    // Index of the component that holds a hue. The -1 matches no index, so Luma, Rgb and the other
    // spaces without a hue print plain numbers throughout. For Hsl the hue is component 0, so a
    // stored 480 prints as an angle of 120 degrees.
    int hue = -1;
    if (color.space == ProcessSpace::Oklch) hue = 2;
    if (color.space == ProcessSpace::Hsl || color.space == ProcessSpace::Hsv) hue = 0;
    // Luma uses only c[0] and c[1]. The others print four components: for Rgb the fourth is alpha,
    // for Cmyk it is the fourth ink.
    const int count = color.space == ProcessSpace::Luma ? 2 : 4;
    auto t = f.tuple(kNames[static_cast<int>(color.space)]);
    for (int i = 0; i < count; ++i) {
        t.entry([&] {
            if (i == hue) debug_angle(Angle::from_deg(color_hue_normalized(c[i])), f);
            else component(c[i], f);
        });
    }
    t.finish();
}

void spot_colorant_debug(const SpotColorant& colorant, DebugFormatter& f) {
    auto s = f.struct_("SpotColorant");
    // The name is optional: None, or Some around the kind.
    s.field("name", [&] {
        // The returns in these closures leave only the closure. After None the fallback field is
        // still written, and after All the surrounding Some is still finished.
        if (colorant.name_kind() == SpotNameKind::None) {
            f.write("None");
            return;
        }
        auto some = f.tuple("Some");
        some.entry([&] {
            if (colorant.name_kind() == SpotNameKind::All) {
                f.write("All");
                return;
            }
            auto t = f.tuple("Custom");
            t.entry([&] { f.write_quoted(colorant.name().view()); });
            t.finish();
        });
        some.finish();
    });
    s.field("fallback", [&] { process_color_debug(colorant.fallback(), f); });
    s.finish();
}

void color_debug(const Color& color, DebugFormatter& f) {
    // The process value is read only for a process colour, the colorant and tint only for a spot
    // colour, so this test has to come first.
    if (!color.is_spot()) {
        process_color_debug(color.process(), f);
        return;
    }
    auto s = f.struct_("SpotColor");
    s.field("colorant", [&] { spot_colorant_debug(color.colorant(), f); });
    s.field("tint", [&] { debug_ratio(Ratio{color.tint()}, f); });
    s.finish();
}

void gradient_debug(const Gradient& gradient, DebugFormatter& f) {
    static constexpr std::string_view kNames[] = {"LinearGradient", "RadialGradient", "ConicGradient"};
    // A separate table from the one in process_color_debug, with other spellings and another order
    // (index 0 is Oklab here, Luma there). The two cannot share an index.
    static constexpr std::string_view kSpaces[] = {"Oklab", "Oklch", "Srgb", "D65Gray", "LinearRgb", "Hsl", "Hsv", "Cmyk"};
    const GradientBody& g = gradient.body();
    auto s = f.struct_(kNames[static_cast<int>(gradient.kind())]);
    s.field("stops", [&] {
        auto l = f.list();
        for (const GradientStop& stop : g.stops) {
            l.entry([&] {
                auto t = f.tuple("");
                t.entry([&] { color_debug(stop.color, f); });
                t.entry([&] { debug_ratio(stop.offset, f); });
                t.finish();
            });
        }
        l.finish();
    });
    // Stops come first for every kind and space, relative and anti_alias come last; only the
    // geometry between them depends on the kind. A conic gradient writes angle then center, a
    // radial one writes its two circles.
    switch (gradient.kind()) {
    case GradientKind::Linear: s.field("angle", [&] { debug_angle(g.angle, f); }); break;
    case GradientKind::Radial:
        s.field("center", [&] { ratio_axes(g.center, f); });
        s.field("radius", [&] { debug_ratio(g.radius, f); });
        s.field("focal_center", [&] { ratio_axes(g.focal_center, f); });
        s.field("focal_radius", [&] { debug_ratio(g.focal_radius, f); });
        break;
    case GradientKind::Conic:
        s.field("angle", [&] { debug_angle(g.angle, f); });
        s.field("center", [&] { ratio_axes(g.center, f); });
        break;
    }
    s.field("space", [&] {
        auto t = f.tuple(g.space.is_spot() ? "Spot" : "Process");
        t.entry([&] {
            // The colorant is dereferenced only once is_spot() has held; otherwise the space is
            // looked up by number in kSpaces.
            if (g.space.is_spot()) spot_colorant_debug(*g.space.colorant, f);
            else f.write(kSpaces[static_cast<int>(g.space.space)]);
        });
        t.finish();
    });
    s.field("relative", [&] { relative_to(g.relative, f); });
    s.field("anti_alias", [&] { f.write(g.anti_alias ? "true" : "false"); });
    s.finish();
}

void tiling_debug(const Tiling& tiling, DebugFormatter& f) {
    const TilingBody& t = tiling.body();
    auto outer = f.tuple("Tiling");
    outer.entry([&] {
        auto s = f.struct_("TilingInner");
        s.field("frame", [&] { frame_debug(t.frame, f); });
        // The size has width and height rather than x and y, so the pair is spelled out here
        // instead of going through abs_axes.
        s.field("size", [&] {
            auto pair = f.tuple("");
            pair.entry([&] { debug_abs(t.size.width, f); });
            pair.entry([&] { debug_abs(t.size.height, f); });
            pair.finish();
        });
        s.field("spacing", [&] { abs_axes(t.spacing, f); });
        s.field("offset", [&] { abs_axes(t.offset, f); });
        s.field("relative", [&] { relative_to(t.relative, f); });
        s.finish();
    });
    outer.finish();
}

} // namespace glyve
