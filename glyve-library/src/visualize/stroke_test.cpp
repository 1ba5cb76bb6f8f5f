/*
 * Checks the casting, equality, hashing, debug text and completion of paints and strokes, and the
 * readers for named angle and direction arguments. Error and debug tests compare exact text, so a
 * reworded message fails here. Hash tests write the expected words by hand into a fresh hasher and
 * compare digests, which pins the order and width of each word. Small helpers at the top build
 * values and unwrap results. The one piece of mutable shared state is the counter of gradient stop
 * comparisons, which has to be reset before use.
 */
#include "glyve-library/src/visualize/stroke_cast.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/alignment.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::stroke_test {

using test::arr;
using test::color;
using test::dict;
using test::ink;
using test::linear;
using test::pt;
using test::s;
using test::tiling;

// Reads the first message, so the string must hold at least one. The result is a temporary, and
// callers compare its view within the same expression.
Str message_of(const HintedString& e) { return e[0]; }

// The optional is dereferenced unchecked, so v has to be a colour, gradient or tiling.
Paint paint(Value v) { return *Paint::from_value(std::move(v)); }

// Takes the writer as a function pointer, so other debug writers with this signature can share the
// formatter handling.
std::string debug_with(void (*write)(const Value&, DebugFormatter&), const Value& v) {
    DebugFormatter f;
    write(v, f);
    return f.take();
}
std::string debug(const Value& v) { return debug_with(&debug_value, v); }

// Starts from a fresh hasher, so two digests agree when the same words were written in the same
// order.
Hash128 hashed(const Paint& p) {
    Sip13Hasher128 h;
    paint_hash_dyn(p, h);
    return h.finish128();
}

// The words expected for a process colour: its space as 64 bits, then each component as a 32-bit
// float. Solid colours and gradient stops both use it.
void color_words(const ProcessColor& c, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(c.space));
    for (float x : color_to_components(c)) h.write_f32(x);
}

Stroke stroke_of_dict(Value d) { return stroke_from_value(std::move(d)).value(); }

TEST(StrokeCast, OptionalStroke) {
    // Auto is refused although none is allowed, and the message ends in none because the optional
    // cast has its own description.
    HintedResult<std::optional<Stroke>> a = cast_option_stroke(Value::auto_());
    ASSERT_FALSE(a);
    EXPECT_EQ(message_of(a.error()).view(),
              "expected length, color, gradient, tiling, dictionary, stroke, or none, found auto");
    EXPECT_FALSE(cast_option_stroke(Value::none()).value().has_value());
    // An empty dictionary is a stroke with each part unset, which is not the same as no stroke.
    EXPECT_EQ(*cast_option_stroke(dict({})).value(), Stroke{});
    EXPECT_EQ(cast_option_stroke(pt(2)).value()->thickness, std::optional<Length>(Length{Abs::pt(2), Em::zero()}));
}

// Errors name what the part accepts; a bad part wins over a stray key.
TEST(StrokeCast, DictionaryErrors) {
    struct Row {
        Value v;
        std::string_view message;
    };
    // Where the accepted alternatives include strings, a wrong string is reported without a
    // "found" ending, as for cap "flat"; the miter limit accepts no string, so "2" ends in "found
    // string". The cap row also carries the stray key foo, to show that the bad part is reported
    // first.
    const Row rows[] = {
        {s("x"), "expected length, color, gradient, tiling, dictionary, or stroke, found string"},
        {dict({{"paint", Value::none()}}), "expected color, gradient, tiling, or auto, found none"},
        {dict({{"cap", s("flat")}, {"foo", Value::integer(1)}}),
         "expected \"butt\", \"round\", \"square\", or auto"},
        {dict({{"join", s("sharp")}}), "expected \"miter\", \"round\", \"bevel\", or auto"},
        {dict({{"miter-limit", s("2")}}), "expected float or auto, found string"},
        {dict({{"colour", color(ProcessColor::luma(0))}}),
         "unexpected key \"colour\", valid keys are \"paint\", \"thickness\", \"cap\", \"join\", \"dash\", and "
         "\"miter-limit\""},
        {dict({{"dash", arr({s("dash"), pt(1)})}}), "expected \"dot\" or length"},
        {dict({{"dash", dict({{"phase", pt(1)}})}}), "dictionary does not contain key \"array\""},
        {dict({{"dash", dict({{"array", arr({pt(1)})}, {"gap", pt(1)}})}}),
         "unexpected key \"gap\", valid keys are \"array\" and \"phase\""},
        {dict({{"dash", dict({{"array", arr({})}, {"phase", Value::integer(1)}})}}),
         "expected length, found integer"},
    };
    for (const Row& r : rows) {
        // The row is const, so the by-value parameter receives a copy and the cast can consume it
        // freely.
        HintedResult<Stroke> out = stroke_from_value(r.v);
        ASSERT_FALSE(out) << r.message;
        EXPECT_EQ(message_of(out.error()).view(), r.message);
    }
}

