// Length and angle methods, the text size in effect and the context's
// styles query.
#include "glyve-library/src/layout/length.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {
namespace {

using testing::only_error;

// The em part defaults to zero, so `len(72)` is purely absolute.
Length len(double points, double ems = 0) { return Length{Abs::pt(points), Em::of(ems)}; }

// A style list with a text size as its one entry. An em part in `size` is kept as it is and
// resolved later, against the text size further out.
Styles sized(Length size) {
    Styles list;
    list.push_back(StyleEntry(
        Property{&TextElem::kElement, kTextSizeField, PropertyValue::of(TextSize{size}), Span::detached()}));
    return list;
}

// Calls a method of the type of `self`'s kind; the result's repr, or
// "error: " and the message with its hints joined by " | ".
std::string call(ValueKind type, std::string_view method, Value self, std::vector<Arg> rest = {},
                 const Context& context = Context()) {
    // A new engine for each call, so no state passes from one row to the next.
    testing::TestEngine t;
    // Must be set before the call. The default context knows no styles, which is how the tests get
    // the error of `to-absolute`.
    t.context_value = context;
    // The method is looked up by `type` and not by the kind of `self`, so a test can hand an angle
    // to a length method.
    const Binding* b = type_scope(value_kind_type(type)).get(method);
    if (!b) return "<no method>";
    Args args;
    // The receiver goes first because the methods take `self` as their first positional argument.
    args.items.push_back(arg_positional(std::move(self)));
    for (Arg& a : rest) args.items.push_back(std::move(a));
    SourceResult<Value> r = t.call(b->value.func(), std::move(args));
    if (r) return repr_value(*r).to_string();
    std::string out = "error: " + only_error(r);
    // `only_error` gives the message alone, so the hints are read from the first diagnostic.
    for (const Hint& h : r.error()[0].hints) out += " | " + h.text.to_string();
    return out;
}

// The rows cover both directions of the raw scale: 72pt is one inch, 9144 raw is 72pt, 3600 raw is
// 10mm. A negated zero em part passes, while a real one fails whatever the absolute part is, and
// the wording follows the method called.
TEST(LengthMethods, Conversions) {
    const ValueKind L = ValueKind::Length;
    const struct {
        std::string method;
        Length self;
        std::string want;
    } rows[] = {
        {"inches", len(72), "1.0"},
        {"pt", Length{Abs::from_raw(9144), Em::zero()}, "72.0"},
        {"mm", Length{Abs::from_raw(3600), Em::zero()}, "10.0"},
        {"inches", Length{Abs::from_raw(25.4 * 360), Em::zero()}, "1.0"},
        {"cm", len(0), "0.0"},
        {"pt", len(2, -0.0), "2.0"},
        {"pt", len(2, 5),
         "error: cannot convert a length with non-zero em units (`2pt + 5em`) to pt"
         " | use `length.to-absolute()` to resolve its em component (requires context)"
         " | or use `length.abs.pt()` instead to ignore its em component"},
        {"inches", len(0, 1),
         "error: cannot convert a length with non-zero em units (`1em`) to inches"
         " | use `length.to-absolute()` to resolve its em component (requires context)"
         " | or use `length.abs.inches()` instead to ignore its em component"},
    };
    for (const auto& row : rows) EXPECT_EQ(call(L, row.method, Value(row.self)), row.want) << row.method;

    // A receiver of the wrong kind and a surplus argument are turned down before any conversion.
    EXPECT_EQ(call(L, "pt", test::deg(1)), "error: expected length, found angle");
    EXPECT_EQ(call(ValueKind::Angle, "deg", test::pt(1)), "error: expected angle, found length");
    EXPECT_EQ(call(L, "pt", test::pt(1), {arg_positional(test::i(1))}), "error: unexpected argument");
}

// With 12pt text, 10em is 120pt, and 6pt on top of that makes 126pt.
TEST(LengthMethods, ToAbsoluteResolvesAgainstTheTextSize) {
    const Styles twelve = sized(len(12));
    const Context known(std::nullopt, StyleChain(twelve, nullptr));
    const ValueKind L = ValueKind::Length;
    EXPECT_EQ(call(L, "to-absolute", Value(len(6)), {}, known), "6pt");
    EXPECT_EQ(call(L, "to-absolute", Value(len(6, 10)), {}, known), "126pt");
    EXPECT_EQ(call(L, "to-absolute", Value(len(0, 10)), {}, known), "120pt");
    // The context is asked even without an em part; leftovers fail first.
    EXPECT_EQ(call(L, "to-absolute", Value(len(6))),
              "error: can only be used when context is known | try wrapping this in a `context` expression"
              " | the `context` expression should wrap everything that depends on this function");
    // There is no context here either, yet the surplus argument is what gets reported, because the
    // arguments are finished before the context is asked.
    EXPECT_EQ(call(L, "to-absolute", Value(len(6)), {arg_positional(test::i(1))}), "error: unexpected argument");
    // An infinite product counts as 0.
    EXPECT_EQ(call(L, "to-absolute", Value(len(1, 1e308 * 10)), {}, known), "1pt");
}

// An em part in a text size is measured against the size outside it, and the outermost one against
// 11pt, which is 11 * 127 = 1397 raw.
TEST(TextSize, FoldsOuterwardsOntoElevenPoints) {
    const Styles none;
    EXPECT_EQ(resolve_text_size(StyleChain(none, nullptr)).to_raw(), 1397);

    const Styles outer = sized(len(20));
    const StyleChain outer_chain(outer, nullptr);
    const Styles inner = sized(len(10, 1));
    // The inner `10pt + 1em` takes its em from the outer 20pt: 10 + 20 = 30.
    EXPECT_EQ(resolve_text_size(outer_chain.chain(inner)).to_pt(), 30);

    const Styles two_em = sized(len(0, 2));
    const StyleChain once(two_em, nullptr);
    // The same list is linked twice, so the factor applies twice: 11 to 22 to 44.
    EXPECT_DOUBLE_EQ(resolve_text_size(once.chain(two_em)).to_pt(), 44);
    // The list is a temporary that lives to the end of the full expression, which is long enough
    // for the size to be resolved from it.
    EXPECT_DOUBLE_EQ(resolve_text_size(StyleChain(sized(len(0, 1.5)), nullptr)).to_pt(), 16.5);
}

TEST(AngleMethods, RadiansAndDegrees) {
    EXPECT_EQ(call(ValueKind::Angle, "rad", Value(Angle::from_rad(1))), "1.0");
    testing::TestEngine t;
    const Binding* deg = type_scope(value_kind_type(ValueKind::Angle)).get("deg");
    SourceResult<Value> r = t.call(deg->value.func(), testing::args_of({arg_positional(Value(Angle::from_rad(1)))}));
    ASSERT_TRUE(r);
    // Compares the float itself, not its printed form. The expected value is written as a division
    // by the radians in one degree, about 57.3; a rounded literal could miss the exact comparison.
    EXPECT_EQ(r->as_float(), 1 / 0.017453292519943295);
}

} // namespace
} // namespace glyve
