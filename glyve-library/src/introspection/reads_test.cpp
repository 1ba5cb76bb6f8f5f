// Location methods, unique resolution, states and their introspection
// records, over introspectors built through registration the way document
// layout builds them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/queries.hpp"
#include "glyve-library/src/introspection/query.hpp"
#include "glyve-library/src/introspection/state.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using testing::args_of;
using testing::only_error;

// The two spans differ so that a test can tell a report's own position, the call, from a hint that
// points to where the heading was created.
constexpr Span kCall = Span::from_raw(0x0001'0000'0000'0042);
constexpr Span kHeadingSpan = Span::from_raw(0x0001'0000'0000'0060);

// The second word is fixed, so two test locations are equal exactly when their numbers are.
Location loc(uint64_t n) { return Location{n, 0x77}; }

Content located(Content c, uint64_t n) {
    // Writes the location straight into the header. The presence flag is set together with the
    // location, so that the element counts as placed.
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = loc(n);
    return c;
}
Content heading(uint64_t n) {
    // Level, body and span are the same for all test headings, so the location number is what
    // tells two of them apart.
    return located(content_new<HeadingElem>({.level = heading_level_custom(1), .body = content_empty_static()}, kHeadingSpan), n);
}

// One page per entry of `pages`; element n starts on pages[n] at (72n pt, 140n pt).
struct Pages {
    // build() reads pages[n] for element n, so pages needs at least as many entries as this list.
    std::vector<Content> elements;
    std::vector<std::size_t> pages;
    // Entry 0 belongs to page 1. build() fits the list to the page count: missing entries mean no
    // numbering, and surplus ones are dropped.
    std::vector<std::optional<Numbering>> numberings;

    PagedIntrospectorPtr build() const {
        IntrospectionIndexer indexer;
        // An element is closed before the next one opens, so none lies inside another and list
        // order is document order. Element 1 starts at (72pt, 140pt), the position the location
        // tests expect.
        for (std::size_t n = 0; n < elements.size(); ++n) {
            const double k = double(n);
            introspect_start(indexer, elements[n], pages[n], Point{Abs::pt(72 * k), Abs::pt(140 * k)});
            introspect_end(indexer, elements[n].header().location, Hash128{n, 1});
        }
        // Pages count from 1, and starting at 1 gives even an empty element list one page.
        // headings({}) relies on this.
        std::size_t count = 1;
        for (std::size_t p : pages) count = std::max(count, p);
        std::vector<std::optional<Numbering>> nums = numberings;
        nums.resize(count);
        return introspect_build(std::move(indexer), std::move(nums), std::vector<Content>(count, content_empty_static()));
    }
};

// A piece pairs the text before a numeral with the numeral system, and the suffix closes the
// pattern: "(" with Arabic, then ")", makes "(1)".
Numbering pattern(std::vector<NumberingPiece> pieces, std::string_view suffix) {
    NumberingPattern p;
    for (NumberingPiece& piece : pieces) p.pieces.push_back(std::move(piece));
    p.suffix = Str(suffix);
    return Numbering(std::move(p));
}

// An engine over a memory host and a chosen introspector, in a context.
struct Reads {
    glyve::testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    Context context;
    // Owns the introspector that intr points to after use(), so it has to stay alive for as long
    // as calls are made.
    PagedIntrospectorPtr paged;
    // Starts at the shared empty introspector, so a test that has not called use() reads as the
    // first run does, with nothing known.
    const Introspector* intr = &empty_introspector();

    void use(PagedIntrospectorPtr p) {
        paged = std::move(p);
        intr = paged.get();
    }
    // Builds a new engine per call from the current members, so a test may swap the context, sink
    // or introspector between calls. The receiver goes in as the first positional argument, ahead
    // of the extra ones. Log entries gather in the one sink until a test replaces it.
    SourceResult<Value> call(const Func& f, Value self, std::initializer_list<Arg> more = {}) {
        Engine engine{Tracked<World>(world), world.library(), Tracked<Introspector>(*intr),
                      Tracked<Traced>(traced), TrackedSink(sink),   route_root()};
        Args args = args_of({arg_positional(std::move(self))}, kCall);
        for (const Arg& a : more) args.items.push_back(a);
        return func_call(f, engine, Tracked<Context>(context), std::move(args));
    }
    std::vector<std::string> logged() const { return testing::logged_kinds(sink); }
};

// The lookup result is dereferenced unchecked, so the name must exist in the type's scope.
const Func& method(const Type& type, std::string_view name) { return type_scope(type).get(name)->value.func(); }
// A failure is rendered as its message, which lets one comparison cover values and errors alike.
std::string repr_of(const SourceResult<Value>& r) { return r ? repr_value(*r).to_string() : only_error(r); }

TEST(LocationMethods, ReadsAndFallbacks) {
    Reads r;
    const Func& page = method(kLocationType, "page");
    const Func& position = method(kLocationType, "position");
    const Func& numbering = method(kLocationType, "page-numbering");

    // The first run: nothing is known.
    EXPECT_EQ(repr_of(r.call(page, location_value(loc(0)))), "1");
    // An unknown location falls back to the top left corner of page 1. The fallback reads are
    // logged too, one record per call and in call order, as the check below shows.
    EXPECT_EQ(repr_of(r.call(position, location_value(loc(0)))), "(page: 1, x: 0pt, y: 0pt)");
    EXPECT_EQ(repr_of(r.call(numbering, location_value(loc(0)))), "none");
    EXPECT_EQ(r.logged(),
              (std::vector<std::string>{"PageIntrospection", "PositionIntrospection", "PageNumberingIntrospection"}));

    // Page 1 without numbering, page 2 "(1)", page 3 a function.
    const Func fn = Func::native(location_page_native());
    r.use(Pages{{heading(0), heading(1), heading(2)},
                {1, 2, 3},
                {std::nullopt, pattern({{Str("("), NumeralSystem::Arabic}}, ")"), Numbering(fn)}}
              .build());
    EXPECT_EQ(repr_of(r.call(page, location_value(loc(1)))), "2");
    // Location 9 is not among the three headings, so the page falls back to 1 even though the
    // introspector is filled.
    EXPECT_EQ(repr_of(r.call(page, location_value(loc(9)))), "1");
    EXPECT_EQ(repr_of(r.call(position, location_value(loc(1)))), "(page: 2, x: 72pt, y: 140pt)");
    EXPECT_EQ(repr_of(r.call(numbering, location_value(loc(0)))), "none");
    EXPECT_EQ(repr_of(r.call(numbering, location_value(loc(1)))), "\"(1)\"");
    // A function numbering comes back as the function itself, not as a formatted string, so it is
    // compared with func_eq instead of by its repr.
    const SourceResult<Value> f = r.call(numbering, location_value(loc(2)));
    ASSERT_TRUE(f && f->is(ValueKind::Func));
    EXPECT_TRUE(func_eq(f->func(), fn));

    // The page method takes nothing besides its receiver, so an extra positional argument is
    // refused, and so is a receiver of another type.
    EXPECT_EQ(only_error(r.call(page, location_value(loc(0)), {arg_positional(Value::integer(1))})),
              "unexpected argument");
    EXPECT_EQ(only_error(r.call(page, Value::integer(1))), "expected location, found integer");
}

TEST(NumberingIntoValue, WritesPatternsBack) {
    struct Row {
        Numbering numbering;
        const char* expected;
    } rows[] = {
        {pattern({{Str(""), NumeralSystem::Arabic}}, "."), "1."},
        {pattern({{Str("("), NumeralSystem::LowerLatin}}, ")"), "(a)"},
        {pattern({{Str(""), NumeralSystem::UpperRoman}, {Str("-"), NumeralSystem::LowerGreek}}, ""), "I-\u03b1"},
    };
    for (const Row& row : rows) EXPECT_EQ(numbering_into_value(row.numbering).str(), row.expected);
}

TEST(SelectorDescription, Forms) {
    FieldFilters level;
    // The id returned by field_id is dereferenced directly, so the heading element must have a
    // level field. The filter's presence adds "matching"; its value does not show in the
    // description.
    level.push_back(FieldFilter{*HeadingElem::kElement.field_id("level"), Value::integer(1)});
    const Selector h = Selector::elem(HeadingElem::kElement);
    struct Row {
        Selector selector;
        const char* expected;
    } rows[] = {
        {h, "heading element"},
        {Selector::elem(HeadingElem::kElement, level), "matching heading element"},
        {Selector::label(Label::intern("intro")), "element labelled `<intro>`"},
        {Selector::or_({h, Selector::label(Label::intern("a"))}), "element matching `selector.or(heading, <a>)`"},
    };
    // The last row is neither a plain element nor a label, so it takes the default branch and
    // shows the repr of the whole selector.
    for (const Row& row : rows) EXPECT_EQ(selector_description(row.selector, "element"), row.expected);
}

// A native `x => x + 1`, and one that fails.
SourceResult<Value> add_one(Engine&, Tracked<Context>, Args& args) {
    // A state update function gets the current value as its positional argument and returns the
    // next one, so a state at 10 becomes 11.
    const int64_t x = TRY(args_expect<int64_t>(args, "x"));
    return Value::integer(x + 1);
}
SourceResult<Value> fail_always(Engine&, Tracked<Context>, Args& args) {
    // Fails without reading its argument, so the update fails whatever value the state holds.
    return err(hinted_error_at(args.span, hinted_from_message("update failed")));
}
constinit const NativeFunc kAddOne{.name = "add-one", .wrapper = &add_one};
constinit const NativeFunc kFail{.name = "fail", .wrapper = &fail_always};

Value state_of(std::string_view key, Value init) { return state_value(State{Str(key), std::move(init)}); }

// The location decides which reads see the update: those at an earlier place in the document do
// not count it.
Content update_at(uint64_t n, std::string_view key, StateUpdate update) {
    return located(state_update_new(Str(key), std::move(update), kCall), n);
}

TEST(State, TypeAndUpdateElement) {
    Reads r;
    // The quote inside the key is escaped in the repr, so the printed form remains a well-formed
    // string literal.
    EXPECT_EQ(repr_value(state_of("a\"b", Value::none())).to_string(), "state(\"a\\\"b\", none)");
    // Equality covers the initial value as well as the key: two states named "s" that start at 1
    // and 2 are different values.
    EXPECT_TRUE(value_eq(state_of("s", Value::integer(1)), state_of("s", Value::integer(1))));
    EXPECT_FALSE(value_eq(state_of("s", Value::integer(1)), state_of("s", Value::integer(2))));

    const SourceResult<Value> set = r.call(method(kStateType, "update"), state_of("s", Value::integer(0)),
                                           {arg_positional(Value::integer(5))});
    ASSERT_TRUE(set);
    const Content& elem = set->content();
    EXPECT_EQ(elem.elem().name, "state-update");
    // The update is stored as a variant. A plain argument is kept as a Value that replaces the
    // state, while a function argument is kept as a Func that computes the next value, so the held
    // alternative tells the two apart.
    EXPECT_TRUE(std::holds_alternative<Value>(content_fields<StateUpdateElem>(elem).update));
    EXPECT_EQ(elem.elem().field_id("key"), std::optional<uint8_t>(0));
    // The update has no public field id, unlike the key at id 0, so code that looks fields up by
    // name cannot reach it.
    EXPECT_EQ(elem.elem().field_id("update"), std::nullopt);
    const SourceResult<Value> func = r.call(method(kStateType, "update"), state_of("s", Value::integer(0)),
                                            {arg_positional(Value(Func::native(kAddOne)))});
    ASSERT_TRUE(func);
    EXPECT_TRUE(std::holds_alternative<Func>(content_fields<StateUpdateElem>(func->content()).update));

    // The engine is assembled by hand because construct is called straight from the descriptor and
    // does not go through Reads::call.
    Engine engine{Tracked<World>(r.world), r.world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(r.traced), TrackedSink(r.sink), route_root()};
    Args none = args_of({}, kCall);
    EXPECT_EQ(only_error(StateUpdateElem::kElement.construct(engine, none)), "cannot be constructed manually");
}

TEST(State, Reads) {
    Reads r;
    const Func& get = method(kStateType, "get");
    const Func& at = method(kStateType, "at");
    const Func& final = method(kStateType, "final");
    const Value one = state_of("s", Value::integer(1));
    const Value ten = state_of("s", Value::integer(10));

    // Outside any context.
    const SourceResult<Value> outside = r.call(get, one);
    // The default context knows neither a location nor styles, so get fails with a hinted error.
    // The final and at methods are then checked for the same message; for at, the argument is a
    // label, which has to be resolved by a query.
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error()[0].message, "can only be used when context is known");
    ASSERT_EQ(outside.error()[0].hints.size(), 2u);
    EXPECT_EQ(outside.error()[0].hints[1].text,
              "the `context` expression should wrap everything that depends on this function");
    EXPECT_EQ(only_error(r.call(final, one)), "can only be used when context is known");
    EXPECT_EQ(only_error(r.call(at, one, {arg_positional(Value(Label::intern("x")))})),
              "can only be used when context is known");

    // Element 0 is a heading, 1 adds one, 2 is another key's update, 3 the
    // heading again: the same content placed twice (updates at 1 and 3 are
    // the same update placed twice).
    const Content add = update_at(1, "s", Func::native(kAddOne));
    r.use(Pages{{heading(0), add, update_at(2, "other", Value::integer(7)), located(Content(add), 3)},
                {1, 1, 1, 1}}
              .build());
    r.context = Context(loc(0), std::nullopt);
    // The read happens at location 0, before the first update, so it returns the initial value 1.
    EXPECT_EQ(repr_of(r.call(get, one)), "1");
    // Both updates to "s" apply from the state's own initial value: 1 + 1 + 1 = 3 here, and 10 + 1
    // + 1 = 12 on the next line.
    EXPECT_EQ(repr_of(r.call(final, one)), "3");
    EXPECT_EQ(repr_of(r.call(final, ten)), "12");
    // A new sink drops the records of the reads above, so the log check below covers the at call
    // alone.
    r.sink = Sink();
    // At a location (no context needed, no unique-query record): the value after that update.
    r.context = Context();
    // The update at the given location is included and the later one at 3 is not: 10 + 1 = 11.
    EXPECT_EQ(repr_of(r.call(at, ten, {arg_positional(location_value(loc(1)))})), "11");
    EXPECT_EQ(r.logged(), std::vector<std::string>{"StateAtIntrospection"});

    // A failing update fails every read; the reads still log.
    r.use(Pages{{update_at(0, "bad", Func::native(kFail))}, {1}}.build());
    r.sink = Sink();
    // final needs a known context, which was cleared above; without one the call would stop at the
    // context error and not reach the failing update.
    r.context = Context(loc(0), std::nullopt);
    EXPECT_EQ(only_error(r.call(final, state_of("bad", Value::none()))), "update failed");
    EXPECT_EQ(r.logged(), std::vector<std::string>{"StateFinalIntrospection"});
}

TEST(UniqueResolution, LogsEvenOnFailure) {
    Reads r;
    Content labelled = heading(0);
    content_set_label(labelled, Label::intern("h"));
    r.use(Pages{{labelled}, {1}}.build());
    r.context = Context(loc(0), std::nullopt);
    const Func& at = method(kStateType, "at");
    const SourceResult<Value> failed =
        r.call(at, state_of("s", Value::none()), {arg_positional(Value(Label::intern("missing")))});
    // The label is not in the document, so the lookup fails and the state is not read. The log
    // therefore holds the lookup's record and no StateAtIntrospection.
    EXPECT_EQ(only_error(failed), "label `<missing>` does not exist in the document");
    EXPECT_TRUE(failed.error()[0].hints.empty());
    EXPECT_EQ(r.logged(), std::vector<std::string>{"QueryUniqueIntrospection"});

    // A styles-only context passes the check.
    const Styles styles;
    r.context = Context(std::nullopt, StyleChain(styles, nullptr));
    r.sink = Sink();
    const SourceResult<Value> found =
        r.call(at, state_of("s", Value::integer(4)), {arg_positional(Value(Label::intern("h")))});
    // The document has no updates, so the state keeps its initial value 4. Two records follow, in
    // the order of the work: first the label lookup, then the state read at the location it found.
    EXPECT_EQ(repr_of(found), "4");
    EXPECT_EQ(r.logged(), (std::vector<std::string>{"QueryUniqueIntrospection", "StateAtIntrospection"}));

    // `within` wants a locatable ancestor.
    const SourceResult<Value> within = r.call(method(kSelectorType, "within"), Value(Func::element(HeadingElem::kElement)),
                                              {arg_positional(Value(Func::element(TextElem::kElement)))});
    // Text is a valid element function but has no locatable capability, so the error comes from
    // checking the argument and no search is involved.
    EXPECT_EQ(only_error(within), "text is not locatable");
}

TEST(Query, MatchesInContextAndLogs) {
    Reads r;
    Content labelled = heading(1);
    content_set_label(labelled, Label::intern("h"));
    r.use(Pages{{heading(0), labelled}, {1, 1}}.build());
    const Func query = Func::native(query_native());
    EXPECT_EQ(only_error(r.call(query, Value(Label::intern("h")))), "can only be used when context is known");
    // The context check fails before introspect_query runs, so a refused query leaves no record.
    EXPECT_TRUE(r.logged().empty());
    r.context = Context(loc(0), std::nullopt);
    const SourceResult<Value> found = r.call(query, Value(Label::intern("h")));
    ASSERT_TRUE(found && found->is(ValueKind::Array));
    ASSERT_EQ(found->array().size(), 1u);
    // Location 1 shows that the labelled heading was returned and not the unlabelled one at 0.
    EXPECT_EQ(found->array()[0].content().header().location, loc(1));
    EXPECT_EQ(r.logged(), std::vector<std::string>{"QueryIntrospection"});
    // The context is known at this point, so the failure comes from converting the target to a
    // locatable selector.
    EXPECT_EQ(only_error(r.call(query, Value(Func::element(TextElem::kElement)))), "text is not locatable");
}

// ---------------------------------------------------------------------------
// Records over six introspectors

struct Six {
    // Owns the introspectors that runs refers to. The vector stores pointers, so its growth moves
    // the pointers while the introspectors stay where the tracked references expect them.
    std::vector<PagedIntrospectorPtr> built;
    RunIntrospectors runs;

    // Runs 2 to 6 (built by runs 1 to 5) from one build each; run 1 is empty.
    explicit Six(std::vector<Pages> pages) {
        runs[0] = Tracked<Introspector>(empty_introspector());
        // Reads pages[0] to pages[4], so five entries are needed. Entry i becomes runs[i + 1]:
        // entry 3 is run 5 in a report and entry 4 is the final one.
        for (std::size_t i = 0; i < 5; ++i) {
            built.push_back(pages[i].build());
            runs[i + 1] = Tracked<Introspector>(*built.back());
        }
    }
};

// Joins the hints as "[text]" and writes "@" before the bracket of a hint with a span, so a
// comparison also checks whether a hint points into the source.
std::string hints_of(const SourceDiagnostic& d) {
    std::string out;
    for (const Hint& h : d.hints) out += "[" + h.text.to_string() + (h.span.is_detached() ? "]" : "@]");
    return out;
}

// Six introspectors of our choosing, one per run.
struct SixBuilt {
    std::vector<PagedIntrospectorPtr> built;
    RunIntrospectors runs;
    // Six entries are needed here, and entry i is run i + 1 with no empty first run. A test can
    // thus choose what run 1 sees, which Six does not allow.
    explicit SixBuilt(const std::vector<Pages>& pages) {
        for (std::size_t i = 0; i < 6; ++i) {
            built.push_back(pages[i].build());
            runs[i] = Tracked<Introspector>(*built.back());
        }
    }
};

// The numbers become locations on page 1, so {0, 1, 2} and {0, 1, 3} have equal length but differ
// in their last element.
Pages headings(std::initializer_list<uint64_t> ns) {
    Pages p;
    for (uint64_t n : ns) {
        p.elements.push_back(heading(n));
        p.pages.push_back(1);
    }
    return p;
}

TEST(QueryRecords, SubjectFollowsTheLastTwoLengths) {
    const Selector h = Selector::elem(HeadingElem::kElement);
    const QueryIntrospection record(h, kCall);
    const struct {
        std::vector<Pages> runs;
        const char* message; // null: settled
    } rows[] = {
        {{headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}),
          headings({0, 1, 2, 3})},
         "number of heading elements did not stabilize"},
        {{headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}), headings({0, 1, 2}),
          headings({0, 1, 3})},
         "query for heading elements did not stabilize"},
        {{headings({}), headings({0}), headings({0, 1, 2, 3}), headings({5}), headings({0, 1}), headings({0, 1})},
         nullptr},
    };
    for (const auto& row : rows) {
        const SixBuilt six(row.runs);
        // Row one goes from 3 to 4 matches at the end and row two swaps heading 2 for 3 at equal
        // length. Row three changes in its earlier runs, yet its last two lists are equal, so no
        // report is made.
        const std::optional<SourceDiagnostic> report = query_introspection_check(record, six.runs);
        if (!row.message) {
            EXPECT_FALSE(report);
            continue;
        }
        ASSERT_TRUE(report) << row.message;
        EXPECT_EQ(report->message.to_string(), row.message);
        EXPECT_EQ(report->span, kCall);
    }
    // Different lengths list the counts of every run.
    const SixBuilt grew(rows[0].runs);
    // Goes through the record's virtual diagnose, where the rows above call the check directly. An
    // empty world handle suffices because this record's diagnose does not use it.
    EXPECT_EQ(hints_of(*record.diagnose(Tracked<World>(), grew.runs)),
              "[the following numbers of elements were observed:\n- run 1: 3\n- run 2: 3\n- run 3: 3\n"
              "- run 4: 3\n- run 5: 3\n- final: 4]");
}

