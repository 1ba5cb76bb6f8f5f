/*
 * Builds gradient values from the arguments of the three constructor calls. Each wrapper takes the
 * positional arguments as stops, reads its own named ones, checks the number of stops and, for a
 * radial gradient, how its two circles lie. It then sends the stops through the memoised
 * `gradient_process_stops` and moves the result into a freshly made body, which the returned value
 * owns. The records further down tie each wrapper to functions that describe its parameters and
 * result. Defaults appear both in those descriptions and in the wrappers, so the two have to be
 * changed together.
 */
#include "glyve-library/src/visualize/gradient.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/color_ctor.hpp"
#include "glyve-library/src/visualize/color_methods.hpp"
#include "glyve-library/src/visualize/tiling.hpp"

namespace glyve {

namespace {

// Two values as an array (pushed one by one: the list constructor trips a
// false array-bounds warning of the optimiser).
Value gradient_pair(Value a, Value b) {
    // The moves are sound because both parameters are taken by value.
    Array out;
    out.push_back(std::move(a));
    out.push_back(std::move(b));
    return Value::from_array(std::move(out));
}

Diagnostics error_at(Span span, std::string_view message) {
    return hinted_error_at(span, hinted_from_message(message));
}
// The hint is pushed behind the message in the same `HintedString`, so the order of these steps
// decides which text is the error and which is the hint.
Diagnostics error_with_hint(Span span, std::string_view message, std::string_view hint) {
    HintedString h = hinted_from_message(message);
    h.push_back(Str(hint));
    return hinted_error_at(span, std::move(h));
}

CastInfo color_info() { return CastInfo::of_kind(ValueKind::Color); }

// Accepts the two forms a stop can take: a bare colour, which leaves the offset empty, or an array
// of a colour and an offset. `red` gives no offset, `(red, 30%)` gives 0.3, and an array of one or
// three entries is refused. Range and order are not looked at here, since they depend on the
// neighbouring stops and are checked in `process_stops`.
HintedResult<GradientStopArg> stop_of(const Value& v, Span span) {
    if (v.is(ValueKind::Color)) return GradientStopArg{v.color(), std::nullopt, span};
    if (!v.is(ValueKind::Array)) {
        // The union names both accepted forms, so the message tells the user about the array form
        // as well.
        return err(cast_info_error(cast_info_union({color_info(), CastInfo::of_kind(ValueKind::Array)}), v));
    }
    const Array& pair = v.array();
    if (pair.size() != 2) return err(hinted_from_message("a color stop must contain exactly two entries"));
    if (!pair[0].is(ValueKind::Color)) return err(cast_info_error(color_info(), pair[0]));
    Ratio offset = TRY(Cast<Ratio>::from_value(pair[1]));
    return GradientStopArg{pair[0].color(), offset, span};
}

// ---------------------------------------------------------------------------
// Stop processing

bool same_colorant(const SpotColorant& a, const SpotColorant& b) { return &a == &b || spot_colorant_eq(a, b); }

// Converts one stop's colour and, on failure, turns the plain hinted error into a diagnostic at
// that stop. When the mixing space has a place in the source, the first diagnostic also gets a
// hint pointing there, since the conflict lies between the two. A detached span has nothing to
// point at, so the hint is left out.
SourceResult<Color> stop_in_space(const GradientStopArg& stop, const MixingSpace& space, Span space_span) {
    HintedResult<Color> converted = color_to_space(stop.color, space);
    if (converted) return std::move(converted).value();
    Diagnostics errors = hinted_error_at(stop.span, std::move(converted).error());
    if (!space_span.is_detached() && !errors.empty()) {
        errors.mut_at(0).hints.push_back(Hint{space_span, {}, Str("gradient color mixing space specified here")});
    }
    return err(std::move(errors));
}

// Does the work behind `gradient_process_stops`, without the cache. It needs at least two stops:
// the even spacing divides by the count less one, and the end checks read the first and last stop.
// The space is settled first because every colour is converted into it.
SourceResult<ProcessedStops> process_stops(std::span<const GradientStopArg> stops,
                                           const Spanned<Smart<MixingSpace>>& given) {
    MixingSpace space;
    if (given.value.is_custom()) {
        // A space given by the user wins, even when all the stops are tints of one spot colorant.
        space = given.value.get();
    } else if (!stops.empty() && stops[0].color.is_spot()) {
        // Without a given space, stops that are all tints of the same colorant are mixed in that
        // colorant. One stop of another kind or colorant ends the loop, and the
        // default-constructed space stays in force for all of them.
        const SpotColorant& first = stops[0].color.colorant();
        bool common = true;
        for (std::size_t i = 1; i < stops.size() && common; ++i) {
            common = stops[i].color.is_spot() && same_colorant(first, stops[i].color.colorant());
        }
        // `share` wants a non-const pointer, hence the cast. The space holds its own reference,
        // because the result outlives the stops that `first` points into.
        if (common) space.colorant = IntrusivePtr<SpotColorant>::share(const_cast<SpotColorant*>(&first));
    }

    ProcessedStops out;
    out.stops.reserve(stops.size());
    const bool none_has_offset =
        std::all_of(stops.begin(), stops.end(), [](const GradientStopArg& s) { return !s.offset.has_value(); });
    if (none_has_offset) {
        // Offsets are spread evenly: three stops get 0/2, 1/2 and 2/2, that is 0%, 50% and 100%.
        // The last division is a number by itself, so the final offset is exactly 1, as sampling
        // needs.
        const double last = static_cast<double>(stops.size() - 1);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            Color c = TRY(stop_in_space(stops[i], space, given.span));
            out.stops.push_back(GradientStop{std::move(c), Ratio::of(static_cast<double>(i) / last)});
        }
        out.space = std::move(space);
        return out;
    }

