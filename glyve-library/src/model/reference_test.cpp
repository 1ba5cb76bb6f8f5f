// References before show rules: construction, the synthesis of both
// readings, and the recorded label lookup with its report, over
// introspectors built through registration.
#include "glyve-library/src/model/reference.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve::reference_test {

using testing::only_error;
using testing::plain;
using testing::PagedDoc;
using testing::PagedReads;

// Distinct from the element span, so a check on the span of a record or report shows that it came
// from the reference and not from the element it points at.
constexpr Span kRefSpan = Span::from_raw(0x0001'0000'0000'0042);
constexpr Span kElemSpan = Span::from_raw(0x0001'0000'0000'0060);

// Only the first word varies, so two locations are equal exactly when their `n` is equal; `loc(0)`
// and `loc(4)` stand for different places.
Location loc(uint64_t n) { return Location{n, 0x5e}; }

// Level, body and span are the same for every call. Two headings built with the same label
// therefore differ by location alone, which the tests for moved elements depend on.
Content heading(uint64_t n, std::string_view label) {
    return testing::located_at(
        content_new<HeadingElem>({.level = heading_level_custom(1), .body = text_content_new(Str("Intro"))}, kElemSpan),
        loc(n), label);
}

// The keys go straight into the sources, so no bibliography data has to be loaded or parsed. The
// element gets a location but no label, so a label lookup is not meant to find it.
Content bibliography(uint64_t n, std::vector<Label> keys) {
    BibliographyElem::Fields f;
    f.sources = make_counted<BibliographySources>(std::move(keys));
    return testing::located_at(content_new<BibliographyElem>(std::move(f), kElemSpan), loc(n));
}

// An omitted supplement leaves the field unset, which is not the same as setting it to auto or
// none. The last three fields start unset as well; synthesis later fills the citation and the
// element.
Content ref(std::string_view target, std::optional<SupplementSetting> supplement = std::nullopt) {
    return content_new<RefElem>({Label::intern(target), std::move(supplement), std::nullopt, std::nullopt, std::nullopt},
                                kRefSpan);
}

// The inner optional always holds a value here. An empty one would be the setting none, which the
// tests spell as `custom(std::nullopt)`.
SupplementSetting given(Supplement s) { return SupplementSetting::custom(std::optional<Supplement>(std::move(s))); }

// Runs the synthesis step alone, through the capability the element registers, on the by-value
// copy `c` that it then returns. The engine comes from `r`, so the reads made on the way can be
// checked with `r.logged()`. Synthesis must succeed here even when the label lookup inside it
// fails.
Content synthesized(PagedReads& r, Content c) {
    const auto* synth = static_cast<const Synthesize*>(RefElem::kElement.capability(capability_id<Synthesize>()));
    EXPECT_NE(synth, nullptr);
    Engine e = r.engine();
    EXPECT_TRUE(synth->synthesize(c, e, StyleChain()));
    return c;
}

TEST(RefSynthesis, CitationAlwaysElementOnlyWithoutABibliographyKey) {
    PagedReads r;
    // The bibliography holds a key other than the target, so it is searched without a match and
    // the element reading is still tried.
    r.use(PagedDoc{{heading(0, "intro"), bibliography(1, {Label::intern("other")})}, {1, 1}});
    const Content out = synthesized(r, ref("intro", given(Supplement(text_content_new(Str("S"))))));
    const RefElem::Fields& f = content_fields<RefElem>(out);
    // Two layers of optional: the outer one tells that synthesis has set the field, the inner one
    // whether there is a value. Both must hold before the double dereference below.
    ASSERT_TRUE(f.citation && *f.citation);
    const Content& cite = **f.citation;
    ASSERT_TRUE(content_is<CiteElem>(cite));
    EXPECT_EQ(content_fields<CiteElem>(cite).key, Label::intern("intro"));
    ASSERT_TRUE(content_fields<CiteElem>(cite).supplement && *content_fields<CiteElem>(cite).supplement);
    EXPECT_EQ(plain(**content_fields<CiteElem>(cite).supplement), "S");
    // The cite's own synthesis ran: the language is stored.
    EXPECT_TRUE(content_fields<CiteElem>(cite).lang.has_value());
    ASSERT_TRUE(f.element && *f.element);
    EXPECT_TRUE(content_is<HeadingElem>(**f.element));
    EXPECT_EQ((**f.element).header().location, loc(0));
    // The order matters: the bibliographies are queried first, and the label lookup follows only
    // because none of them held "intro".
    EXPECT_EQ(r.logged(), (std::vector<std::string>{"QueryIntrospection", "QueryLabelIntrospection"}));

    // A bibliography that holds the key wins: no element, no label lookup.
    PagedReads keyed;
    // The heading still carries the label "intro", so an element left none shows that the lookup
    // was skipped, not that it failed. The key stands second in the list, so looking at the first
    // key alone would not find it.
    keyed.use(PagedDoc{{heading(0, "intro"), bibliography(1, {Label::intern("x"), Label::intern("intro")})}, {1, 1}});
    const Content cited = synthesized(keyed, ref("intro"));
    // The field is set but holds none, which differs from the unset state before synthesis.
    ASSERT_TRUE(content_fields<RefElem>(cited).element);
    EXPECT_FALSE(*content_fields<RefElem>(cited).element);
    EXPECT_EQ(keyed.logged(), std::vector<std::string>{"QueryIntrospection"});
}

TEST(RefSynthesis, OnlyContentSupplementsReachTheCiteAndLookupErrorsAreDropped) {
    PagedReads r;
    r.use(PagedDoc{{heading(0, "intro")}, {1}});
    // The three settings that carry no content: auto, none and a function. Each must give a cite
    // whose supplement is set to none, not left unset.
    const SupplementSetting settings[] = {SupplementSetting::auto_(), SupplementSetting::custom(std::nullopt),
                                          given(Supplement(Func::native(location_page_native())))};
    for (const SupplementSetting& s : settings) {
        const Content cite = ref_as_citation(ref("intro", s), StyleChain());
        ASSERT_TRUE(content_fields<CiteElem>(cite).supplement);
        EXPECT_FALSE(*content_fields<CiteElem>(cite).supplement);
    }
    // No element carries this label and there is no bibliography, so both searches come up empty
    // and synthesis still succeeds.
    const Content missing = synthesized(r, ref("nope"));
    ASSERT_TRUE(content_fields<RefElem>(missing).element);
    EXPECT_FALSE(*content_fields<RefElem>(missing).element);
    // The citation does not depend on either search, so it is present even for an unknown target.
    EXPECT_TRUE(content_fields<RefElem>(missing).citation);
}

TEST(RefConstruct, TargetSupplementForm) {
    PagedReads r;
    Engine e = r.engine();
    // Each call builds its own `Args`, so no case can see arguments left over from another.
    const auto construct = [&](std::initializer_list<Arg> items) {
        Args args = testing::args_of(items, kRefSpan);
        return RefElem::kElement.construct(e, args);
    };
    EXPECT_EQ(only_error(construct({})), "missing argument: target");
    EXPECT_EQ(only_error(construct({arg_positional(Value(std::string_view("a")))})), "expected label, found string");
    // A string that is not one of the two forms is told only the accepted values; a value of
    // another type, as in the next case, is also told the type that was found.
    EXPECT_EQ(only_error(construct({arg_positional(Value(Label::intern("a"))),
                                    arg_named("form", Value(std::string_view("pages")))})),
              "expected \"normal\" or \"page\"");
    EXPECT_EQ(only_error(construct({arg_positional(Value(Label::intern("a"))), arg_named("form", Value::integer(1))})),
              "expected \"normal\" or \"page\", found integer");
    const SourceResult<Content> page =
        construct({arg_positional(Value(Label::intern("a"))), arg_named("form", Value(std::string_view("page")))});
    ASSERT_TRUE(page) << only_error(page);
    // Fields are read by position: 2 is the form, which comes back as its string. The field after
    // it has no value, since construction does not run synthesis.
    const std::optional<Value> form = RefElem::kElement.fields[2].get(*page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->str().view(), "page");
    EXPECT_FALSE(RefElem::kElement.fields[3].get(*page));
}

TEST(LabelLookup, EveryLookupLeavesOneRecordAndMemoisedCallersReplayIt) {
    PagedReads r;
    r.use(PagedDoc{{heading(0, "a")}, {1}});
    {
        Engine e = r.engine();
        EXPECT_TRUE(introspect_query_label(e, Label::intern("a"), kRefSpan));
        // The failed lookup must leave a record too, so two calls give two records although only
        // one found an element.
        EXPECT_EQ(introspect_query_label(e, Label::intern("b"), kRefSpan).error().view(),
                  "label `<b>` does not exist in the document");
    }
    EXPECT_EQ(r.logged(), (std::vector<std::string>{"QueryLabelIntrospection", "QueryLabelIntrospection"}));
    // Equality of records takes in the span as well as the label, so lookups of one label from two
    // places stay distinct.
    EXPECT_TRUE(r.sink.introspections[0]->eq(QueryLabelIntrospection(Label::intern("a"), kRefSpan)));
    EXPECT_FALSE(r.sink.introspections[0]->eq(QueryLabelIntrospection(Label::intern("a"), kElemSpan)));
}

// A lookup behind a memoised call; counts its runs.
int g_lookup_runs = 0;
// The cache key holds the label but nothing about the document, so a changed document can only be
// noticed through the reads made inside the call. That is why the engine is built from the handles
// `t` passed to the body: a read that went straight to `r` would bypass them.
bool found_memoised(PagedReads& r, const memo::Handles& h, Label label) {
    static memo::Cache<bool> cache("test.label_lookup");
    return memo::memoized(cache, Hash128{label.raw(), 1}, h, [&](const memo::Handles& t) {
        ++g_lookup_runs;
        Engine e{t.world, r.world.library(), t.introspector, t.traced, t.sink, route_root()};
        return static_cast<bool>(introspect_query_label(e, label, kRefSpan));
    });
}

TEST(LabelLookup, AHitReplaysTheRecordAndAMovedElementIsNoHit) {
    // The cache and the run counter outlive a single test, so both are reset before any run is
    // counted.
    memo::set_enabled(true);
    memo::clear();
    g_lookup_runs = 0;
    PagedReads r;
    r.use(PagedDoc{{heading(0, "a")}, {1}});
    const Label a = Label::intern("a");
    // `*r.intr` is read at each call, so handles made after `r.use` see the new document. Each
    // call gets its own sink, which shows what that call alone delivered.
    const auto handles = [&](Sink& sink) {
        return memo::Handles{.world = Tracked<World>(r.world), .introspector = Tracked<Introspector>(*r.intr),
                       .traced = Tracked<Traced>(r.traced), .sink = TrackedSink(sink)};
    };
    Sink first, second, third;
    EXPECT_TRUE(found_memoised(r, handles(first), a));
    // Same key and same document: the body does not run again and the count stays at 1, yet the
    // second sink must still receive the record.
    EXPECT_TRUE(found_memoised(r, handles(second), a));
    EXPECT_EQ(g_lookup_runs, 1);
    ASSERT_EQ(second.introspections.size(), 1u);
    EXPECT_TRUE(second.introspections[0]->eq(QueryLabelIntrospection(a, kRefSpan)));
    // The label still exists, so the result would again be true. The element moved from `loc(0)`
    // to `loc(4)`, though, so what the cached call read no longer matches and the body runs a
    // second time.
    r.use(PagedDoc{{heading(4, "a")}, {1}});
    EXPECT_TRUE(found_memoised(r, handles(third), a));
    EXPECT_EQ(g_lookup_runs, 2);
}

TEST(LabelLookup, ReportOnlyWhenRunFiveAndFinalDiffer) {
    glyve::testing::MemoryWorld world;
    // Three documents: one without the label, one with it at `loc(0)` and one with it at `loc(3)`.
    const PagedIntrospectorPtr none = PagedDoc{}.build();
    const PagedIntrospectorPtr one = PagedDoc{{heading(0, "a")}, {1}}.build();
    const PagedIntrospectorPtr moved = PagedDoc{{heading(3, "a")}, {1}}.build();
    const QueryLabelIntrospection record(Label::intern("a"), kRefSpan);
    // Index 4 is run 5 and index 5 the final state. The first four entries keep changing, yet
    // nothing is reported while the last two agree.
    RunIntrospectors runs{Tracked<Introspector>(*none), Tracked<Introspector>(*moved), Tracked<Introspector>(*none),
                          Tracked<Introspector>(*moved), Tracked<Introspector>(*one), Tracked<Introspector>(*one)};
    EXPECT_FALSE(record.diagnose(Tracked<World>(world), runs));
    // The same label on another element: found in both runs, yet unsettled.
    runs[5] = Tracked<Introspector>(*moved);
    const std::optional<SourceDiagnostic> report = record.diagnose(Tracked<World>(world), runs);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->span, kRefSpan);
    EXPECT_EQ(report->message.view(), "query for a unique element labelled `<a>` did not stabilize");
    // Both runs found one element, at `loc(0)` and at `loc(3)`, so the counts are equal and no
    // hint lists them.
    EXPECT_TRUE(report->hints.empty());
    runs[5] = Tracked<Introspector>(*none);
    const std::optional<SourceDiagnostic> lost = record.diagnose(Tracked<World>(world), runs);
    ASSERT_TRUE(lost);
    ASSERT_EQ(lost->hints.size(), 1u);
    // Run 5 found the heading at `loc(0)` and the final document is empty, so the counts are 1 and
    // 0 and the hint shows them.
    EXPECT_TRUE(lost->hints[0].text.view().ends_with("- run 5: 1\n- final: 0"));
}

} // namespace glyve::reference_test
