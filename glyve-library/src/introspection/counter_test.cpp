// Counters resolved over introspectors built through registration, the way
// document layout builds them: the page counter's steps between pages, the
// two-number value, the records and their reports; and references to the
// elements such introspectors hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-layout/src/introspect/testing_doc.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::counter_test {

using testing::only_error;

// Two different spans, so that an expectation can tell whether a result took its place from the
// call or from the element it came from.
constexpr Span kCall = Span::from_raw(0x0001'0000'0000'0042);
constexpr Span kElemSpan = Span::from_raw(0x0001'0000'0000'0060);

using testing::loc;
using testing::located;

// Builds an update element whose location is `loc(n)`. It carries `kCall`, so an error raised
// while applying the update is expected at that span.
Content update(CounterKey key, CounterUpdate u, uint64_t n) { return located(counter_update_new(std::move(key), std::move(u), kCall), n); }
// An element that changes no counter; it gives a document a place to read from. `n` shares the
// number space of the updates, so numbers within one document must differ.
Content marker(uint64_t n, std::string_view label = {}) {
    return located(content_new<MetadataElem>(MetadataElem::Fields{Value::integer(0)}, kElemSpan), n, label);
}
// Numbers are given from the outermost level inwards: `state({1, 2})` is 1 at level 1 and 2 at
// level 2. An empty list gives a state without levels, which differs from a state of zero.
CounterState state(std::initializer_list<uint64_t> ns) {
    CounterState s;
    for (uint64_t n : ns) s.push_back(n);
    return s;
}
// Writes the levels with their brackets, so the number of levels shows too: `(1, 0, 1)` for three
// levels and `()` for none.
std::string text(const CounterState& s) {
    std::string out = "(";
    for (std::size_t i = 0; i < s.size(); ++i) out += (i ? ", " : "") + std::to_string(s[i]);
    return out + ")";
}
// Turns a failed read into text as well, so a comparison that fails shows the error message
// instead of dereferencing an empty result.
std::string text(const SourceResult<CounterState>& s) { return s ? text(*s) : "error: " + only_error(s); }

using testing::Doc;

// Owns what an engine points into: the world, the sink and the introspector. It must outlive the
// engines made from it, and an engine has to be made after the `use` whose document it should
// read.
struct Reads {
    glyve::testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    PagedIntrospectorPtr paged;
    // Points at the empty introspector until `use` is called, which is the position of a first
    // layout run. Later it points into `paged`, which keeps that introspector alive.
    const Introspector* intr = &empty_introspector();

    // Replaces the introspector. `paged` takes ownership before `intr` is set, so the pointer
    // refers to an object that is held.
    void use(const Doc& doc) {
        paged = doc.build();
        intr = paged.get();
    }
    // Makes a fresh engine over the current introspector. The sink is shared, so the records of
    // several engines from one `Reads` add up in `sink.introspections`.
    Engine engine() {
        return Engine{Tracked<World>(world), world.library(), Tracked<Introspector>(*intr), Tracked<Traced>(traced),
                      TrackedSink(sink),     route_root()};
    }
};

// Dereferences the parse result without a check, so the text must be a valid pattern.
Numbering pattern(std::string_view text) { return Numbering(*numbering_pattern_parse(text)); }

// The page counter moves without update elements: between two entries, and again between the last
// entry and the place of the read, it is stepped at level 1 by the number of pages passed.
TEST(PageCounter, StepsBetweenPages) {
    const CounterKey page = CounterKey::page();
    Reads r;
    {
        Engine e = r.engine();
        // The first run knows nothing: the first page.
        EXPECT_EQ(text(counter_resolve_at(e, page, loc(1))), "(1)");
        // The final value of an empty introspector is also page 1 and not 0, unlike a named
        // counter, which starts at zero.
        EXPECT_EQ(text(counter_resolve_final(e, page, loc(1))), "(1)");
    }
    // Set to 1 on page 2, read on page 4.
    r.use(Doc{{update(page, CounterUpdate{state({1})}, 0), marker(1)}, {2, 4}});
    {
        Engine e = r.engine();
        // The update leaves 1 on page 2; the marker is 4 - 2 = 2 pages later, so the read gives 1
        // + 2 = 3.
        EXPECT_EQ(text(counter_resolve_at(e, page, loc(1))), "(3)");
    }
    // (1, 2) on page 2, read on page 3: stepping level 1 truncates.
    r.use(Doc{{update(page, CounterUpdate{state({1, 2})}, 0), marker(1)}, {2, 3}});
    {
        Engine e = r.engine();
        EXPECT_EQ(text(counter_resolve_at(e, page, loc(1))), "(2)");
    }
    // Both on page 2 of 7, and of a counter whose state is empty.
    r.use(Doc{{update(CounterKey{Str("x")}, CounterUpdate{CounterState{}}, 0), marker(1), marker(2)}, {1, 2, 7}});
    {
        Engine e = r.engine();
        // The first number is the page of the marker and the second the value at the end of the
        // document, here 2 and 7.
        EXPECT_EQ(text(counter_resolve_both(e, page, loc(1))), "(2, 7)");
        // The update sets a state without numbers, so there is no first number to take. The pair
        // then holds 1 in both places, whereas a counter that was not updated reads 0.
        EXPECT_EQ(text(counter_resolve_both(e, CounterKey{Str("x")}, loc(1))), "(1, 1)");
    }
    // An element on an earlier page than the one before it (a float placed
    // back) adds nothing and the count does not wrap around.
    r.use(Doc{{update(page, CounterUpdate{state({5})}, 0), update(page, CounterUpdate{std::size_t{1}}, 1), marker(2)},
              {3, 2, 2}});
    {
        Engine e = r.engine();
        // The read is at the step itself and includes it: 5 from page 3, no pages added for the
        // way back to page 2, then the step gives 5 + 1 = 6. An unsigned 2 - 3 would give a huge
        // number instead.
        EXPECT_EQ(text(counter_resolve_at(e, page, loc(1))), "(6)");
        EXPECT_EQ(text(counter_resolve_at(e, page, loc(2))), "(6)");
        EXPECT_EQ(text(counter_resolve_final(e, page, loc(2))), "(6)");
    }
}

// One named counter is stepped at level 1, stepped at level 3 and then set. The markers in between
// show that a read takes in the updates before its location and leaves out the later ones.
TEST(Counter, SequenceOfElementsAndUpdates) {
    const CounterKey x{Str("x")};
    Reads r;
    r.use(Doc{{update(x, CounterUpdate{std::size_t{1}}, 0), marker(1), update(x, CounterUpdate{std::size_t{3}}, 2),
               marker(3), update(x, CounterUpdate{state({7})}, 4)},
              {1, 1, 1, 1, 1}});
    Engine e = r.engine();
    EXPECT_EQ(text(introspect_counter_at(e, x, loc(1), kCall)), "(1)");
    // The state before is (1). A step at level 3 first pads it to (1, 0, 0) and then adds 1 at the
    // third level, giving (1, 0, 1).
    EXPECT_EQ(text(introspect_counter_at(e, x, loc(3), kCall)), "(1, 0, 1)");
    // The location given to a final read does not limit it: the update that sets 7 comes after
    // marker 3 and still counts.
    EXPECT_EQ(text(introspect_counter_final(e, x, loc(3), kCall)), "(7)");
    // A location the introspector does not know reads after every update.
    EXPECT_EQ(text(counter_resolve_at(e, x, loc(42))), "(7)");
    // A counter without updates reads zero everywhere.
    EXPECT_EQ(text(counter_resolve_at(e, CounterKey{Str("y")}, loc(1))), "(0)");
    // The three `introspect_` reads logged a record; the two plain `counter_resolve_at` calls did
    // not. A caller that uses the plain form has to log for itself if the read should appear in a
    // report.
    ASSERT_EQ(r.sink.introspections.size(), 3u);
    DebugFormatter f;
    // Records stay in the order of the reads, so index 2 is the final read. Its debug text starts
    // with the kind, then the key.
    r.sink.introspections[2]->debug(f);
    EXPECT_TRUE(f.take().starts_with("CounterFinalIntrospection(Str(\"x\"), "));
}

// The level limit is checked where the sequence is built, so one bad update fails a read at a
// later marker too, and not just a read at the update.
TEST(Counter, StepsDeeperThanTheLimitFailTheSequenceAtTheElement) {
    const CounterKey x{Str("x")};
    Reads r;
    r.use(Doc{{update(x, CounterUpdate{std::size_t{257}}, 0), marker(1)}, {1, 1}});
    Engine e = r.engine();
    const SourceResult<CounterState> read = counter_resolve_at(e, x, loc(1));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error()[0].message.view(), "counter level must be at most 256");
    // `counter_state_step` gives a bare message without a place; the span in the diagnostic is
    // that of the update element, which `update` sets to `kCall`.
    EXPECT_EQ(read.error()[0].span, kCall);
    CounterState s = state({1});
    // The limit is inclusive: 257 is refused and 256 accepted. The accepted step pads the
    // one-number state with zeros, which is why it ends with 256 numbers.
    EXPECT_FALSE(counter_state_step(s, 257, 1));
    ASSERT_TRUE(counter_state_step(s, 256, 1));
    EXPECT_EQ(s.size(), 256u);
}

// Builds six introspectors whose counter reads 0, 1, 2, 3, 4 and 5, so each line of the report can
// be matched to the run it came from.
TEST(Counter, ReportListsEveryRun) {
    const CounterKey x{Str("x")};
    glyve::testing::MemoryWorld world;
    std::vector<PagedIntrospectorPtr> built;
    // Run `run` holds that many level 1 steps ahead of the marker. `elements` and `pages` are
    // parallel lists, so both are extended together.
    for (std::size_t run = 0; run < 6; ++run) {
        Doc doc;
        for (std::size_t k = 0; k < run; ++k) {
            doc.elements.push_back(update(x, CounterUpdate{std::size_t{1}}, k));
            doc.pages.push_back(1);
        }
        // Location 100 stays clear of the update locations 0 to 4 and is the same in the six
        // documents, so the record reads at one place throughout.
        doc.elements.push_back(marker(100));
        doc.pages.push_back(1);
        built.push_back(doc.build());
    }
    // The entries refer to the introspectors in `built`, which must stay alive while `runs` is
    // used. Indexes 0 to 4 are reported as run 1 to run 5, and index 5 as the final one.
    RunIntrospectors runs{Tracked<Introspector>(*built[0]), Tracked<Introspector>(*built[1]),
                          Tracked<Introspector>(*built[2]), Tracked<Introspector>(*built[3]),
                          Tracked<Introspector>(*built[4]), Tracked<Introspector>(*built[5])};
    // A record keeps the key, location and span but no value. `diagnose` repeats the read on the
    // six introspectors to find out what was seen.
    const CounterAtIntrospection record(x, loc(100), kCall);
    const std::optional<SourceDiagnostic> report = record.diagnose(Tracked<World>(world), runs);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message.view(), "value of `counter(\"x\")` did not converge");
    ASSERT_EQ(report->hints.size(), 1u);
    EXPECT_EQ(report->hints[0].text.view(),
              "the following values were observed:\n- run 1: 0\n- run 2: 1\n- run 3: 2\n- run 4: 3\n- run 5: 4\n"
              "- final: 5");

    // Equal fifth and final reads: nothing to report. The page counter names itself.
    RunIntrospectors settled = runs;
    // Index 4 and index 5 now both read 5. The earlier runs still differ, so this shows that the
    // last two decide whether there is a report.
    settled[4] = runs[5];
    EXPECT_FALSE(record.diagnose(Tracked<World>(world), settled));
    // This update calls a function that fails when it is handed the counter's numbers, so reading
    // the counter at the marker is an error in this document.
    Doc failing{{update(x, CounterUpdate{Func::native(location_page_native())}, 0), marker(100)}, {1, 1}};
    PagedIntrospectorPtr broken = failing.build();
    RunIntrospectors errored = runs;
    errored[5] = Tracked<Introspector>(*broken);
    const std::optional<SourceDiagnostic> with_error = record.diagnose(Tracked<World>(world), errored);
    ASSERT_TRUE(with_error);
    // A read that fails takes the place of its value in the list; the report itself is still made
    // and the other runs keep their numbers.
    EXPECT_TRUE(with_error->hints[0].text.view().ends_with("- final: (errored)"));
    const CounterAtIntrospection page_record(CounterKey::page(), loc(100), kCall);
    // The marker is on page 2 here and on page 1 in the other runs, so the page counter reads 1 in
    // the fifth run and 2 in the final one. The updates of `x` do not touch it.
    Doc pages{{marker(100)}, {2}};
    PagedIntrospectorPtr second = pages.build();
    RunIntrospectors moved = runs;
    moved[5] = Tracked<Introspector>(*second);
    ASSERT_TRUE(page_record.diagnose(Tracked<World>(world), moved));
    EXPECT_EQ(page_record.diagnose(Tracked<World>(world), moved)->message.view(),
              "value of the page counter did not converge");
}