// Out-of-range parts stay as given; the PDF writer is the one to sanitise.
TEST(StrokeCast, AcceptsValuesThePdfWriterMustSanitise) {
    const Stroke st = stroke_of_dict(dict({{"thickness", pt(-1)},
                                           {"dash", arr({pt(0), pt(0)})},
                                           {"miter-limit", Value::float64(0.5)}}));
    EXPECT_EQ(st.thickness->abs, Abs::pt(-1));
    // Two layers are tested: the outer says a dash was given, the inner that it is a pattern and
    // not none.
    ASSERT_TRUE(st.dash && *st.dash);
    EXPECT_EQ((*st.dash)->array.size(), 2u);
    EXPECT_TRUE((*st.dash)->array[0].length.is_zero());
    EXPECT_EQ(st.miter_limit->get(), 0.5);
    // The cast hands the NaN on as it is; the Scalar built from it is what holds 0.
    EXPECT_EQ(stroke_of_dict(dict({{"miter-limit", Value::float64(std::nan(""))}})).miter_limit->get(), 0.0);
}

TEST(StrokeCast, DashDescriptionListsTheNamesThenArrayAndDictionary) {
    const CastInfo& info = dash_pattern_cast_info();
    ASSERT_EQ(info.kind(), CastInfoKind::Union);
    const std::string_view names[] = {"solid",  "dotted",         "densely-dotted", "loosely-dotted",
                                      "dashed", "densely-dashed", "loosely-dashed", "dash-dotted",
                                      "densely-dash-dotted", "loosely-dash-dotted"};
    // Ten names followed by the array and dictionary kinds.
    ASSERT_EQ(info.members().size(), 12u);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(info.members()[k].value().str().view(), names[k]);
        // Each documented by its array, written as markup.
        const DashPattern p = *named_dash_pattern(names[k]);
        EXPECT_EQ(info.members()[k].docs().front(), '`');
        // Only the dashed row is written with 3pt, 3pt, so finding that text under another name
        // would mean the descriptions had shifted against the names.
        EXPECT_EQ(info.members()[k].docs().find("(3pt, 3pt)") != std::string_view::npos, names[k] == "dashed");
        EXPECT_TRUE(p.phase.is_zero());
    }
    EXPECT_EQ(info.members()[4].docs(), "`{(3pt, 3pt)}`");
    // Types are compared by address, so this asks for the very same type object.
    EXPECT_EQ(&info.members()[10].type(), &value_kind_type(ValueKind::Array));
    EXPECT_EQ(&info.members()[11].type(), &value_kind_type(ValueKind::Dict));
    EXPECT_TRUE(named_dash_pattern("solid")->array.empty());
    EXPECT_EQ(named_dash_pattern("loosely-dash-dotted")->array.size(), 4u);
    // Names are case-sensitive, so a capital letter is enough to miss.
    EXPECT_FALSE(named_dash_pattern("Dotted"));
}

TEST(PaintCast, NoneIsNoPaint) {
    EXPECT_EQ(message_of(cast_paint(Value::none()).error()).view(), "expected color, gradient, or tiling, found none");
    EXPECT_EQ(message_of(cast_smart_paint(Value::none()).error()).view(),
              "expected color, gradient, tiling, or auto, found none");
    EXPECT_TRUE(cast_smart_paint(Value::auto_()).value().is_auto());
    // Index 1 is the gradient alternative, matching the first word of a gradient in the hash test
    // below.
    EXPECT_EQ(cast_paint(Value(linear(0))).value().index(), 1u);
}

