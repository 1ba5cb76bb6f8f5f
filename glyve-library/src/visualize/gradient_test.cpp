/*
 * Checks the gradient type's scope, the records of its functions, and the sampling and stop-list
 * functions behind them. Gradients are built through the real `linear` constructor on a test
 * engine, so those tests cover argument parsing and stop normalisation too, while the hard edge
 * and dedup tests pass hand-made stop lists straight to the free functions. Functions are looked
 * up by their scope name in one shared scope, so a renamed binding fails in the lookup before its
 * record is compared.
 */
#include "glyve-library/src/visualize/gradient.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/visualize/gradient_sample.hpp"

namespace glyve::gradient_test {
namespace {

using testing::TestEngine;

// Only the hue varies between calls; with saturation, lightness and alpha equal on both stops,
// mixing can change nothing but the hue.
Value hsl(float hue) { return Value(Color(ProcessColor::of(ProcessSpace::Hsl, hue, 0.5f, 0.5f, 1.0f))); }

// The stops go in as plain colours without offsets, so the constructor has to place them: two
// stops land at 0 and 1. `space` is passed by name only when given, which leaves the constructor's
// own default in force otherwise.
Gradient linear(std::initializer_list<Value> stops, std::optional<Value> space = {}) {
    TestEngine t;
    Args args;
    for (const Value& v : stops) args.items.push_back(arg_positional(v));
    if (space) args.items.push_back(arg_named("space", *space));
    SourceResult<Value> out = t.call(Func::native(gradient_linear_native()), std::move(args));
    EXPECT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    return out->gradient();
}

// The scope is built on the first call and lives until the program ends, which is what lets
// callers keep the returned reference. An unknown name is reported with the name itself as the
// message.
const NativeFunc& method(std::string_view name) {
    static const Scope scope = [] {
        Scope s;
        gradient_type_scope(s);
        return s;
    }();
    const Binding* b = scope.get(name);
    EXPECT_NE(b, nullptr) << name;
    return b->value.func().as_native();
}

// Comparing whole vectors pins the order as well as the count; the lookups by name in the other
// tests would not notice two bindings changing places.
TEST(GradientScope, SixteenNamesInOrder) {
    Scope scope;
    gradient_type_scope(scope);
    std::vector<std::string> names;
    for (const auto& entry : scope) names.emplace_back(entry.key.view());
    EXPECT_EQ(names, (std::vector<std::string>{"linear", "radial", "conic", "sharp", "repeat", "kind", "stops",
                                               "space", "relative", "angle", "center", "radius", "focal-center",
                                               "focal-radius", "sample", "samples"}));
}

// Every record of the scope: title, qualified name, and each parameter as
// name, flags (positional, named, variadic, required) and default.
TEST(GradientScope, TheSixteenRecords) {
    struct Row {
        std::string_view name, title, qualified, params;
    };
    const Row rows[] = {
        {"linear", "Linear Gradient", "Gradient::linear", "stops:pvr space:n=auto relative:n=auto dir:n=ltr angle:n"},
        {"radial", "Radial Gradient", "Gradient::radial",
         "stops:pvr space:n=auto relative:n=auto center:n=(50%, 50%) radius:n=50% focal-center:n=auto focal-radius:n=0%"},
        {"conic", "Conic Gradient", "Gradient::conic", "stops:pvr angle:n=0deg space:n=auto relative:n=auto center:n=(50%, 50%)"},
        {"sharp", "Sharp", "Gradient::sharp", "self:pr steps:pr smoothness:n=0%"},
        {"repeat", "Repeat", "Gradient::repeat", "self:pr repetitions:pr mirror:n=false"},
        {"kind", "Kind", "Gradient::kind", "self:pr"},
        {"stops", "Stops", "Gradient::stops", "self:pr"},
        {"space", "Space", "Gradient::space", "self:pr"},
        {"relative", "Relative", "Gradient::relative", "self:pr"},
        {"angle", "Angle", "Gradient::angle", "self:pr"},
        {"center", "Center", "Gradient::center", "self:pr"},
        {"radius", "Radius", "Gradient::radius", "self:pr"},
        {"focal-center", "Focal Center", "Gradient::focal_center", "self:pr"},
        {"focal-radius", "Focal Radius", "Gradient::focal_radius", "self:pr"},
        {"sample", "Sample", "Gradient::sample", "self:pr t:pr"},
        {"samples", "Samples", "Gradient::samples", "self:pr ts:pvr"},
    };
    for (const Row& row : rows) {
        const NativeFunc& f = method(row.name);
        EXPECT_EQ(f.name, row.name);
        EXPECT_EQ(f.title, row.title) << row.name;
        EXPECT_EQ(f.qualified_name, row.qualified) << row.name;
        EXPECT_EQ(f.definition_path, "glyve-library/src/visualize/gradient") << row.name;
        EXPECT_TRUE(f.keywords.empty()) << row.name;
        EXPECT_FALSE(f.contextual) << row.name;
        EXPECT_FALSE(f.docs.empty()) << row.name;
        // Parameters are folded into one string, so a single comparison covers names, order, flags
        // and defaults. A required positional parameter reads `self:pr`, a variadic one
        // `stops:pvr`, and a named one with a default `smoothness:n=0%`, where the default is
        // called and printed as its repr.
        std::string params;
        for (const ParamInfo& p : native_func_data(f).params) {
            if (!params.empty()) params += ' ';
            params += std::string(p.name) + ':';
            if (p.positional) params += 'p';
            if (p.named) params += 'n';
            if (p.variadic) params += 'v';
            if (p.required) params += 'r';
            if (p.default_value) params += "=" + repr_value(p.default_value()).to_string();
            EXPECT_FALSE(p.settable) << row.name << " " << p.name;
            // Holds both ways: `self` must have no docs, and a parameter with another name must
            // have some.
            EXPECT_EQ(p.docs.empty(), p.name == "self") << row.name << " " << p.name;
        }
        EXPECT_EQ(params, row.params) << row.name;
    }
}

TEST(GradientScope, ParameterRecords) {
    const std::vector<ParamInfo>& linear = native_func_data(method("linear")).params;
    std::vector<std::string_view> names;
    for (const ParamInfo& p : linear) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"stops", "space", "relative", "dir", "angle"}));
    EXPECT_TRUE(linear[0].variadic && linear[0].positional && linear[0].required);
    EXPECT_TRUE(linear[3].named && linear[3].default_value);
    EXPECT_TRUE(linear[4].named);
    // `angle` has no default, unlike `dir` before it, so the record can tell an omitted angle from
    // a given one.
    EXPECT_EQ(linear[4].default_value, nullptr);
    const NativeFunc& radial = method("radial");
    // Index 5 is `focal-center`. The identifier joins the function's qualified name and the
    // parameter name, with the hyphen turned into an underscore; `self` below gains a trailing
    // underscore.
    EXPECT_EQ(param_identifier(radial, native_func_data(radial).params[5]), "Gradient::radial::focal_center");
    const NativeFunc& sharp = method("sharp");
    EXPECT_EQ(param_identifier(sharp, native_func_data(sharp).params[0]), "Gradient::sharp::self_");
    EXPECT_EQ(method("focal-center").qualified_name, "Gradient::focal_center");
}