// When `at` is given twice, the later one must win. The update lies between the two labels, so the
// counter is 0 at `a` and 1 at `b`.
TEST(Counter, DisplayTakesTheLastAt) {
    Reads r;
    r.use(Doc{{marker(0, "a"), update(CounterKey{Str("x")}, CounterUpdate{std::size_t{1}}, 1), marker(2, "b")}, {1, 1, 1}});
    Engine e = r.engine();
    // The context is placed at marker `a`, so falling back to the context's location would give
    // "(0)", as the first `at` would. Only the second `at` can produce "(1)".
    const Context context(loc(0), StyleChain());
    const Func& display = type_scope(kCounterType).get("display")->value.func();
    // `display` is called as a plain function taken from the type's scope, so the counter itself
    // is the first positional argument and the numbering pattern the second.
    Args args = testing::args_of({arg_positional(counter_value(CounterKey{Str("x")})), arg_positional(Value(std::string_view("(1)"))),
                                  arg_named("at", Value(Label::intern("a"))), arg_named("at", Value(Label::intern("b")))},
                                 kCall);
    const SourceResult<Value> shown = func_call(display, e, Tracked<Context>(context), std::move(args));
    ASSERT_TRUE(shown) << only_error(shown);
    // The quotes belong to the representation of a string: a pattern yields a string value here,
    // not content.
    EXPECT_EQ(repr_value(*shown).view(), "\"(1)\"");
}