// The counting comparison is a plain function and can capture nothing, so its count lives at
// namespace level. It is never reset on its own.
int g_stop_visits = 0;
bool counting_stops_eq(std::span<const GradientStop> a, std::span<const GradientStop> b) {
    ++g_stop_visits;
    return color_stops_eq(a, b);
}

// Builds a new body from the old one, changes that and wraps it with the same kind. The gradient
// passed in keeps its own body, so a test can compare the two with a single field differing.
Gradient with_body(const Gradient& g, void (*change)(GradientBody&)) {
    auto body = make_counted<GradientBody>(g.body());
    change(*body);
    return Gradient(g.kind(), std::move(body));
}

TEST(PaintEq, KindsColoursGradientsTilings) {
    const auto one = ink("ink");
    // The first two colours share one colorant, while the third has a separately made one of the
    // same name. Equality with the third shows that colorants are compared by content and not only
    // by pointer.
    const Value spot_a(Color::spot(one, Scalar(0.5)));
    const Value spot_b(Color::spot(one, Scalar(0.5)));
    const Value spot_named(Color::spot(ink("ink"), Scalar(0.5)));
    EXPECT_TRUE(paint_eq(paint(spot_a), paint(spot_b)));
    EXPECT_TRUE(paint_eq(paint(spot_a), paint(spot_named)));
    EXPECT_FALSE(paint_eq(paint(spot_a), paint(Value(Color::spot(one, Scalar(0.4))))));
    EXPECT_FALSE(paint_eq(paint(spot_a), paint(color(ProcessColor::luma(0)))));

    // Hues count modulo a full turn: 370 - 360 = 10. The digests have to agree as well, since
    // equal paints with different hashes would break hashed lookups.
    const Value hsl_370 = color(ProcessColor{ProcessSpace::Hsl, {370, 0.5f, 0.5f, 1}});
    const Value hsl_10 = color(ProcessColor{ProcessSpace::Hsl, {10, 0.5f, 0.5f, 1}});
    EXPECT_TRUE(paint_eq(paint(hsl_370), paint(hsl_10)));
    EXPECT_EQ(hashed(paint(hsl_370)), hashed(paint(hsl_10)));

    const Gradient g = linear(90);
    // Reset here so that the two counts below start from zero.
    g_stop_visits = 0;
    // A copy is recognised as equal without looking at the stops, so the count stays 0. The
    // separately built gradient on the following lines needs one comparison of the stops.
    EXPECT_TRUE(gradient_eq_with(g, Gradient(g), &counting_stops_eq));
    EXPECT_EQ(g_stop_visits, 0);
    EXPECT_TRUE(gradient_eq_with(g, linear(90), &counting_stops_eq));
    EXPECT_EQ(g_stop_visits, 1);
    // One differing field, the anti-alias flag, is enough to make gradients unequal.
    EXPECT_FALSE(paint_eq(paint(Value(g)), paint(Value(with_body(g, [](GradientBody& b) { b.anti_alias = false; })))));

    const Value t(tiling(10, 10, 2, 0));
    EXPECT_FALSE(paint_eq(paint(Value(g)), paint(t)));
    EXPECT_FALSE(paint_eq(paint(Value(g)), paint(color(ProcessColor::rgb(1, 0, 0)))));
    // The third number is the horizontal spacing, 3pt against 2pt; the size is the same.
    EXPECT_FALSE(paint_eq(paint(t), paint(Value(tiling(10, 10, 3, 0)))));
    EXPECT_TRUE(paint_eq(paint(t), paint(Value(tiling(10, 10, 2, 0)))));
}

