#include "glyve-library/src/foundations/selector.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/test_threads.hpp"

namespace glyve {

// Small stand-ins for the document elements, with the capabilities that
// matter to selectors: heading and figure are locatable, box is not, place
// is located but exempt from queries.
#define GLYVE_TEST_HEADING_FIELDS(F)                                                               \
    F(TestHeadingElem, level, std::optional<Str>, kFieldSettable, "The level.")                    \
    F(TestHeadingElem, body, Content, kFieldPositional | kFieldRequired, "The body.")
#define GLYVE_TEST_FIGURE_FIELDS(F) F(TestFigureElem, body, Content, kFieldPositional | kFieldRequired, "The body.")
#define GLYVE_TEST_BOX_FIELDS(F) F(TestBoxElem, body, Content, kFieldPositional | kFieldRequired, "The body.")
#define GLYVE_TEST_PLACE_FIELDS(F) F(TestPlaceElem, body, Content, kFieldPositional | kFieldRequired, "The body.")

struct TestHeadingElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEST_HEADING_FIELDS)
    static const Element kElement;
};
struct TestFigureElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEST_FIGURE_FIELDS)
    static const Element kElement;
};
struct TestBoxElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEST_BOX_FIELDS)
    static const Element kElement;
};
struct TestPlaceElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEST_PLACE_FIELDS)
    static const Element kElement;
};

GLYVE_ELEMENT_IMPL(TestHeadingElem, GLYVE_TEST_HEADING_FIELDS)
GLYVE_ELEMENT_IMPL(TestFigureElem, GLYVE_TEST_FIGURE_FIELDS)
GLYVE_ELEMENT_IMPL(TestBoxElem, GLYVE_TEST_BOX_FIELDS)
GLYVE_ELEMENT_IMPL(TestPlaceElem, GLYVE_TEST_PLACE_FIELDS)

namespace {
const void* locatable(CapabilityId id) {
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}
const void* located_but_exempt(CapabilityId id) {
    return id == capability_id<Locatable>() || id == capability_id<QueryExempt>() ? &kCapabilityMarker : nullptr;
}
} // namespace

