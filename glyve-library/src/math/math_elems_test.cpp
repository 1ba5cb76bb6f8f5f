// The math data elements: the fraction's internal flags and hash, the
// shared argument and Debug helpers, `sqrt`, the predefined operators, the
// field tables and the Debug texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/math/cancel.hpp"
#include "glyve-library/src/math/edge_styles.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/font/edges.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/matrix.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/math/stretch.hpp"
#include "glyve-library/src/math/underover.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve/testing/memory_world.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::math_elems_test {
namespace {

// Evaluates markup; the module's `r`, or the first error's message.
struct Evaluated {
    // Unset both after an error and when the module defines no r; in the second case error is
    // empty too.
    std::optional<Value> r;
    std::string error;
};
// Runs the whole evaluator on an in-memory main file, so the tests see elements as markup and
// calls really build them.
Evaluated run(std::string_view text) {
    testing::MemoryWorld world(text);
    const Source source = world.source(world.main()).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Evaluated out;
    if (!result) {
        // Further errors are dropped; the first is enough for a failure message.
        out.error = result.error().front().message.to_string();
        return out;
    }
    // The value is copied out here because result, which holds the module, ends with this
    // function.
    if (const Binding* b = result.value().body().scope.get("r")) out.r = b->value;
    return out;
}

// For sources whose r is content. A failed evaluation is recorded without stopping the test, and
// empty content is returned so the caller has something valid to go on with; the caller's own type
// check then ends the test.
Content content_of(std::string_view text) {
    const Evaluated out = run(text);
    if (!out.r) {
        ADD_FAILURE() << text << ": " << out.error;
        return content_empty_static();
    }
    return out.r->content();
}

Content text(std::string_view s) { return text_elem_packed(Str(s)); }

std::string debug_text(const Content& c, bool pretty = false) {
    DebugFormatter f(pretty);
    debug_content(c, f);
    return f.take();
}

// Calls the element's own hash function, the one that decides which fields and set states count.
Hash128 hash_of(const Content& c) { return c.elem().hash(c); }

// A field read as its representation, "<absent>" for no value.
std::string repr_of(const std::optional<Value>& v) { return v ? repr_value(*v).to_string() : "<absent>"; }
// A three-state field: "<unset>", "none" or the content's representation.
std::string repr_of(const OptionContentField& v) {
    // The outer optional says whether the field was set, the inner one whether it was set to none.
    // The tests below rely on the two being told apart.
    if (!v) return "<unset>";
    return *v ? repr_value(Value(**v)).to_string() : "none";
}

// The repeated call must return the same address: the list is shared, not rebuilt for each caller.
TEST(MathTextEdges, OneSharedListOfThreeProperties) {
    const Styles& first = math_text_edge_styles();
    EXPECT_EQ(&first, &math_text_edge_styles());
    ASSERT_EQ(first.size(), 3u);
    // The order of the entries is part of the check, as the loop compares them by position.
    const uint8_t ids[] = {kTextTopEdgeField, kTextBottomEdgeField, kTextOverhangField};
    for (std::size_t i = 0; i < 3; ++i) {
        const Property& p = first[i].style.property();
        EXPECT_EQ(p.element, &TextElem::kElement);
        EXPECT_EQ(p.field_id, ids[i]);
        EXPECT_TRUE(p.span.is_detached());
    }
    // get_if gives null for a value of another type, so the three pointers are asserted before
    // they are dereferenced.
    const TopEdge* top = first[0].style.property().value.get_if<TopEdge>();
    const BottomEdge* bottom = first[1].style.property().value.get_if<BottomEdge>();
    const bool* overhang = first[2].style.property().value.get_if<bool>();
    ASSERT_TRUE(top && bottom && overhang);
    EXPECT_TRUE(*top == TopEdge::of_metric(TopEdgeMetric::Bounds));
    EXPECT_TRUE(*bottom == BottomEdge::of_metric(BottomEdgeMetric::Bounds));
    EXPECT_FALSE(*overhang);
}

TEST(MathFrac, SlashSyntaxSetsBothFlagsACallNeither) {
    // The numerator's parentheses are dropped by the slash syntax, so its flag is true. The
    // denominator had none, and its flag is set to false and not left unset.
    const Content slash = content_of("#let r = $(a+b)/c$.body");
    ASSERT_TRUE(content_is<FracElem>(slash));
    EXPECT_EQ(content_fields<FracElem>(slash).num_deparenthesized, std::optional<bool>(true));
    EXPECT_EQ(content_fields<FracElem>(slash).denom_deparenthesized, std::optional<bool>(false));
    EXPECT_FALSE(content_fields<FracElem>(slash).style);

    // The call receives a parenthesised numerator too, but its flags stay unset, since no slash
    // syntax was involved.
    const Content call = content_of("#let r = math.frac($(a+b)$.body, $c$.body)");
    ASSERT_TRUE(content_is<FracElem>(call));
    EXPECT_FALSE(content_fields<FracElem>(call).num_deparenthesized);
    EXPECT_FALSE(content_fields<FracElem>(call).denom_deparenthesized);
    // With nothing set on the element or in the chain, the accessors read false.
    const StyleChain empty;
    EXPECT_FALSE(frac_num_deparenthesized(call, empty));
    EXPECT_FALSE(frac_denom_deparenthesized(call, empty));
    EXPECT_TRUE(frac_num_deparenthesized(slash, empty));

    // An unset flag reads the chain before the default; an own one wins.
    Styles styles;
    // Both rules say true, so a false read through this chain can come only from the element
    // itself.
    styles.push_back(StyleEntry(Property{&FracElem::kElement, kFracNumDeparenthesizedField,
                                         PropertyValue::of(true), Span::detached()}));
    styles.push_back(StyleEntry(Property{&FracElem::kElement, kFracDenomDeparenthesizedField,
                                         PropertyValue::of(true), Span::detached()}));
    const StyleChain chain(styles, nullptr);
    EXPECT_TRUE(frac_num_deparenthesized(call, chain));
    EXPECT_TRUE(frac_denom_deparenthesized(call, chain));
    // The slash form stored an explicit false for the denominator, which hides the true in the
    // chain.
    EXPECT_FALSE(frac_denom_deparenthesized(slash, chain));
}

// Builds fractions that differ in one setting at a time. The denominator flag stays unset
// throughout, so a difference comes from the style or the numerator flag.
TEST(MathFrac, EqualityIgnoresTheFlagsTheHashDoesNot) {
    const auto frac = [](std::optional<FracStyle> style, std::optional<bool> flag) {
        return content_new<FracElem>({.num = text("a"),
                                      .denom = text("b"),
                                      .style = style,
                                      .num_deparenthesized = flag,
                                      .denom_deparenthesized = std::nullopt});
    };
    const Content unset = frac(std::nullopt, std::nullopt);
    const Content vertical = frac(FracStyle::Vertical, std::nullopt);
    // Vertical is also what an unset style resolves to, yet the two differ: equality compares the
    // stored state, not the resolved one.
    EXPECT_FALSE(content_eq(unset, vertical));
    EXPECT_NE(hash_of(unset), hash_of(vertical));

    const Content flag_false = frac(std::nullopt, false);
    const Content flag_true = frac(std::nullopt, true);
    // Unset, false and true compare equal but hash apart, so differing hashes do not prove that
    // two fractions are unequal.
    EXPECT_TRUE(content_eq(unset, flag_false));
    EXPECT_TRUE(content_eq(flag_false, flag_true));
    EXPECT_NE(hash_of(flag_false), hash_of(flag_true));
    EXPECT_NE(hash_of(unset), hash_of(flag_false));
}

TEST(MathFrac, StyleIsABoxedProperty) {
    Styles styles;
    // Field id 2 is the style, the third entry in the fraction's field table.
    styles.push_back(StyleEntry(Property{&FracElem::kElement, 2, PropertyValue::of(FracStyle::Skewed), Span::detached()}));
    DebugFormatter f;
    debug_styles(styles, f);
    EXPECT_EQ(f.text(), "Styles [Set(frac.style: Skewed)]");
    const StyleChain chain(styles, nullptr);
    // Reading from the chain gives the rule's value as its user-facing string; the empty chain
    // below gives the default.
    EXPECT_EQ(repr_of(FracElem::kElement.fields[2].get_from_styles(chain)), "\"skewed\"");
    EXPECT_EQ(repr_of(FracElem::kElement.fields[2].get_from_styles(StyleChain())), "\"vertical\"");
}

// Mixes positional and named arguments, so that removing the first kind must close gaps without
// disturbing the second.
TEST(MathArgs, TakeAllPositionalValuesKeepsNamedOnesAndCopiesASharedList) {
    Args args;
    args.items.push_back(arg_positional(Value::integer(1)));
    args.items.push_back(arg_named("x", Value::integer(2)));
    args.items.push_back(arg_positional(Value(Str("a"))));
    args.items.push_back(arg_named("y", Value::integer(3)));
    // The copy shares its item list with args, so taking values has to detach args first. The
    // checks on other at the end would see a change made in place.
    const Args other = args;

    const std::vector<Spanned<Value>> taken = take_all_positional_values(args);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(repr_value(taken[0].value).to_string(), "1");
    EXPECT_EQ(repr_value(taken[1].value).to_string(), "\"a\"");
    ASSERT_EQ(args.items.size(), 2u);
    // The named arguments keep their relative order once the values between them are gone.
    EXPECT_EQ(args.items[0].name->view(), "x");
    EXPECT_EQ(args.items[1].name->view(), "y");
    EXPECT_EQ(other.items.size(), 4u);
    EXPECT_FALSE(other.items[0].is_named());

    // With no positional argument the result is empty and the named one stays in place.
    Args none;
    none.items.push_back(arg_named("x", Value::integer(2)));
    EXPECT_TRUE(take_all_positional_values(none).empty());
    EXPECT_EQ(none.items.size(), 1u);
}

TEST(MathDebug, ContentListPlainAndPretty) {
    ContentList list;
    list.push_back(text("1"));
    list.push_back(text("2"));
    // Element texts are taken from the formatter itself, so the test fixes the list's brackets,
    // commas and indentation without repeating how text prints. The pretty form puts one item on a
    // line and ends with a trailing comma.
    const std::string one = debug_text(text("1"));
    const std::string two = debug_text(text("2"));
    DebugFormatter plain;
    content_list_debug_fmt(list, plain);
    EXPECT_EQ(plain.text(), "[" + one + ", " + two + "]");
    DebugFormatter pretty(true);
    content_list_debug_fmt(list, pretty);
    EXPECT_EQ(pretty.text(), "[\n    " + one + ",\n    " + two + ",\n]");
    DebugFormatter empty;
    content_list_debug_fmt(ContentList(), empty);
    EXPECT_EQ(empty.text(), "[]");
}

// sqrt leaves the index unset, which reads as none but is not the same as an index explicitly set
// to none.
TEST(MathRoot, SqrtIsARootWithoutIndex) {
    const Content sqrt = content_of("#let r = math.sqrt([x])");
    ASSERT_TRUE(content_is<RootElem>(sqrt));
    EXPECT_FALSE(content_fields<RootElem>(sqrt).index);
    // The pair of checks differs in the index alone: nullopt is unset, while an empty inner
    // optional is a set none.
    EXPECT_TRUE(content_eq(sqrt, content_new<RootElem>({std::nullopt, text("x")})));
    EXPECT_FALSE(content_eq(sqrt, content_new<RootElem>({std::optional<Content>(), text("x")})));
    // Content made by evaluating a call carries a source position.
    EXPECT_FALSE(sqrt.span().is_detached());
    const ElementField& index = RootElem::kElement.fields[0];
    // Reading with styles resolves the default and gives none; get reports what the element itself
    // stores, which is nothing.
    EXPECT_EQ(repr_of(index.get_with_styles(sqrt, StyleChain())), "none");
    EXPECT_FALSE(index.get(sqrt));
    EXPECT_EQ(math_sqrt_native().title, "Square Root");

    // The index's set state, then its content, then the radicand.
    const Content none_index = content_new<RootElem>({std::optional<Content>(), text("x")});
    EXPECT_NE(hash_of(sqrt), hash_of(none_index));
    EXPECT_NE(hash_of(none_index), hash_of(content_new<RootElem>({std::optional<Content>(text("3")), text("x")})));
}

// Follows one field through its three states: unset takes the rule's value, while an explicit none
// hides it, both when read and when materialised.
TEST(MathFields, ThreeStateReadsAndMaterializes) {
    Styles styles;
    // The property stores an optional content, not a bare one, because the rule itself may say
    // none.
    styles.push_back(StyleEntry(Property{&AttachElem::kElement, 5, PropertyValue::of(std::optional<Content>(text("n"))),
                                         Span::detached()}));
    const StyleChain chain(styles, nullptr);
    const ElementField& tr = AttachElem::kElement.fields[5];
    // Guards the literal index 5: if the fields were reordered, the test stops here and does not
    // go on with the wrong one.
    ASSERT_EQ(tr.name, "tr");
    // The initialisers follow the field order base, t, b, tl, bl, tr, br, so the sixth is tr.
    // Plain braces leave a field unset; an empty inner optional sets it to none.
    Content unset = content_new<AttachElem>({text("x"), {}, {}, {}, {}, {}, {}});
    Content none = content_new<AttachElem>({text("x"), {}, {}, {}, {}, std::optional<Content>(), {}});
    EXPECT_EQ(repr_of(tr.get_with_styles(unset, chain)), "[n]");
    EXPECT_EQ(repr_of(tr.get_with_styles(none, chain)), "none");
    EXPECT_FALSE(content_eq(unset, none));
    // Writes the resolved value into an unset field and leaves one that is already set alone.
    tr.materialize(unset, chain);
    tr.materialize(none, chain);
    EXPECT_EQ(repr_of(content_fields<AttachElem>(unset).tr), "[n]");
    EXPECT_EQ(repr_of(content_fields<AttachElem>(none).tr), "none");
    // Just tr was materialised, so its neighbours keep their unset state.
    EXPECT_EQ(repr_of(content_fields<AttachElem>(none).t), "<unset>");
}

TEST(MathScopeOperators, FortyTwoInOrderElevenWithLimits) {
    // Listed in scope order, which is not alphabetical: lcm comes before hom. The comparison below
    // is by position, so adding or moving an operator means updating this list.
    const char* const names[] = {"arccos", "arcsin", "arctan", "arg", "cos",    "cosh",   "cot", "coth", "csc",
                                 "csch",   "ctg",    "deg",    "det", "dim",    "exp",    "gcd", "lcm",  "hom",
                                 "id",     "im",     "inf",    "ker", "lg",     "lim",    "liminf", "limsup", "ln",
                                 "log",    "max",    "min",    "mod", "Pr",     "sec",    "sech", "sin", "sinc",
                                 "sinh",   "sup",    "tan",    "tanh", "tg",    "tr"};
    const std::set<std::string> with_limits = {"det", "gcd", "inf", "lcm", "lim", "liminf",
                                               "limsup", "max", "min", "Pr", "sup"};
    std::vector<std::string> ops;
    std::size_t limits = 0;
    // The math scope holds more than operators, so entries that are not content, or are another
    // element, are passed over.
    for (const auto& entry : library()->math.body().scope) {
        if (!entry.value.value.is(ValueKind::Content) || !content_is<OpElem>(entry.value.value.content())) continue;
        ops.push_back(entry.key.to_string());
        const OpElem::Fields& op = content_fields<OpElem>(entry.value.value.content());
        // The setting must be stored explicitly, even when false; the assertion also protects the
        // dereference that follows.
        ASSERT_TRUE(op.limits) << ops.back();
        EXPECT_EQ(*op.limits, with_limits.count(ops.back()) == 1) << ops.back();
        if (*op.limits) ++limits;
    }
    EXPECT_EQ(ops, std::vector<std::string>(std::begin(names), std::end(names)));
    // Counted separately so that a name in with_limits that matches no operator leaves the total
    // short.
    EXPECT_EQ(limits, 11u);
}

TEST(MathFields, LookupByName) {
    // Names are listed in field id order. That order matters beyond this test: style properties
    // address fields by number, as with the fraction's style at 2 and tr at 5.
    const struct {
        const Element* elem;
        std::vector<std::string_view> names;
    } rows[] = {
        {&FracElem::kElement, {"num", "denom", "style"}},
        {&BinomElem::kElement, {"upper", "lower"}},
        {&RootElem::kElement, {"index", "radicand"}},
        {&AttachElem::kElement, {"base", "t", "b", "tl", "bl", "tr", "br"}},
        {&ScriptsElem::kElement, {"body"}},
        {&LimitsElem::kElement, {"body", "inline"}},
        {&OpElem::kElement, {"text", "limits"}},
        {&MidElem::kElement, {"body"}},
        {&StretchElem::kElement, {"body", "size"}},
        {&PrimesElem::kElement, {"count"}},
        {&UnderbraceElem::kElement, {"body", "annotation"}},
        {&OvershellElem::kElement, {"body", "annotation"}},
        {&MathUnderlineElem::kElement, {"body"}},
    };
    for (const auto& row : rows) {
        // Checked first because the loop indexes fields by the expected names. For the fraction it
        // also shows that the two flags are not in the table.
        ASSERT_EQ(row.elem->fields.size(), row.names.size()) << row.elem->name;
        for (std::size_t i = 0; i < row.names.size(); ++i) {
            EXPECT_EQ(row.elem->fields[i].name, row.names[i]) << row.elem->name;
            EXPECT_EQ(row.elem->field_id(row.names[i]), std::optional<uint8_t>(i)) << row.elem->name;
        }
        // A label is not a field of these elements, so looking it up by name finds nothing.
        EXPECT_FALSE(row.elem->field_id("label")) << row.elem->name;
        EXPECT_TRUE(element_can(*row.elem, capability_id<MathOnly>())) << row.elem->name;
    }
    // What each kind of field reports it accepts, as a cast failure of an
    // integer names it.
    const struct {
        // A reference into the element's static descriptor, so the rows copy no field.
        const ElementField& field;
        const char* accepts;
    } inputs[] = {
        {FracElem::kElement.fields[2], "\"vertical\", \"skewed\", or \"horizontal\""},
        {RootElem::kElement.fields[0], "content or none"},
        {AttachElem::kElement.fields[1], "content or none"},
        {UnderbraceElem::kElement.fields[1], "content or none"},
        {LimitsElem::kElement.fields[1], "boolean"},
        {StretchElem::kElement.fields[1], "relative length"},
        {BinomElem::kElement.fields[0], "content"},
    };
    for (const auto& row : inputs) {
        const std::string message = cast_info_error(row.field.input(), Value(Str("s"))).front().to_string();
        // Cuts the message before the part about the given value, so "expected boolean, found
        // string" is compared as "expected boolean". If that part is absent, find returns npos and
        // substr keeps the whole message.
        EXPECT_EQ(message.substr(0, message.find(", found")), std::string("expected ") + row.accepts)
            << row.field.qualified_name;
    }
    EXPECT_EQ(cast_info_error(PrimesElem::kElement.fields[0].input(), Value(Str("s"))).front().to_string(),
              "expected integer, found string");
    // Neither spelling reaches the internal flag, so it cannot be looked up by name.
    EXPECT_FALSE(FracElem::kElement.field_id("num_deparenthesized"));
    EXPECT_FALSE(FracElem::kElement.field_id("num-deparenthesized"));
}

// Compares whole strings, so a field that is missing, renamed or out of order fails its row.
TEST(MathDebug, EveryFieldWithUnsetOnesAsNone) {
    // The nested text is taken from the formatter, so the rows do not depend on how a text element
    // prints.
    const std::string x = debug_text(text("x"));
    ContentList lower;
    lower.push_back(text("x"));
    // The number of wrappers tells the states apart: an unset index prints None, one set to none
    // prints Some(None), and a set t prints Some(Some(...)). The names are the printed ones, which
    // can differ from the C++ type: MathOverlineElem prints as OverlineElem.
    const struct {
        Content content;
        std::string expected;
    } rows[] = {
        {content_new<FracElem>({text("x"), text("x"), std::nullopt, true, std::nullopt}),
         "FracElem { num: " + x + ", denom: " + x +
             ", style: None, num_deparenthesized: Some(true), denom_deparenthesized: None }"},
        {content_new<FracElem>({text("x"), text("x"), FracStyle::Skewed, std::nullopt, std::nullopt}),
         "FracElem { num: " + x + ", denom: " + x +
             ", style: Some(Skewed), num_deparenthesized: None, denom_deparenthesized: None }"},
        {content_new<BinomElem>({text("x"), lower}), "BinomElem { upper: " + x + ", lower: [" + x + "] }"},
        {content_new<RootElem>({std::nullopt, text("x")}), "RootElem { index: None, radicand: " + x + " }"},
        {content_new<RootElem>({std::optional<Content>(), text("x")}),
         "RootElem { index: Some(None), radicand: " + x + " }"},
        {content_new<AttachElem>({text("x"), std::optional<Content>(text("x")), {}, {}, {}, {}, {}}),
         "AttachElem { base: " + x + ", t: Some(Some(" + x + ")), b: None, tl: None, bl: None, tr: None, br: None }"},
        {content_new<ScriptsElem>({text("x")}), "ScriptsElem { body: " + x + " }"},
        {content_new<LimitsElem>({text("x"), std::nullopt}), "LimitsElem { body: " + x + ", inline: None }"},
        {content_new<OpElem>({text("x"), false}), "OpElem { text: " + x + ", limits: Some(false) }"},
        {content_new<MidElem>({text("x")}), "MidElem { body: " + x + " }"},
        {content_new<StretchElem>({text("x"), std::nullopt}), "StretchElem { body: " + x + ", size: None }"},
        {content_new<PrimesElem>({2}), "PrimesElem { count: 2 }"},
        {content_new<UnderparenElem>({text("x"), std::nullopt}),
         "UnderparenElem { body: " + x + ", annotation: None }"},
        {content_new<MathOverlineElem>({text("x")}), "OverlineElem { body: " + x + " }"},
        {content_new<AccentElem>({text("x"), Accent{0x302}, std::nullopt, false}),
         "AccentElem { base: " + x + ", accent: Accent('\u0302'), size: None, dotless: Some(false) }"},
        {content_new<CancelElem>({text("x"), std::nullopt, true, std::nullopt, CancelAngleSetting::auto_(), std::nullopt}),
         "CancelElem { body: " + x + ", length: None, inverted: Some(true), cross: None, angle: Some(Auto), stroke: None }"},
    };
    // Uses the plain form, so the expected text has no line breaks.
    for (const auto& row : rows) EXPECT_EQ(debug_text(row.content), row.expected);
}

// The set state of `size` and `dotless` takes part in the hash: an unset
// field and one set to its default are different elements.
TEST(MathAccent, HashSeesTheSetStates) {
    // Three accents with the same base: one fully unset, one with explicit size and dotless, one
    // with another accent character.
    const Content unset = content_new<AccentElem>({text("x"), Accent{0x302}, std::nullopt, std::nullopt});
    const Content set = content_new<AccentElem>({text("x"), Accent{0x302}, Rel{Ratio::one(), {}}, true});
    const Content other = content_new<AccentElem>({text("x"), Accent{0x303}, std::nullopt, std::nullopt});
    EXPECT_NE(hash_of(unset), hash_of(set));
    EXPECT_NE(hash_of(unset), hash_of(other));
    // The counterpart of the inequalities above: building the same element again gives the same
    // hash, so the differences come from content and not from identity.
    EXPECT_EQ(hash_of(unset), hash_of(content_new<AccentElem>({text("x"), Accent{0x302}, std::nullopt, std::nullopt})));
}

// The stroke folds part by part: the own stroke over the set rules over a
// thickness of 0.05em; materialising leaves an own partial stroke partial.
TEST(MathCancel, StrokeFoldsOverSetRulesAndTheDefault) {
    // A colour alone makes a partial stroke: its paint is set and the other parts are left for
    // folding.
    const Content blue = content_of("#let r = math.cancel([x], stroke: blue)");
    ASSERT_TRUE(content_is<CancelElem>(blue));
    testing::TestEngine t;
    // A bare length given as the stroke sets its thickness, so this rule and the blue stroke fill
    // different parts.
    Args args = testing::args_of({arg_named("stroke", Value(Length{Abs::pt(1.0), {}}))});
    const Styles styles = CancelElem::kElement.set(t.engine, args).value();
    const StyleChain chain(styles, nullptr);
    const Paint blue_paint = *content_fields<CancelElem>(blue).stroke->paint;

    // The same element is read twice. Without a rule its thickness comes from the default, 0.05em;
    // under the rule it is 1pt. The paint is blue in both.
    const struct {
        const char* name;
        const StyleChain* chain;
        Length thickness;
    } rows[] = {
        {"colour alone", nullptr, Length{Abs::zero(), Em::of(0.05)}},
        {"under a thickness rule", &chain, Length{Abs::pt(1.0), {}}},
    };
    const ElementField& field = CancelElem::kElement.fields[kCancelStrokeField];
    for (const auto& row : rows) {
        const StyleChain in = row.chain ? *row.chain : StyleChain();
        const Stroke read = cancel_stroke_in(blue, in);
        EXPECT_TRUE(read.paint && *read.paint == blue_paint) << row.name;
        EXPECT_EQ(read.thickness, std::optional<Length>(row.thickness)) << row.name;
        // Folding fills the thickness and invents nothing else: parts set by no level stay unset.
        EXPECT_FALSE(read.cap || read.join || read.dash || read.miter_limit) << row.name;
        // Field access reads the same fold.
        const std::optional<Value> value = field.get_with_styles(blue, in);
        ASSERT_TRUE(value && stroke_of(*value)) << row.name;
        EXPECT_EQ(*stroke_of(*value), read) << row.name;
    }
    // A set rule alone, and nothing at all.
    const Content plain = content_of("#let r = math.cancel([x])");
    // With no stroke of its own, the element takes the rule's thickness; with no rule either, the
    // result is the default stroke itself.
    EXPECT_EQ(cancel_stroke_in(plain, chain).thickness, std::optional<Length>(Length{Abs::pt(1.0), {}}));
    EXPECT_EQ(cancel_stroke_in(plain, StyleChain()), cancel_default_stroke());

    // Works on a copy so that the original can show, further down, that materialising did not
    // write through to it.
    Content materialized = blue;
    for (const ElementField& f : CancelElem::kElement.fields) f.materialize(materialized, chain);
    const CancelElem::Fields& m = content_fields<CancelElem>(materialized);
    ASSERT_TRUE(m.stroke);
    // The 1pt rule is in force, yet it is not folded into the stored stroke. The thickness
    // therefore still has to be resolved when the stroke is read.
    EXPECT_TRUE(m.stroke->paint && !m.stroke->thickness);
    EXPECT_EQ(m.length, std::optional<Rel>(cancel_default_length()));
    EXPECT_EQ(m.inverted, std::optional<bool>(false));
    EXPECT_EQ(m.angle, std::optional<CancelAngleSetting>(CancelAngleSetting::auto_()));
    EXPECT_FALSE(content_fields<CancelElem>(blue).length);
    Content unstroked = plain;
    // An unset stroke behaves differently from a partial one: it receives the complete folded
    // result.
    CancelElem::kElement.fields[kCancelStrokeField].materialize(unstroked, chain);
    EXPECT_EQ(content_fields<CancelElem>(unstroked).stroke, std::optional<Stroke>(cancel_stroke_in(plain, chain)));
}

// An own value, auto included, hides the set rules; an unset field reads
// the innermost rule.
TEST(MathCancel, OwnValuesHideSetRules) {
    testing::TestEngine t;
    // Each value differs from what the element below sets itself, so the checks can tell which of
    // the two was read.
    Args args = testing::args_of({arg_named("length", Value(Rel{Ratio::of(0.5), {}})),
                                  arg_named("inverted", Value::boolean(true)), arg_named("cross", Value::boolean(true)),
                                  arg_named("angle", Value(Angle::from_deg(30)))});
    const Styles styles = CancelElem::kElement.set(t.engine, args).value();
    const StyleChain chain(styles, nullptr);
    const Content unset = content_of("#let r = math.cancel([x])");
    EXPECT_EQ(cancel_length_in(unset, chain), (Rel{Ratio::of(0.5), {}}));
    EXPECT_TRUE(cancel_inverted_in(unset, chain) && cancel_cross_in(unset, chain));
    // A plain angle from the rule is stored in the custom form of the setting, which is distinct
    // from auto.
    EXPECT_EQ(cancel_angle_in(unset, chain), CancelAngleSetting::custom(CancelLineAngle{Angle::from_deg(30)}));
    EXPECT_EQ(cancel_length_in(unset, StyleChain()), cancel_default_length());
    EXPECT_TRUE(cancel_angle_in(unset, StyleChain()).is_auto());

    // Explicit false and auto count as own values, so they must not be mistaken for unset fields
    // and replaced by the rule's.
    const Content own = content_of("#let r = math.cancel([x], length: 1pt, inverted: false, cross: false, angle: auto)");
    // An absolute 1pt becomes a relative length with a zero ratio.
    EXPECT_EQ(cancel_length_in(own, chain), (Rel{Ratio::zero(), Length{Abs::pt(1.0), {}}}));
    EXPECT_FALSE(cancel_inverted_in(own, chain) || cancel_cross_in(own, chain));
    EXPECT_TRUE(cancel_angle_in(own, chain).is_auto());
    // Field access must agree with the typed accessors: the own auto is reported as auto, and the
    // unset field shows the rule's 30deg.
    EXPECT_EQ(repr_of(CancelElem::kElement.fields[kCancelAngleField].get_with_styles(own, chain)), "auto");
    EXPECT_EQ(repr_of(CancelElem::kElement.fields[kCancelAngleField].get_with_styles(unset, chain)), "30deg");
}

// What each field reports it accepts, in the field order.
TEST(MathCancel, FieldsReportWhatTheyAccept) {
    // The position in this list is the field id: entry 0 is the body and entry 5 the stroke.
    const char* const expected[] = {
        "expected content, found float",
        "expected relative length, found float",
        "expected boolean, found float",
        "expected boolean, found float",
        "expected angle, function, or auto, found float",
        "expected length, color, gradient, tiling, dictionary, or stroke, found float",
    };
    const std::span<const ElementField> fields = CancelElem::kElement.fields;
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // None of the six fields accepts a float, so one probe value draws a message from each of
        // them.
        EXPECT_EQ(cast_info_error(fields[i].input(), Value::float64(1.5)).front().to_string(), expected[i])
            << fields[i].name;
        // Looking the field up by its name must lead back to its position in the table.
        EXPECT_EQ(CancelElem::kElement.field_id(fields[i].name), std::optional<uint8_t>(i)) << fields[i].name;
    }
}