TEST(PaintHash, WordsByKind) {
    const ProcessColor red = ProcessColor::rgb(1, 0, 0);
    {
        Sip13Hasher128 h;
        // The first word tells the paint kinds apart: 0 for a colour, 1 for a gradient, 2 for a
        // tiling. For colours a second word follows, 0 for a process colour and 1 for a spot
        // colour.
        h.write_u64(0);
        h.write_u64(0);
        color_words(red, h);
        EXPECT_EQ(hashed(paint(color(red))), h.finish128());
    }
    {
        const auto colorant = ink("ink");
        Sip13Hasher128 h;
        h.write_u64(0);
        h.write_u64(1);
        // The colorant's own fields come before the tint, which is written as a 64-bit float,
        // unlike process components.
        spot_colorant_hash_fields(*colorant, h);
        h.write_f64(0.25);
        EXPECT_EQ(hashed(paint(Value(Color::spot(colorant, Scalar(0.25))))), h.finish128());
    }
    {
        // The relative setting is given explicitly, so the expected words do not depend on what
        // the linear helper chooses.
        const Gradient g = with_body(linear(90), [](GradientBody& b) { b.relative = RelativeTo::Parent; });
        Sip13Hasher128 h;
        h.write_u64(1);
        h.write_u64(0);
        // The number of stops comes before the stops, so a longer list cannot run into the fields
        // after it unnoticed.
        h.write_len(2);
        for (const GradientStop& stop : g.body().stops) {
            // Each stop begins with the word for a process colour, then the colour and its offset.
            h.write_u64(0);
            color_words(stop.color.process(), h);
            h.write_f64(stop.offset.value.get());
        }
        // The angle is hashed in radians, although the helper was given degrees.
        h.write_f64(g.body().angle.rad.get());
        h.write_u64(0);
        h.write_u64(static_cast<uint64_t>(ColorSpace::Oklab));
        h.write_u64(1);
        h.write_u64(1);
        h.write_bool(true);
        EXPECT_EQ(hashed(paint(Value(g))), h.finish128());
    }
    {
        // Size and spacing use four different numbers, so swapping any two of them would change
        // the digest.
        const Tiling t = tiling(10, 20, 2, 3);
        Sip13Hasher128 h;
        h.write_u64(2);
        // The frame enters as its own finished 128-bit hash and not as a run of words.
        h.write_hash128(frame_hash128(t.body().frame));
        // Size, spacing and offset, each as horizontal then vertical, in the raw unit of Abs and
        // not in points.
        for (double v : {10.0, 20.0, 2.0, 3.0, 0.0, 0.0}) h.write_f64(Abs::pt(v).raw.get());
        h.write_u64(0);
        EXPECT_EQ(hashed(paint(Value(t))), h.finish128());
    }
}

TEST(StrokeHash, TypeIdentityThenWords) {
    // Thickness and dash are set and the other parts left unset, so both forms of a part are
    // covered.
    Stroke st;
    st.thickness = Length{Abs::pt(2), Em::of(1)};
    st.dash = std::optional<DashPattern>(DashPattern{{DashItem{true, {}}, DashItem{false, Length{Abs::pt(3), {}}}}, {}});
    Sip13Hasher128 words;
    // Parts follow in the order paint, thickness, cap, join, dash, miter limit. An unset part is a
    // single 0; a set one is a 1 and then its data, here 2pt and 1em for the thickness.
    words.write_u64(0);
    words.write_u64(1);
    words.write_f64(Abs::pt(2).raw.get());
    words.write_f64(1.0);
    words.write_u64(0);
    words.write_u64(0);
    // The dash writes two marks, one for being set and one for being a pattern. Then come the
    // length 2, a 0 for the line-width entry, a 1 with 3pt and 0em for the other, and the phase as
    // two zeros.
    words.write_u64(1);
    words.write_u64(1);
    words.write_len(2);
    words.write_u64(0);
    words.write_u64(1);
    words.write_f64(Abs::pt(3).raw.get());
    words.write_f64(0.0);
    words.write_f64(0.0);
    words.write_f64(0.0);
    // The unset miter limit closes the sequence.
    words.write_u64(0);
    Sip13Hasher128 by_words;
    stroke_hash_words(st, by_words);
    EXPECT_EQ(by_words.finish128(), words.finish128());

    // Inside a value the same words follow the dynamic kind and the low half of the type's id,
    // which keeps strokes apart from other dynamic types with equal words.
    Sip13Hasher128 expected;
    expected.write_u64(static_cast<uint64_t>(ValueKind::Dynamic));
    expected.write_u64(type_id_of<StrokeObj>().lo);
    stroke_hash_words(st, expected);
    EXPECT_EQ(hash_value128(stroke_into_value(st)), expected.finish128());
    // Dash none differs from an unset dash.
    Stroke none;
    // Assigning an empty inner optional fills the outer one, which means none. Assigning
    // std::nullopt instead would clear the outer one and leave the dash unset.
    none.dash = std::optional<DashPattern>();
    EXPECT_NE(hash_value128(stroke_into_value(none)), hash_value128(stroke_into_value(Stroke{})));
}

