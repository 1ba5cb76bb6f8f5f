/*
 * Implements the colour methods callable from markup, the native records that describe them, and
 * the reader for mixing spaces. A method that changes a colour takes its arguments, refuses the
 * colours it cannot treat, edits a copy of the channel lanes and returns a new colour. Rotation,
 * negation and, outside HSL and HSV, saturation work in another space and convert back to the
 * colour's own, while mixing leaves its result in the mixing space. Spot colours carry a tint
 * instead of channels, so they are handled apart: by tint, through a process form, or with an
 * error.
 */
#include "glyve-library/src/visualize/color_methods.hpp"

#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/color_ctor.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Both reverse lookups further down scan this list. A space left out of it would come back as
// Oklab from color_space_of_process and as no space from color_space_of_constructor.
constexpr ColorSpace kAllSpaces[] = {ColorSpace::Oklab, ColorSpace::Oklch, ColorSpace::Srgb, ColorSpace::D65Gray,
                                     ColorSpace::LinearRgb, ColorSpace::Hsl, ColorSpace::Hsv, ColorSpace::Cmyk};

constexpr std::string_view kSpaceExpectation =
    "expected `rgb`, `luma`, `cmyk`, `oklab`, `oklch`, `color.linear-rgb`, `color.hsl`, `color.hsv`";

// Takes a counted reference to an existing colorant instead of copying it. The pointer type wants
// a non-const object, hence the cast; nothing in this file writes through the result.
IntrusivePtr<SpotColorant> share_colorant(const SpotColorant* c) {
    return IntrusivePtr<SpotColorant>::share(const_cast<SpotColorant*>(c));
}

// NaN fails both comparisons and passes through unchanged, whereas clamp_unit_nan0 turns it into 0
// before a tint is built.
float clamp_unit(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
double clamp_unit_nan0(double x) { return std::isnan(x) ? 0.0 : (x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x)); }

Diagnostics error_at_call(const Args& args, std::string_view message) {
    return hinted_error_at(args.span, hinted_from_message(message));
}
Diagnostics error_with_hint(Span span, std::string_view message, std::string_view hint) {
    HintedString h = hinted_from_message(message);
    h.push_back(Str(hint));
    return hinted_error_at(span, std::move(h));
}

// The space expectation, with the found type for a value that is not a
// function.
HintedString space_expectation(std::string_view tail, const Value& found) {
    Str message(kSpaceExpectation);
    message.append(tail);
    if (!found.is(ValueKind::Func)) {
        message.append(", found ");
        message.append(value_type(found).long_name);
    }
    return hinted_from_message(std::move(message));
}

// Answers for a requested space what has_hue answers for a stored colour. The two must list the
// same spaces: mix_wrapper chooses color_mix_two by this one, and color_mix_two adjusts hues by
// the other.
bool is_hue_space(ColorSpace s) { return s == ColorSpace::Oklch || s == ColorSpace::Hsl || s == ColorSpace::Hsv; }
// The lane of the hue in a hue-based process space.
std::size_t hue_lane(ProcessSpace s) { return s == ProcessSpace::Oklch ? 2 : 0; }
bool has_hue(ProcessSpace s) { return s == ProcessSpace::Oklch || s == ProcessSpace::Hsl || s == ProcessSpace::Hsv; }

// The four-lane form: luma as (gray, gray, gray, alpha), hues reduced into
// 0..360; a spot colour's tint in every lane.
std::array<float, 4> color_lanes(const Color& c) {
    // Filling all the lanes lets a weighted sum run over a tint without a special case;
    // color_from_lanes then reads back just the first lane.
    if (c.is_spot()) {
        const float t = static_cast<float>(c.tint().get());
        return {t, t, t, t};
    }
    const ProcessColor p = c.process();
    // Stored luma has its alpha in lane 1. Moving it to lane 3 puts it where color_from_lanes
    // looks for it.
    if (p.space == ProcessSpace::Luma) return {p.c[0], p.c[0], p.c[0], p.c[1]};
    std::array<float, 4> lanes = p.c;
    // With both hues reduced to one turn, color_mix_two can correct a pair by adding 360 just
    // once.
    if (has_hue(p.space)) lanes[hue_lane(p.space)] = color_hue_normalized(lanes[hue_lane(p.space)]);
    return lanes;
}