constinit const Element TestHeadingElem::kElement = element_descriptor<TestHeadingElem>({
    .name = "heading",
    .title = "Heading",
    .type_name = "TestHeadingElem",
    .capability = &locatable,
});
constinit const Element TestFigureElem::kElement = element_descriptor<TestFigureElem>({
    .name = "figure",
    .title = "Figure",
    .type_name = "TestFigureElem",
    .capability = &locatable,
});
constinit const Element TestBoxElem::kElement = element_descriptor<TestBoxElem>({
    .name = "box",
    .title = "Box",
    .type_name = "TestBoxElem",
});
constinit const Element TestPlaceElem::kElement = element_descriptor<TestPlaceElem>({
    .name = "place",
    .title = "Place",
    .type_name = "TestPlaceElem",
    .capability = &located_but_exempt,
});

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace selector_test {
namespace {

using testing::args_of;
using testing::only_error;
using testing::TestEngine;

const Span kList = span_from_range(*FileId::from_raw(3), 100, 200);
Span at_span(uint32_t start) { return span_from_range(*FileId::from_raw(3), start, start + 1); }

Value heading() { return Value(Func::element(TestHeadingElem::kElement)); }
Value figure() { return Value(Func::element(TestFigureElem::kElement)); }
Value box() { return Value(Func::element(TestBoxElem::kElement)); }
Value place() { return Value(Func::element(TestPlaceElem::kElement)); }
Value label(std::string_view name) { return Value(Label::intern(name)); }
Value regex(std::string_view pattern) {
    return Value(IntrusivePtr<DynObj>(make_counted<RegexObj>(*Regex::compile(pattern))));
}
Value location() { return location_value(Location{1, 2}); }

Selector sel(Value v) {
    HintedResult<Selector> r = selector_from_value(std::move(v));
    EXPECT_TRUE(r) << (r ? "" : r.error()[0].to_string());
    return r ? std::move(r).value() : Selector::label(Label::intern("failed"));
}
std::string error_of(HintedResult<Selector> r) { return r ? "<no error>" : r.error()[0].to_string(); }

const Func& selector_method(std::string_view name) {
    return type_scope(kSelectorType).get(name)->value.func();
}
const Func& where() { return type_scope(value_kind_type(ValueKind::Func)).get("where")->value.func(); }

// Calls a method with `self` and further arguments.
SourceResult<Value> call(TestEngine& t, const Func& f, Value self, std::initializer_list<Arg> more) {
    Args args = args_of({arg_positional(std::move(self), at_span(1))}, kList);
    for (const Arg& a : more) args.items.push_back(a);
    return t.call(f, std::move(args));
}
std::string repr_of(const SourceResult<Value>& r) { return r ? r->dynamic().repr().to_string() : only_error(r); }

TEST(SelectorFromValue, TextsRegexesAndFunctions) {
    EXPECT_EQ(error_of(selector_from_value(Value(""))), "text selector is empty");
    const Selector dotted = sel(Value("a.b"));
    EXPECT_EQ(dotted.kind(), SelectorKind::Regex);
    EXPECT_EQ(dotted.re().pattern().view(), "a\\.b");
    EXPECT_EQ(repr_selector(dotted).view(), "regex(\"a\\\\.b\")");

    // Every escaped character is matched as itself.
    const std::string_view special = "\\.+*?()|[]{}^$#&-~ x";
    const Selector all = sel(Value(special));
    EXPECT_EQ(all.re().search(std::string("<") + std::string(special) + ">"), (ByteRange{1, 1 + special.size()}));

    EXPECT_EQ(error_of(selector_from_value(regex(""))), "regex selector is empty");
    EXPECT_EQ(error_of(selector_from_value(regex("a*"))), "regex matches empty text");
    EXPECT_EQ(sel(regex("a+")).kind(), SelectorKind::Regex);

    EXPECT_EQ(error_of(selector_from_value(Value(Func::native(*color_function("rgb"))))),
              "only element functions can be used as selectors");
    EXPECT_EQ(error_of(selector_from_value(Value::integer(1))),
              "expected string, function, label, regex, location, or selector, found integer");
    EXPECT_EQ(sel(heading()).kind(), SelectorKind::Elem);
    EXPECT_EQ(sel(label("x")).kind(), SelectorKind::Label);
    EXPECT_EQ(sel(location()).kind(), SelectorKind::Location);
    const Selector again = sel(selector_value(sel(heading())));
    EXPECT_EQ(&again.element(), &TestHeadingElem::kElement);
}

TEST(SelectorLocatable, Checks) {
    struct Case {
        Value value;
        std::string_view error;
    } cases[] = {
        {Value("intro"), "text is not locatable"},
        {box(), "box is not locatable"},
        {place(), "place is not locatable"},
        {selector_value(Selector::capability(capability_id<Locatable>())), "capability is not locatable"},
        {Value::integer(3), "expected label, function, location, or selector, found integer"},
        {heading(), ""},
        {location(), ""},
        {label("a"), ""},
        {figure(), ""},
    };
    for (const Case& c : cases) {
        HintedResult<LocatableSelector> r = locatable_selector_from_value(c.value);
        if (c.error.empty()) EXPECT_TRUE(r);
        else EXPECT_EQ(r ? "<no error>" : r.error()[0].to_string(), c.error);
    }

    TestEngine t;
    SourceResult<Value> either = call(t, selector_method("or"), heading(), {arg_positional(box())});
    ASSERT_TRUE(either) << only_error(either);
    HintedResult<LocatableSelector> r = locatable_selector_from_value(*either);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()[0].view(), "box is not locatable");
}

TEST(SelectorMethods, ReprOfCombinations) {
    TestEngine t;
    const Value h = selector_value(sel(heading()));
    EXPECT_EQ(repr_of(call(t, selector_method("after"), h, {arg_positional(label("a"))})), "heading.after(<a>)");
    EXPECT_EQ(repr_of(call(t, selector_method("after"), h,
                           {arg_positional(label("a")), arg_named("inclusive", Value::boolean(false))})),
              "heading.after(<a>, inclusive: false)");
    EXPECT_EQ(repr_of(call(t, selector_method("before"), h, {arg_positional(figure())})), "heading.before(figure)");
    EXPECT_EQ(repr_of(call(t, selector_method("within"), h, {arg_positional(figure())})), "heading.within(figure)");
    EXPECT_EQ(repr_of(call(t, selector_method("or"), h, {arg_positional(figure()), arg_positional(label("b"))})),
              "selector.or(figure, <b>, heading)");
    EXPECT_EQ(repr_of(call(t, selector_method("and"), h, {})), "selector.and(heading)");
    // A method reached through the type's scope casts `self` first.
    EXPECT_EQ(repr_of(call(t, selector_method("and"), label("x"), {arg_positional(Value("t"))})),
              "selector.and(regex(\"t\"), <x>)");
    EXPECT_EQ(repr_selector(Selector::location(Location{})).view(), "location(..)");
    EXPECT_EQ(repr_selector(Selector::capability(capability_id<Locatable>())).view(), "selector(..)");

    // Failures of the methods.
    SourceResult<Value> bad = call(t, selector_method("or"), h,
                                   {Arg{std::nullopt, Value::integer(1), at_span(5), at_span(6)},
                                    Arg{std::nullopt, Value(""), at_span(7), at_span(8)}});
    ASSERT_FALSE(bad);
    ASSERT_EQ(bad.error().size(), 2u);
    EXPECT_EQ(bad.error()[0].span, at_span(5));
    EXPECT_EQ(bad.error()[1].message.view(), "text selector is empty");
    EXPECT_EQ(only_error(call(t, selector_method("before"), h, {arg_positional(Value("t"))})),
              "text is not locatable");
    EXPECT_EQ(only_error(call(t, selector_method("within"), h, {})), "missing argument: ancestor");

    SourceResult<Value> constructed = t.call(Func::native(*type_constructor(kSelectorType)),
                                             args_of({arg_positional(heading())}));
    EXPECT_EQ(repr_of(constructed), "heading");
}

TEST(SelectorMethods, Where) {
    TestEngine t;
    EXPECT_EQ(repr_of(call(t, where(), heading(), {arg_named("level", Value::integer(1))})), "heading.where(level: 1)");
    SourceResult<Value> by_label = call(t, where(), heading(), {arg_named("label", label("x"))});
    EXPECT_EQ(repr_of(by_label), "heading.where(label: <x>)");
    const Selector& s = dyn_cast<SelectorObj>(*by_label)->selector();
    EXPECT_EQ((*s.filters())[0].field, kLabelFieldId);

    SourceResult<Value> twice = call(t, where(), heading(), {arg_named("level", Value::integer(1)),
                                                             arg_named("label", label("x")),
                                                             arg_named("level", Value::integer(2))});
    EXPECT_EQ(repr_of(twice), "heading.where(level: 2, label: <x>)");

    SourceResult<Value> no_field = call(t, where(), heading(), {arg_named("lvl", Value::integer(1))});
    EXPECT_EQ(only_error(no_field), "element `heading` does not have field `lvl`");
    EXPECT_EQ(no_field.error()[0].span, kList);
    SourceResult<Value> not_elem = call(t, where(), Value(Func::native(*color_function("rgb"))), {});
    EXPECT_EQ(only_error(not_elem), "`where()` can only be called on element functions");
    EXPECT_EQ(not_elem.error()[0].span, kList);
    EXPECT_EQ(only_error(call(t, where(), heading(), {arg_positional(Value::integer(1))})), "unexpected argument");

    // An empty filter list is not the plain element selector.
    SourceResult<Value> empty = call(t, where(), heading(), {});
    ASSERT_TRUE(empty) << only_error(empty);
    EXPECT_FALSE(value_eq(*empty, selector_value(sel(heading()))));
    EXPECT_TRUE(value_eq(*empty, *call(t, where(), heading(), {})));
}

Hash128 hash_of(const Value& v) {
    Sip13Hasher128 h;
    hash_value(v, h);
    return h.finish128();
}

TEST(SelectorEquality, EqualityAndHashing) {
    const Value a = selector_value(sel(Value("intro")));
    const Value b = selector_value(sel(Value("intro")));
    EXPECT_TRUE(value_eq(a, b));
    EXPECT_EQ(hash_of(a), hash_of(b));
    EXPECT_FALSE(value_eq(a, selector_value(sel(Value("intro!")))));
    EXPECT_FALSE(value_eq(a, Value("intro")));

    TestEngine t;
    const Value ab = *call(t, selector_method("or"), heading(), {arg_positional(figure())});
    const Value ba = *call(t, selector_method("or"), figure(), {arg_positional(heading())});
    const Value ab2 = *call(t, selector_method("or"), heading(), {arg_positional(figure())});
    EXPECT_FALSE(value_eq(ab, ba));
    EXPECT_TRUE(value_eq(ab, ab2));
    EXPECT_EQ(hash_of(ab), hash_of(ab2));
    EXPECT_NE(hash_of(ab), hash_of(ba));

    const Value incl = *call(t, selector_method("after"), heading(), {arg_positional(label("a"))});
    const Value excl = *call(t, selector_method("after"), heading(),
                             {arg_positional(label("a")), arg_named("inclusive", Value::boolean(false))});
    EXPECT_FALSE(value_eq(incl, excl));
    EXPECT_NE(hash_of(incl), hash_of(excl));
}

TEST(SelectorEquality, DeepSelectorsOnAnOrdinaryThread) {
    on_8mib_thread([] {
        const Selector a = Selector::label(Label::intern("a"));
        Selector s = Selector::label(Label::intern("deep"));
        for (int n = 0; n < 100000; ++n) s = Selector::within(std::move(s), a);
        const Selector copy = s;
        EXPECT_TRUE(selector_eq(s, copy));
        Sip13Hasher128 h;
        hash_selector(s, h);
        EXPECT_TRUE(selector_check_locatable(s));
        EXPECT_EQ(repr_selector(s).size(), 1200006u);
    });
}

TEST(SelectorEquality, SelfCombinedSelectorsStaySmall) {
    // 2^60 members as a tree, 60 lists as shared storage.
    Selector s = Selector::elem(TestHeadingElem::kElement);
    Selector t = s;
    for (int n = 0; n < 60; ++n) {
        s = Selector::or_(CowVec<Selector>{s, s});
        t = Selector::or_(CowVec<Selector>{t, t});
    }
    EXPECT_TRUE(selector_eq(s, Selector(s)));
    EXPECT_TRUE(selector_check_locatable(s));
    Sip13Hasher128 hs, ht;
    hash_selector(s, hs);
    hash_selector(t, ht);
    EXPECT_EQ(hs.finish128(), ht.finish128());
    // Its text would pass the string size limit.
    EXPECT_EQ(repr_selector(s).view(), kReprTooLong);
}

} // namespace
} // namespace selector_test
} // namespace glyve
