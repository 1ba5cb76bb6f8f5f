/*
 * Samples gradients and derives new ones from them, and provides the methods that documents call
 * on a gradient value. Each method wrapper first takes the gradient itself off the arguments, then
 * reads its own parameters, and rejects leftovers before it computes anything. `sharp` and
 * `repeat` build a new list of stops, drop neighbouring duplicates and put the list into a copy of
 * the body, so the gradient they start from is unchanged. All sampling ends in
 * `gradient_sample_stops`, which counts on sorted stops running from 0 to 1; both methods keep to
 * that. `gradient_type_scope` publishes the methods together with the constructors.
 */
#include "glyve-library/src/visualize/gradient_sample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/visualize/color_methods.hpp"
#include "glyve-library/src/visualize/gradient.hpp"
#include "glyve-library/src/visualize/tiling.hpp"

namespace glyve {

namespace {

// Two values as an array (pushed one by one: the list constructor trips a
// false array-bounds warning of the optimiser).
Value sample_pair(Value a, Value b) {
    Array out;
    out.push_back(std::move(a));
    out.push_back(std::move(b));
    return Value::from_array(std::move(out));
}

Diagnostics error_at(Span span, std::string_view message) {
    return hinted_error_at(span, hinted_from_message(message));
}

// The gradient a method is called on arrives as the first positional argument. This therefore has
// to run before any other positional read, or `t` or `steps` would be taken from the wrong place.
// The handle is returned by value and does not depend on `args` afterwards.
SourceResult<Gradient> take_self(Args& args) {
    std::optional<Spanned<Value>> self = TRY(args_eat_spanned<Value>(args));
    if (!self) return err(args_missing_error(args, "self"));
    if (!self->value.is(ValueKind::Gradient)) {
        return err(hinted_error_at(self->span, cast_info_error(CastInfo::of_kind(ValueKind::Gradient), self->value)));
    }
    return self->value.gradient();
}

CastInfo position_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Ratio), CastInfo::of_kind(ValueKind::Angle)});
}

// Keeps the kind of position that was given, because `gradient_sample_position` clamps a ratio but
// wraps an angle.
HintedResult<GradientPosition> cast_ratio_or_angle(Value v) {
    if (v.is(ValueKind::Ratio)) return GradientPosition(v.ratio());
    if (v.is(ValueKind::Angle)) return GradientPosition(v.angle());
    return err(cast_info_error(position_info(), v));
}

// A gradient of the same kind, geometry, space and placement with new stops.
Gradient with_stops(const Gradient& g, const std::vector<GradientStop>& stops, bool anti_alias) {
    // Copying the whole body carries over the geometry, space and placement without naming them,
    // so a field added later is kept too. The copy is also what allows the writes below: the
    // original body may be shared by other values.
    IntrusivePtr<GradientBody> body = make_counted<GradientBody>(g.body());
    CowVec<GradientStop> list;
    list.reserve(stops.size());
    for (const GradientStop& s : stops) list.push_back(s);
    body->stops = std::move(list);
    body->anti_alias = anti_alias;
    return Gradient(g.kind(), std::move(body));
}

Ratio stop_offset(double o) { return Ratio::of(o); } // a NaN offset counts as 0

// ---------------------------------------------------------------------------
// Methods

SourceResult<Value> sample_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Gradient self = TRY(take_self(args));
    std::optional<Spanned<Value>> t = TRY(args_eat_spanned<Value>(args));
    if (!t) return err(args_missing_error(args, "t"));
    HintedResult<GradientPosition> position = cast_ratio_or_angle(std::move(t->value));
    if (!position) return err(hinted_error_at(t->span, std::move(position).error()));
    TRY(args_finish(args));
    return Value(gradient_sample_position(self, *position));
}

// After the gradient itself is removed, the remaining positional arguments are all positions. Bad
// ones are gathered and reported together, and nothing is sampled unless every position was
// accepted. The colours come back in the order of the arguments.
SourceResult<Value> samples_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Gradient self = TRY(take_self(args));
    CowVec<Arg> items = detail::args_take_positional(args);
    std::vector<GradientPosition> positions;
    positions.reserve(items.size());
    Diagnostics errors;
    for (const Arg& item : items) {
        HintedResult<GradientPosition> one = cast_ratio_or_angle(item.value);
        if (one) positions.push_back(*one);
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(one).error()));
    }
    if (!errors.empty()) return err(std::move(errors));
    TRY(args_finish(args));
    Array out;
    out.reserve(positions.size());
    for (const GradientPosition& p : positions) out.push_back(Value(gradient_sample_position(self, p)));
    return Value::from_array(std::move(out));
}

