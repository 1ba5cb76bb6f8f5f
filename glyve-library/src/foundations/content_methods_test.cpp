// The content type's methods and the field-access messages.
#include "glyve-library/src/foundations/content_methods.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

namespace glyve {

// A small element: a required body and an optional note.
#define GLYVE_NOTED_FIELDS(F)                                                                      \
    F(NotedElem, body, Str, kFieldPositional | kFieldRequired, "The body.")                         \
    F(NotedElem, note, std::optional<Str>, kFieldSettable, "A note.")

struct NotedElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_NOTED_FIELDS)
    static const Element kElement;
};

GLYVE_ELEMENT_IMPL(NotedElem, GLYVE_NOTED_FIELDS)
constinit const Element NotedElem::kElement = element_descriptor<NotedElem>({.name = "noted", .type_name = "NotedElem"});

namespace {

using testing::args_of;
using testing::only_error;

// The body is "b" in every case. Passing no note leaves that field unset, which is how the tests
// reach the "not known at this point" message; the label is attached after construction because it
// is not a field.
Content noted(std::optional<std::string_view> note, std::optional<std::string_view> label = std::nullopt) {
    Content c = content_new<NotedElem>(
        {.body = Str("b"), .note = note ? std::optional<Str>(Str(*note)) : std::optional<Str>()});
    if (label) content_set_label(c, Label::intern(*label));
    return c;
}

// Calls a content method with the receiver and the given arguments; the
// result's repr, or the error's message.
std::string call(std::string_view method, Value self, std::initializer_list<Arg> rest = {}) {
    testing::TestEngine t;
    // Finds the method through the type's scope and not by its wrapper, so the lookup also proves
    // that it is registered.
    const Binding* b = type_scope(value_kind_type(ValueKind::Content)).get(method);
    if (!b) return "<no method>";
    Args args = args_of(rest);
    // The receiver goes in front because the wrappers read `self` as the first positional
    // argument; placed last, the field name would be taken for it.
    args.items.insert(0, arg_positional(std::move(self)));
    SourceResult<Value> r = t.call(b->value.func(), std::move(args));
    if (!r) return "error: " + only_error(r);
    return repr_value(*r).to_string();
}

TEST(ContentMethods, WithAndWithoutLabel) {
    const Content labelled = noted("n", "intro");
    const Content bare = noted(std::nullopt);
    // Results are compared as reprs, so a string comes back with its quotes: the field `body`
    // reads "b" in quotes, while the default 1 reads as a bare 1.
    const struct {
        std::string method;
        Content self;
        std::vector<Arg> rest;
        std::string want;
    } rows[] = {
        {"has", labelled, {arg_positional(test::s("label"))}, "true"},
        {"at", labelled, {arg_positional(test::s("label"))}, "<intro>"},
        {"fields", labelled, {}, "(body: \"b\", note: \"n\", label: <intro>)"},
        {"has", bare, {arg_positional(test::s("label"))}, "false"},
        {"at", bare, {arg_positional(test::s("label"))},
         "error: noted does not have field \"label\" and no default was specified"},
        {"at", bare, {arg_positional(test::s("nosuch")), arg_named("default", test::i(1))}, "1"},
        {"at", bare, {arg_positional(test::s("nosuch"))},
         "error: noted does not have field \"nosuch\" and no default was specified"},
        // Defined by the element but not held by this content.
        {"has", bare, {arg_positional(test::s("note"))}, "false"},
        {"fields", bare, {}, "(body: \"b\")"},
        {"at", bare, {arg_positional(test::s("note"))},
         "error: field \"note\" in noted is not known at this point and no default was specified"},
        {"at", bare, {arg_positional(test::s("body")), arg_named("default", test::i(1))}, "\"b\""},
        {"location", bare, {}, "none"},
        {"has", bare, {}, "error: missing argument: field"},
        {"func", bare, {arg_positional(test::i(1))}, "error: unexpected argument"},
    };
    for (const auto& row : rows) {
        testing::TestEngine t;
        const Binding* b = type_scope(value_kind_type(ValueKind::Content)).get(row.method);
        // Stops the test here, because `b` is dereferenced a few lines on.
        ASSERT_TRUE(b) << row.method;
        Args args;
        args.items.push_back(arg_positional(Value(row.self)));
        for (const Arg& a : row.rest) args.items.push_back(a);
        SourceResult<Value> r = t.call(b->value.func(), std::move(args));
        EXPECT_EQ(r ? repr_value(*r).to_string() : "error: " + only_error(r), row.want) << row.method;
    }
    // `self` is taken before `field`, so a receiver of the wrong type fails on its own kind and
    // the field name is not reached.
    EXPECT_EQ(call("has", test::i(1), {arg_positional(test::s("x"))}), "error: expected content, found integer");
}

// Covers what the table above cannot show through reprs: the order of the scope, which element
// function comes back, and the numbers inside a location.
TEST(ContentMethods, ScopeOrderFuncAndLocation) {
    std::vector<std::string> names;
    for (const auto& entry : type_scope(value_kind_type(ValueKind::Content))) names.push_back(entry.key.to_string());
    EXPECT_EQ(names, (std::vector<std::string>{"func", "has", "at", "fields", "location"}));

    testing::TestEngine t;
    const Binding* func = type_scope(value_kind_type(ValueKind::Content)).get("func");
    SourceResult<Value> f = t.call(func->value.func(), args_of({arg_positional(Value(noted(std::nullopt)))}));
    ASSERT_TRUE(f);
    // Compares with the function built straight from the descriptor, so a function of another
    // element would not pass.
    EXPECT_TRUE(value_eq(*f, Value(Func::element(NotedElem::kElement))));

    Content placed = noted(std::nullopt);
    // Both header members have to be set: with the flag left at 0 the method answers none,
    // whatever the location holds.
    content_header_mut(placed).location_present = 1;
    content_header_mut(placed).location = Location{1, 2};
    // This repr hides the numbers, so the checks that follow compare the values themselves.
    EXPECT_EQ(call("location", Value(placed)), "location(..)");
    const Binding* loc = type_scope(value_kind_type(ValueKind::Content)).get("location");
    SourceResult<Value> a = t.call(loc->value.func(), args_of({arg_positional(Value(placed))}));
    ASSERT_TRUE(a);
    EXPECT_TRUE(value_eq(*a, location_value(Location{1, 2})));
    // Differs in the second number alone, which shows that the equality just checked looks inside
    // the location.
    EXPECT_FALSE(value_eq(*a, location_value(Location{1, 3})));
}

TEST(FieldMessages, OtherTypes) {
    // The message uses the type's long name, here "integer".
    EXPECT_EQ(type_fields_error(value_kind_type(ValueKind::Int)).view(), "cannot access fields on type integer");
    EXPECT_EQ(missing_field_error(value_kind_type(ValueKind::Relative), "x").view(),
              "relative length does not contain field \"x\"");
    // The quote inside the name comes out with a backslash, so the message still shows where the
    // name ends.
    EXPECT_EQ(content_field_error(false, "heading", "a\"b").view(), "heading does not have field \"a\\\"b\"");
}

TEST(Parbreak, ClonesShareOneBlock) {
    const Content a = parbreak_shared();
    const Content b = parbreak_shared();
    // Two equal but separately built breaks would fail this check; it passes only if both calls
    // copy the same content.
    EXPECT_TRUE(a.shares_block_with(b));
    EXPECT_TRUE(content_is<ParbreakElem>(a));
    EXPECT_EQ(a.elem().name, "parbreak");
}

} // namespace
} // namespace glyve