// The set rule yields its properties in field order, and none at all when
// any argument fails.
TEST(MathCancel, SetRuleInOrderAndWhole) {
    testing::TestEngine t;
    // Given as stroke, angle, cross, length, which is not field order, so the result shows whether
    // the rule follows its table or the call. The inverted setting is omitted and must yield no
    // property.
    Args args = testing::args_of({arg_named("stroke", Value(Length{Abs::pt(1.0), {}})),
                                  arg_named("angle", Value(Angle::from_deg(10))), arg_named("cross", Value::boolean(true)),
                                  arg_named("length", Value(Rel{Ratio::of(0.5), {}}))});
    const SourceResult<Styles> styles = CancelElem::kElement.set(t.engine, args);
    ASSERT_TRUE(styles);
    std::vector<uint8_t> ids;
    for (const StyleEntry& e : *styles) ids.push_back(e.style.property().field_id);
    EXPECT_EQ(ids, (std::vector<uint8_t>{kCancelLengthField, kCancelCrossField, kCancelAngleField, kCancelStrokeField}));
    // The length is valid, but the stroke does not accept auto. The whole rule fails and no
    // partial list comes back.
    Args bad = testing::args_of({arg_named("length", Value(Rel{Ratio::of(0.5), {}})), arg_named("stroke", Value::auto_())});
    EXPECT_FALSE(CancelElem::kElement.set(t.engine, bad));
}