    // Starting below every number lets the first stop pass the order check whatever its offset; a
    // negative one is caught by the range check in the next loop. This loop runs over all stops
    // before any colour is converted, so a missing or misordered offset is reported ahead of
    // conversion and range errors. Offsets of 0%, 120% and 50% therefore fail for their order.
    double previous = -INFINITY;
    for (const GradientStopArg& stop : stops) {
        if (!stop.offset) {
            return err(error_with_hint(stop.span, "either all stops must have an offset or none of them can",
                                       "try adding an offset to all stops"));
        }
        // Equal offsets pass, which is how a hard edge is written: 0%, 50%, 50%, 100% changes
        // colour abruptly in the middle.
        if (stop.offset->get() < previous) return err(error_at(stop.span, "offsets must be in monotonic order"));
        previous = stop.offset->get();
    }
    for (const GradientStopArg& stop : stops) {
        Color c = TRY(stop_in_space(stop, space, given.span));
        const double o = stop.offset->get();
        if (o > 1.0 || o < 0.0) return err(error_at(stop.span, "offset must be between 0 and 1"));
        out.stops.push_back(GradientStop{std::move(c), *stop.offset});
    }
    // The comparison is exact, not within a tolerance, because `gradient_sample_stops` relies on
    // the list covering the whole range from 0 to 1. The input and output lists run in parallel,
    // so the input's first stop supplies the span for the output's first offset.
    if (out.stops.front().offset.get() != 0.0) {
        return err(error_with_hint(stops.front().span, "first stop must have an offset of 0",
                                   "try setting this stop to `0%`"));
    }
    if (out.stops.back().offset.get() != 1.0) {
        return err(error_with_hint(stops.back().span, "last stop must have an offset of 100%",
                                   "try setting this stop to `100%`"));
    }
    out.space = std::move(space);
    return out;
}

// Hashes everything `process_stops` reads. Spans belong to the key because errors are cached as
// well: without them, the same faulty stops written in two places would share one diagnostic
// pointing at the first place. The length and the presence flags keep different inputs from
// feeding the same sequence into the hasher. Any new input to the processing has to be added here.
Hash128 process_stops_key(std::span<const GradientStopArg> stops, const Spanned<Smart<MixingSpace>>& space) {
    Sip13Hasher128 h;
    h.write_len(stops.size());
    for (const GradientStopArg& stop : stops) {
        color_hash(stop.color, h);
        h.write_bool(stop.offset.has_value());
        if (stop.offset) stop.offset->hash(h);
        h.write_u64(stop.span.raw());
    }
    h.write_bool(space.value.is_custom());
    if (space.value.is_custom()) {
        const MixingSpace& s = space.value.get();
        h.write_bool(s.is_spot());
        // The colorant is hashed by its fields and not its address, so equal colorants held in
        // separate objects lead to the same entry.
        if (s.is_spot()) spot_colorant_hash_fields(*s.colorant, h);
        else h.write_u64(static_cast<uint64_t>(s.space));
    }
    h.write_u64(space.span.raw());
    return h.finish128();
}

// ---------------------------------------------------------------------------
// Constructors

HintedResult<Axes<Ratio>> cast_focal_center(Value v) {
    // The array check is made here, ahead of the general cast, so that the error also lists
    // `auto`. The caller has already dealt with `auto` itself.
    if (!v.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Auto)}), v));
    }
    return cast_axes_ratio(std::move(v));
}

