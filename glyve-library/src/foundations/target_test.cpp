// Export targets: the strict cast, the current target of a chain, and the
// hidden element's operations and field accessors.
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

namespace glyve {
namespace {

using testing::args_of;
using testing::only_error;

// The element's single field, whose id is also 0.
const ElementField& field() { return TargetElem::kElement.fields[0]; }

// Builds the property the set rule would make, but directly and with a detached span, so the chain
// tests do not depend on argument parsing.
Styles target_styles(Target t) {
    Styles out;
    out.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(t), Span::detached()}));
    return out;
}

std::string debug_of(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

Content elem_with(std::optional<Target> t) {
    TargetElem::Fields fields;
    fields.set(t);
    return content_new<TargetElem>(fields);
}

// Each row gives a value with either the target it casts to or the exact error. The symbol "html"
// has the right text but the wrong kind, so its message ends in ", found symbol"; "HTML" is a
// string and gets no such ending.
TEST(Target, CastTakesOnlyTheLowerCaseStrings) {
    // A string of the wrong text has the accepted type: the message names
    // only the accepted values.
    const std::string expected = "expected \"paged\", \"html\", or \"bundle\"";
    struct Row {
        Value given;
        std::optional<Target> target;
        std::string error;
    };
    const Row rows[] = {
        {test::s("paged"), Target::Paged, ""},
        {test::s("html"), Target::Html, ""},
        {test::s("bundle"), Target::Bundle, ""},
        {test::s("Paged"), std::nullopt, expected},
        {test::s("HTML"), std::nullopt, expected},
        {Value(Symbol::single("html")), std::nullopt, expected + ", found symbol"},
        {test::i(0), std::nullopt, expected + ", found integer"},
    };
    for (const Row& row : rows) {
        // `castable` must give the same verdict as the cast itself, for accepted and refused
        // values alike.
        EXPECT_EQ(Cast<Target>::castable(row.given), row.target.has_value()) << row.error;
        HintedResult<Target> r = Cast<Target>::from_value(row.given);
        if (row.target) {
            ASSERT_TRUE(r) << row.error;
            EXPECT_EQ(*r, *row.target);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error()[0].view(), row.error);
        }
    }
    for (Target t : {Target::Paged, Target::Html, Target::Bundle}) {
        EXPECT_EQ(*Cast<Target>::from_value(target_into_value(t)), t) << "the text form casts back";
    }
}

// The empty list in the middle link must not hide the html set outside it. The innermost link then
// sets paged explicitly, which shows that a set paged beats an outer html and is more than the
// fallback.
TEST(Target, CurrentTargetOfAChain) {
    const Styles outer_html = target_styles(Target::Html);
    const Styles inner_paged = target_styles(Target::Paged);
    const Styles empty;
    const StyleChain outer(outer_html, nullptr);
    const StyleChain gap = outer.chain(empty);
    const StyleChain inner = gap.chain(inner_paged);
    EXPECT_EQ(target_of_styles(StyleChain()), Target::Paged) << "nothing set";
    EXPECT_EQ(target_of_styles(gap), Target::Html);
    EXPECT_EQ(target_of_styles(inner), Target::Paged) << "the inner list wins";
}

TEST(Target, DebugFormsAndStyleEntries) {
    EXPECT_EQ(debug_of(elem_with(std::nullopt)), "TargetElem { target: None }");
    EXPECT_EQ(debug_of(elem_with(Target::Html)), "TargetElem { target: Some(Html) }");
    DebugFormatter f;
    debug_styles(target_styles(Target::Bundle), f);
    // A style entry prints as element name, dot, field name; both names are "target" here.
    EXPECT_NE(f.text().find("target.target: Bundle"), std::string::npos) << f.text();
    // The property hashes its type and byte: equal targets hash alike.
    EXPECT_EQ(style_hash(target_styles(Target::Html)[0].style), style_hash(target_styles(Target::Html)[0].style));
    EXPECT_NE(style_hash(target_styles(Target::Html)[0].style), style_hash(target_styles(Target::Paged)[0].style));
}