// --- The equation's settings

TEST(EquationSettings, SetRulePushesSupplementThenAlt) {
    testing::TestEngine t;
    // The arguments are given in the reverse of the expected order, so the ids below show that the
    // element's own field order decides.
    Args args = testing::args_of({arg_named("alt", Value(Str("x"))), arg_named("supplement", Value(Str("Eq")))});
    SourceResult<Styles> styles = EquationElem::kElement.set(t.engine, args);
    ASSERT_TRUE(styles);
    ASSERT_EQ(styles->size(), 2u);
    std::vector<uint8_t> ids;
    for (const StyleEntry& e : *styles) {
        // The kind is asserted first because property() is read right after it.
        ASSERT_EQ(e.style.kind(), StyleKind::Property);
        EXPECT_EQ(e.style.property().element, &EquationElem::kElement);
        ids.push_back(e.style.property().field_id);
    }
    EXPECT_EQ(ids, (std::vector<uint8_t>{kEquationSupplementField, kEquationAltField}));
    const StyleChain chain(*styles, nullptr);
    // Each setting is read through the chain and again through an empty one, which shows the
    // defaults: no alt, automatic supplement, no numbering.
    EXPECT_EQ(equation_alt_in(chain), std::optional<Str>(Str("x")));
    EXPECT_EQ(equation_alt_in(StyleChain()), std::nullopt);
    EXPECT_FALSE(equation_supplement_in(chain).is_auto());
    EXPECT_TRUE(equation_supplement_in(StyleChain()).is_auto());
    EXPECT_EQ(equation_numbering_in(StyleChain()), std::nullopt);
}