SourceResult<Value> sharp_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Gradient self = TRY(take_self(args));
    const Spanned<Usize> steps = TRY(args_expect_spanned<Usize>(args, "steps"));
    const std::optional<Spanned<Ratio>> smoothness_arg = TRY(args_named_spanned<Ratio>(args, "smoothness"));
    TRY(args_finish(args));
    const std::size_t n = steps.value.value;
    // Two steps are also the least the arithmetic allows, since the sampling position divides by
    // the count less one.
    if (n < 2) return err(error_at(steps.span, "sharp gradients must have at least two stops"));
    const double s = smoothness_arg ? smoothness_arg->value.get() : 0.0;
    if (s < 0.0 || s > 1.0) {
        return err(error_at(smoothness_arg ? smoothness_arg->span : Span::detached(),
                            "smoothness must be between 0 and 1"));
    }
    // Two stops per step: a huge count would allocate without bound.
    if (n > kMaxCollectionItems / 2) return err(hinted_error_at(steps.span, size_limit_message("array")));

    const double nf = static_cast<double>(n);
    // At full smoothness the shift is a quarter of a step, so a flat part never shrinks below half
    // a step and its start stays before its end. With 4 steps and smoothness 1 the shift is
    // 0.0625, and the second step, from 0.25 to 0.5, is flat from 0.3125 to 0.4375.
    const double shift = s / (4.0 * nf);
    std::vector<GradientStop> stops;
    stops.reserve(2 * n);
    for (std::size_t l = 0; l < n; ++l) {
        // Colours are taken at evenly spaced positions including both ends, so the first and last
        // steps show the gradient's outermost colours. Three steps sample at 0, 0.5 and 1.
        const double at = static_cast<double>(l) / (nf - 1.0);
        const Color c = gradient_sample_position(self, GradientPosition(Ratio::of(at)));
        // The first start and the last end are not shifted. That keeps the list running from
        // exactly 0 to exactly 1.
        const double start = static_cast<double>(l) / nf + (l > 0 ? shift : 0.0);
        const double end = static_cast<double>(l + 1) / nf - (l + 1 < n ? shift : 0.0);
        stops.push_back(GradientStop{c, stop_offset(start)});
        stops.push_back(GradientStop{c, stop_offset(end)});
    }
    // With no smoothness, one step ends exactly where the next begins. If both have the same
    // colour, the two stops are identical and one is dropped.
    gradient_stops_dedup(stops);
    // Anti-aliasing is switched off here, whatever the source gradient had.
    return Value(with_stops(self, stops, false));
}

// Squeezes copies of the stops into equal parts of the range. Red at 0 and blue at 1, repeated
// twice, become red 0, blue 0.5, red 0.5, blue 1. With mirroring the second copy runs backwards,
// giving blue 0.5 and red 1; the doubled blue at 0.5 is then removed.
SourceResult<Value> repeat_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Gradient self = TRY(take_self(args));
    const Spanned<Usize> repetitions = TRY(args_expect_spanned<Usize>(args, "repetitions"));
    const bool mirror = TRY(args_named_bool(args, "mirror")).value_or(false);
    TRY(args_finish(args));
    const std::size_t n = repetitions.value.value;
    // Zero would leave no stops at all and would divide by zero below.
    if (n == 0) return err(error_at(repetitions.span, "must repeat at least once"));
    const CowVec<GradientStop>& source = self.body().stops;
    // Each repetition copies every stop: a huge count would allocate without bound.
    if (n > kMaxCollectionItems / std::max<std::size_t>(source.size(), 1)) {
        return err(hinted_error_at(repetitions.span, size_limit_message("array")));
    }
    const double nf = static_cast<double>(n);
    std::vector<GradientStop> stops;
    // The product cannot wrap around, because the limit above was tested by division.
    stops.reserve(n * source.size());
    for (std::size_t r = 0; r < n; ++r) {
        const double rf = static_cast<double>(r);
        // Counting starts at 0, so the second, fourth and further even-numbered copies are
        // mirrored.
        if (mirror && r % 2 == 1) {
            // Mirroring turns an offset `o` into `1 - o`, which reverses the order of the offsets.
            // Walking the source backwards makes them ascend again. The index is unsigned, so the
            // test comes before the decrement to end the loop at 0.
            for (std::size_t i = source.size(); i-- > 0;) {
                stops.push_back(GradientStop{source[i].color, stop_offset((rf + 1.0 - source[i].offset.get()) / nf)});
            }
        } else {
            for (const GradientStop& stop : source) {
                // Copy `r` covers the range from `r / n` to `(r + 1) / n`. In the third of four
                // copies, a stop at 0.5 lands at 2.5 / 4, or 0.625.
                stops.push_back(GradientStop{stop.color, stop_offset((stop.offset.get() + rf) / nf)});
            }
        }
    }
    gradient_stops_dedup(stops);
    // The source's own setting is kept, so repeating a sharp gradient does not turn anti-aliasing
    // back on.
    return Value(with_stops(self, stops, self.body().anti_alias));
}