// A colour of `space` from four lanes; a spot space takes the first lane as
// its tint, clamped.
Color color_from_lanes(const std::array<float, 4>& lanes, const MixingSpace& space) {
    if (space.is_spot()) {
        return Color::spot(space.colorant, Scalar(clamp_unit_nan0(static_cast<double>(lanes[0]))));
    }
    const ProcessSpace ps = color_space_info(space.space).process;
    if (ps == ProcessSpace::Luma) return Color(ProcessColor::luma(lanes[0], lanes[3]));
    return Color(ProcessColor{ps, lanes});
}

// The conversion target that gives a colour back in its own space.
MixingSpace own_space(const Color& c) {
    // Oklab is a filler here: once a colorant is set, the space counts as a spot space and its
    // process space is not consulted.
    if (c.is_spot()) return MixingSpace{ColorSpace::Oklab, share_colorant(c.colorant_ptr())};
    return MixingSpace{color_space_of_process(c.space()), {}};
}

// Gives a spot colour real channels, worked out from its colorant and tint, so that rotate_wrapper
// has a hue to turn.
ProcessColor process_form(const Color& c) {
    return c.is_spot() ? spot_color_process(c.colorant(), c.tint()) : c.process();
}

// ---------------------------------------------------------------------------
// opacify, transparentize

SourceResult<Value> alpha_scaled(Args& args, bool transparentize) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Ratio scale = TRY(args_expect<Ratio>(args, "scale"));
    TRY(args_finish(args));
    if (self.is_spot()) return err(error_at_call(args, "spot colors do not have an alpha component"));
    ProcessColor p = self.process();
    if (p.space == ProcessSpace::Cmyk) return err(error_at_call(args, "CMYK does not have an alpha component"));
    // Transparentizing is opacifying with the sign flipped, so a negative scale makes either
    // method act as the other.
    const float s = static_cast<float>(transparentize ? -scale.get() : scale.get());
    // A reference into the copy p, so the next statement updates the colour that is returned. CMYK
    // must be refused before this, because its lane 3 holds ink.
    float& a = p.c[p.space == ProcessSpace::Luma ? 1 : 3];
    // A positive s covers that share of the distance to 1; otherwise alpha changes by that share
    // of itself. From alpha 0.5, opacify by 50% gives 0.5 + 0.5 * 0.5 = 0.75, and transparentize
    // by 50% gives 0.5 - 0.5 * 0.5 = 0.25. The clamp holds scales beyond 100%.
    a = clamp_unit(s > 0.0f ? a + (1.0f - a) * s : a + a * s);
    return Value(Color(p));
}

SourceResult<Value> opacify_wrapper(Engine&, Tracked<Context>, Args& args) { return alpha_scaled(args, false); }
SourceResult<Value> transparentize_wrapper(Engine&, Tracked<Context>, Args& args) { return alpha_scaled(args, true); }

// ---------------------------------------------------------------------------
// mix

struct WeightedColor {
    Color color;
    double weight = 1.0;
};

CastInfo color_info() { return CastInfo::of_kind(ValueKind::Color); }
CastInfo weight_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Float), CastInfo::of_kind(ValueKind::Ratio)});
}

// Reads one positional argument of mix: a bare colour weighs 1, and an array must hold exactly a
// colour and a number. Zero and negative weights pass here, as mix_wrapper tests just the sum.
HintedResult<WeightedColor> weighted_color(const Value& v) {
    if (v.is(ValueKind::Color)) return WeightedColor{v.color(), 1.0};
    if (!v.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_union({color_info(), CastInfo::of_kind(ValueKind::Array)}), v));
    }
    const Array& pair = v.array();
    if (pair.size() != 2) return err(hinted_from_message("expected a color or color-weight pair"));
    if (!pair[0].is(ValueKind::Color)) return err(cast_info_error(color_info(), pair[0]));
    const Value& w = pair[1];
    double weight = 0.0;
    // Weights are relative and share one scale: 30% counts as 0.3, so next to a bare colour it is
    // the smaller part, while a plain 30 would dominate.
    if (w.is(ValueKind::Int)) weight = static_cast<double>(w.as_int());
    else if (w.is(ValueKind::Float)) weight = w.as_float();
    else if (w.is(ValueKind::Ratio)) weight = w.ratio().get();
    else return err(cast_info_error(weight_info(), w));
    return WeightedColor{pair[0].color(), weight};
}