TEST(QueryRecords, EveryTrackedQueryLogsItsOwnRecord) {
    Reads r;
    r.use(headings({0, 1}).build());
    Engine engine{Tracked<World>(r.world), r.world.library(), Tracked<Introspector>(*r.intr),
                  Tracked<Traced>(r.traced), TrackedSink(r.sink), route_root()};
    const QueryIntrospection record(Selector::elem(HeadingElem::kElement), kCall);
    EXPECT_EQ(tracked_introspector_query(engine, record).size(), 2u);
    EXPECT_EQ(tracked_introspector_query(engine, record).size(), 2u);
    ASSERT_EQ(r.logged(), (std::vector<std::string>{"QueryIntrospection", "QueryIntrospection"}));
    EXPECT_TRUE(r.sink.introspections[0]->eq(record));
    // The same record logged twice gives two separate objects, equal by eq to the original. The
    // log keeps repeated reads and does not merge them.
    EXPECT_NE(r.sink.introspections[0].get(), r.sink.introspections[1].get());
}

TEST(Records, EqualityAndHashing) {
    const IntrospectionSite site{loc(1), kCall};
    const IntrospectPtr a = make_counted<PageIntrospection>(site);
    // Built from the same site as the first record but allocated separately, so the equality and
    // hash checks compare contents and not addresses.
    const IntrospectPtr b = make_counted<PageIntrospection>(site);
    const IntrospectPtr c = make_counted<PositionIntrospection>(site);
    const IntrospectPtr d = make_counted<PageIntrospection>(IntrospectionSite{loc(2), kCall});
    const IntrospectPtr q1 = make_counted<QueryUniqueIntrospection>(Selector::label(Label::intern("a")), kCall);
    const IntrospectPtr q2 = make_counted<QueryUniqueIntrospection>(Selector::label(Label::intern("a")), kCall);
    // Hashes through introspect_hash instead of hash_fields, so the record's kind has to take
    // part: a page and a position record of one site must come out different.
    const auto hash = [](const IntrospectPtr& r) {
        Sip13Hasher128 h;
        introspect_hash(*r, h);
        return h.finish128();
    };
    EXPECT_TRUE(a->eq(*b));
    EXPECT_EQ(hash(a), hash(b));
    EXPECT_FALSE(a->eq(*c));
    // Checked in both directions because eq is virtual: each side runs its own class's override,
    // and both have to reject the other kind.
    EXPECT_FALSE(c->eq(*a));
    EXPECT_NE(hash(a), hash(c));
    EXPECT_FALSE(a->eq(*d));
    EXPECT_TRUE(q1->eq(*q2));
    EXPECT_EQ(hash(q1), hash(q2));
    EXPECT_FALSE(q1->eq(*a));
}