TEST(StrokeDebug, Forms) {
    Stroke st;
    st.paint = paint(color(ProcessColor::luma(0.5f)));
    st.dash = std::optional<DashPattern>(DashPattern{{DashItem{true, {}}, DashItem{false, Length{Abs::pt(2), {}}}}, {}});
    // Only the dash is changed, so the expected text below also pins the defaults: black, 1pt,
    // butt, miter and a limit of 4.
    FixedStroke fixed;
    fixed.dash = FixedDashPattern{{{false, Abs::pt(2)}}, Abs::pt(1)};
    // Hues are printed within one turn: -90 + 360 gives 270, and the 400 further down gives 40.
    const Value hsl = color(ProcessColor{ProcessSpace::Hsl, {-90, 0.5f, 0.25f, 1}});
    struct Row {
        std::string text;
        std::string_view expected;
    };
    const Row rows[] = {
        {debug(color(ProcessColor::luma(0.5f))), "Luma(0.5, 1.0)"},
        {debug(color(ProcessColor::rgb(0.1f, 0, 1))), "Rgb(0.1, 0.0, 1.0, 1.0)"},
        {debug(color(ProcessColor{ProcessSpace::Cmyk, {0.1f, 0.2f, 0.3f, 0.4f}})), "Cmyk(0.1, 0.2, 0.3, 0.4)"},
        {debug(hsl), "Hsl(270.0deg, 0.5, 0.25, 1.0)"},
        {debug(color(ProcessColor{ProcessSpace::Oklch, {0.5f, 0.1f, 400, 1}})), "Oklch(0.5, 0.1, 40.0deg, 1.0)"},
        {debug(Value(Color::spot(ink("ink"), Scalar(0.4)))),
         "SpotColor { colorant: SpotColorant { name: Some(Custom(\"ink\")), fallback: Luma(0.0, 1.0) }, tint: 40.0% }"},
        {debug(stroke_into_value(st)),
         "Stroke { paint: Custom(Luma(0.5, 1.0)), thickness: Auto, cap: Auto, join: Auto, dash: Custom(Some(DashPattern "
         "{ array: [LineWidth, Length(2.0pt)], phase: 0.0pt })), miter_limit: Auto }"},
        {[&] {
             // A fixed stroke has its own debug function, which takes no Value, so the formatter
             // is driven by hand.
             DebugFormatter f;
             debug_fixed_stroke(fixed, f);
             return f.take();
         }(),
         "FixedStroke { paint: Luma(0.0, 1.0), thickness: 1.0pt, cap: Butt, join: Miter, dash: Some(DashPattern { "
         "array: [Length(2.0pt)], phase: 1.0pt }), miter_limit: 4.0 }"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.text, r.expected);

    const Gradient g = with_body(linear(90, ColorSpace::D65Gray), [](GradientBody& b) { b.relative = RelativeTo::Self; });
    const std::string text = debug(Value(g));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("LinearGradient { stops: [(Rgb(1.0, 0.0, 0.0, 1.0), 0.0%), ", 0), 0u) << text;
    EXPECT_NE(text.find("angle: 90.0deg, space: Process(D65Gray), relative: Custom(Self_), anti_alias: true }"),
              std::string::npos)
        << text;
    const std::string tile = debug(Value(tiling(10, 10, 2, 0)));
    // Only the head and the tail are compared; how the frame prints in between is left open.
    EXPECT_EQ(tile.rfind("Tiling(TilingInner { frame: ", 0), 0u) << tile;
    EXPECT_NE(tile.find("size: (10.0pt, 10.0pt), spacing: (2.0pt, 0.0pt), offset: (0.0pt, 0.0pt), relative: Auto })"),
              std::string::npos)
        << tile;
}