// The two optional layers mean different things: the outer one is empty when the argument is
// absent, the inner one when it is `auto`. `radial_wrapper` treats both alike and falls back to
// the centre.
SourceResult<std::optional<std::optional<Axes<Ratio>>>> args_named_focal_center(Args& args) {
    auto cast = [](Value v) -> HintedResult<std::optional<Axes<Ratio>>> {
        if (v.is(ValueKind::Auto)) return std::optional<Axes<Ratio>>();
        Axes<Ratio> a = TRY(cast_focal_center(std::move(v)));
        return std::optional<Axes<Ratio>>(a);
    };
    return args_named_with<std::optional<Axes<Ratio>>>(args, "focal-center", cast);
}

// Points at the whole call, since no single argument is at fault. The wrappers call it before the
// stops are processed, which needs two of them.
Diagnostics too_few_stops(const Args& args) {
    return error_with_hint(args.span, "a gradient must have at least two stops",
                           "try filling the shape with a single color instead");
}

Value gradient_value(GradientKind kind, IntrusivePtr<GradientBody> body) { return Value(Gradient(kind, std::move(body))); }

SourceResult<Value> linear_wrapper(Engine&, Tracked<Context>, Args& args) {
    std::vector<GradientStopArg> stops = TRY(args_take_gradient_stops(args));
    const Spanned<Smart<MixingSpace>> space = TRY(args_named_mixing_space(args));
    const RelativeTo relative = TRY(args_named_relative(args));
    std::optional<Angle> angle = TRY(args_named<Angle>(args, "angle"));
    if (!angle) {
        // With an angle, a `dir` stays behind for the call's left-over check.
        const std::optional<Dir> dir = TRY(args_named<Dir>(args, "dir"));
        // With neither argument the angle is zero. `linear_params` documents this case as `ltr`,
        // so a change to the default has to reach both places.
        angle = dir ? gradient_dir_angle(*dir) : Angle::zero();
    }
    if (stops.size() < 2) return err(too_few_stops(args));
    ProcessedStops processed = TRY(gradient_process_stops(stops, space));
    IntrusivePtr<GradientBody> body = make_counted<GradientBody>();
    // The processed lists are moved out, as the local copy is not used again. The centre and radii
    // keep the body's own defaults; the accessors do not report them for a linear gradient.
    body->stops = std::move(processed.stops);
    body->space = std::move(processed.space);
    body->relative = relative;
    body->anti_alias = true;
    body->angle = *angle;
    return gradient_value(GradientKind::Linear, std::move(body));
}

SourceResult<Value> conic_wrapper(Engine&, Tracked<Context>, Args& args) {
    std::vector<GradientStopArg> stops = TRY(args_take_gradient_stops(args));
    const Angle angle = TRY(args_named<Angle>(args, "angle")).value_or(Angle::zero());
    const Spanned<Smart<MixingSpace>> space = TRY(args_named_mixing_space(args));
    const RelativeTo relative = TRY(args_named_relative(args));
    const Axes<Ratio> center = TRY(args_named_with<Axes<Ratio>>(args, "center", &cast_axes_ratio))
                                   .value_or(Axes<Ratio>{Ratio::of(0.5), Ratio::of(0.5)});
    // Runs after the last named read, so whatever remains is unexpected. It also precedes the
    // count check, so an unknown argument is reported before a shortage of stops.
    TRY(args_finish(args));
    if (stops.size() < 2) return err(too_few_stops(args));
    ProcessedStops processed = TRY(gradient_process_stops(stops, space));
    IntrusivePtr<GradientBody> body = make_counted<GradientBody>();
    body->stops = std::move(processed.stops);
    body->space = std::move(processed.space);
    body->relative = relative;
    body->anti_alias = true;
    body->angle = angle;
    body->center = center;
    return gradient_value(GradientKind::Conic, std::move(body));
}