TEST(GradientSharp, SmoothnessNarrowsEachEdgeAndTurnsAntiAliasingOff) {
    const Gradient g = linear({Value(Color(predefined_color("red"))), Value(Color(predefined_color("blue")))});
    TestEngine t;
    Args args;
    args.items.push_back(arg_positional(Value(g)));
    args.items.push_back(arg_positional(Value::integer(3)));
    args.items.push_back(arg_named("smoothness", Value(Ratio::of(0.2))));
    SourceResult<Value> out = t.call(Func::native(method("sharp")), std::move(args));
    ASSERT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    const GradientBody& body = out->gradient().body();
    EXPECT_FALSE(body.anti_alias);
    std::vector<double> offsets;
    for (const GradientStop& s : body.stops) offsets.push_back(s.offset.get());
    // Three steps give two stops each, hence six offsets. Each inner edge is widened by d on both
    // sides, d being the smoothness over four times the step count: 0.2 / 12 is about 0.0167, so
    // the edge at 1/3 becomes 0.3167 and 0.35. The outer ends stay at 0 and 1.
    const double d = 0.2 / 12.0;
    const std::vector<double> expected = {0.0, 1.0 / 3.0 - d, 1.0 / 3.0 + d, 2.0 / 3.0 - d, 2.0 / 3.0 + d, 1.0};
    ASSERT_EQ(offsets.size(), expected.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_DOUBLE_EQ(offsets[i], expected[i]) << i;
}

TEST(GradientSample, HslHuesGoTheShortWayUnreduced) {
    const Gradient g = linear({hsl(350), hsl(10)}, Value(Func::native(*color_function("hsl"))));
    const Color mid = gradient_sample_position(g, GradientPosition(Ratio::of(0.5)));
    ASSERT_EQ(mid.space(), ProcessSpace::Hsl);
    // From 350 to 10 the short way is 20 degrees forward, so the middle is 350 + 10 = 360. The
    // result must stay 360 rather than wrap to 0; the long way round would give 180.
    EXPECT_EQ(mid.process().c[0], 360.0f);
}

TEST(GradientSample, HardEdgesAndPositionsAtStops) {
    const Color red(predefined_color("red"));
    const Color blue(predefined_color("blue"));
    const Color green(predefined_color("green"));
    // Red and blue share offset 0, which makes a hard edge there. Sampling exactly at 0 must give
    // the later of the two, so red is never returned.
    std::vector<GradientStop> stops = {{red, Ratio::of(0)}, {blue, Ratio::of(0)}, {green, Ratio::of(1)}};
    const MixingSpace space{ColorSpace::Srgb, {}};
    EXPECT_EQ(gradient_sample_stops(stops, space, 0.0).process().c, blue.process().c);
    EXPECT_EQ(gradient_sample_stops(stops, space, 1.0).process().c, green.process().c);
    // Out of range input is clamped to the last stop, and NaN below has to behave like 0 instead
    // of reaching the mixing weight.
    EXPECT_EQ(gradient_sample_stops(stops, space, 7.0).process().c, green.process().c);
    EXPECT_EQ(gradient_sample_stops(stops, space, std::nan("")).process().c, blue.process().c);
}

TEST(GradientStops, DedupKeepsTheFirstOfEachRun) {
    const Color red(predefined_color("red"));
    const Color blue(predefined_color("blue"));
    // Each stop is compared with the last one kept, not with the whole list. The second red and
    // the second blue go, then red at 0.5 stays because its colour differs, and the final blue
    // stays because red now precedes it: six stops become four.
    std::vector<GradientStop> stops = {{red, Ratio::of(0)},   {red, Ratio::of(0)},   {blue, Ratio::of(0.5)},
                                       {blue, Ratio::of(0.5)}, {red, Ratio::of(0.5)}, {blue, Ratio::of(0.5)}};
    gradient_stops_dedup(stops);
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_TRUE(gradient_stop_eq(stops[3], GradientStop{blue, Ratio::of(0.5)}));
}

} // namespace
} // namespace glyve::gradient_test