SourceResult<Value> mix_wrapper(Engine&, Tracked<Context>, Args& args) {
    CowVec<Arg> items = detail::args_take_positional(args);
    std::vector<WeightedColor> colors;
    colors.reserve(items.size());
    Diagnostics errors;
    for (const Arg& item : items) {
        // A bad argument does not end the loop, so the errors of a call are reported together,
        // each at the value that caused it.
        HintedResult<WeightedColor> one = weighted_color(item.value);
        if (one) colors.push_back(std::move(one).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(one).error()));
    }
    if (!errors.empty()) return err(std::move(errors));

    const Spanned<Smart<MixingSpace>> given = TRY(args_named_mixing_space(args));
    TRY(args_finish(args));
    MixingSpace space;
    if (given.value.is_custom()) {
        space = given.value.get();
    } else if (!colors.empty()) {
        // The common colorant of colours that are all spot colours.
        const SpotColorant* common = nullptr;
        bool all_spot = true;
        for (const WeightedColor& c : colors) {
            // common is still null at the first colour, which therefore only has to be a spot
            // colour. Later ones are compared with the colorant before them through
            // spot_colorant_eq, not by address.
            if (!c.color.is_spot() || (common && !spot_colorant_eq(*common, c.color.colorant()))) {
                all_spot = false;
                break;
            }
            common = c.color.colorant_ptr();
        }
        // colors[0] exists because this branch needs a non-empty list. If the colours do not agree
        // on a colorant, space keeps its default and the mix happens there.
        if (all_spot) space.colorant = share_colorant(colors[0].color.colorant_ptr());
    }

    const bool hue_based = !space.is_spot() && is_hue_space(space.space);
    // The way round the hue circle is settled between two hues in color_mix_two; the plain lane
    // average below has no such step, so larger mixes stop here.
    if (hue_based && colors.size() > 2) {
        return err(error_at_call(args, "cannot mix more than two colors in a hue-based space"));
    }
    std::vector<Color> converted;
    converted.reserve(colors.size());
    for (const WeightedColor& c : colors) {
        HintedResult<Color> in_space = color_to_space(c.color, space);
        if (!in_space) return err(hinted_error_at(args.span, std::move(in_space).error()));
        // Keeps converted parallel to colors, whose weights are looked up by the same index below.
        converted.push_back(std::move(in_space).value());
    }
    if (hue_based && colors.size() == 2) {
        const float w0 = static_cast<float>(colors[0].weight);
        const float w1 = static_cast<float>(colors[1].weight);
        // Phrased as a negation so that a NaN sum is refused as well. color_mix_two divides by
        // this sum and does not test it itself.
        if (!(w0 + w1 > 0.0f)) return err(error_at_call(args, "sum of weights must be positive"));
        return Value(color_mix_two(converted[0], w0, converted[1], w1, space));
    }
    // The general weighted mean, which also serves a single colour in a hue-based space. Lane
    // values 1 and 0 with weights 1 and 3 add up to 1, and dividing by the total of 4 gives 0.25.
    std::array<float, 4> acc = {0, 0, 0, 0};
    float total = 0.0f;
    for (std::size_t i = 0; i < converted.size(); ++i) {
        const float w = static_cast<float>(colors[i].weight);
        const std::array<float, 4> lanes = color_lanes(converted[i]);
        for (std::size_t l = 0; l < 4; ++l) acc[l] += w * lanes[l];
        total += w;
    }
    // Also where an empty list ends, since its total stays 0, as do weights that cancel out, such
    // as 1 and -1. The test has to come before the division.
    if (!(total > 0.0f)) return err(error_at_call(args, "sum of weights must be positive"));
    for (float& lane : acc) lane /= total;
    return Value(color_from_lanes(acc, space));
}

