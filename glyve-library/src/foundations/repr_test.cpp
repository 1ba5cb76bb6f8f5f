/*
 * Pins the exact text that values, numbers, string literals and labels turn into by comparing it
 * with literal expected strings. Inputs are mostly built with the helpers of `glyve::test` and go
 * through the local `repr` wrapper; number styles, string escapes and content forms also call
 * their own functions directly. Tables of input and expected text carry the simple cases, while
 * list layouts and functions are checked call by call. A changed separator, rounding digit or
 * length threshold in the representation shows up here as a string mismatch.
 */
#include "glyve-library/src/foundations/repr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

namespace glyve {
namespace {

using namespace glyve::test;

// Copies the text into a `std::string`, because the view points into a temporary that ends with
// this statement. Callers can then search the result as well as compare it.
std::string repr(const Value& v) { return std::string(repr_value(v).view()); }

// Static storage lets this outlive the function values built from it in the function tests.
const NativeFunc kRgb{.name = "rgb"};

TEST(ReprFloat, Table) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double x;
        const char* expected;
    };
    // The rows sit on both sides of the exponent thresholds. Doubles just below 1e16 are 2 apart,
    // so the neighbour is 9999999999999998 and still takes the plain form with ".0"; 0.0001 is
    // plain while 0.00001 becomes "1e-5".
    const Row rows[] = {
        {1, "1.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e16, "1e16"},
        {std::nextafter(1e16, 0.0), "9999999999999998.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {1.5e-7, "1.5e-7"},
        {-2.5e20, "-2.5e20"},
        {nan, "float.nan"},
        {inf, "float.inf"},
        {-inf, "-float.inf"},
    };
    for (const Row& r : rows) EXPECT_EQ(repr(f(r.x)), r.expected) << r.x;

    // Rounding to 2 digits has no effect on NaN or infinity; the unit attaches to a factor of 1,
    // so the text still reads as a product.
    EXPECT_EQ(repr_float(nan, true, 2, false, "deg").view(), "float.nan * 1deg");
    EXPECT_EQ(repr_float(-inf, true, 2, false, "%").view(), "-float.inf * 1%");
    // With the Debug style off, magnitudes that would otherwise take an exponent are written out
    // in full.
    EXPECT_EQ(repr_float(1e20, false, 0, false, "").view(), "100000000000000000000");
    EXPECT_EQ(repr_float(1e-7, false, 0, false, "").view(), "0.0000001");
    EXPECT_EQ(repr_float(-0.0, false, 0, false, "").view(), "-0");
}

TEST(Repr, Table) {
    // Points per millimetre: 72 points to an inch of 25.4 mm. The 2.5 mm row is thus 7.0866
    // points, expected as "7.09pt".
    const double mm = 72.0 / 25.4;
    struct Row {
        Value v;
        const char* expected;
    };
    // Several expected strings depend on a conversion. The rgb channel 0.5 is 127.5 of 255, which
    // rounds to 128, hex 80. The oklab component 0.1234 keeps three decimals. Hues are wrapped
    // into one turn: 400 gives 40deg, -90 gives 270deg and 360 gives 0deg. An alpha of 1 is left
    // out, a smaller one is written last. The types of auto and none are wrapped in `type(..)`,
    // since the bare words already stand for the values themselves.
    const Row rows[] = {
        {Value::none(), "none"},
        {Value::auto_(), "auto"},
        {Value::boolean(true), "true"},
        {i(-42), "-42"},
        // 0.12345 * 100 is the double nearest 12.345, and that times 100 is
        // exactly 1234.5, which rounds away from zero.
        {ratio(0.12345), "12.35%"},
        {ratio(0.5), "50%"},
        {pt(1.0 / 3.0), "0.33pt"},
        {pt(0), "0pt"},
        {em(1), "1em"},
        {Value(Length{Abs::pt(1), Em::of(1)}), "1pt + 1em"},
        {pt(2.5 * mm), "7.09pt"},
        {rel(0.5, 2), "50% + 2pt"},
        {rel(0, 0), "0% + 0pt"},
        {deg(90), "90deg"},
        {Value(Fraction::of(1.5)), "1.5fr"},
        {color(ProcessColor::luma(0.5f)), "luma(50%)"},
        {color(ProcessColor::luma(0.5f, 0.25f)), "luma(50%, 25%)"},
        {color(ProcessColor::rgb(1, 0.5f, 0)), "rgb(\"#ff8000\")"},
        {color(ProcessColor::rgb(1, 0, 0, 0.5f)), "rgb(\"#ff000080\")"},
        {color(ProcessColor::of(ProcessSpace::Oklab, 0.5f, 0.1234f, -0.05f, 1)), "oklab(50%, 0.123, -0.05)"},
        {color(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, 400, 0.5f)), "oklch(50%, 0.1, 40deg, 50%)"},
        {color(ProcessColor::of(ProcessSpace::LinearRgb, 1, 0, 0, 1)), "color.linear-rgb(100%, 0%, 0%)"},
        {color(ProcessColor::of(ProcessSpace::Cmyk, 0.1f, 0.2f, 0.3f, 0.4f)), "cmyk(10%, 20%, 30%, 40%)"},
        {color(ProcessColor::of(ProcessSpace::Hsl, 360, 0.5f, 0.5f, 1)), "color.hsl(0deg, 50%, 50%)"},
        {color(ProcessColor::of(ProcessSpace::Hsl, -90, 0.5f, 0.5f, 0.5f)), "color.hsl(270deg, 50%, 50%, 50%)"},
        {color(ProcessColor::of(ProcessSpace::Hsv, -90, 1, 1, 1)), "color.hsv(270deg, 100%, 100%)"},
        {Value(Color::spot(ink("ink"), Scalar(0.4))), "color.spot(\"ink\", luma(0%)).tint(40%)"},
        {Value(tiling(10, 10, 2, 0)), "tiling((10pt, 10pt), spacing: (2pt, 0pt), ..)"},
        {Value(tiling(10, 10)), "tiling((10pt, 10pt), ..)"},
        {ver({1, 2, 3}), "version(1, 2, 3)"},
        {Value(Bytes::from_vector({1, 2, 3})), "bytes(3)"},
        {Value(*Datetime::date(2024, 1, 2)), "datetime(year: 2024, month: 1, day: 2)"},
        {Value(*Datetime::time(9, 30, 0)), "datetime(hour: 9, minute: 30, second: 0)"},
        {dec(-150, 2), "decimal(\"-1.50\")"},
        {Value::from_styles(Styles()), "styles(..)"},
        {args({{"", i(1)}, {"a b", i(2)}}), "arguments(1, a b: 2)"},
        {Value(value_kind_type(ValueKind::Auto)), "type(auto)"},
        {Value(value_kind_type(ValueKind::None)), "type(none)"},
        {Value(value_kind_type(ValueKind::Int)), "int"},
        {Value(value_kind_type(ValueKind::Dict)), "dictionary"},
        {Value(Module(std::nullopt, make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt))), "<module>"},
        {Value(Module(Str("utils"), make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt))),
         "<module utils>"},
        {Value(IntrusivePtr<DynObj>(make_counted<RegexObj>(Regex::compile("a\\.b").value()))), "regex(\"a\\\\.b\")"},
        {Value(IntrusivePtr<DynObj>(ink("ink"))), "color.spot(\"ink\", luma(0%))"},
    };
    for (const Row& r : rows) EXPECT_EQ(repr(r.v), r.expected);
}