Value ratio_pair(const Axes<Ratio>& a) { return sample_pair(Value(a.x), Value(a.y)); }

// One wrapper serves every method without parameters. The reader is a template argument and not a
// stored pointer, so each instantiation is an ordinary function whose address fits a method
// record.
template <Value (*Read)(const Gradient&)>
SourceResult<Value> accessor_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Gradient self = TRY(take_self(args));
    TRY(args_finish(args));
    return Read(self);
}

// Answers with the constructor function itself and not with a name.
Value read_kind(const Gradient& g) {
    switch (g.kind()) {
    case GradientKind::Linear: return Value(Func::native(gradient_linear_native()));
    case GradientKind::Radial: return Value(Func::native(gradient_radial_native()));
    case GradientKind::Conic: return Value(Func::native(gradient_conic_native()));
    }
    // Reached only if the kind holds a value outside the cases above.
    return Value::none();
}
// Every stop comes back with an offset, including those that were spaced automatically. Each pair
// has the form the constructors accept as a stop. The colours are the stored ones, already
// converted to the mixing space.
Value read_stops(const Gradient& g) {
    Array out;
    out.reserve(g.body().stops.size());
    for (const GradientStop& s : g.body().stops) out.push_back(sample_pair(Value(s.color), Value(s.offset)));
    return Value::from_array(std::move(out));
}
Value read_space(const Gradient& g) { return mixing_space_value(g.body().space); }
Value read_relative(const Gradient& g) { return relative_to_value(g.body().relative); }
// The body has an angle field for every kind, but the radial constructor does not set it, so the
// kind decides whether it is reported.
Value read_angle(const Gradient& g) {
    return g.kind() == GradientKind::Radial ? Value::none() : Value(g.body().angle);
}
Value read_center(const Gradient& g) {
    return g.kind() == GradientKind::Linear ? Value::none() : ratio_pair(g.body().center);
}
// The radius and focal fields are set by the radial constructor alone; for other kinds they would
// show mere defaults.
Value read_radius(const Gradient& g) {
    return g.kind() == GradientKind::Radial ? Value(g.body().radius) : Value::none();
}
// A focal centre left out or given as `auto` was replaced by the centre at construction, so that
// point is returned here.
Value read_focal_center(const Gradient& g) {
    return g.kind() == GradientKind::Radial ? ratio_pair(g.body().focal_center) : Value::none();
}
Value read_focal_radius(const Gradient& g) {
    return g.kind() == GradientKind::Radial ? Value(g.body().focal_radius) : Value::none();
}

// ---------------------------------------------------------------------------
// Records

ParamInfo self_param() { return param_positional("self", "", CastInfo::of_kind(ValueKind::Gradient)); }
std::vector<ParamInfo> self_params() { return {self_param()}; }
// These defaults are for the parameter descriptions. `sharp_wrapper` and `repeat_wrapper` apply
// the same values on their own, so a change belongs in both.
Value zero_ratio_value() { return Value(Ratio::zero()); }
Value false_value() { return Value::boolean(false); }
std::vector<ParamInfo> sharp_params() {
    return {self_param(), param_positional("steps", "The number of stops in the gradient.", CastInfo::of_kind(ValueKind::Int)),
            param_named("smoothness", "How much to smooth the gradient.", CastInfo::of_kind(ValueKind::Ratio),
                        &zero_ratio_value)};
}
std::vector<ParamInfo> repeat_params() {
    return {self_param(),
            param_positional("repetitions", "The number of times to repeat the gradient.", CastInfo::of_kind(ValueKind::Int)),
            param_named("mirror", "Whether to mirror every second repetition.", CastInfo::of_kind(ValueKind::Bool),
                        &false_value)};
}
std::vector<ParamInfo> sample_params() {
    return {self_param(), param_positional("t", "The position at which to sample the gradient.", position_info())};
}
// The variadic parameter has to come after the gradient itself, as `samples_wrapper` takes
// whatever follows it.
std::vector<ParamInfo> samples_params() {
    ParamInfo ts = param_variadic("ts", "The positions at which to sample the gradient.", position_info());
    ts.required = true;
    return {self_param(), std::move(ts)};
}