SourceResult<Value> radial_wrapper(Engine&, Tracked<Context>, Args& args) {
    std::vector<GradientStopArg> stops = TRY(args_take_gradient_stops(args));
    const Spanned<Smart<MixingSpace>> space = TRY(args_named_mixing_space(args));
    const RelativeTo relative = TRY(args_named_relative(args));
    const Axes<Ratio> center = TRY(args_named_with<Axes<Ratio>>(args, "center", &cast_axes_ratio))
                                   .value_or(Axes<Ratio>{Ratio::of(0.5), Ratio::of(0.5)});
    const std::optional<Spanned<Ratio>> radius_arg = TRY(args_named_ratio(args, "radius"));
    const std::optional<std::optional<Axes<Ratio>>> focal_center_arg = TRY(args_named_focal_center(args));
    const std::optional<Spanned<Ratio>> focal_radius_arg = TRY(args_named_ratio(args, "focal-radius"));
    TRY(args_finish(args));
    if (stops.size() < 2) return err(too_few_stops(args));

    const Ratio radius = radius_arg ? radius_arg->value : Ratio::of(0.5);
    const Ratio focal_radius = focal_radius_arg ? focal_radius_arg->value : Ratio::zero();
    // Equal radii get past this test but fail the next one, where the margin is then 0 and no
    // distance is below it. Without a `focal-radius` argument the branch is reached only through a
    // negative radius, and there is no argument span to point at.
    if (focal_radius.get() > radius.get()) {
        return err(error_with_hint(focal_radius_arg ? focal_radius_arg->span : Span::detached(),
                                   "the focal radius must be smaller than the end radius",
                                   "try using a focal radius of `0%` instead"));
    }
    // The first dereference opens the argument, the second the value inside it; both are tested
    // before.
    const Axes<Ratio> focal_center =
        focal_center_arg && focal_center_arg->has_value() ? **focal_center_arg : center;
    // Ratio arithmetic: a NaN difference or sum counts as 0.
    const Scalar dx = focal_center.x.value - center.x.value;
    // One circle lies strictly inside the other when the distance between the centres, `d`, is
    // less than the difference of the radii, `m`. With the centre at (50%, 50%), a radius of 25%
    // and a focal radius of 0%, a focal centre of (75%, 50%) gives 0.25 for both and is refused.
    const Scalar dy = focal_center.y.value - center.y.value;
    const Scalar d = Scalar(std::sqrt((dx * dx + dy * dy).get()));
    const Scalar m = radius.value - focal_radius.value;
    if (d.get() >= m.get()) {
        return err(error_with_hint(args.span, "the focal circle must be inside of the end circle",
                                   "try using a focal center of `auto` instead"));
    }
    ProcessedStops processed = TRY(gradient_process_stops(stops, space));
    IntrusivePtr<GradientBody> body = make_counted<GradientBody>();
    body->stops = std::move(processed.stops);
    body->space = std::move(processed.space);
    body->relative = relative;
    body->anti_alias = true;
    body->center = center;
    body->radius = radius;
    // The resolved point is stored, so nothing downstream has to know about `auto`.
    body->focal_center = focal_center;
    body->focal_radius = focal_radius;
    return gradient_value(GradientKind::Radial, std::move(body));
}

// ---------------------------------------------------------------------------
// Records

Value auto_value() { return Value::auto_(); }
// These functions supply the documented defaults. They are plain functions because the parameter
// records take their addresses.
Value ltr_value() { return dir_value(Dir::Ltr); }
Value half_pair_value() { return gradient_pair(Value(Ratio::of(0.5)), Value(Ratio::of(0.5))); }
Value half_value() { return Value(Ratio::of(0.5)); }
Value zero_ratio_value() { return Value(Ratio::zero()); }
Value zero_angle_value() { return Value(Angle::zero()); }

CastInfo space_info() {
    return cast_info_union({CastInfo::of_type(kSpotColorantType), CastInfo::any(), CastInfo::of_kind(ValueKind::Auto)});
}
CastInfo relative_info() {
    return cast_info_union({CastInfo::of_value(Value(std::string_view("self")), "Relative to itself (its own bounding box)."),
                            CastInfo::of_value(Value(std::string_view("parent")), "Relative to its parent (the parent's bounding box)."),
                            CastInfo::of_kind(ValueKind::Auto)});
}

// Shared by all three constructors. `required` only describes the parameter; the minimum of two
// stops is enforced in the wrappers.
ParamInfo stops_param() {
    ParamInfo p = param_variadic("stops", "The color stops of the gradient.",
                                 cast_info_union({color_info(), CastInfo::of_kind(ValueKind::Array)}));
    p.required = true;
    return p;
}
ParamInfo space_param() {
    return param_named("space", "The color space in which to interpolate the gradient.", space_info(), &auto_value);
}
ParamInfo relative_param() {
    return param_named("relative", "The relative placement of the gradient.", relative_info(), &auto_value);
}
ParamInfo center_param(std::string_view docs) {
    return param_named("center", docs, CastInfo::of_kind(ValueKind::Array), &half_pair_value);
}

