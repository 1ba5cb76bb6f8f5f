// Assertions, panic, repr, here and locate.
#include "glyve-library/src/foundations/assert.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-library/src/introspection/introspector.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::assert_test {
namespace {

using testing::only_error;

// One case of the table. `want` folds both outcomes into one text, and a string result cannot pass
// for a failure: its repr starts with a quote, never with `error: `.
struct Row {
    const NativeFunc* f;
    std::vector<Arg> args;
    std::string want; // the result's repr, or "error: ..."
};

// Copies the items into fresh `Args`, since the call consumes what it is given and the table row
// is const. A success comes back as the repr of the value, so a string result shows up quoted and
// escaped.
std::string run(testing::TestEngine& t, const NativeFunc& f, const std::vector<Arg>& items) {
    Args args;
    for (const Arg& a : items) args.items.push_back(a);
    SourceResult<Value> r = t.call(Func::native(f), std::move(args));
    if (!r) return "error: " + only_error(r);
    return repr_value(*r).to_string();
}

Arg pos(Value v) { return arg_positional(std::move(v)); }
Arg named(std::string_view n, Value v) { return arg_named(n, std::move(v)); }

TEST(Assertions, Table) {
    using test::i;
    using test::s;
    const NativeFunc* eq = &assert_eq_native();
    const NativeFunc* ne = &assert_ne_native();
    const NativeFunc* as = &assert_native();
    const NativeFunc* panic = &panic_native();
    const NativeFunc* repr = &repr_native();
    // Some rows pin a rule rather than a text. Float 1.0 equals integer 1. A `message` of the
    // wrong type fails even though the two values are equal, so it is cast before the comparison
    // decides. `panic` joins strings bare (`x, 2`) where `assert.eq` quotes them. The `repr` row
    // is escaped twice because `run` takes the repr of a result that already contains quotes.
    // `here` with a stray argument reports that argument, not the unknown context.
    const Row rows[] = {
        {eq, {pos(i(10)), pos(i(10))}, "none"},
        {eq, {pos(i(1)), pos(i(2))}, "error: equality assertion failed: value 1 was not equal to 2"},
        {eq, {pos(s("a")), pos(s("b"))}, "error: equality assertion failed: value \"a\" was not equal to \"b\""},
        {eq, {pos(i(1)), pos(i(2)), named("message", s("boom"))}, "error: equality assertion failed: boom"},
        {eq, {pos(test::f(1.0)), pos(i(1))}, "none"},
        {eq, {pos(i(1))}, "error: missing argument: right"},
        {eq, {pos(i(1)), pos(i(1)), named("message", i(3))}, "error: expected string, found integer"},
        {ne, {pos(i(3)), pos(i(4))}, "none"},
        {ne, {pos(i(3)), pos(i(3))}, "error: inequality assertion failed: value 3 was equal to 3"},
        {ne, {pos(i(3)), pos(i(3)), named("message", s("m"))}, "error: inequality assertion failed: m"},
        {as, {pos(Value::boolean(true))}, "none"},
        {as, {pos(Value::boolean(false))}, "error: assertion failed"},
        {as, {pos(Value::boolean(false)), named("message", s("m"))}, "error: assertion failed: m"},
        {panic, {pos(s("x")), pos(i(2))}, "error: panicked with: x, 2"},
        {panic, {pos(s("this is wrong"))}, "error: panicked with: this is wrong"},
        {panic, {}, "error: panicked"},
        {panic, {named("a", i(1))}, "error: unexpected argument: a"},
        {repr, {pos(s("hi"))}, "\"\\\"hi\\\"\""},
        {&here_native(), {}, "error: can only be used when context is known"},
        {&here_native(), {pos(i(1))}, "error: unexpected argument"},
    };
    // A new engine per row keeps one call's state out of the next. A failure prints the function's
    // name, not the row, so the wanted text is what tells rows of the same function apart.
    for (const Row& row : rows) {
        testing::TestEngine t;
        EXPECT_EQ(run(t, *row.f, row.args), row.want) << row.f->name;
    }
}

// Compares names as whole ordered lists: adding, renaming or reordering an entry of the `assert`
// scope, or a parameter of the four functions below, has to be matched here.
TEST(Assertions, RecordsAndScope) {
    const Scope& scope = native_func_data(assert_native()).scope;
    std::vector<std::string> names;
    for (const auto& entry : scope) names.push_back(entry.key.to_string());
    EXPECT_EQ(names, (std::vector<std::string>{"eq", "ne"}));

    std::vector<std::string> ids;
    // The identifiers run on in the order of this list: three from `assert.eq`, then one each from
    // `panic`, `repr` and `locate`.
    for (const NativeFunc* f : {&assert_eq_native(), &panic_native(), &repr_native(), &locate_native()}) {
        for (const ParamInfo& p : native_func_data(*f).params) ids.push_back(param_identifier(*f, p));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"assert::eq::left", "assert::eq::right", "assert::eq::message",
                                             "panic::values", "repr::value", "locate::selector"}));
    EXPECT_EQ(assert_ne_native().title, "Assert Not Equal");
}