TEST(Records, LocationReports) {
    glyve::testing::MemoryWorld world;
    const Tracked<World> host(world);
    // The heading lands on pages 2, 1, 2, 1, 2 in runs 1 to 5; run 1 saw nothing.
    std::vector<Pages> pages;
    // Heading 0 stays on page 1 while heading 1 moves. Six shifts the list by one, so the page
    // laid out first, 2, is listed as run 2, and run 1 shows the fallback page 1.
    for (std::size_t p : {2, 1, 2, 1, 2}) pages.push_back(Pages{{heading(0), heading(1)}, {1, p}});
    const Six six(pages);
    const std::optional<SourceDiagnostic> page =
        PageIntrospection(IntrospectionSite{loc(1), kCall}).diagnose(host, six.runs);
    // Run 5 sees page 1 and the final run page 2, so there is a report. The heading is known,
    // which lets the subject name it and the first hint point to its creation.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->message, "page number of the heading did not stabilize");
    EXPECT_EQ(page->span, kCall);
    ASSERT_EQ(page->hints.size(), 2u);
    EXPECT_EQ(page->hints[0].text, "heading was created here");
    EXPECT_EQ(page->hints[0].span, kHeadingSpan);
    EXPECT_EQ(page->hints[1].text, "the following page numbers were observed:\n- run 1: page 1\n- run 2: page 2\n"
                                   "- run 3: page 1\n- run 4: page 2\n- run 5: page 1\n- final: page 2");

    const std::optional<SourceDiagnostic> unknown =
        PageIntrospection(IntrospectionSite{loc(9), kCall}).diagnose(host, six.runs);
    EXPECT_FALSE(unknown); // page 1 every time

    const std::optional<SourceDiagnostic> position =
        PositionIntrospection(IntrospectionSite{loc(1), kCall}).diagnose(host, six.runs);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->message, "heading position did not stabilize");
    // Run 1 shows the empty introspector's fallback position, and the final line shows the place
    // that build() gives element 1 on its last page.
    EXPECT_NE(hints_of(*position).find("- run 1: page 1 at (0pt, 0pt)\n"), std::string::npos) << hints_of(*position);
    EXPECT_NE(hints_of(*position).find("- final: page 2 at (72pt, 140pt)]"), std::string::npos);

    // Settled in run 5 and final, whatever came before.
    pages[3] = pages[4];
    EXPECT_FALSE(PageIntrospection(IntrospectionSite{loc(1), kCall}).diagnose(host, Six(pages).runs));
}