// `a` and `final_` have equal key, location and span and differ in their kind alone, so comparing
// the fields would not be enough to tell them apart.
TEST(Counter, RecordsCompareByKindAndFields) {
    const CounterAtIntrospection a(CounterKey{Str("x")}, loc(1), kCall);
    const CounterAtIntrospection same(CounterKey{Str("x")}, loc(1), kCall);
    const CounterFinalIntrospection final_(CounterKey{Str("x")}, loc(1), kCall);
    const CounterAtIntrospection other(CounterKey::page(), loc(1), kCall);
    EXPECT_TRUE(a.eq(same));
    EXPECT_FALSE(a.eq(final_));
    EXPECT_FALSE(a.eq(other));
    Sip13Hasher128 h1, h2;
    // `introspect_hash` has to bring in the kind as well as the fields. Without it an at read and
    // a final read of the same counter at the same place would hash alike.
    introspect_hash(a, h1);
    introspect_hash(final_, h2);
    EXPECT_NE(h1.finish128(), h2.finish128());
}

// Three element functions go through the same conversion. Metadata passes, which shows that the
// first two are refused because of the element they name and not because of the form of the value.
TEST(CounterDisplay, SelectorsNamingInternalElementsAreNotLocatable) {
    EXPECT_FALSE(locatable_selector_from_value(Value(Func::element(CounterDisplayElem::kElement))));
    EXPECT_FALSE(locatable_selector_from_value(Value(Func::element(ArtifactElem::kElement))));
    EXPECT_TRUE(locatable_selector_from_value(Value(Func::element(MetadataElem::kElement))));
}