// ---------------------------------------------------------------------------
// rotate

HintedResult<ColorSpace> cast_rotation_space(Value v) {
    if (v.is(ValueKind::Func)) {
        // A function that is not one of the constructors falls through to the error, which then
        // names no found type.
        if (std::optional<ColorSpace> s = color_space_of_constructor(v.func())) return *s;
    }
    // The list without a spot colorant ends in "or `color.hsv`".
    Str fixed("expected `rgb`, `luma`, `cmyk`, `oklab`, `oklch`, `color.linear-rgb`, `color.hsl`, or `color.hsv`");
    if (!v.is(ValueKind::Func)) {
        fixed.append(", found ");
        fixed.append(value_type(v).long_name);
    }
    return err(hinted_from_message(std::move(fixed)));
}

SourceResult<Value> rotate_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Angle angle = TRY(args_expect<Angle>(args, "angle"));
    const std::optional<ColorSpace> given = TRY(args_named_with<ColorSpace>(args, "space", &cast_rotation_space));
    TRY(args_finish(args));
    const ColorSpace space = given.value_or(ColorSpace::Oklch);
    if (!is_hue_space(space)) return err(error_at_call(args, "this color space does not support hue rotation"));
    // Works on a converted copy; self is kept because its own space is the target of the
    // conversion back.
    ProcessColor p = color_to_process_space(process_form(self), space);
    // Dividing radians by pi / 180 gives degrees, the unit of the hue lane, so pi / 2 adds 90. The
    // sum is not reduced here: a hue of 300 becomes 390 and goes into the conversion like that.
    p.c[hue_lane(p.space)] += static_cast<float>(angle.to_rad() / 0.017453292519943295);
    HintedResult<Color> back = color_to_space(Color(p), own_space(self));
    if (!back) return err(hinted_error_at(args.span, std::move(back).error()));
    return Value(std::move(back).value());
}

// ---------------------------------------------------------------------------
// negate

float negated_hue(float h) { return h - 360.0f * std::ceil((h + 180.0f) / 360.0f - 1.0f) + 180.0f; }

SourceResult<Value> negate_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Spanned<Smart<MixingSpace>> given = TRY(args_named_mixing_space(args));
    TRY(args_finish(args));
    MixingSpace space;
    // Without an explicit space, a spot colour is negated within its own colorant and any other
    // colour in the default mixing space.
    if (given.value.is_custom()) space = given.value.get();
    else if (self.is_spot()) space = own_space(self);
    HintedResult<Color> in_space = color_to_space(self, space);
    if (!in_space) return err(hinted_error_at(args.span, std::move(in_space).error()));
    Color c = std::move(in_space).value();
    Color negated;
    // Asks the converted colour, not self, because the requested space decides whether there is a
    // tint or a set of channels to negate.
    if (c.is_spot()) {
        negated = Color::spot(share_colorant(c.colorant_ptr()), Scalar(1.0) - c.tint());
    } else {
        ProcessColor p = c.process();
        auto& x = p.c;
        switch (p.space) {
        // Only the gray value is inverted; alpha in lane 1 stays as it was.
        case ProcessSpace::Luma: x[0] = 1.0f - x[0]; break;
        case ProcessSpace::Oklab:
            // Inverts the lightness and mirrors both colour axes, which is the opposite hue at the
            // same chroma. The Oklch case does the same in polar form, with the chroma in lane 1
            // untouched.
            x[0] = 1.0f - x[0];
            x[1] = -x[1];
            x[2] = -x[2];
            break;
        case ProcessSpace::Oklch:
            x[0] = 1.0f - x[0];
            // negated_hue first brings the hue into the range above -180 up to 180, then adds 180.
            // A hue of 30 gives 210; 270 becomes -90 and then 90; 180 gives 360, not 0.
            x[2] = negated_hue(x[2]);
            break;
        case ProcessSpace::Rgb:
        case ProcessSpace::LinearRgb:
        case ProcessSpace::Cmyk:
            // Stops before lane 3, which is alpha in the two RGB spaces and the black ink in CMYK,
            // so neither is inverted.
            for (int i = 0; i < 3; ++i) x[i] = 1.0f - x[i];
            break;
        case ProcessSpace::Hsl:
        case ProcessSpace::Hsv: x[0] = negated_hue(x[0]); break;
        }
        negated = Color(p);
    }
    // The caller gets the colour back in the space it came in, whatever space the negation used.
    // This conversion can fail too, and the error points at the whole call.
    HintedResult<Color> back = color_to_space(negated, own_space(self));
    if (!back) return err(hinted_error_at(args.span, std::move(back).error()));
    return Value(std::move(back).value());
}