CastInfo kind_of(ValueKind k) { return CastInfo::of_kind(k); }
CastInfo or_none(ValueKind k) { return cast_info_union({kind_of(k), kind_of(ValueKind::None)}); }
CastInfo color_returns() { return kind_of(ValueKind::Color); }
CastInfo array_returns() { return kind_of(ValueKind::Array); }
CastInfo gradient_returns() { return kind_of(ValueKind::Gradient); }
CastInfo func_returns() { return kind_of(ValueKind::Func); }
CastInfo space_returns() { return cast_info_union({CastInfo::of_type(kSpotColorantType), CastInfo::any()}); }
CastInfo relative_returns() {
    return cast_info_union({CastInfo::of_value(Value(std::string_view("self")), "Relative to itself."),
                            CastInfo::of_value(Value(std::string_view("parent")), "Relative to its parent."),
                            kind_of(ValueKind::Auto)});
}
CastInfo angle_returns() { return or_none(ValueKind::Angle); }
CastInfo array_or_none() { return or_none(ValueKind::Array); }
CastInfo ratio_or_none() { return or_none(ValueKind::Ratio); }

// The same path as in the constructors' records, so methods and constructors name one place of
// definition.
constexpr std::string_view kGradientPath = "glyve-library/src/visualize/gradient";

// Defines one constant record per method. The wrapper may be a template instance such as
// `accessor_wrapper<&read_kind>`, as long as its argument list has no comma, at which the
// preprocessor would split it. The macro puts the address operator in front of the wrapper and the
// builders, so they are passed as bare names.
#define GLYVE_GRADIENT_METHOD(ident, markup, title_, qualified, docs_, wrapper_, params, returns)                  \
    constinit const NativeFunc ident{.name = markup,                                                                  \
                                     .title = title_,                                                                 \
                                     .docs = docs_,                                                                   \
                                     .qualified_name = qualified,                                                     \
                                     .definition_path = kGradientPath,                                                \
                                     .wrapper = &wrapper_,                                                            \
                                     .build_params = &params,                                                         \
                                     .build_returns = &returns};

GLYVE_GRADIENT_METHOD(kSharp, "sharp", "Sharp", "Gradient::sharp",
                      "Creates a sharp version of this gradient, with abrupt steps between colors.", sharp_wrapper,
                      sharp_params, gradient_returns)
GLYVE_GRADIENT_METHOD(kRepeat, "repeat", "Repeat", "Gradient::repeat",
                      "Repeats this gradient a given number of times, optionally mirroring it every other time.",
                      repeat_wrapper, repeat_params, gradient_returns)
GLYVE_GRADIENT_METHOD(kKind, "kind", "Kind", "Gradient::kind", "Returns the kind of this gradient.",
                      accessor_wrapper<&read_kind>, self_params, func_returns)
GLYVE_GRADIENT_METHOD(kStops, "stops", "Stops", "Gradient::stops", "Returns the stops of this gradient.",
                      accessor_wrapper<&read_stops>, self_params, array_returns)
GLYVE_GRADIENT_METHOD(kSpace, "space", "Space", "Gradient::space",
                      "Returns the mixing space of this gradient.", accessor_wrapper<&read_space>, self_params,
                      space_returns)
GLYVE_GRADIENT_METHOD(kRelative, "relative", "Relative", "Gradient::relative",
                      "Returns the relative placement of this gradient.", accessor_wrapper<&read_relative>,
                      self_params, relative_returns)
GLYVE_GRADIENT_METHOD(kAngle, "angle", "Angle", "Gradient::angle",
                      "Returns the angle of this gradient; none for a radial gradient.", accessor_wrapper<&read_angle>,
                      self_params, angle_returns)
GLYVE_GRADIENT_METHOD(kCenter, "center", "Center", "Gradient::center",
                      "Returns the center of this gradient; none for a linear gradient.",
                      accessor_wrapper<&read_center>, self_params, array_or_none)
GLYVE_GRADIENT_METHOD(kRadius, "radius", "Radius", "Gradient::radius",
                      "Returns the radius of this gradient; none unless it is radial.", accessor_wrapper<&read_radius>,
                      self_params, ratio_or_none)
GLYVE_GRADIENT_METHOD(kFocalCenter, "focal-center", "Focal Center", "Gradient::focal_center",
                      "Returns the focal center of this gradient; none unless it is radial.",
                      accessor_wrapper<&read_focal_center>, self_params, array_or_none)
GLYVE_GRADIENT_METHOD(kFocalRadius, "focal-radius", "Focal Radius", "Gradient::focal_radius",
                      "Returns the focal radius of this gradient; none unless it is radial.",
                      accessor_wrapper<&read_focal_radius>, self_params, ratio_or_none)