TEST(EquationSettings, SupplementGlueHashesEachKindApart) {
    testing::TestEngine t;
    const Func f = Func::element(EquationElem::kElement);
    // One setting of each kind: automatic, explicitly none, content and a function.
    const SupplementSetting settings[] = {
        SupplementSetting::auto_(),
        SupplementSetting::custom(std::nullopt),
        SupplementSetting::custom(Supplement(text_content_new(Str("Eq")))),
        SupplementSetting::custom(Supplement(f)),
    };
    std::set<std::pair<uint64_t, uint64_t>> hashes;
    // The hash goes through the boxed property value, the same route a style property takes.
    // Collecting pairs in a set reduces the check to a count: a collision would leave fewer than
    // four.
    for (const SupplementSetting& s : settings) {
        Sip13Hasher128 h;
        PropertyValue::of(s).box().value_hash(h);
        const Hash128 out = h.finish128();
        hashes.insert({out.lo, out.hi});
    }
    EXPECT_EQ(hashes.size(), 4u);
    DebugFormatter d;
    // Auto and an explicit none must also print differently, not just hash apart.
    property_debug(d, settings[0]);
    d.write(" ");
    property_debug(d, settings[1]);
    EXPECT_EQ(d.text(), "Auto Custom(None)");
}

TEST(EquationSettings, EqualityTellsUnsetNoneAndAutoApart) {
    // Compares a single field through its own eq function, so the rest of the element has no
    // bearing on the result.
    const auto eq = [](EquationElem::Fields a, EquationElem::Fields b, uint8_t id) {
        return EquationElem::kElement.fields[id].eq(pack_equation_elem(std::move(a)), pack_equation_elem(std::move(b)));
    };
    const auto with = [](std::optional<SupplementSetting> s, std::optional<std::optional<Str>> alt) {
        return EquationElem::Fields{.supplement = std::move(s), .alt = std::move(alt), .body = text_content_new(Str("x"))};
    };
    const std::optional<SupplementSetting> unset;
    const std::optional<SupplementSetting> automatic = SupplementSetting::auto_();
    const std::optional<SupplementSetting> none = SupplementSetting::custom(std::nullopt);
    // Unset differs from automatic even though an unset supplement resolves to auto, as equality
    // is about what is stored.
    EXPECT_FALSE(eq(with(unset, {}), with(automatic, {}), kEquationSupplementField));
    EXPECT_FALSE(eq(with(unset, {}), with(none, {}), kEquationSupplementField));
    EXPECT_FALSE(eq(with(automatic, {}), with(none, {}), kEquationSupplementField));
    // The positive case, without which an eq that returned false for everything would pass.
    EXPECT_TRUE(eq(with(none, {}), with(none, {}), kEquationSupplementField));
    // The inner optional is empty but the outer one holds it, which makes this a set none and not
    // an unset alt.
    const std::optional<std::optional<Str>> alt_none = std::optional<Str>();
    EXPECT_FALSE(eq(with(unset, {}), with(unset, alt_none), kEquationAltField));
    EXPECT_FALSE(eq(with(unset, alt_none), with(unset, std::optional<Str>(Str("x"))), kEquationAltField));
}

