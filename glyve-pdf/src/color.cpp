/*
 * Turns colours into 8-bit device values and blends pairs of weighted colours. Blending first
 * converts both inputs to the requested space, then averages them as four floats and rebuilds a
 * colour from the result. Spaces with an angular hue take a separate path, because a plain mean of
 * angles can land on the wrong side of the circle. Failures, whether from conversion or from the
 * weights, come back as hinted errors.
 */
#include "glyve-pdf/src/color.hpp"

#include <cmath>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"

namespace glyve {

namespace {

const char* const kWeightsNotPositive = "sum of weights must be positive";

// The four components of `color` in the space it was converted to; a
// colour of a colorant space gives its tint first.
std::array<float, 4> components_of(const Color& color) {
    if (color.is_spot()) return {f32_saturating(color.tint().get()), 0, 0, 0};
    return color_to_components(color.process());
}

ProcessColor from_components(ProcessSpace space, const std::array<float, 4>& m) {
    // Luma keeps luminance and alpha in its first two slots; CMYK's fourth
    // component is black, every other space's is alpha.
    if (space == ProcessSpace::Luma) return ProcessColor::luma(m[0], m[3]);
    return ProcessColor::of(space, m[0], m[1], m[2], m[3]);
}

HintedResult<Color> mix_hue(const WeightedColor& a, const WeightedColor& b, const MixingSpace& space,
                            std::size_t hue) {
    HintedResult<Color> ca = color_to_space(a.color, space);
    if (!ca) return ca;
    HintedResult<Color> cb = color_to_space(b.color, space);
    if (!cb) return cb;
    const float w0 = a.weight;
    const float w1 = b.weight;
    const float total = w0 + w1;
    // Written as a negation so that a NaN total is refused along with zero and negative ones.
    if (!(total > 0)) return err(hinted_from_message(kWeightsNotPositive));
    const std::array<float, 4> c0 = components_of(*ca);
    const std::array<float, 4> c1 = components_of(*cb);
    std::array<float, 4> m{};
    for (std::size_t i = 0; i < 4; ++i) m[i] = (w0 * c0[i] + w1 * c1[i]) / total;
    const float h0 = c0[hue];
    const float h1 = c1[hue];
    // The loop's plain mean stands unless the hues lie more than 180 degrees apart; then the
    // smaller one is raised by a full turn first. Hues 350 and 10 with weights 0.25 and 0.75 give
    // 0.25 * 350 + 0.75 * 370 = 365.
    if (std::fabs(h0 - h1) > 180.0f) {
        m[hue] = h0 < h1 ? (w0 * (h0 + 360.0f) + w1 * h1) / total : (w0 * h0 + w1 * (h1 + 360.0f)) / total;
    }
    return Color(from_components(ca->process().space, m));
}

} // namespace

DeviceColorOpacity device_color_of(const Color& color) {
    // Only the fallback is read here, so the tint has no effect on the result.
    const ProcessColor p = color.is_spot() ? color.colorant().fallback() : color.process();
    DeviceColorOpacity out;
    switch (p.space) {
    case ProcessSpace::Luma: {
        // A luma colour stores its alpha in slot 1, but the expanded components carry it in slot
        // 3.
        const std::array<float, 4> c = color_to_components(p);
        out.color = {DeviceSpace::Gray, {color_channel_byte(c[0]), 0, 0, 0}};
        out.opacity = color_channel_byte(c[3]);
        return out;
    }
    case ProcessSpace::Cmyk:
        out.color = {DeviceSpace::Cmyk,
                     {color_channel_byte(p.c[0]), color_channel_byte(p.c[1]), color_channel_byte(p.c[2]),
                      color_channel_byte(p.c[3])}};
        return out;
    default: {
        const std::array<float, 4> rgba = color_to_rgba(p);
        out.color = {DeviceSpace::Rgb,
                     {color_channel_byte(rgba[0]), color_channel_byte(rgba[1]), color_channel_byte(rgba[2]), 0}};
        out.opacity = color_channel_byte(rgba[3]);
        return out;
    }
    }
}

HintedResult<Color> mix_colors(const WeightedColor& a, const WeightedColor& b, const MixingSpace& space) {
    if (!space.is_spot()) {
        if (space.space == ColorSpace::Oklch) return mix_hue(a, b, space, 2);
        if (space.space == ColorSpace::Hsl || space.space == ColorSpace::Hsv) return mix_hue(a, b, space, 0);
    }
    std::array<float, 4> acc{};
    float total = 0;
    ProcessSpace process = ProcessSpace::Luma;
    for (const WeightedColor* w : {&a, &b}) {
        HintedResult<Color> c = color_to_space(w->color, space);
        // Conversion runs before the weights are checked, so its error wins when both are wrong.
        if (!c) return c;
        const std::array<float, 4> comps = components_of(*c);
        for (std::size_t i = 0; i < 4; ++i) acc[i] += w->weight * comps[i];
        total += w->weight;
        // The result's space is taken from the converted colours; the initial Luma is never read,
        // since a colorant space returns before the last line.
        if (!c->is_spot()) process = c->process().space;
    }
    if (!(total > 0)) return err(hinted_from_message(kWeightsNotPositive));
    for (float& x : acc) x /= total;
    if (space.is_spot()) {
        // `!(x > 0)` sends NaN to 0 with the negatives.
        const float tint = !(acc[0] > 0) ? 0.0f : acc[0] > 1 ? 1.0f : acc[0];
        const SpotColorant& c = *space.colorant;
        return Color::spot(make_counted<SpotColorant>(c.name_kind(), c.name(), c.fallback()), Scalar(tint));
    }
    return Color(from_components(process, acc));
}

} // namespace glyve