GLYVE_GRADIENT_METHOD(kSample, "sample", "Sample", "Gradient::sample", "Samples the gradient at a given position.",
                      sample_wrapper, sample_params, color_returns)
GLYVE_GRADIENT_METHOD(kSamples, "samples", "Samples", "Gradient::samples",
                      "Samples the gradient at multiple positions at once.", samples_wrapper, samples_params,
                      array_returns)
#undef GLYVE_GRADIENT_METHOD

} // namespace

// Finds the two stops around `t` and mixes them by distance. The stops must be non-empty, sorted
// and end at offset 1: `t` is at most 1, so the search then always finds a stop, and without that
// the index could run past the end. At a hard edge inside the range, `t` exactly on the edge gives
// the colour before it, because the search returns the first stop at that offset.
Color gradient_sample_stops(std::span<const GradientStop> stops, const MixingSpace& space, double t) {
    // NaN is handled separately because `clamp` would let it through.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    const auto it = std::lower_bound(stops.begin(), stops.end(), t,
                                     [](const GradientStop& s, double x) { return s.offset.get() < x; });
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    // Index 0 means that `t` does not exceed the first offset, so there is no earlier stop to mix
    // with.
    if (i == 0) {
        // At a hard edge placed at 0, the colour after the edge.
        std::size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].offset.get() == 0.0) ++k;
        return stops[k].color;
    }
    const GradientStop& a = stops[i - 1];
    const GradientStop& b = stops[i];
    // The search guarantees that `a` lies strictly below `t` and `b` at or above it, so the
    // divisor is positive even where several stops share an offset. Between stops at 0 and 0.5, a
    // `t` of 0.25 gives a weight of 0.5.
    const double w = (t - a.offset.get()) / (b.offset.get() - a.offset.get());
    return color_mix_two(a.color, static_cast<float>(1.0 - w), b.color, static_cast<float>(w), space);
}

// Turns either kind of position into a number from 0 to 1. Ratios outside the range stick to the
// nearest end, so 150% samples the last colour. Angles wrap around the circle instead: 450°
// becomes 0.25, and a whole turn is back at 0.
Color gradient_sample_position(const Gradient& gradient, GradientPosition position) {
    double t = 0.0;
    if (const Ratio* r = std::get_if<Ratio>(&position)) {
        t = r->get();
    } else {
        constexpr double kTurn = 2.0 * std::numbers::pi;
        double rem = std::fmod(std::get<Angle>(position).to_rad(), kTurn);
        // `fmod` keeps the sign of its first operand, so negative angles need one turn added: -90°
        // becomes 270° and samples at 0.75.
        if (rem < 0.0) rem += kTurn;
        t = rem / kTurn;
        // An infinite angle has no remainder and yields NaN, which counts as the start.
        if (std::isnan(t)) t = 0.0;
    }
    t = std::clamp(t, 0.0, 1.0);
    const GradientBody& body = gradient.body();
    return gradient_sample_stops(std::span<const GradientStop>(body.stops.data(), body.stops.size()), body.space, t);
}

// Both parts have to match. Stops with the same offset but different colours form a hard edge and
// must both survive the removal of duplicates.
bool gradient_stop_eq(const GradientStop& a, const GradientStop& b) {
    return a.offset == b.offset && color_value_eq(a.color, b.color);
}

// `std::unique` compares neighbours only and keeps the first of each run, so the order stays as it
// was. Dropped stops have the same offset as the one kept, which leaves the range from 0 to 1
// covered. It moves the kept stops to the front, and `erase` then cuts off the rest.
void gradient_stops_dedup(std::vector<GradientStop>& stops) {
    auto last = std::unique(stops.begin(), stops.end(), gradient_stop_eq);
    stops.erase(last, stops.end());
}

// Defines each function under the name in its own record. A new method needs an entry in this list
// as well as a record, or documents cannot reach it.
void gradient_type_scope(Scope& scope) {
    const NativeFunc* funcs[] = {&gradient_linear_native(),
                                 &gradient_radial_native(),
                                 &gradient_conic_native(),
                                 &kSharp,
                                 &kRepeat,
                                 &kKind,
                                 &kStops,
                                 &kSpace,
                                 &kRelative,
                                 &kAngle,
                                 &kCenter,
                                 &kRadius,
                                 &kFocalCenter,
                                 &kFocalRadius,
                                 &kSample,
                                 &kSamples};
    for (const NativeFunc* f : funcs) scope_define(scope, f->name, Value(Func::native(*f)));
}

} // namespace glyve