// ---------------------------------------------------------------------------
// saturate, desaturate

SourceResult<Value> saturation_changed(Args& args, bool saturate) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Ratio factor = TRY(args_expect<Ratio>(args, "factor"));
    TRY(args_finish(args));
    if (self.is_spot()) {
        return err(error_with_hint(args.span, saturate ? "cannot saturate spot color" : "cannot desaturate spot color",
                                   "try using the fallback color instead"));
    }
    const ProcessColor own = self.process();
    if (own.space == ProcessSpace::Luma) {
        return err(error_with_hint(args.span,
                                   saturate ? "cannot saturate grayscale color" : "cannot desaturate grayscale color",
                                   "try converting your color to RGB first"));
    }
    // Both spaces keep saturation in lane 1 and are edited directly. Anything else takes a detour
    // through HSV and is converted back before returning.
    const bool in_place = own.space == ProcessSpace::Hsl || own.space == ProcessSpace::Hsv;
    ProcessColor p = in_place ? own : color_to_hsv(own);
    const float f = static_cast<float>(factor.get());
    const float s = p.c[1];
    float r = 0.0f;
    // Picks the room left in the direction of travel: up to 1 when saturation rises, down to 0
    // when it falls. A negative factor reverses the direction, so the two methods mirror each
    // other.
    if (saturate) r = f >= 0.0f ? 1.0f - s : s;
    else r = f > 0.0f ? s : 1.0f - s;
    const float share = r > 0.0f ? r : 0.0f; // a NaN share counts as 0
    // From a saturation of 0.4, saturate by 50% gives 0.4 + 0.6 * 0.5 = 0.7 and desaturate by 50%
    // gives 0.4 - 0.4 * 0.5 = 0.2. A saturate factor of -50% also lands on 0.2.
    p.c[1] = clamp_unit(saturate ? s + share * f : s - share * f);
    if (!in_place) p = color_to_process_space(p, color_space_of_process(own.space));
    return Value(Color(p));
}

SourceResult<Value> saturate_wrapper(Engine&, Tracked<Context>, Args& args) { return saturation_changed(args, true); }
SourceResult<Value> desaturate_wrapper(Engine&, Tracked<Context>, Args& args) {
    return saturation_changed(args, false);
}

// ---------------------------------------------------------------------------
// lighten, darken

SourceResult<Value> lighten_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Ratio factor = TRY(args_expect<Ratio>(args, "factor"));
    TRY(args_finish(args));
    if (self.is_spot()) {
        const double t = self.tint().get();
        // Less tint is lighter, so the factor takes away a share of it: 0.8 lightened by 25%
        // becomes 0.8 - 0.2 = 0.6.
        return Value(Color::spot(share_colorant(self.colorant_ptr()),
                                 Scalar(clamp_unit_nan0(t - t * factor.get()))));
    }
    return Value(Color(color_lighten_or_darken(self.process(), factor.get())));
}