TEST(Repr, Gradients) {
    struct Row {
        double degrees;
        const char* start;
    };
    // Quarter turns are named as directions, and 0 is left out altogether. 360 prints like 0, yet
    // 405 keeps its full angle instead of being reduced to 45.
    const Row rows[] = {
        {0, "gradient.linear((rgb"},
        {360, "gradient.linear((rgb"},
        {90, "gradient.linear(dir: ttb, (rgb"},
        {180, "gradient.linear(dir: rtl, (rgb"},
        {270, "gradient.linear(dir: btt, (rgb"},
        {45, "gradient.linear(angle: 45deg, (rgb"},
        {405, "gradient.linear(angle: 405deg, (rgb"},
    };
    // `rfind` with position 0 can match only at the start, so this is a prefix test that doesn't
    // scan the rest of the text.
    for (const Row& r : rows) EXPECT_EQ(repr(Value(linear(r.degrees))).rfind(r.start, 0), 0u) << r.degrees;
    EXPECT_EQ(repr(Value(linear(90, ColorSpace::Srgb))),
              "gradient.linear(dir: ttb, space: rgb, (rgb(\"#ff0000\"), 0%), (rgb(\"#0000ff\"), 100%))");

    // A new body made from the linear gradient's keeps its two colour stops, so only the fields
    // set below differ.
    auto radial = make_counted<GradientBody>(linear(0).body());
    radial->center = {Ratio::of(0.25), Ratio::of(0.5)};
    // Moving the focal centre along with the centre keeps them equal, and the expected text then
    // names only the centre.
    radial->focal_center = radial->center;
    radial->focal_radius = Ratio::of(0.1);
    radial->relative = RelativeTo::Parent;
    EXPECT_EQ(repr(Value(Gradient(GradientKind::Radial, radial))),
              "gradient.radial(center: (25%, 50%), focal-radius: 10%, relative: \"parent\", "
              "(rgb(\"#ff0000\"), 0%), (rgb(\"#0000ff\"), 100%))");
    // The same stops are written as angles here: the offset 100% becomes 360deg. A mixing space
    // with an ink prints the ink's own representation in place of a space name.
    auto conic = make_counted<GradientBody>(linear(30).body());
    conic->space = MixingSpace{ColorSpace::Oklab, ink("ink")};
    EXPECT_EQ(repr(Value(Gradient(GradientKind::Conic, conic))),
              "gradient.conic(angle: 30deg, space: color.spot(\"ink\", luma(0%)), "
              "(rgb(\"#ff0000\"), 0deg), (rgb(\"#0000ff\"), 360deg))");
}