TEST(Records, UnknownElementAndNumberings) {
    glyve::testing::MemoryWorld world;
    const Tracked<World> host(world);
    // The element at 1 is known in runs 2 to 5 only; its page moves 1, 2, 1, 2, then it is gone.
    std::vector<Pages> pages;
    for (std::size_t p : {1, 2, 1, 2}) {
        // Page 1 has no numbering and page 2 has "1". When the element lands on page 1 there is
        // just one page, and build() cuts the list to its first entry.
        pages.push_back(Pages{{heading(0), heading(1)}, {1, p}, {std::nullopt, pattern({{Str(""), NumeralSystem::Arabic}}, "")}});
    }
    // Heading 1 is missing from the final introspector, so its page there falls back to 1.
    pages.push_back(Pages{{heading(0)}, {1}});
    const Six six(pages);
    const std::optional<SourceDiagnostic> page =
        PageIntrospection(IntrospectionSite{loc(1), kCall}).diagnose(host, six.runs);
    ASSERT_TRUE(page);
    // The subject says "element" where the earlier test said "heading", and no creation hint
    // appears, because the final run no longer knows the element.
    EXPECT_EQ(page->message, "page number of the element did not stabilize");
    EXPECT_EQ(hints_of(*page), "[the following page numbers were observed:\n- run 1: page 1\n- run 2: page 1\n"
                               "- run 3: page 2\n- run 4: page 1\n- run 5: page 2\n- final: page 1]");
    const std::optional<SourceDiagnostic> numbering =
        PageNumberingIntrospection(IntrospectionSite{loc(1), kCall}).diagnose(host, six.runs);
    // The numbering follows the page: none on page 1, "1" on page 2. Run 5 reads "1" and the final
    // run, without the element, reads none, so the last two answers differ.
    ASSERT_TRUE(numbering);
    EXPECT_EQ(numbering->message, "numbering of the page on which the element is located did not stabilize");
    EXPECT_EQ(hints_of(*numbering), "[the following numberings were observed:\n- run 1: `none`\n- run 2: `none`\n"
                                    "- run 3: `\"1\"`\n- run 4: `none`\n- run 5: `\"1\"`\n- final: `none`]");
}