SourceResult<Value> darken_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    const Ratio factor = TRY(args_expect<Ratio>(args, "factor"));
    TRY(args_finish(args));
    if (self.is_spot()) {
        const double t = self.tint().get();
        // More tint is darker, so the factor covers a share of what is missing to 1: 0.6 darkened
        // by 25% becomes 0.6 + 0.4 * 0.25 = 0.7.
        return Value(Color::spot(share_colorant(self.colorant_ptr()),
                                 Scalar(clamp_unit_nan0(t + (1.0 - t) * factor.get()))));
    }
    ProcessColor p = self.process();
    const float f = static_cast<float>(factor.get());
    // Lowers one channel by a share of its value, or raises it by a share of its distance to 1
    // when the factor is negative. From 0.8, a factor of 25% gives 0.6 and one of -25% gives 0.85.
    // The inner test keeps a channel outside 0..1 from reversing the direction.
    auto darker = [&](float& x) {
        const float r = f > 0.0f ? x : 1.0f - x;
        x = clamp_unit(x - (r > 0.0f ? r : 0.0f) * f);
    };
    switch (p.space) {
    case ProcessSpace::Luma:
    case ProcessSpace::Oklab:
    case ProcessSpace::Oklch: darker(p.c[0]); break;
    case ProcessSpace::Rgb:
    case ProcessSpace::LinearRgb:
        // Three lanes only, so that alpha is not darkened along with the colour.
        for (int i = 0; i < 3; ++i) darker(p.c[i]);
        break;
    case ProcessSpace::Hsl:
    // Lane 2 is the lightness in HSL and the value in HSV; hue and saturation stay.
    case ProcessSpace::Hsv: darker(p.c[2]); break;
    case ProcessSpace::Cmyk:
        // Channels here are ink, so darkening raises them, and all four lanes take part because
        // CMYK has no alpha: 0.2 at 50% becomes 0.2 + 0.8 * 0.5 = 0.6.
        for (float& x : p.c) x = clamp_unit(x + (1.0f - x) * f);
        break;
    }
    return Value(Color(p));
}

// ---------------------------------------------------------------------------
// to-hex, space

SourceResult<Value> to_hex_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    TRY(args_finish(args));
    return Value(color_to_hex(self));
}

SourceResult<Value> space_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    TRY(args_finish(args));
    return mixing_space_value(own_space(self));
}

// ---------------------------------------------------------------------------
// Records

ParamInfo self_param() { return param_positional("self", "", color_info()); }
CastInfo ratio_info() { return CastInfo::of_kind(ValueKind::Ratio); }
Value auto_value() { return Value::auto_(); }
// A function rather than a constant, because the constructor is looked up at run time.
// rotate_wrapper applies the same default itself, so the two have to change together.
Value oklch_value() { return color_space_constructor_value(ColorSpace::Oklch); }
CastInfo mixing_space_info() {
    return cast_info_union({CastInfo::of_type(kSpotColorantType), CastInfo::any(), CastInfo::of_kind(ValueKind::Auto)});
}

std::vector<ParamInfo> scale_params() {
    return {self_param(), param_positional("scale", "The factor to change the alpha value by.", ratio_info())};
}
std::vector<ParamInfo> factor_params() {
    return {self_param(), param_positional("factor", "The factor to apply.", ratio_info())};
}
std::vector<ParamInfo> self_params() { return {self_param()}; }
std::vector<ParamInfo> mix_params() {
    ParamInfo colors = param_variadic(
        "colors", "The colors, optionally with weights, given as a pair (array of length two) of color and weight.",
        cast_info_union({color_info(), CastInfo::of_kind(ValueKind::Array)}));
    colors.required = true;
    return {std::move(colors),
            param_named("space",
                        "The color space to mix in. By default, this happens in a perceptual color space "
                        "(`{oklab}`), or in the common colorant of spot colors.",
                        mixing_space_info(), &auto_value)};
}
std::vector<ParamInfo> rotate_params() {
    return {self_param(), param_positional("angle", "The angle to rotate the hue by.", CastInfo::of_kind(ValueKind::Angle)),
            param_named("space", "The color space used to rotate. By default, this happens in a perceptual color "
                                 "space (`{oklch}`).",
                        CastInfo::any(), &oklch_value)};
}
std::vector<ParamInfo> negate_params() {
    return {self_param(),
            param_named("space", "The color space used for the transformation. By default, a perceptual color "
                                 "space is used (`{oklab}`), or the colorant of a spot color.",
                        mixing_space_info(), &auto_value)};
}
CastInfo color_returns() { return color_info(); }
CastInfo str_returns() { return CastInfo::of_kind(ValueKind::Str); }
CastInfo space_returns() { return cast_info_union({CastInfo::of_type(kSpotColorantType), CastInfo::any()}); }