TEST(StrokeComplete, AgainstDefaults) {
    // Makes a stroke with nothing but a dash, so that whatever else appears in a completed stroke
    // came from the default.
    const auto dashed = [](DashArray<Length> items, double phase = 0) {
        Stroke st;
        st.dash = std::optional<DashPattern>(DashPattern{std::move(items), Length{Abs::pt(phase), {}}});
        return st;
    };
    // The line-width entry carries no length of its own, so any length it shows after completion
    // was put there by the thickness.
    const DashItem line{true, {}};
    const DashItem four{false, Length{Abs::pt(4), {}}};
    const DashItem two{false, Length{Abs::pt(2), {}}};
    FixedStroke three;
    three.thickness = Abs::pt(3);
    FixedStroke default_dashed;
    default_dashed.dash = FixedDashPattern{{{false, Abs::pt(5)}, {false, Abs::pt(1)}}, Abs::pt(2)};

    // With nothing set and a plain default, completion has to return the default itself.
    EXPECT_EQ(stroke_complete_with(Stroke{}, FixedStroke{}), FixedStroke{});
    EXPECT_EQ(FixedStroke{}.miter_limit.get(), 4.0);

    // No thickness of its own, so the line-width entry takes the default's 3pt: line, 2pt becomes
    // 3pt, 2pt.
    const FixedStroke a = stroke_complete_with(dashed({line, two}), three);
    EXPECT_EQ(a.dash, (FixedDashPattern{{{false, Abs::pt(3)}, {false, Abs::pt(2)}}, Abs::zero()}));

    Stroke thick = dashed({line, line, four}, 1);
    thick.thickness = Length{Abs::pt(2), {}};
    // Here the stroke's own 2pt counts: line, line, 4pt becomes 2pt, 2pt, 4pt. The phase stays its
    // own 1pt and does not take the default's 2pt.
    const FixedStroke b = stroke_complete_with(thick, default_dashed);
    EXPECT_EQ(b.dash, (FixedDashPattern{{{false, Abs::pt(2)}, {false, Abs::pt(2)}, {false, Abs::pt(4)}}, Abs::pt(1)}));

    Stroke none;
    none.dash = std::optional<DashPattern>();
    // None is a choice and not a gap, so the dashed default must not come back.
    EXPECT_FALSE(stroke_complete_with(none, default_dashed).dash);

    Stroke own_thickness;
    own_thickness.thickness = Length{Abs::pt(7), {}};
    own_thickness.cap = LineCap::Round;
    // The default's 5pt, 1pt pattern with phase 2pt survives as it is, though the thickness is now
    // 7pt.
    const FixedStroke c = stroke_complete_with(own_thickness, default_dashed);
    EXPECT_EQ(c.dash, default_dashed.dash);
    EXPECT_EQ(c.thickness, Abs::pt(7));
    EXPECT_EQ(c.cap, LineCap::Round);
    EXPECT_EQ(c.paint, Paint::black());
    EXPECT_EQ(clone_fixed_stroke(c), c);
}

// A span one unit long in a fixed file; start alone tells one argument from another.
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(1), start, start + 1); }

// Gives the arguments the positions 0, 10, 20 and so on, so the span of an error shows which one
// caused it.
Args named_args(std::initializer_list<std::pair<std::string_view, Value>> items) {
    Args a;
    uint32_t offset = 0;
    for (const auto& [name, v] : items) a.items.push_back(arg_named(name, v, at(offset++ * 10)));
    return a;
}

TEST(ArgsReaders, AngleAndDirection) {
    // Both angles are removed and the later one wins, while x, which was not asked for, is the one
    // item left.
    Args a = named_args({{"angle", test::deg(10)}, {"x", pt(1)}, {"angle", test::deg(20)}});
    EXPECT_EQ(args_named_angle(a, "angle").value(), Angle::from_deg(20));
    EXPECT_EQ(a.items.size(), 1u);

    // The second argument fails at position 10 before the string in the third is looked at, so the
    // message speaks of a length.
    Args bad = named_args({{"angle", test::deg(10)}, {"angle", pt(1)}, {"angle", s("x")}});
    SourceResult<std::optional<Angle>> failed = args_named_angle(bad, "angle");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()[0].span, at(10));
    EXPECT_EQ(failed.error()[0].message.view(), "expected angle, found length");

    Args dirs = named_args({{"dir", dir_value(Dir::Ltr)}, {"dir", dir_value(Dir::Btt)}});
    EXPECT_EQ(args_named_dir(dirs).value(), Dir::Btt);
    EXPECT_TRUE(dirs.items.empty());
    // A string that spells a direction is still a string and is refused.
    Args no_dir = named_args({{"dir", s("ltr")}});
    SourceResult<std::optional<Dir>> wrong = args_named_dir(no_dir);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error()[0].span, at(0));
    EXPECT_EQ(wrong.error()[0].message.view(), "expected direction, found string");
}

} // namespace glyve::stroke_test