// --- References --------------------------------------------------------------

Content heading(uint64_t n, std::string_view label, std::optional<Numbering> numbering) {
    // The outer optional says that the field is set on the element, the inner one whether there is
    // a numbering. Passing `std::nullopt` therefore means "explicitly none" and does not leave the
    // choice to styles. The supplement is fixed too, so that results do not depend on a language.
    HeadingElem::Fields f{.level = heading_level_custom(1), .numbering = std::optional<std::optional<Numbering>>(std::move(numbering)),
                          .supplement = SupplementSetting::custom(std::optional<Supplement>(
                              Supplement(text_content_new(Str("Section"))))),
                          .body = text_content_new(Str("Intro"))};
    return located(content_new<HeadingElem>(std::move(f), kElemSpan), n, label);
}

// Builds a reference without a location. A supplement or form that is not passed stays unset on
// the element, which is different from a supplement set to none.
Content ref(std::string_view label, std::optional<SupplementSetting> supplement = std::nullopt,
            std::optional<RefForm> form = std::nullopt) {
    return content_new<RefElem>(RefElem::Fields{Label::intern(label), std::move(supplement), form, std::nullopt, std::nullopt},
                                kCall);
}

// Flattens a realized reference to "body|alt", with "-" when there is no alternative text. Errors
// and results of another kind become text too, so one string comparison covers these outcomes.
std::string shown(const SourceResult<Content>& c) {
    if (!c) return "error: " + only_error(c);
    // An element kind has one descriptor object, so kinds are compared by address.
    if (&c->elem() != &DirectLinkElem::kElement) return "not a link";
    const DirectLinkElem::Fields& f = content_fields<DirectLinkElem>(*c);
    Str body;
    content_plain_text_into(f.body, body);
    return body.to_string() + "|" + (f.alt ? f.alt->to_string() : std::string("-"));
}

// Elements that references reject, by what they are.
#define GLYVE_COUNTER_TEST_FIELDS(F)
// Stands for an element that may be put into a figure; its descriptor below answers for that
// capability.
struct TestTableElem {
    struct Fields {};
    static const Element kElement;
};
// The counterpart without a capability, for the plain refusal.
struct TestPlainElem {
    struct Fields {};
    static const Element kElement;
};

} // namespace glyve::counter_test

namespace glyve {
GLYVE_ELEMENT_IMPL(counter_test::TestTableElem, GLYVE_COUNTER_TEST_FIELDS)
GLYVE_ELEMENT_IMPL(counter_test::TestPlainElem, GLYVE_COUNTER_TEST_FIELDS)
} // namespace glyve