TEST(Records, UniqueQueryReports) {
    glyve::testing::MemoryWorld world;
    const Tracked<World> host(world);
    const Selector h = Selector::elem(HeadingElem::kElement);
    // Two headings in runs 1 to 4 (the query fails), one in run 5.
    std::vector<Pages> pages(4, Pages{{heading(0), heading(1)}, {1, 1}});
    pages.push_back(Pages{{heading(0)}, {1}});
    // A unique query that finds two headings fails, and a failure is counted as 0. Runs 2 to 5
    // therefore show 0 although two headings exist, and the final run shows 1.
    const std::optional<SourceDiagnostic> counts = QueryUniqueIntrospection(h, kCall).diagnose(host, Six(pages).runs);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->message, "query for a unique heading element did not stabilize");
    EXPECT_EQ(hints_of(*counts), "[the following numbers of elements were observed:\n- run 1: 0\n- run 2: 0\n"
                                 "- run 3: 0\n- run 4: 0\n- run 5: 0\n- final: 1]");

    // The plain query on the same runs counts the real matches, 0, 2, 2, 2, 2, 1, so the two
    // record kinds report different numbers for one document.
    const std::optional<SourceDiagnostic> all = QueryIntrospection(h, kCall).diagnose(host, Six(pages).runs);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->message, "number of heading elements did not stabilize");
    EXPECT_EQ(hints_of(*all), "[the following numbers of elements were observed:\n- run 1: 0\n- run 2: 2\n"
                              "- run 3: 2\n- run 4: 2\n- run 5: 2\n- final: 1]");

    // One element each time, but a different one: the message alone.
    std::vector<Pages> moved(4, Pages{{heading(0)}, {1}});
    // Run 5 finds heading 0 and the final run heading 1. One match each would make the counts say
    // nothing, so the report has no hints.
    moved.push_back(Pages{{heading(1)}, {1}});
    const std::optional<SourceDiagnostic> other = QueryUniqueIntrospection(h, kCall).diagnose(host, Six(moved).runs);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->hints.empty());
}