// A newly packed equation has a single owner, no cached hash, no label, no location and a detached
// span; nothing carries over from elsewhere.
TEST(EquationSettings, PackedRecordIsFresh) {
    const Content c = pack_equation_elem({.block = true, .body = text_content_new(Str("x"))});
    EXPECT_TRUE(c.is_unique());
    EXPECT_FALSE(c.header().data_hash.get());
    EXPECT_FALSE(c.header().label_opt());
    EXPECT_FALSE(c.header().location_present);
    EXPECT_TRUE(c.span().is_detached());
}

// Covers the three shapes of the setting: horizontal alone, vertical alone and a pair of both,
// told apart by the H, V and Both wrappers.
TEST(EquationSettings, NumberAlignDebugForms) {
    const auto debug = [](NumberAlign v) {
        DebugFormatter f;
        property_debug(f, v);
        return f.take();
    };
    EXPECT_EQ(debug(OuterHAlignment::Left), "H(Left)");
    EXPECT_EQ(debug(VAlignment::Horizon), "V(Horizon)");
    EXPECT_EQ(debug(std::pair(OuterHAlignment::Start, VAlignment::Top)), "Both(Start, Top)");
}

} // namespace
} // namespace glyve::math_elems_test

namespace glyve::math_elems_test {
namespace {

// Every ampersand is the evaluator's one alignment point.
TEST(MathAlignPoint, AmpersandsShareOneElement) {
    // Two ampersands in one equation are the smallest case that can show sharing.
    const Content eq = content_of("#let r = $a & b & c$");
    ASSERT_TRUE(content_is<EquationElem>(eq));
    const Content& body = content_fields<EquationElem>(eq).body;
    ASSERT_TRUE(content_is<SequenceElem>(body));
    std::vector<Content> points;
    // The sequence also holds the letters around the ampersands, so the points are picked out by
    // element type.
    for (const Content& child : content_fields<SequenceElem>(body).children) {
        if (content_is<AlignPointElem>(child)) points.push_back(child);
    }
    ASSERT_EQ(points.size(), 2u);
    // Compares the allocation and not the content: alignment points have no fields and are equal
    // anyway, so equality would prove nothing about sharing.
    EXPECT_TRUE(points[0].shares_block_with(points[1]));
    EXPECT_FALSE(points[0].is_unique());
}

// Covers the printed forms of the matrix settings, then equality and the limit of the offset
// range.
TEST(MathMatrix, PairAndAugmentDebugAndEquality) {
    DebugFormatter pair;
    // One side is present and the other missing, so both printed forms appear in a single check.
    property_debug(pair, DelimiterPair{U'[', std::nullopt});
    EXPECT_EQ(pair.text(), "DelimiterPair { open: Some('['), close: None }");
    Augment a;
    a.vline.push_back(2);
    DebugFormatter aug;
    property_debug(aug, OptAugment(a));
    EXPECT_EQ(aug.text(), "Augment { hline: AugmentOffsets([]), vline: AugmentOffsets([2]), stroke: Auto }");
    // The copy starts equal, so the inequality that follows comes from the stroke alone.
    Augment b = a;
    EXPECT_TRUE(a == b);
    // An empty custom stroke still differs from auto, although it sets none of its parts.
    b.stroke = Smart<Stroke>::custom(Stroke{});
    EXPECT_FALSE(a == b);
    // The smallest offset is stored as given.
    const HintedResult<AugmentOffsets> low = augment_offsets_from_value(Value::integer(INT64_MIN));
    ASSERT_TRUE(low);
    // INT64_MIN has no positive counterpart in 64 bits, so it would not survive being stored as a
    // magnitude.
    EXPECT_EQ((*low)[0], INT64_MIN);
}

// A few long rows among many short ones must not make the padding build
// billions of empty cells: the size is checked before anything is padded.
TEST(MathMatrix, RowsOverTheItemCapFailBeforePadding) {
    glyve::testing::TestEngine t;
    Array row;
    // 3000 rows of 3000 items make 9,000,000 cells, just over the cap of 8,388,608. The rows have
    // equal length, so the count is exceeded even though no padding is needed.
    for (int64_t i = 0; i < 3000; ++i) row.push_back(Value::integer(i));
    // One array value is passed for all the rows, so building the arguments does not itself need
    // nine million items.
    const Value shared = Value::from_array(std::move(row));
    Args args;
    args.span = Span::detached();
    for (int i = 0; i < 3000; ++i) args.items.push_back(arg_positional(shared));
    // Counting starts once the arguments exist, so only allocations made from the call onwards are
    // measured.
    const glyve::testing::AllocationCount count;
    const SourceResult<Value> out = func_call(Func::element(MatElem::kElement), t.engine, t.context(), args);
    // A limit of 100 for 3000 rows rules out even one allocation per row, so the size check has to
    // come before any row is built.
    EXPECT_LT(count.since(), 100u);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().front().message.view(), "matrix would exceed the size limit of 8388608 items");
}

} // namespace
} // namespace glyve::math_elems_test