// Goes through the element's own function pointers. Two targets are given, bundle and then html:
// one property results, holding html, and the argument list ends up empty, so the overridden
// bundle was consumed too.
TEST(Target, ConstructAndSetTakeTheLastNamedTarget) {
    testing::TestEngine t;
    const Span list = span_from_range(*FileId::from_raw(1), 100, 200);
    const Span bad = span_from_range(*FileId::from_raw(1), 7, 8);

    Args args = args_of({arg_named("target", test::s("bundle"), Span::detached()),
                         arg_named("target", test::s("html"), Span::detached())},
                        list);
    SourceResult<Styles> set = TargetElem::kElement.set(t.engine, args);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->size(), 1u);
    EXPECT_TRUE(args.items.empty());
    const StyleChain chain(*set, nullptr);
    EXPECT_EQ(target_of_styles(chain), Target::Html);

    // With no arguments the set rule succeeds with an empty list and the constructor with an unset
    // field. The list can serve all three calls because there is nothing in it to take.
    Args none = args_of({}, list);
    ASSERT_TRUE(TargetElem::kElement.set(t.engine, none));
    EXPECT_TRUE(TargetElem::kElement.set(t.engine, none)->empty());
    SourceResult<Content> unset = TargetElem::kElement.construct(t.engine, none);
    ASSERT_TRUE(unset);
    EXPECT_FALSE(field().has(*unset));

    // The error must point at the argument's own span, 7 to 8, and not at that of the list, 100 to
    // 200.
    Args wrong = args_of({arg_named("target", test::s("Paged"), bad)}, list);
    SourceResult<Content> failed = TargetElem::kElement.construct(t.engine, wrong);
    EXPECT_EQ(only_error(failed), "expected \"paged\", \"html\", or \"bundle\"");
    EXPECT_EQ(failed.error()[0].span, bad);
}

// Compares the accessors on an unset element and one holding bundle, under an html chain and an
// empty one. `get` shows only what is stored, while the style readers fall back to the chain and
// then to paged.
TEST(Target, FieldAccessors) {
    EXPECT_EQ(TargetElem::kElement.field_id("target"), std::optional<uint8_t>(0));
    EXPECT_EQ(TargetElem::kElement.field_id("body"), std::nullopt);
    EXPECT_TRUE(field().settable);
    EXPECT_FALSE(field().positional || field().required || field().synthesized);
    EXPECT_EQ(field().default_value().str().view(), "paged");

    const Styles html = target_styles(Target::Html);
    const StyleChain chain(html, nullptr);
    const Content unset = elem_with(std::nullopt);
    const Content bundle = elem_with(Target::Bundle);
    EXPECT_EQ(field().get(unset), std::nullopt);
    EXPECT_EQ(field().get(bundle)->str().view(), "bundle");
    EXPECT_EQ(field().get_with_styles(unset, chain)->str().view(), "html");
    EXPECT_EQ(field().get_with_styles(bundle, chain)->str().view(), "bundle");
    EXPECT_EQ(field().get_with_styles(unset, StyleChain())->str().view(), "paged");
    EXPECT_EQ(field().get_from_styles(chain)->str().view(), "html");
    EXPECT_FALSE(field().eq(unset, bundle));
    EXPECT_TRUE(field().eq(bundle, elem_with(Target::Bundle)));
    // Unset and stored paged read alike without styles, yet their hashes must differ, since the
    // field comparison tells them apart too.
    EXPECT_NE(TargetElem::kElement.hash(unset), TargetElem::kElement.hash(elem_with(Target::Paged)));

    // Materialising writes a copy of a shared element, never the original.
    Content shared = unset;
    field().materialize(shared, chain);
    EXPECT_EQ(field().get(shared)->str().view(), "html");
    EXPECT_FALSE(field().has(unset));
    // The element already holds bundle, so materialising under the html chain must leave it alone.
    Content set_already = bundle;
    field().materialize(set_already, chain);
    EXPECT_EQ(field().get(set_already)->str().view(), "bundle");

    const Content copy = TargetElem::kElement.clone(bundle);
    EXPECT_TRUE(field().eq(copy, bundle));
}

} // namespace
} // namespace glyve