TEST(Repr, StringEscapes) {
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b\tc\nd\re", R"("a\\b\tc\nd\re")"},
        {"it's", R"("it's")"},
        {"\x01\x7f", R"("\u{1}\u{7f}")"},
        {"\u200d", R"("\u{200d}")"},
        {"\u00a0", R"("\u{a0}")"},
        {"e\u0301", R"("e\u{301}")"},
        {"\u00e9 \U0001F600", "\"\u00e9 \U0001F600\""},
        {"\uff9e", "\"\uff9e\""},
        {"\ue000\u00ad\u0085", R"("\u{e000}\u{ad}\u{85}")"},
        {"\u0378", R"("\u{378}")"}, // unassigned
    };
    for (const Row& r : rows) EXPECT_EQ(repr_string_literal(r.text).view(), r.expected) << r.text;
    // Stands outside the table because a `const char*` row would end at the NUL; the explicit
    // length keeps that character in the text.
    EXPECT_EQ(repr(s(std::string_view("\0", 1))), R"("\u{0}")");
}

TEST(Repr, Labels) {
    EXPECT_EQ(repr(Value(Label::intern("a.b:c-d_e"))), "<a.b:c-d_e>");
    EXPECT_EQ(repr(Value(Label::intern("fig:chart-1"))), "<fig:chart-1>");
    // A space or a slash can't stand between the angle brackets, so the name moves into a quoted
    // string.
    EXPECT_EQ(repr(Value(Label::intern("a b"))), "label(\"a b\")");
    EXPECT_EQ(repr(Value(Label::intern("a/b"))), "label(\"a/b\")");
    EXPECT_EQ(repr(Value(Label::intern(""))), "label(\"\")");
}

TEST(Repr, ArraysAndTheirLayout) {
    EXPECT_EQ(repr(arr({})), "()");
    EXPECT_EQ(repr(arr({i(1)})), "(1,)");
    EXPECT_EQ(repr(arr({i(1), i(2)})), "(1, 2)");

    Array many;
    // 41 items is one past the cut: 0 to 39 are shown and 40 is the single omitted one.
    for (int n = 0; n < 41; ++n) many.push_back(i(n));
    const std::string cut = repr(Value::from_array(many));
    EXPECT_NE(cut.find("  39,\n  .. (1 items omitted),\n)"), std::string::npos) << cut;
    // Checks that the last item isn't written as well as counted.
    EXPECT_EQ(cut.find("40,"), std::string::npos);

    // Two quoted strings of 22 characters: 24 + 2 + 24 = 50 bytes.
    const std::string a22(22, 'a'), b22(22, 'b'), b23(23, 'b');
    EXPECT_EQ(repr(arr({s(a22), s(b22)})), "(\"" + a22 + "\", \"" + b22 + "\")");
    // One more character makes 24 + 2 + 25 = 51 bytes, the shortest length that breaks the list.
    // The broken form ends its last item with a comma too.
    EXPECT_EQ(repr(arr({s(a22), s(b23)})), "(\n  \"" + a22 + "\",\n  \"" + b23 + "\",\n)");

    // Nineteen digits, so three of them with two separators take 3 * 19 + 2 * 2 = 61 bytes and
    // force the broken layout.
    const int64_t big = 1234567890123456789;
    EXPECT_EQ(repr(arr({i(big), i(big), i(big)})),
              "(\n  1234567890123456789,\n  1234567890123456789,\n  1234567890123456789,\n)");
    // Broken lists inside broken lists indent two more spaces each.
    EXPECT_EQ(repr(arr({arr({i(big), i(big), i(big)}), i(1)})),
              "(\n  (\n    1234567890123456789,\n    1234567890123456789,\n    1234567890123456789,\n  ),\n  1,\n)");
}

TEST(Repr, Dictionaries) {
    EXPECT_EQ(repr(dict({})), "(:)");
    EXPECT_EQ(repr(dict({{"a", i(1)}})), "(a: 1)");
    // Keys that read as identifiers stay bare, including an inner hyphen and accented letters; a
    // leading digit or a space forces quotes.
    EXPECT_EQ(repr(dict({{"1a", i(1)}, {"a b", i(2)}, {"a-b", i(3)}, {"\u00e9t\u00e9", i(4)}})),
              "(\"1a\": 1, \"a b\": 2, a-b: 3, \u00e9t\u00e9: 4)");
    Dict many;
    // The keys are distinct, so 41 pairs really are stored; a repeated key would leave too few for
    // the cut. Pairs print in insertion order, which makes k39 the last one shown.
    for (int n = 0; n < 41; ++n) (void)many.make_mut().insert(Str("k" + std::to_string(n)), i(n));
    EXPECT_NE(repr(Value(many)).find("  k39: 39,\n  .. (1 pairs omitted),\n)"), std::string::npos);
}