// Defines one method record. constinit demands a constant initialiser, so parameters and return
// type are stored as pointers to the builder functions above instead of as finished lists.
#define GLYVE_COLOR_METHOD(ident, markup, title_, qualified, docs_, wrapper_, params, returns)                     \
    constinit const NativeFunc ident{.name = markup,                                                                  \
                                     .title = title_,                                                                 \
                                     .docs = docs_,                                                                   \
                                     .qualified_name = qualified,                                                     \
                                     .wrapper = &wrapper_,                                                            \
                                     .build_params = &params,                                                         \
                                     .build_returns = &returns};

GLYVE_COLOR_METHOD(kSpace, "space", "Space", "Color::space", "Returns the constructor function for this color's space.",
                   space_wrapper, self_params, space_returns)
GLYVE_COLOR_METHOD(kToHex, "to-hex", "To Hex", "Color::to_hex",
                   "Returns the color's RGB(A) hex representation (such as `#ffaa32` or `#020304fe`).", to_hex_wrapper,
                   self_params, str_returns)
GLYVE_COLOR_METHOD(kLighten, "lighten", "Lighten", "Color::lighten", "Lightens a color by a given factor.",
                   lighten_wrapper, factor_params, color_returns)
GLYVE_COLOR_METHOD(kDarken, "darken", "Darken", "Color::darken", "Darkens a color by a given factor.", darken_wrapper,
                   factor_params, color_returns)
GLYVE_COLOR_METHOD(kSaturate, "saturate", "Saturate", "Color::saturate",
                   "Increases the saturation of a color by a given factor.", saturate_wrapper, factor_params,
                   color_returns)
GLYVE_COLOR_METHOD(kDesaturate, "desaturate", "Desaturate", "Color::desaturate",
                   "Decreases the saturation of a color by a given factor.", desaturate_wrapper, factor_params,
                   color_returns)
GLYVE_COLOR_METHOD(kNegate, "negate", "Negate", "Color::negate", "Produces the complementary color.", negate_wrapper,
                   negate_params, color_returns)
GLYVE_COLOR_METHOD(kRotate, "rotate", "Rotate", "Color::rotate", "Rotates the hue of the color by a given angle.",
                   rotate_wrapper, rotate_params, color_returns)
GLYVE_COLOR_METHOD(kMix, "mix", "Mix", "Color::mix", "Create a color by mixing two or more colors.", mix_wrapper,
                   mix_params, color_returns)
GLYVE_COLOR_METHOD(kTransparentize, "transparentize", "Transparentize", "Color::transparentize",
                   "Makes a color more transparent by a given factor.", transparentize_wrapper, scale_params,
                   color_returns)
GLYVE_COLOR_METHOD(kOpacify, "opacify", "Opacify", "Color::opacify", "Makes a color more opaque by a given scale.",
                   opacify_wrapper, scale_params, color_returns)
#undef GLYVE_COLOR_METHOD

constexpr const NativeFunc* kColorMethods[] = {&kSpace,      &kToHex,  &kLighten, &kDarken,         &kSaturate, &kDesaturate,
                                               &kNegate,     &kRotate, &kMix,     &kTransparentize, &kOpacify};

} // namespace

// Compares the markup spelling, so `to-hex` is found and `to_hex` is not. The records have static
// storage, so the returned pointer stays valid while the program runs.
const NativeFunc* color_method_native(std::string_view name) {
    for (const NativeFunc* f : kColorMethods) {
        if (f->name == name) return f;
    }
    return nullptr;
}

ColorSpace color_space_of_process(ProcessSpace space) noexcept {
    for (ColorSpace s : kAllSpaces) {
        if (color_space_info(s).process == space) return s;
    }
    // Reached only when no listed space has this process space; the function is noexcept and has
    // no way to report that.
    return ColorSpace::Oklab;
}

