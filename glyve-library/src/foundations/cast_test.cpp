/*
 * Checks the text that failed casts produce and the values that successful ones give. CastInfo
 * descriptions are built by hand, merged by cast_info_add or cast_info_union, and read back
 * through cast_info_error, whose first string is the message and whose later strings are hints.
 * The typed casts are then run on single values, looking either at the result or at the same kind
 * of error. The last tests cover small content: a symbol made from one character and the appending
 * of a paragraph break.
 */
#include "glyve-library/src/foundations/cast.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {
namespace {

CastInfo type(ValueKind kind) { return CastInfo::of_kind(kind); }
// The documentation is fixed, so two alternatives with the same text are equal; a test that needs
// unequal ones has to call CastInfo::of_value with other documentation.
CastInfo alt(std::string_view text) { return CastInfo::of_value(Value(text), "docs"); }

// Keeps the message and its hints in order, so comparing the whole vector also catches a missing
// or extra hint.
std::vector<std::string> texts(const HintedString& h) {
    std::vector<std::string> out;
    for (const Str& s : h) out.push_back(s.to_string());
    return out;
}

TEST(CastInfoError, Messages) {
    // Both alternatives are strings. A found string such as "center" is therefore of the right
    // type, and the message leaves out the "found" part; an integer brings it back.
    const CastInfo lr = cast_info_add(alt("left"), alt("right"));
    const CastInfo three = cast_info_union({type(ValueKind::Length), type(ValueKind::Ratio), type(ValueKind::Angle)});
    // Shows that the unit hint survives inside a union. It needs an integer to build its example
    // from (5 gives 5pt): a boolean gets no hint, and neither does an integer where a relative
    // length is expected.
    const CastInfo length_or_auto = cast_info_add(type(ValueKind::Length), type(ValueKind::Auto));
    // The decimal hint depends on float being accepted: this union gets it, while a plain integer
    // target given the same decimal does not.
    const CastInfo float_or_int = cast_info_add(type(ValueKind::Float), type(ValueKind::Int));
    struct Case {
        CastInfo info;
        Value found;
        std::vector<std::string> expected;
    } cases[] = {
        {lr, Value("center"), {"expected \"left\" or \"right\""}},
        {lr, Value::integer(1), {"expected \"left\" or \"right\", found integer"}},
        {three, Value::none(), {"expected length, ratio, or angle, found none"}},
        {cast_info_add(type(ValueKind::Length), type(ValueKind::Ratio)), Value::none(),
         {"expected length or ratio, found none"}},
        {type(ValueKind::Length), Value::boolean(true), {"expected length, found boolean"}},
        {CastInfo::of_union({}), Value::integer(1), {"expected nothing, found integer"}},
        {CastInfo::any(), Value::integer(1), {"expected anything, found integer"}},
        {length_or_auto, Value::integer(5),
         {"expected length or auto, found integer", "a length needs a unit - did you mean 5pt?"}},
        {type(ValueKind::Relative), Value::integer(5), {"expected relative length, found integer"}},
        {type(ValueKind::Label), Value("intro"),
         {"expected label, found string", "use `<intro>` or `label(\"intro\")` to create a label"}},
        {type(ValueKind::Label), Value("a b"),
         {"expected label, found string", "use `label(\"a b\")` to create a label"}},
        {type(ValueKind::Label), Value(""), {"expected label, found string", "use `label(\"\")` to create a label"}},
        {float_or_int, Value(Decimal()),
         {"expected float or integer, found decimal",
          "if loss of precision is acceptable, explicitly cast the decimal to a float with `float(value)`"}},
        {type(ValueKind::Int), Value(Decimal()), {"expected integer, found decimal"}},
        // A nested union renders through.
        {CastInfo::of_union({type(ValueKind::Str), CastInfo::of_union({type(ValueKind::Int), type(ValueKind::Bool)})}),
         Value::none(), {"expected string, integer, or boolean, found none"}},
        // The found type of a dynamic value is its own.
        {type(ValueKind::Str), Value(IntrusivePtr<DynObj>(make_counted<SpotColorant>(SpotNameKind::All, Str(),
                                                                                    ProcessColor{}))),
         {"expected string, found spot colorant"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(cast_info_error(c.info, c.found)), c.expected);
}

TEST(CastInfoAdd, FlatteningRules) {
    const CastInfo lr = cast_info_add(type(ValueKind::Length), type(ValueKind::Ratio));
    // Adding a held member leaves the union unchanged, on either side.
    EXPECT_EQ(cast_info_add(lr, type(ValueKind::Ratio)).members().size(), 2u);
    // The union is the right operand here, and the plain description on the left is already its
    // first member, so nothing is put in front.
    EXPECT_EQ(cast_info_add(type(ValueKind::Length), lr).members().size(), 2u);
    // A new member goes to the end, or to the front from the left.
    const CastInfo front = cast_info_add(type(ValueKind::Angle), lr);
    // Member order is read from the message, which lists the members in the order the union holds
    // them.
    EXPECT_EQ(texts(cast_info_error(front, Value::none()))[0], "expected angle, length, or ratio, found none");
    // Two unions: the right's new members in its order.
    const CastInfo both = cast_info_add(lr, cast_info_add(type(ValueKind::Ratio), type(ValueKind::Str)));
    // Ratio is already held and is skipped, so (length, ratio) plus (ratio, string) gives three
    // members, not four.
    EXPECT_EQ(texts(cast_info_error(both, Value::none()))[0], "expected length, ratio, or string, found none");
    // Two plain descriptions are never merged.
    const CastInfo twice = cast_info_add(type(ValueKind::Length), type(ValueKind::Length));
    // The check for held members applies once one side is a union; two equal plain descriptions
    // still make a union of two.
    EXPECT_EQ(twice.kind(), CastInfoKind::Union);
    EXPECT_EQ(texts(cast_info_error(twice, Value::none()))[0], "expected length or length, found none");
    // Value alternatives compare by value and documentation.
    EXPECT_EQ(cast_info_add(cast_info_add(alt("a"), alt("b")), alt("a")).members().size(), 2u);
    // The text "a" is already held, but with other documentation, so it counts as a third
    // alternative.
    EXPECT_EQ(cast_info_add(cast_info_add(alt("a"), alt("b")), CastInfo::of_value(Value("a"), "other")).members().size(),
              3u);
}

TEST(JoinWithConjunction, ListForms) {
    const Str abc[] = {Str("A"), Str("B"), Str("C")};
    // An empty list gives an empty string, without the conjunction. The comma before the
    // conjunction appears with three items, not with two.
    EXPECT_EQ(join_with_conjunction(std::span(abc, 0), "or").view(), "");
    EXPECT_EQ(join_with_conjunction(std::span(abc, 1), "or").view(), "A");
    EXPECT_EQ(join_with_conjunction(std::span(abc, 2), "and").view(), "A and B");
    EXPECT_EQ(join_with_conjunction(std::span(abc, 3), "or").view(), "A, B, or C");
}

// Reduces a result to one comparable string. Hints are dropped, and "<ok>" makes an unexpected
// success show up as a mismatch.
std::string failure_of(const HintedResult<uint32_t>& r) { return r ? "<ok>" : r.error()[0].to_string(); }

TEST(Casts, TableOfTargets) {
    EXPECT_EQ(failure_of(cast_u32(Value::integer(-1))), "number must be at least zero");
    // 4294967295 is the largest 32-bit unsigned value; one more must be refused rather than wrap
    // to 0.
    EXPECT_EQ(*cast_u32(Value::integer(4294967295)), 4294967295u);
    EXPECT_EQ(failure_of(cast_u32(Value::integer(4294967296))), "number too large");
    // A float is refused by type even when its value is whole.
    EXPECT_EQ(failure_of(cast_u32(Value::float64(1.0))), "expected integer, found float");

    EXPECT_EQ(str_from_value(Value(Symbol::single("→")))->view(), "→");
    EXPECT_EQ(cast_str_or_symbol(Value("s"))->view(), "s");
    EXPECT_EQ(cast_str_or_symbol(Value::integer(1)).error()[0].view(), "expected string, found integer");

    EXPECT_TRUE(cast_smart_length(Value::auto_())->is_auto());
    const Length l{Abs::pt(2), Em::zero()};
    EXPECT_EQ(cast_smart_length(Value(l))->get(), l);
    EXPECT_EQ(texts(cast_smart_length(Value::integer(3)).error()),
              (std::vector<std::string>{"expected length or auto, found integer", "a length needs a unit - did you mean 3pt?"}));

    // Relative lengths take ratios and lengths as their parts.
    const Rel from_ratio = *cast_value<Rel>(Value(Ratio::of(0.5)));
    // A ratio fills the relative part and leaves the absolute part zero; a length goes into the
    // absolute part instead.
    EXPECT_EQ(from_ratio.rel.get(), 0.5);
    EXPECT_TRUE(from_ratio.abs.is_zero());
    EXPECT_EQ(cast_value<Rel>(Value(l))->abs, l);

    EXPECT_EQ(cast_value<Smart<bool>>(Value::boolean(true))->get(), true);
    // The automatic case is added after the inner type, hence "boolean or auto".
    EXPECT_EQ(cast_value<Smart<bool>>(Value::none()).error()[0].view(), "expected boolean or auto, found none");
    EXPECT_EQ(cast_value<ArgKey>(Value::none()).error()[0].view(), "expected integer or string, found none");
    // A symbol is accepted as a string key and ends up in the Str alternative; std::get would
    // throw if the integer one were held.
    EXPECT_EQ(std::get<Str>(cast_value<ArgKey>(Value(Symbol::single("k")))->key).view(), "k");
    EXPECT_EQ(cast_value<Bytes>(Value::none()).error()[0].view(), "expected bytes, found none");
    EXPECT_EQ(cast_value<Args>(Value::none()).error()[0].view(), "expected arguments, found none");
    // Length is one of the listed members, so an integer also draws the unit hint.
    EXPECT_EQ(texts(cast_error_with_info(Value::integer(1))),
              (std::vector<std::string>{"expected length, color, gradient, tiling, dictionary, or stroke, found integer",
                                        "a length needs a unit - did you mean 1pt?"}));

    const Value spot(IntrusivePtr<DynObj>(make_counted<SpotColorant>(SpotNameKind::None, Str(), ProcessColor{})));
    HintedResult<IntrusivePtr<SpotColorant>> colorant = cast_value<IntrusivePtr<SpotColorant>>(spot);
    ASSERT_TRUE(colorant);
    // Compares addresses: the cast must hand out the same colorant object that the value holds,
    // not an equal copy.
    EXPECT_EQ(colorant->get(), &spot.dynamic());
}

TEST(Casts, PositiveFloat) {
    // Integers are accepted and widened to double.
    EXPECT_EQ(*positive_f64_from_value(Value::integer(2)), 2.0);
    EXPECT_EQ(*positive_f64_from_value(Value::float64(0.25)), 0.25);
    // NaN belongs with zero and the negatives. It compares false with everything, so a test
    // written as "at most zero" would let it through.
    for (const Value& v : {Value::integer(0), Value::float64(-1.5), Value::float64(std::nan(""))}) {
        HintedResult<double> r = positive_f64_from_value(v);
        ASSERT_FALSE(r);
        EXPECT_EQ(texts(r.error()), std::vector<std::string>{"number must be positive"});
    }
    HintedResult<double> text = positive_f64_from_value(Value("a"));
    ASSERT_FALSE(text);
    // The type error names float alone, although integers are accepted too.
    EXPECT_EQ(texts(text.error()), std::vector<std::string>{"expected float, found string"});
}

TEST(SmallContent, SymbolOfOneCharacter) {
    const Content c = symbol_content_from_char(U'\U0001F600');
    ASSERT_TRUE(content_is<SymbolElem>(c));
    // U+1F600 lies above U+FFFF and so takes four UTF-8 bytes; its bits split into 0, 1F, 18 and 0
    // (hex), giving F0 9F 98 80.
    EXPECT_EQ(content_fields<SymbolElem>(c).text.view(), "\xF0\x9F\x98\x80");
    EXPECT_TRUE(c.span().is_detached());
}

TEST(SmallContent, AppendingAParagraphBreak) {
    Content text = text_content_new(Str("a"));
    // The text is not a sequence yet, so the call replaces it in place by a sequence of the old
    // content and the break.
    content_append_static_elem(text);
    ASSERT_TRUE(content_is<SequenceElem>(text));
    const ContentList& two = content_fields<SequenceElem>(text).children;
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(content_is<TextElem>(two[0]));
    // Checks identity, not equality: the appended break is the shared one, not a newly made
    // element.
    EXPECT_TRUE(two[1].shares_block_with(parbreak_shared()));

    // A shared sequence is copied; the other holder keeps its two children.
    const Content other = text;
    content_append_static_elem(text);
    EXPECT_EQ(content_fields<SequenceElem>(text).children.size(), 3u);
    // A write made straight into the shared block would show up here as three children.
    EXPECT_EQ(content_fields<SequenceElem>(other).children.size(), 2u);
}

} // namespace
} // namespace glyve