namespace glyve::counter_test {

// Answers a capability lookup: a non-null pointer means the element has it. `FigureContent` is
// asked for by presence, so the shared marker is enough and there is no table of functions behind
// it.
const void* figure_content(CapabilityId id) {
    return id == capability_id<FigureContent>() ? &kCapabilityMarker : nullptr;
}
// The `name` given here is the word that appears in the error: "cannot reference table directly".
// Apart from the names, the capability is what separates this descriptor from the next one.
constinit const Element TestTableElem::kElement = element_descriptor<TestTableElem>({
    .name = "table",
    .title = "Table",
    .definition_path = __FILE__,
    .type_name = "TestTableElem",
    .capability = &figure_content,
});
constinit const Element TestPlainElem::kElement = element_descriptor<TestPlainElem>({
    .name = "plain",
    .title = "Plain",
    .definition_path = __FILE__,
    .type_name = "TestPlainElem",
});

// Four labelled targets take the four ways through a normal reference: a numbered heading becomes
// a link, while a heading without numbering, an element fit for a figure and a plain element fail
// with different messages.
TEST(References, NumberedLinks) {
    Reads r;
    r.use(Doc{{heading(0, "intro", pattern("1.")), heading(1, "bare", std::nullopt),
               located(content_new<TestTableElem>({}, kElemSpan), 2, "tab"),
               located(content_new<TestPlainElem>({}, kElemSpan), 3, "plain")},
              {1, 1, 1, 1}});
    Engine e = r.engine();
    const StyleChain styles;
    // The body joins supplement and number with a no-break space and the alternative text with an
    // ordinary one. The number is written as "1" although the pattern is "1.", so the trailing dot
    // is dropped.
    EXPECT_EQ(shown(ref_elem_realize(ref("intro"), kCall, e, styles)), "Section\u00a01|Section 1");
    // With the supplement set to none the body is just the number, but the alternative text keeps
    // its joining space: " 1".
    EXPECT_EQ(shown(ref_elem_realize(ref("intro", SupplementSetting::custom(std::nullopt)), kCall, e, styles)), "1| 1");
    // Wraps content as a supplement set on the reference, which takes precedence over the
    // "Section" of the heading.
    const auto own = [](Content c) { return SupplementSetting::custom(std::optional<Supplement>(Supplement(std::move(c)))); };
    EXPECT_EQ(shown(ref_elem_realize(ref("intro", own(content_empty_static())), kCall, e, styles)), "1| 1");
    // A text element with an empty string is still not the empty content. It counts as a
    // supplement, so the body keeps the no-break space before the number.
    EXPECT_EQ(shown(ref_elem_realize(ref("intro", own(text_content_new(Str("")))), kCall, e, styles)),
              "\u00a01| 1");
    EXPECT_EQ(shown(ref_elem_realize(ref("nope"), kCall, e, styles)),
              "error: label `<nope>` does not exist in the document");
    const SourceResult<Content> bare = ref_elem_realize(ref("bare"), kCall, e, styles);
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error()[0].message.view(), "cannot reference heading without numbering");
    ASSERT_EQ(bare.error()[0].hints.size(), 1u);
    EXPECT_EQ(bare.error()[0].hints[0].text.view(),
              "you can enable heading numbering with `#set heading(numbering: \"1.\")`");
    // The table has the figure capability, so its message suggests a figure; the plain element on
    // the next check gets the refusal without advice.
    EXPECT_EQ(shown(ref_elem_realize(ref("tab"), kCall, e, styles)),
              "error: cannot reference table directly, try putting it into a figure");
    EXPECT_EQ(shown(ref_elem_realize(ref("plain"), kCall, e, styles)), "error: cannot reference plain");
}

// Page references read the numbering and supplement of the page the target is on, and a normal
// reference to a footnote gives a footnote instead of a link.
TEST(References, PageFormAndFootnotes) {
    Reads r;
    FootnoteElem::Fields note{pattern("*"), FootnoteBody(text_content_new(Str("n")))};
    // After the elements and their pages come the page count, the numbering per page and the
    // supplement per page. The heading is on page 2, which has numbering "1" and supplement "p.";
    // the footnote is on page 3, which has no numbering.
    r.use(Doc{{heading(0, "intro", pattern("1.")), located(content_new<FootnoteElem>(std::move(note), kElemSpan), 1, "fn")},
              {2, 3},
              3,
              {std::nullopt, pattern("1"), std::nullopt},
              {content_empty_static(), text_content_new(Str("p."))}});
    Engine e = r.engine();
    const StyleChain styles;
    EXPECT_EQ(shown(ref_elem_realize(ref("intro", std::nullopt, RefForm::Page), kCall, e, styles)), "p.\u00a02|p. 2");
    const SourceResult<Content> unnumbered = ref_elem_realize(ref("fn", std::nullopt, RefForm::Page), kCall, e, styles);
    ASSERT_FALSE(unnumbered);
    EXPECT_EQ(unnumbered.error()[0].message.view(), "cannot reference without page numbering");
    EXPECT_EQ(unnumbered.error()[0].hints[0].text.view(),
              "you can enable page numbering with `#set page(numbering: \"1\")`");
    // Collects the kinds of the records logged so far, by cutting the debug text at its first
    // bracket. This has to happen before the next reference is realized, since that one may log
    // records of its own.
    std::vector<std::string> kinds;
    for (const IntrospectPtr& record : r.sink.introspections) {
        DebugFormatter f;
        record->debug(f);
        const std::string t = f.take();
        kinds.push_back(t.substr(0, t.find('(')));
    }
    // The first reference reads the label, the page numbering, the supplement and then the
    // counter. The second stops after the numbering, because without one it fails, and so the last
    // two reads are missing.
    EXPECT_EQ(kinds, (std::vector<std::string>{"QueryLabelIntrospection", "PageNumberingIntrospection",
                                               "PageSupplementIntrospection", "CounterAtIntrospection",
                                               "QueryLabelIntrospection", "PageNumberingIntrospection"}));

    // A footnote reference is another mark of the same footnote, numbered as it is.
    const SourceResult<Content> again = ref_elem_realize(ref("fn"), kCall, e, styles);
    ASSERT_TRUE(again);
    // The result is a footnote whose body is the label of the first one and whose numbering is
    // copied from it, so both marks are written alike.
    ASSERT_EQ(&again->elem(), &FootnoteElem::kElement);
    const FootnoteElem::Fields& f = content_fields<FootnoteElem>(*again);
    ASSERT_TRUE(f.numbering);
    EXPECT_EQ(*f.numbering, pattern("*"));
    EXPECT_EQ(std::get<Label>(f.body), Label::intern("fn"));
}