TEST(Records, StateReports) {
    glyve::testing::MemoryWorld world;
    const Tracked<World> host(world);
    // Runs 1 to 5 place 1, 2, 3, 4 and 5 updates that add one.
    std::vector<Pages> pages;
    for (std::size_t n = 1; n <= 5; ++n) {
        Pages p;
        for (std::size_t i = 0; i < n; ++i) {
            // All updates share the key "s" and get increasing locations, so n of them take the
            // state from 0 to n.
            p.elements.push_back(update_at(i, "s", Func::native(kAddOne)));
            p.pages.push_back(1);
        }
        pages.push_back(std::move(p));
    }
    const State s{Str("s"), Value::integer(0)};
    const std::optional<SourceDiagnostic> final = StateFinalIntrospection(s, kCall).diagnose(host, Six(pages).runs);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->message, "value of `state(\"s\")` did not converge");
    ASSERT_EQ(final->hints.size(), 2u);
    // Run 1 reads the empty introspector and shows the initial value 0. The later runs show 1 to
    // 5, one for each update placed, so run 5 and the final run disagree.
    EXPECT_EQ(final->hints[0].text, "the following values were observed:\n- run 1: `0`\n- run 2: `1`\n- run 3: `2`\n"
                                    "- run 4: `3`\n- run 5: `4`\n- final: `5`");
    EXPECT_EQ(final->hints[1].text, kStateConvergenceHelp);

    // At a location, with an update that fails in the final run.
    pages[4] = Pages{{update_at(0, "s", Func::native(kFail))}, {1}};
    const std::optional<SourceDiagnostic> at = StateAtIntrospection(s, loc(0), kCall).diagnose(host, Six(pages).runs);
    ASSERT_TRUE(at);
    // At location 0 just the first update counts, so runs 2 to 5 read 0 + 1 = 1. The last one
    // fails instead, is printed as errored, and differs from a value.
    EXPECT_NE(at->hints[0].text.view().find("- run 5: `1`\n- final: (errored)"), std::string_view::npos)
        << at->hints[0].text.view();
    // The last two introspectors now both have four updates and give 1 at location 0, so the
    // record counts as settled.
    pages[4] = pages[3];
    EXPECT_FALSE(StateAtIntrospection(s, loc(0), kCall).diagnose(host, Six(pages).runs));
}


