/*
 * Pins the exact Debug text of values, styles, elements and optional fields. Most cases send a
 * value through debug, or a writing callback through written, into a fresh formatter and compare
 * the text taken from it. A table covers the plain forms, and separate tests cover pretty
 * indentation, style entries and the fault message that quotes a stored value. The expected
 * strings are literal, so a change of spacing or digits in a covered form shows up here.
 */
#include "glyve-library/src/foundations/debug.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/selector.hpp"

#include <numbers>

#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

namespace glyve {
namespace {

using namespace glyve::test;

std::string debug(const Value& v, bool pretty = false) {
    DebugFormatter f(pretty);
    debug_value(v, f);
    return f.take();
}

// For forms that do not start from a Value, such as a single style entry or a bare shape. The
// formatter is in plain mode.
template <class F>
std::string written(F&& write) {
    DebugFormatter f;
    write(f);
    return f.take();
}

const NativeFunc kNative{.name = "native"};

// Builds a property entry from a raw field id of the text element. In the tests below id 0 prints
// as font, 255 as label and 50 as internal.
StyleEntry set(uint8_t field, Value v) {
    return StyleEntry(Property{&TextElem::kElement, field, PropertyValue::of(std::move(v)), Span::detached()});
}

TEST(DebugValue, Table) {
    auto scope_module = [] {
        Scope scope;
        (void)scope.map_mut().insert(Str("x"), Binding(i(1), Span::detached()));
        return Value(Module(Str("m"), make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt)));
    };
    struct Row {
        Value v;
        const char* expected;
    };
    // Several rows hold edge cases. 1e16 is the first power of ten in exponent form, and a
    // relative length drops the part that is zero. The color component 0.1f must print as 0.1,
    // although widened to double it would read 0.10000000149011612. Functions with applied
    // arguments print the inner function's name and not the arguments.
    const Row rows[] = {
        {Value::none(), "None"},
        {Value::auto_(), "Auto"},
        {Value::boolean(false), "false"},
        {i(-3), "-3"},
        {f(2), "2.0"},
        {f(1e16), "1e16"},
        {f(std::numbers::pi / 0.0 * 0.0), "NaN"},
        {s("a\"b\n\x01"), R"("a\"b\n\u{1}")"},
        {Value(Angle::from_rad(1)), "57.29577951308232deg"},
        {ratio(0.5), "50.0%"},
        {Value(Fraction::of(1)), "1.0fr"},
        {pt(12), "12.0pt"},
        {em(1.5), "1.5em"},
        {Value(Length{Abs::pt(12), Em::of(1.5)}), "12.0pt + 1.5em"},
        {pt(0), "0.0pt"},
        {rel(0, 2), "2.0pt"},
        {rel(0.5, 0), "50.0%"},
        {rel(0.5, 0, 2), "50.0% + 2.0em"},
        {ver({1, 2}), "Version([1, 2])"},
        {Value(Bytes::from_vector({1, 2, 3})), "Bytes(3)"},
        {Value(Label::intern("intro")), "Label(\"intro\")"},
        {dec(150, 2), "Decimal(1.50)"},
        {Value(*Datetime::date(2024, 3, 9)), "Date(2024-03-09)"},
        {Value(*Datetime::datetime(2024, 3, 9, 8, 5, 1, 500000000)), "Datetime(2024-03-09 08:05:01.5)"},
        {Value(*Duration::from_parts(90, 5)), "Duration { seconds: 90, nanoseconds: 5 }"},
        {arr({i(1), s("a")}), "[1, \"a\"]"},
        {dict({{"a", i(1)}, {"b", arr({})}}), "{\"a\": 1, \"b\": []}"},
        {args({{"", i(1)}, {"k", i(2)}}), "[1, \"k\": 2]"},
        {Value(value_kind_type(ValueKind::Int)), "Type(integer)"},
        {Value(Symbol::single("x")), "Symbol(\"x\")"},
        {Value(Func::native(kNative)), "Func(native)"},
        {Value(closure("f")), "Func(f)"},
        {Value(closure("")), "Func(..)"},
        {Value(with(Func::native(kNative), args({{"", i(1)}}))), "Func(native)"},
        {Value(with(with(closure("g"), args({})), args({}))), "Func(g)"},
        {Value(seq({})), "Sequence []"},
        {Value(seq({text("a")})), "Sequence [Text(a)]"},
        {scope_module(), "Module { name: Some(\"m\"), scope: Scope {\"x\": 1} }"},
        {color(ProcessColor::luma(0.5f)), "Luma(0.5, 1.0)"},
        {color(ProcessColor::rgb(0.1f, 0, 1)), "Rgb(0.1, 0.0, 1.0, 1.0)"},
        {Value(Color::spot(ink("ink"), Scalar(0.4))),
         "SpotColor { colorant: SpotColorant { name: Some(Custom(\"ink\")), fallback: Luma(0.0, 1.0) }, "
         "tint: 40.0% }"},
        {dir_value(Dir::Ttb), "TTB"},
    };
    // EXPECT_EQ does not end the loop, so one run reports every row that differs.
    for (const Row& r : rows) EXPECT_EQ(debug(r.v), r.expected);
}

TEST(DebugValue, PrettyShapesIndentFourSpacesPerLevel) {
    // The inner list starts at depth 1 and its items sit at depth 2, hence 8 spaces before 2 and
    // 3. Its closing bracket returns to 4 spaces and takes a comma as an entry of the outer list.
    EXPECT_EQ(debug(arr({i(1), arr({i(2), i(3)})}), true), "[\n    1,\n    [\n        2,\n        3,\n    ],\n]");
    EXPECT_EQ(debug(arr({}), true), "[]");
    EXPECT_EQ(debug(dict({{"a", i(1)}}), true), "{\n    \"a\": 1,\n}");
    // The list is an entry of the tuple, so one component already takes two levels of indentation.
    EXPECT_EQ(debug(ver({1}), true), "Version(\n    [\n        1,\n    ],\n)");
    EXPECT_EQ(debug(Value(*Duration::from_parts(1, 0)), true), "Duration {\n    seconds: 1,\n    nanoseconds: 0,\n}");
    // Without entries neither shape opens a bracket, so a struct and a tuple print alike.
    EXPECT_EQ(written([](DebugFormatter& f) { f.struct_("Unit").finish(); }), "Unit");
    EXPECT_EQ(written([](DebugFormatter& f) { f.tuple("Unit").finish(); }), "Unit");
}

TEST(DebugStyles, PropertiesRecipesRevocations) {
    EXPECT_EQ(written([](DebugFormatter& f) { debug_style_entry(set(0, i(5)), f); }), "Set(text.font: 5)");
    EXPECT_EQ(written([](DebugFormatter& f) { debug_style_entry(set(255, s("x")), f); }), "Set(text.label: \"x\")");
    EXPECT_EQ(written([](DebugFormatter& f) { debug_style_entry(set(50, i(1)), f); }), "Set(text.internal: 1)");
    EXPECT_EQ(written([](DebugFormatter& f) {
                  debug_style_entry(StyleEntry(Recipe{std::nullopt, Transformation(seq({})), Span::detached()}), f);
              }),
              "Show(Sequence [])");
    EXPECT_EQ(written([](DebugFormatter& f) {
                  debug_style_entry(StyleEntry(Recipe{std::nullopt, Transformation(closure("f")), Span::detached()}), f);
              }),
              "Show(Func(f))");
    // With a selector present, the separator comes before the transformation; the two recipes
    // above have none and start with the transformation.
    EXPECT_EQ(written([](DebugFormatter& f) {
                  debug_style_entry(StyleEntry(Recipe{Selector::label(Label::intern("a")), Transformation(Styles()),
                                                      Span::detached()}),
                                    f);
              }),
              "Show(Selector(<a>), Styles [])");
    EXPECT_EQ(written([](DebugFormatter& f) { debug_style_entry(StyleEntry(Revocation{3}), f); }), "RecipeIndex(3)");

    Styles two;
    two.push_back(set(0, i(1)));
    two.push_back(StyleEntry(Revocation{3}));
    EXPECT_EQ(debug(Value::from_styles(two)), "Styles [Set(text.font: 1), RecipeIndex(3)]");
    // The list breaks after each entry, but Set(..) and RecipeIndex(..) are written directly and
    // stay on one line.
    EXPECT_EQ(debug(Value::from_styles(two), true), "Styles [\n    Set(text.font: 1),\n    RecipeIndex(3),\n]");
    // A styled element: one "#" line per entry, then its child.
    EXPECT_EQ(debug(Value(content_styled_with_map(text("a"), two))),
              "#Set(text.font: 1)\n#RecipeIndex(3)\nText(a)");
}

// The fault of a mistyped property read quotes the stored value's Debug form.
TEST(DebugStyles, MismatchedPropertyReadQuotesTheValue) {
    Styles list;
    list.push_back(set(0, arr({i(1), s("a")})));
    const StyleChain chain(list, nullptr);
    try {
        (void)style_chain_read<Str>(chain, TextElem::kElement, 0);
        // Reached only if reading the stored array as Str did not throw; without it the test would
        // pass with no fault raised.
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_STREQ(fault.what(), "attempted to read a value of a different type than was written text.font: [1, \"a\"]");
    }
}

TEST(DebugElements, DescriptorsAndGradients) {
    EXPECT_EQ(written([](DebugFormatter& f) { debug_element(SequenceElem::kElement, f); }), "Element(sequence)");
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // remaining stops open.
    EXPECT_EQ(debug(Value(linear(90))).rfind("LinearGradient { stops: [(Rgb(1.0, ", 0), 0u);
    EXPECT_EQ(debug(Value(tiling(10, 10, 2, 0))),
              "Tiling(TilingInner { frame: Frame [], size: (10.0pt, 10.0pt), spacing: (2.0pt, 0.0pt), offset: (0.0pt, "
              "0.0pt), relative: Auto })");
}


TEST(DebugForms, OptionalIntegerAndSmart) {
    // Despite its name the helper also runs the pretty mode, chosen by its second argument.
    const auto plain = [](const std::optional<int64_t>& v, bool pretty) {
        DebugFormatter f(pretty);
        option_int_debug(v, f);
        return f.take();
    };
    EXPECT_EQ(plain(std::nullopt, false), "None");
    EXPECT_EQ(plain(-3, false), "Some(-3)");
    EXPECT_EQ(plain(std::nullopt, true), "None");
    EXPECT_EQ(plain(12, true), "Some(\n    12,\n)");
    DebugFormatter f;
    // The callback can be empty because debug_smart does not call it for an automatic value. Both
    // calls share one formatter, so their texts add up to the string compared below.
    debug_smart(Smart<int64_t>::auto_(), f, [&](int64_t) {});
    f.write(" ");
    debug_smart(Smart<int64_t>::custom(2), f, [&](int64_t n) { f.write(std::to_string(n)); });
    EXPECT_EQ(f.text(), "Auto Custom(2)");
    DebugFormatter g;
    locatable_selector_debug(LocatableSelector{Selector::label(Label::intern("intro"))}, g);
    EXPECT_EQ(g.text(), "LocatableSelector(Selector(<intro>))");
}

} // namespace
} // namespace glyve