// The supplement is "A" in the first five runs and "B" in the final one, the smallest difference
// that leads to a report.
TEST(References, PageSupplementReportHasSixLines) {
    glyve::testing::MemoryWorld world;
    std::vector<PagedIntrospectorPtr> built;
    for (std::size_t run = 0; run < 6; ++run) {
        built.push_back(Doc{{heading(0, "intro", pattern("1."))}, {1}, 1, {pattern("1")},
                            {text_content_new(Str(run == 5 ? "B" : "A"))}}
                            .build());
    }
    RunIntrospectors runs{Tracked<Introspector>(*built[0]), Tracked<Introspector>(*built[1]),
                          Tracked<Introspector>(*built[2]), Tracked<Introspector>(*built[3]),
                          Tracked<Introspector>(*built[4]), Tracked<Introspector>(*built[5])};
    // The record holds the location of the heading, and the message and first hint are worded from
    // the element found there.
    const PageSupplementIntrospection record(IntrospectionSite{loc(0), kCall});
    const std::optional<SourceDiagnostic> report = record.diagnose(Tracked<World>(world), runs);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message.view(), "supplement of the page on which the heading is located did not stabilize");
    ASSERT_EQ(report->hints.size(), 2u);
    EXPECT_EQ(report->hints[0].text.view(), "heading was created here");
    const std::string observed = report->hints[1].text.to_string();
    EXPECT_TRUE(observed.starts_with("the following supplements were observed:\n- run 1: `"));
    // The introducing line is followed by six entries, five runs and the final one, without a
    // trailing line break: six breaks in total.
    EXPECT_EQ(std::count(observed.begin(), observed.end(), '\n'), 6);
    // Both of the last two runs now read "B". That the first four read "A" does not matter.
    runs[4] = runs[5];
    EXPECT_FALSE(record.diagnose(Tracked<World>(world), runs));
}

// A label as attribution becomes three parts in this order: an em dash, a space and a citation in
// prose form.
TEST(QuoteAttribution, DashSpaceAndCitation) {
    const Content c = quote_attribution_content(Label::intern("key"), kCall);
    ASSERT_EQ(&c.elem(), &SequenceElem::kElement);
    const ContentList& children = content_fields<SequenceElem>(c).children;
    ASSERT_EQ(children.size(), 3u);
    Str dash;
    content_plain_text_into(children[0], dash);
    EXPECT_EQ(dash.view(), "\u2014");
    EXPECT_EQ(&children[1].elem(), &SpaceElem::kElement);
    ASSERT_EQ(&children[2].elem(), &CiteElem::kElement);
    EXPECT_EQ(content_fields<CiteElem>(children[2]).form, CiteForm::Prose);
    // The citation takes the span passed in, so an error about its key can point at the quote's
    // attribution.
    EXPECT_EQ(children[2].span(), kCall);
}

// --- Citation groups, titles and small builders -------------------------------

TEST(CiteGroups, LookedUpInTheWorks) {
    // A `Works` pairs a citation's location with its outcome, and that outcome is either content
    // or the diagnostics of a failure.
    Works works;
    works.citations.push_back({loc(1), text_content_new(Str("[1]"))});
    Diagnostics failed;
    failed.push_back(SourceDiagnostic::error(kElemSpan, Str("unknown style")));
    works.citations.push_back({loc(2), failed});
    Str got;
    const SourceResult<Content> found = cite_group_lookup(works, loc(1), kCall);
    ASSERT_TRUE(found);
    content_plain_text_into(*found, got);
    EXPECT_EQ(got.view(), "[1]");
    // A failure stored for the location is passed on as it is. It must not turn into "could not be
    // located", which is kept for a location without an entry.
    EXPECT_EQ(only_error(cite_group_lookup(works, loc(2), kCall)), "unknown style");
    // Nothing is stored for location 3, so the lookup makes its own error, with hints on why a
    // citation may be gone from the layout that was read.
    const SourceResult<Content> missing = cite_group_lookup(works, loc(3), kCall);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error()[0].message.view(), "citation could not be located");
    ASSERT_EQ(missing.error()[0].hints.size(), 2u);
    EXPECT_EQ(missing.error()[0].hints[0].text.view(), "this citation is not stably present in the document");
    EXPECT_EQ(missing.error()[0].hints[1].text.view(), "this can be caused by measurement or introspection");
}