std::optional<ColorSpace> color_space_of_constructor(const Func& f) {
    // The kind is tested first because as_native below is meant for native functions; a function
    // of another kind is simply no constructor.
    if (f.kind() != FuncKind::Native) return std::nullopt;
    for (ColorSpace s : kAllSpaces) {
        // Compares addresses, so a different function that happens to share a constructor's name
        // does not match.
        if (&f.as_native() == color_function(color_space_info(s).constructor)) return s;
    }
    return std::nullopt;
}

Value color_space_constructor_value(ColorSpace space) {
    const NativeFunc* f = color_function(color_space_info(space).constructor);
    // A space without a constructor is an internal error, not something a caller can cause with an
    // argument, so it faults instead of returning a result.
    if (!f) glyve_fault("a colour space without its constructor");
    return Value(Func::native(*f));
}

Value mixing_space_value(const MixingSpace& space) {
    if (!space.is_spot()) return color_space_constructor_value(space.space);
    const SpotColorant& c = *space.colorant;
    return Value(IntrusivePtr<DynObj>(make_counted<SpotColorant>(c.name_kind(), c.name(), c.fallback())));
}

HintedResult<MixingSpace> cast_mixing_space(Value value) {
    if (const SpotColorant* spot = dyn_cast<SpotColorant>(value)) {
        // The new reference is needed because value is a by-value parameter: the mixing space
        // outlives it and must hold the colorant itself.
        return MixingSpace{ColorSpace::Oklab, share_colorant(spot)};
    }
    if (value.is(ValueKind::Func)) {
        if (std::optional<ColorSpace> s = color_space_of_constructor(value.func())) return MixingSpace{*s, {}};
    }
    return err(space_expectation(", or spot colorant", value));
}

SourceResult<Spanned<Smart<MixingSpace>>> args_named_mixing_space(Args& args) {
    auto cast = [](Value v) -> HintedResult<Smart<MixingSpace>> {
        // An explicit auto and a missing argument give the same auto result, so callers only have
        // to ask is_custom.
        if (v.is(ValueKind::Auto)) return Smart<MixingSpace>::auto_();
        MixingSpace s = TRY(cast_mixing_space(std::move(v)));
        return Smart<MixingSpace>::custom(std::move(s));
    };
    std::optional<Spanned<Smart<MixingSpace>>> given = TRY(args_named_spanned_with<Smart<MixingSpace>>(args, "space", cast));
    if (!given) return Spanned<Smart<MixingSpace>>{Smart<MixingSpace>::auto_(), Span::detached()};
    return std::move(*given);
}

Color color_mix_two(const Color& a, float wa, const Color& b, float wb, const MixingSpace& space) {
    const float total = wa + wb;
    if (space.is_spot()) {
        // Reads the tints directly, so both colours must already be spot colours. Tints 0.2 and
        // 0.6 with weights 1 and 3 give (0.2 + 1.8) / 4 = 0.5.
        const float t = (static_cast<float>(a.tint().get()) * wa + static_cast<float>(b.tint().get()) * wb) / total;
        return Color::spot(space.colorant, Scalar(clamp_unit_nan0(static_cast<double>(t))));
    }
    std::array<float, 4> la = color_lanes(a);
    std::array<float, 4> lb = color_lanes(b);
    const ProcessSpace ps = color_space_info(space.space).process;
    if (has_hue(ps)) {
        float& h0 = la[hue_lane(ps)];
        float& h1 = lb[hue_lane(ps)];
        // More than half a turn apart means the short way crosses 0, so the smaller hue moves up
        // by a full turn. For 350 and 10 the second becomes 370, and equal weights then give 360
        // instead of 180. A gap of exactly 180 is left alone.
        if (std::fabs(h0 - h1) > 180.0f) {
            if (h0 < h1) h0 += 360.0f;
            else h1 += 360.0f;
        }
    }
    std::array<float, 4> out{};
    // Alpha, or the fourth ink, is averaged like the other lanes. The lanes are not premultiplied,
    // so a transparent colour pulls on the result as strongly as an opaque one of equal weight.
    for (std::size_t l = 0; l < 4; ++l) out[l] = (la[l] * wa + lb[l] * wb) / total;
    return color_from_lanes(out, space);
}

} // namespace glyve