TEST(Repr, Durations) {
    EXPECT_EQ(repr(Value(Duration())), "duration()");
    // 90 seconds split into 1 minute and 30 seconds, and the extra half second is dropped.
    EXPECT_EQ(repr(Value(*Duration::from_parts(90, 500'000'000))), "duration(minutes: 1, seconds: 30)");
    // A negative duration puts the sign on its parts, not in front of the whole.
    EXPECT_EQ(repr(Value(Duration::from_seconds(-90))), "duration(minutes: -1, seconds: -30)");
    // One week, one day and 2 seconds: the zero hours and minutes between them are skipped.
    EXPECT_EQ(repr(Value(Duration::from_seconds(604800 + 86400 + 2))), "duration(weeks: 1, days: 1, seconds: 2)");
    // One nanosecond short of a second is cut, not rounded up, so no part remains.
    EXPECT_EQ(repr(Value(*Duration::from_parts(0, 999'999'999))), "duration()");
}

TEST(Repr, Functions) {
    EXPECT_EQ(repr(Value(closure(""))), "(..) => ..");
    EXPECT_EQ(repr(Value(closure("f"))), "f");
    EXPECT_EQ(repr(Value(with(closure("f"), args({{"", i(1)}})))), "(..) => ..");
    // Pre-applying arguments hides the name, even for a native function given none.
    EXPECT_EQ(repr(Value(with(Func::native(kRgb), args({})))), "(..) => ..");
    EXPECT_EQ(repr(Value(Func::native(kRgb))), "rgb");
    EXPECT_EQ(repr(Value(Func::element(SequenceElem::kElement))), "sequence");
    auto context = closure_body("f");
    // The origin is set before the body is moved into the function. It overrides the name: this
    // closure is called "f" but prints like an anonymous one.
    context->origin = ClosureOrigin::Context;
    EXPECT_EQ(repr(Value(func_closure(std::move(context), Span::detached()))), "(..) => ..");
}

TEST(Repr, Content) {
    EXPECT_EQ(repr(Value(seq({}))), "[]");
    EXPECT_EQ(repr(Value(seq({text("a")}))), "sequence([a])");
    EXPECT_EQ(repr(Value(seq({text("a"), seq({})}))), "sequence([a], [])");
    Styles styles;
    // The map holds one entry, but its contents are elided as "..".
    styles.push_back(StyleEntry(Revocation{1}));
    EXPECT_EQ(repr(Value(content_styled_with_map(text("a"), styles))), "styled(child: [a], ..)");
    // The same text element has two forms: the field listing names the element and quotes its
    // text, the ordinary form puts the text in brackets.
    EXPECT_EQ(content_repr_fields(text("a")).view(), "text(text: \"a\")");
    EXPECT_EQ(content_repr(text("a")).view(), "[a]");
}

TEST(ContentFromValue, SymbolsGiveTheirSelectedText) {
    static const StaticSymbolVariant kArrows[] = {{"long", "\u27f6"}, {"", "\u2192"}};
    const HintedResult<Content> c = content_from_value(Value(Symbol::complex(kArrows)));
    // Asserts stop the test on failure, so the value and its fields are read only once they are
    // known to exist.
    ASSERT_TRUE(c);
    ASSERT_TRUE(content_is<SymbolElem>(c.value()));
    // The second row of the table is expected, so the position in the table doesn't decide the
    // choice.
    EXPECT_EQ(content_fields<SymbolElem>(c.value()).text.view(), "\u2192");
}

TEST(Repr, SymbolsAndDictMessages) {
    static const StaticSymbolVariant kArrows[] = {{"", "\u2192"}, {"long", "\u27f6"}, {"double", "\u21d2"}};
    EXPECT_EQ(repr(Value(Symbol::single("x"))), "symbol(\"x\")");
    // The first variant appears as bare text and the later ones as pairs of modifier and text.
    EXPECT_EQ(repr(Value(Symbol::complex(kArrows))), "symbol(\"\u2192\", (\"long\", \"\u27f6\"), (\"double\", \"\u21d2\"))");
    // The key is quoted with the escapes of a string literal, so a quote inside it can't be taken
    // for its end.
    EXPECT_EQ(dict_missing_key_error("a\"b").view(), "dictionary does not contain key \"a\\\"b\"");
}

} // namespace
} // namespace glyve