std::vector<ParamInfo> linear_params() {
    // Both are read by name only; `angle` has no default, since `dir` then decides.
    return {stops_param(), space_param(), relative_param(),
            param_named("dir", "The direction of the gradient; used only when no angle is given.",
                        CastInfo::of_type(kDirectionType), &ltr_value),
            param_named("angle", "The angle of the gradient.", CastInfo::of_kind(ValueKind::Angle))};
}
std::vector<ParamInfo> radial_params() {
    return {stops_param(),
            space_param(),
            relative_param(),
            center_param("The center of the end circle of the gradient."),
            param_named("radius", "The radius of the end circle of the gradient.", CastInfo::of_kind(ValueKind::Ratio),
                        &half_value),
            param_named("focal-center", "The center of the focal circle of the gradient.",
                        cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Auto)}),
                        &auto_value),
            param_named("focal-radius", "The radius of the focal circle of the gradient.",
                        CastInfo::of_kind(ValueKind::Ratio), &zero_ratio_value)};
}
std::vector<ParamInfo> conic_params() {
    return {stops_param(),
            param_named("angle", "The angle of the gradient.", CastInfo::of_kind(ValueKind::Angle), &zero_angle_value),
            space_param(), relative_param(), center_param("The center of the circle of the gradient.")};
}
CastInfo gradient_returns() { return CastInfo::of_kind(ValueKind::Gradient); }

constexpr std::string_view kGradientPath = "glyve-library/src/visualize/gradient";

// `constinit` makes the compiler refuse a record that would need code to run at start-up, so other
// static initialisers can refer to it. The parameter list and result are given as function
// pointers for the same reason: they build vectors and values, which cannot be constants here.
constinit const NativeFunc kLinear{
    .name = "linear",
    .title = "Linear Gradient",
    .docs = "Creates a new linear gradient, in which colors transition along a straight line.",
    .qualified_name = "Gradient::linear",
    .definition_path = kGradientPath,
    .wrapper = &linear_wrapper,
    .build_params = &linear_params,
    .build_returns = &gradient_returns,
};
constinit const NativeFunc kRadial{
    .name = "radial",
    .title = "Radial Gradient",
    .docs = "Creates a new radial gradient, in which colors radiate away from an origin.",
    .qualified_name = "Gradient::radial",
    .definition_path = kGradientPath,
    .wrapper = &radial_wrapper,
    .build_params = &radial_params,
    .build_returns = &gradient_returns,
};
constinit const NativeFunc kConic{
    .name = "conic",
    .title = "Conic Gradient",
    .docs = "Creates a new conic gradient, in which colors change radially around a center point.",
    .qualified_name = "Gradient::conic",
    .definition_path = kGradientPath,
    .wrapper = &conic_wrapper,
    .build_params = &conic_params,
    .build_returns = &gradient_returns,
};

} // namespace

// Removes the positional arguments from `args`, so a later `args_finish` sees only what is left.
// The loop goes on after a bad stop to gather all the errors, and the good stops are dropped if
// there was even one.
SourceResult<std::vector<GradientStopArg>> args_take_gradient_stops(Args& args) {
    CowVec<Arg> items = detail::args_take_positional(args);
    std::vector<GradientStopArg> stops;
    stops.reserve(items.size());
    Diagnostics errors;
    for (const Arg& item : items) {
        HintedResult<GradientStopArg> stop = stop_of(item.value, item.value_span);
        if (stop) stops.push_back(std::move(stop).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(stop).error()));
    }
    if (!errors.empty()) return err(std::move(errors));
    return stops;
}

SourceResult<std::optional<Spanned<Ratio>>> args_named_ratio(Args& args, std::string_view name) {
    return args_named_spanned<Ratio>(args, name);
}

SourceResult<ProcessedStops> gradient_process_stops(std::span<const GradientStopArg> stops,
                                                    const Spanned<Smart<MixingSpace>>& space) {
    // The cache is allocated once, on first use, and deliberately not freed, so it stays usable
    // while other statics are destroyed at exit. No handles are passed, which means the key alone
    // has to tell different inputs apart.
    static auto* cache = new memo::Cache<SourceResult<ProcessedStops>>("gradient_process_stops");
    return memo::memoized(*cache, process_stops_key(stops, space), memo::Handles{},
                          [&](const memo::Handles&) { return process_stops(stops, space); });
}

// The records have internal linkage; these functions let the type's scope and the `kind` method
// reach them.
const NativeFunc& gradient_linear_native() { return kLinear; }
const NativeFunc& gradient_radial_native() { return kRadial; }
const NativeFunc& gradient_conic_native() { return kConic; }

} // namespace glyve