// Tells apart the three states of the title: not set, set to none, and set to content. The first
// gives a word in the text language, the second no heading and the third a heading around the
// given content.
TEST(BibliographyTitle, AutoNoneAndCustom) {
    // The language comes from the style chain and not from the element. German is used because its
    // word differs from the English one, so a lookup that ignored the styles would show.
    Styles german;
    german.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextLangField,
                                               PropertyValue::of<Lang>(Lang{{'d', 'e', 0}, 2}), Span::detached()})));
    const StyleChain chain(german, nullptr);
    const auto bib = [](std::optional<Smart<std::optional<Content>>> title) {
        BibliographyElem::Fields f;
        f.title = std::move(title);
        return content_new<BibliographyElem>(std::move(f), kElemSpan);
    };
    const std::optional<Content> automatic = bibliography_title_resolve(bib(std::nullopt), kElemSpan, chain);
    ASSERT_TRUE(automatic);
    ASSERT_EQ(&automatic->elem(), &HeadingElem::kElement);
    EXPECT_EQ(automatic->span(), kElemSpan);
    const HeadingElem::Fields& h = content_fields<HeadingElem>(*automatic);
    EXPECT_EQ(h.depth->value, 1u);
    // The heading's numbering is left unset and not forced to none, so it remains open to the
    // styles.
    EXPECT_FALSE(h.numbering);
    Str word;
    content_plain_text_into(h.body, word);
    EXPECT_EQ(word.view(), "Bibliographie");

    EXPECT_FALSE(bibliography_title_resolve(bib(Smart<std::optional<Content>>::custom(std::nullopt)), kElemSpan, chain));
    // The content gets another span than the bibliography, which shows that the heading takes it
    // over with its own span.
    Content own = text_content_new(Str("Works cited"));
    own.set_span(kCall);
    const std::optional<Content> custom =
        bibliography_title_resolve(bib(Smart<std::optional<Content>>::custom(own)), kElemSpan, chain);
    ASSERT_TRUE(custom);
    EXPECT_EQ(content_fields<HeadingElem>(*custom).body.span(), kCall);
}

// The earlier runs alternate between having a bibliography and having none, yet nothing is
// reported while the fifth and the final run agree.
TEST(BibliographyRecord, ReportsOnlyWhenTheLastTwoRunsDiffer) {
    glyve::testing::MemoryWorld world;
    PagedIntrospectorPtr empty = Doc{}.build();
    PagedIntrospectorPtr with =
        Doc{{located(content_new<BibliographyElem>(BibliographyElem::Fields{}, kElemSpan), 0)}, {1}}.build();
    RunIntrospectors runs{Tracked<Introspector>(*with),  Tracked<Introspector>(*empty), Tracked<Introspector>(*with),
                          Tracked<Introspector>(*empty), Tracked<Introspector>(*with),  Tracked<Introspector>(*with)};
    const BibliographyIntrospection record(kCall);
    EXPECT_FALSE(record.diagnose(Tracked<World>(world), runs));
    // Now the fifth run has a bibliography and the final one has none, and that difference alone
    // brings the report.
    runs[5] = Tracked<Introspector>(*empty);
    const std::optional<SourceDiagnostic> report = record.diagnose(Tracked<World>(world), runs);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message.view(), "citations and bibliographies did not stabilize");
    EXPECT_EQ(report->span, kCall);
}

// The destination is not stored in the marker. It is set as a style on the element around it, so
// content inside the marker can find the current link through its style chain.
TEST(LinkMarkers, BodyAltAndDestination) {
    const Content marked = rule_content_build(text_content_new(Str("x")), Value(std::string_view("alt")),
                                              LinkDestination{loc(5)}, kCall);
    ASSERT_EQ(&marked.elem(), &StyledElem::kElement);
    const auto& styled = content_fields<StyledElem>(marked);
    ASSERT_EQ(&styled.child.elem(), &LinkMarker::kElement);
    EXPECT_EQ(styled.child.span(), kCall);
    EXPECT_TRUE(value_eq(content_fields<LinkMarker>(styled.child).alt, Value(std::string_view("alt"))));
    const StyleChain chain(styled.styles, nullptr);
    // The read gives null when the property is not in the chain, hence the check before the
    // destination is unpacked.
    const LinkDestination* dest = style_chain_read<LinkDestination>(chain, LinkElem::kElement, kLinkCurrentField);
    ASSERT_TRUE(dest);
    EXPECT_EQ(std::get<Location>(dest->repr), loc(5));
}

// Returns fixed answers and ignores the range it is asked for, so the result of a case depends on
// the names and the text alone.
struct FakeSurface final : SurfaceNames {
    std::optional<Str> name, text;
    std::optional<Str> surface_name() const override { return name; }
    std::optional<Str> surface_text(uint64_t, uint64_t) const override { return text; }
};