// Calls `here` twice on one engine, first without a context location and then with one, so that
// the context is the sole difference between the failure and the success.
TEST(Assertions, HereHintsAndTheContextLocation) {
    testing::TestEngine t;
    Args args;
    SourceResult<Value> r = t.call(Func::native(here_native()), std::move(args));
    ASSERT_FALSE(r);
    // Fatal on purpose: the next two lines index the hints and would read past the end if there
    // were fewer than two.
    ASSERT_EQ(r.error()[0].hints.size(), 2u);
    EXPECT_EQ(r.error()[0].hints[0].text.view(), "try wrapping this in a `context` expression");
    EXPECT_EQ(r.error()[0].hints[1].text.view(), "the `context` expression should wrap everything that depends on this function");

    // Has to follow the failing call above, which relies on the engine still having no location.
    t.context_value = Context(Location{5, 6}, std::nullopt);
    SourceResult<Value> known = t.call(Func::native(here_native()), Args());
    ASSERT_TRUE(known);
    EXPECT_TRUE(value_eq(*known, location_value(Location{5, 6})));
}

TEST(Assertions, QuotedTextsStayUnderTheStringCap) {
    // 2^40 leaves: far past the cap, yet shared, so cheap to build.
    Value a = test::arr({test::i(1)});
    // Each round puts the previous array in twice, so the leaves go 1, 2, 4 and so on while a
    // round adds just one small array.
    for (int n = 0; n < 40; ++n) a = test::arr({a, a});
    testing::TestEngine t;
    // The limit's message stands alone here: the usual `panicked with: ` prefix is gone, not
    // followed by a cut-off value.
    EXPECT_EQ(run(t, panic_native(), {pos(a)}), "error: " + std::string(kReprTooLong));
}

// Knows one labelled element.
class OneLabel final : public Introspector {
public:
    explicit OneLabel(Content elem) : elem_(std::move(elem)) {}
    ElementList query(const Selector&) const override { return {}; }
    std::optional<Content> query_first(const Selector&) const override { return std::nullopt; }
    // Answers a label selector that equals the element's own label and refuses the rest. The label
    // is dereferenced unchecked, so the element must be labelled before a label selector is
    // queried.
    Result<Content, Str> query_unique(const Selector& s) const override {
        if (s.kind() == SelectorKind::Label && s.lbl() == *elem_.header().label_opt()) return elem_;
        return err(Str("selector does not match any element"));
    }
    // Ignores which label is asked for. A lookup of `other` through this method would therefore
    // succeed, so the error expected in the test below can come from `query_unique` alone.
    Result<Content, Str> query_label(Label) const override { return elem_; }
    ElementList labelled() const override { return {}; }
    std::size_t query_before_index(const Selector&, Location) const override { return 0; }
    std::size_t label_count(Label) const override { return 1; }
    std::optional<Location> resolve_keyed_near(Hash128, Location) const override { return std::nullopt; }
    std::optional<std::size_t> pages(Location) const override { return std::nullopt; }
    std::optional<std::size_t> page(Location) const override { return std::nullopt; }
    std::optional<PagedPosition> position(Location) const override { return std::nullopt; }
    std::optional<Numbering> page_numbering(Location) const override { return std::nullopt; }
    std::optional<Content> page_supplement(Location) const override { return std::nullopt; }
    std::optional<Str> anchor(Location) const override { return std::nullopt; }
    std::optional<Str> document_path(Location) const override { return std::nullopt; }
    std::optional<Location> document_of(Location) const override { return std::nullopt; }

private:
    Content elem_;
};

TEST(Assertions, LocateALabelThroughTheIntrospector) {
    Content heading = test::text("intro");
    content_set_label(heading, Label::intern("intro"));
    // The header keeps a presence flag beside the location, so both are written. This and the
    // label are set before `OneLabel` takes its copy of the element.
    content_header_mut(heading).location_present = 1;
    content_header_mut(heading).location = Location{7, 8};
    const OneLabel known(heading);

    testing::TestEngine t;
    t.engine.introspector = Tracked<Introspector>(known);
    // Deliberately different from the heading's location: if `locate` returned the context's own
    // place, the comparison with 7, 8 below would fail.
    t.context_value = Context(Location{1, 1}, std::nullopt);
    const Value label(Label::intern("intro"));
    SourceResult<Value> r = t.call(Func::native(locate_native()), testing::args_of({pos(label)}));
    ASSERT_TRUE(r) << only_error(r);
    EXPECT_TRUE(value_eq(*r, location_value(Location{7, 8})));

    // The same engine still holds the introspector, so these two failures come from the arguments:
    // none at all, then a label that the element does not carry.
    EXPECT_EQ(run(t, locate_native(), {}), "error: missing argument: selector");
    EXPECT_EQ(run(t, locate_native(), {pos(Value(Label::intern("other")))}),
              "error: selector does not match any element");
}

// A component that the version does not have is an error, not a zero: `patch` fails on 1.2 and
// gives 3 on 1.2.3.
TEST(VersionComponents, ByName) {
    const Version v{1, 2};
    EXPECT_EQ(*version_component_by_name(v, "major"), 1);
    EXPECT_EQ(*version_component_by_name(v, "minor"), 2);
    // A known name without a value, an unknown name and the empty name share one message.
    for (std::string_view bad : {"patch", "build", ""}) {
        Result<int64_t, Str> r = version_component_by_name(v, bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().view(), "unknown version component");
    }
    EXPECT_EQ(*version_component_by_name(Version{1, 2, 3}, "patch"), 3);
}

} // namespace
} // namespace glyve::assert_test