// A chain's hash is its entries' in order, however the links split them,
// and it goes on from wherever the stream stood when the chain came in.
TEST(StyleChainHash, IsItsEntriesInOrder) {
    auto lang_entries = [](int from, int n) {
        Styles list;
        for (int i = from; i < from + n; ++i) {
            // Turns i into a two-letter code with the low digit first: 45 gives 19 and 1, or "tb".
            // Codes repeat only from 676 on, so the entries 0 to 74 used here are distinct.
            const Lang lang{{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26), 0}, 2};
            list.push_back(StyleEntry(
                Style(Property{&TextElem::kElement, kTextLangField, PropertyValue::of(lang), Span::detached()})));
        }
        return list;
    };
    // The optional flag puts something into the hasher before the chain, so the comparisons also
    // cover a chain hashed from the middle of a stream.
    auto hash_of = [](const StyleChain& chain, bool flag_first) {
        Sip13Hasher128 h;
        if (flag_first) h.write_bool(true);
        style_chain_hash(chain, h);
        return h.finish128();
    };
    // Entries 45..75 then 0..45 (innermost first), as 30 over 45 and as
    // 10 over 65.
    const Styles outer = lang_entries(0, 45), inner = lang_entries(45, 30);
    const Styles inner2 = lang_entries(45, 10);
    // Holds 55 to 74 followed by 0 to 44. Behind the ten entries 45 to 54 this spells the same
    // 75-entry sequence as the 30 over 45 split.
    Styles outer2 = lang_entries(55, 20);
    for (const StyleEntry& e : outer) outer2.push_back(e);
    const StyleChain outer_chain(outer, nullptr), outer_chain2(outer2, nullptr);
    // Inner entries are read before those of the chain linked behind them, so both chains run 45
    // to 74 and then 0 to 44, while their links break after 30 and after 10 entries.
    const StyleChain chain(inner, &outer_chain), chain2(inner2, &outer_chain2);
    // Inner and outer swapped, and one entry fewer.
    const StyleChain inner_alone(inner, nullptr), swapped(outer, &inner_alone);
    // Stops at 73, so the chain lacks entry 74 in its middle, and its hash has to show one missing
    // entry.
    const Styles shorter = lang_entries(45, 29);
    const StyleChain shorter_chain(shorter, &outer_chain);
    for (const bool flag_first : {false, true}) {
        const Hash128 h = hash_of(chain, flag_first);
        EXPECT_EQ(h, hash_of(chain2, flag_first)) << flag_first;
        EXPECT_NE(h, hash_of(swapped, flag_first)) << flag_first;
        EXPECT_NE(h, hash_of(shorter_chain, flag_first)) << flag_first;
        EXPECT_NE(h, hash_of(outer_chain, flag_first)) << flag_first;
    }
    EXPECT_NE(hash_of(chain, false), hash_of(chain, true));
    // Even a chain without entries must leave the earlier flag in the stream, so the two hashes
    // differ.
    EXPECT_NE(hash_of(StyleChain(), false), hash_of(StyleChain(), true));
}

} // namespace
} // namespace glyve