// Equal names, or none on both sides, lead to the text if there is one. A name on one side only
// gives nothing, and two different names are reported together with the text.
TEST(PdfSurface, ComparesTheTwoNames) {
    struct Case {
        std::optional<std::string_view> stored, given, text;
        std::string_view result;  // "none", "text:T" or "differs:S/G/T"
    };
    const Case cases[] = {
        {"a", "a", std::nullopt, "none"},   {std::nullopt, std::nullopt, "t", "text:t"},
        {"a", "a", "t", "text:t"},          {"a", std::nullopt, "t", "none"},
        {std::nullopt, "a", "t", "none"},   {"a", "b", "t", "differs:a/b/t"},
    };
    const auto opt = [](std::optional<std::string_view> v) { return v ? std::optional<Str>(Str(*v)) : std::nullopt; };
    for (const Case& c : cases) {
        FakeSurface surface;
        surface.name = opt(c.given);
        surface.text = opt(c.text);
        const SurfaceCall call = pdf_surface_dyn_call(surface, opt(c.stored), 1, 2);
        // "none" remains when the call holds neither a text nor a difference; the two checks below
        // replace it otherwise.
        std::string got = "none";
        if (const Str* t = std::get_if<Str>(&call)) got = "text:" + t->to_string();
        if (const SurfaceDiffers* d = std::get_if<SurfaceDiffers>(&call)) {
            got = "differs:" + d->stored.to_string() + "/" + d->given.to_string() + "/" + d->text.to_string();
        }
        EXPECT_EQ(got, c.result);
    }
}


// --- Counter display and plain text: the shared services' edge cases -------

Content numbered_heading(uint64_t n, int64_t level) {
    // The level must be at least 1: it is converted to an unsigned number, and it is also the
    // level at which the heading steps its counter.
    HeadingElem::Fields f{.level = heading_level_custom(static_cast<std::size_t>(level)), .numbering = std::optional<std::optional<Numbering>>(pattern("1.1")),
                          .body = text_content_new(Str("H"))};
    return located(content_new<HeadingElem>(std::move(f), kElemSpan), n);
}

std::string plain(const Content& c) {
    Str out;
    content_plain_text_into(c, out);
    return out.to_string();
}

// Checks that displaying a counter passes on both numbers and errors unchanged, and which parts of
// content count as its plain text.
TEST(SharedServices, CounterDisplayAndPlainText) {
    Reads r;
    r.use(Doc{{numbered_heading(0, 1), numbered_heading(1, 2), numbered_heading(2, 2)}, {1, 1, 1}});
    // A selector key counts the matching elements without update elements. The headings have
    // levels 1, 2 and 2, so the states are (1), (1, 1) and (1, 2).
    const CounterKey headings{Selector::elem(HeadingElem::kElement)};
    {
        Engine e = r.engine();
        // The read at the third heading counts that heading itself, so the pattern is given (1, 2)
        // and writes "1.2".
        const SourceResult<Content> second = counter_display_at_location(headings, e, loc(2), StyleChain(), pattern("1.1"), kCall);
        ASSERT_TRUE(second) << only_error(second);
        EXPECT_EQ(plain(*second), "1.2");
    }
    {
        // A failing numbering function fails the display with its own error.
        const Numbering failing(Func::native(location_page_native()));
        Engine e = r.engine();
        const SourceResult<Content> shown = counter_display_at_location(headings, e, loc(2), StyleChain(), failing, kCall);
        Engine direct = r.engine();
        // These are the numbers the counter has at location 2. With the same context location as
        // well, the direct call repeats what the display does inside, and the two errors must be
        // the same.
        const uint64_t numbers[] = {1, 2};
        const Context context(loc(2), StyleChain());
        const SourceResult<Value> called = numbering_apply(failing, direct, Tracked<Context>(context), kCall, numbers);
        ASSERT_FALSE(called);
        EXPECT_EQ(only_error(shown), only_error(called));
    }

    // Puts content inside a dictionary inside a metadata value, to see whether the plain text walk
    // goes down into values; it does not.
    Dict dict;
    dict_map_insert(dict.make_mut(), Str("a"), Value(text_content_new(Str("hidden"))));
    const Content in_dict = content_new<MetadataElem>(MetadataElem::Fields{Value(std::move(dict))}, kElemSpan);
    const Content quote_de = content_new<SmartQuoteElem>({});
    // `what` states the rule a row checks and is printed when that row fails.
    struct Row {
        const char* what;
        Content content;
        std::string_view text;
    };
    const Row rows[] = {
        {"a line break adds nothing",
         content_sequence_from_vec(ContentList{text_content_new(Str("a")), content_new<LinebreakElem>({}), text_content_new(Str("b"))}),
         "ab"},
        {"a double smart quote is a straight one", quote_de, "\""},
        {"a field left to styles is not read", ref("x"), ""},
        {"a field set on the element is", ref("x", SupplementSetting::custom(Supplement(text_content_new(Str("Sec"))))), "Sec"},
        {"text inside a dictionary is not plain text", in_dict, ""},
    };
    // `plain` is given no styles, so it sees just what is set on the element. That is why the
    // unset supplement gives "" and the one set on the reference gives "Sec".
    for (const Row& row : rows) EXPECT_EQ(plain(row.content), row.text) << row.what;
}

} // namespace glyve::counter_test
