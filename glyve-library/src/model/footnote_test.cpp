// Footnote markers and entries over introspectors built through
// registration: numbers, links, the chain of references with its failures,
// the numbering each reads, and the two internal elements.
#include "glyve-library/src/model/footnote.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/shift/shift.hpp"

namespace glyve::footnote_test {

using testing::only_error;
using testing::plain;
using testing::PagedDoc;
using testing::PagedReads;

// Notes and entries get different spans, so a result or error that takes its span from the wrong
// one of the two is noticed.
constexpr Span kNoteSpan = Span::from_raw(0x0001'0000'0000'0050);
constexpr Span kEntrySpan = Span::from_raw(0x0001'0000'0000'0051);

Location loc(uint64_t n) { return Location{n, 0xf0}; }
Numbering pattern(std::string_view text) { return Numbering(*numbering_pattern_parse(text)); }

// The numbering is stored on the element only when one is passed; otherwise the field stays unset
// and the routine under test has to find a numbering elsewhere.
Content note(uint64_t n, FootnoteBody body, std::string_view label = {}, std::optional<Numbering> numbering = {}) {
    return testing::located_at(content_new<FootnoteElem>({std::move(numbering), std::move(body)}, kNoteSpan), loc(n),
                               label);
}
Content text_note(uint64_t n, std::string_view label = {}, std::optional<Numbering> numbering = {}) {
    return note(n, FootnoteBody(text_content_new(Str("note"))), label, std::move(numbering));
}
Content ref_note(uint64_t n, std::string_view target, std::string_view label = {}) {
    return note(n, FootnoteBody(Label::intern(target)), label);
}

// "{number}|{alt}" of a marker, or its error.
std::string marker(PagedReads& r, const Content& footnote, StyleChain styles = StyleChain()) {
    Engine e = r.engine();
    const SourceResult<Content> shown = show_footnote(footnote, e, styles);
    if (!shown) return "error: " + only_error(shown);
    // The result is read as a link without a type check, so this helper holds only while
    // show_footnote returns a DirectLinkElem. A missing alternative text prints as "-", which
    // keeps it apart from an empty one.
    const DirectLinkElem::Fields& f = content_fields<DirectLinkElem>(*shown);
    return plain(f.body) + "|" + (f.alt ? f.alt->to_string() : "-");
}

StyleChain numbering_set(Styles& styles, std::string_view text) {
    // The style goes into the caller's object and not a local one, so what the returned chain is
    // built on outlives this call.
    style_push(styles, FootnoteElem::kElement, kFootnoteNumberingField, pattern(text));
    return StyleChain(styles, nullptr);
}

TEST(FootnoteMarker, NumbersAltTextAndTheEntryItLinksTo) {
    PagedReads r;
    const std::vector<Content> notes{text_note(0, "first"), text_note(1), text_note(2), ref_note(3, "first")};
    r.use(PagedDoc{notes, {1, 1, 1, 1}});
    EXPECT_EQ(marker(r, notes[0]), "1|Footnote 1");
    EXPECT_EQ(marker(r, notes[1]), "2|Footnote 2");
    EXPECT_EQ(marker(r, notes[2]), "3|Footnote 3");
    // A reference takes no number of its own and leads to the first entry.
    EXPECT_EQ(marker(r, notes[3]), "1|Footnote 1");
    Engine e = r.engine();
    const SourceResult<Content> link = show_footnote(notes[3], e, StyleChain());
    ASSERT_TRUE(link);
    EXPECT_EQ(content_fields<DirectLinkElem>(*link).loc, footnote_entry_location(loc(0)));
    EXPECT_EQ(link->span(), kNoteSpan);
    EXPECT_NE(footnote_entry_location(loc(0)), loc(0));

    // None of the notes stores a numbering, so the pattern from the style chain applies: counter
    // values 1 and 2 become a and b, in the alternative text as well.
    Styles styles;
    const StyleChain lettered = numbering_set(styles, "a");
    EXPECT_EQ(marker(r, notes[0], lettered), "a|Footnote a");
    EXPECT_EQ(marker(r, notes[1], lettered), "b|Footnote b");
}

TEST(FootnoteMarker, ChainsOfReferencesAndTheirFailures) {
    PagedReads r;
    // Location 9 stays clear of the notes, which take 0 to 8. With label h, the heading gives note
    // 4 a target that exists but is no footnote.
    Content heading = testing::located_at(
        content_new<HeadingElem>({.level = heading_level_custom(1), .body = content_empty_static()}), loc(9), "h");
    const std::vector<Content> notes{text_note(0),           ref_note(1, "b", "a"),   ref_note(2, "c", "b"),
                                     text_note(3, "c"),      ref_note(4, "h"),        ref_note(5, "self", "self"),
                                     ref_note(6, "y", "x"),  ref_note(7, "x", "y"),   ref_note(8, "missing")};
    std::vector<Content> all = notes;
    all.push_back(heading);
    r.use(PagedDoc{all, {}});
    struct Case {
        std::size_t note;
        std::string_view shown;
    };
    // Note 1 names b, note 2 names c, and note 3 holds the text. Before it only note 0 has text of
    // its own, so the number is 2. Note 5 names itself, while 6 and 7 name each other; both cycles
    // give the same message.
    const Case cases[] = {
        {1, "2|Footnote 2"},
        {4, "error: referenced element should be a footnote"},
        {5, "error: footnote cannot reference itself"},
        {6, "error: footnote cannot reference itself"},
        {8, "error: label `<missing>` does not exist in the document"},
    };
    for (const Case& c : cases) EXPECT_EQ(marker(r, notes[c.note]), c.shown) << c.note;
    Engine e = r.engine();
    const SourceResult<Content> cycle = show_footnote(notes[6], e, StyleChain());
    ASSERT_FALSE(cycle);
    EXPECT_EQ(cycle.error()[0].span, kNoteSpan);
    // The walk returns the end of the chain, loc(3), and not the next link, loc(2).
    const Result<Location, Str> declared = footnote_declaration_location(notes[1], e);
    ASSERT_TRUE(declared);
    EXPECT_EQ(*declared, loc(3));
}

// Runs as a thread body, hence the void pointers; the verdict goes back through out and the caller
// asserts on it.
void* follow_long_chain(void* out) {
    constexpr std::size_t kLength = 10'000;
    std::vector<Content> notes;
    for (std::size_t i = 0; i < kLength; ++i) {
        // Note i is labelled n followed by i and names its successor: n0 points to n1, and the
        // last reference, n9999, to n10000, which the text note after the loop provides.
        notes.push_back(ref_note(i, "n" + std::to_string(i + 1), "n" + std::to_string(i)));
    }
    notes.push_back(text_note(kLength, "n" + std::to_string(kLength)));
    PagedReads r;
    r.use(PagedDoc{notes, {}});
    Engine e = r.engine();
    const Result<Location, Str> declared = footnote_declaration_location(notes[0], e);
    *static_cast<bool*>(out) = declared && *declared == loc(kLength);
    return nullptr;
}

TEST(FootnoteMarker, LongChainsNeedNoStack) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The stack is set to 8 MiB so that the outcome does not hinge on the platform's default for
    // new threads.
    pthread_attr_setstacksize(&attr, 8u << 20);
    pthread_t thread;
    bool ok = false;
    ASSERT_EQ(pthread_create(&thread, &attr, &follow_long_chain, &ok), 0);
    // The thread writes to a local of this frame, so ok may be read, and the frame left, only
    // after the join.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(ok);
}

TEST(FootnoteEntry, StoredNumberingBackLinkAndSharedBody) {
    PagedReads r;
    const std::vector<Content> notes{text_note(0), text_note(1, {}, pattern("i")), text_note(2)};
    r.use(PagedDoc{notes, {1, 1, 1}});
    Styles styles;
    const StyleChain lettered = numbering_set(styles, "a");
    struct Case {
        std::size_t note;
        std::string_view number;
    };
    // The set pattern a must have no effect here. Note 1 stores i and stands at counter value 2,
    // which gives ii; note 2 stores nothing and gets 3 from the fallback pattern "1", not c.
    for (const Case& c : {Case{1, "ii"}, Case{2, "3"}}) {
        const Content entry = content_new<FootnoteEntry>({.note = notes[c.note]});
        Engine e = r.engine();
        const SourceResult<FootnoteEntryParts> parts = show_footnote_entry(entry, kEntrySpan, e, lettered);
        ASSERT_TRUE(parts) << only_error(parts);
        ASSERT_TRUE(content_is<SuperElem>(parts->number));
        EXPECT_EQ(parts->number.span(), kEntrySpan);
        const ShiftFields& sup = content_fields<SuperElem>(parts->number);
        EXPECT_FALSE(sup.typographic || sup.baseline || sup.size);
        ASSERT_TRUE(content_is<DirectLinkElem>(sup.body));
        const DirectLinkElem::Fields& link = content_fields<DirectLinkElem>(sup.body);
        // The link runs opposite to the marker's: its target is the note's own location, not the
        // derived entry location.
        EXPECT_EQ(link.loc, loc(c.note));
        EXPECT_EQ(plain(link.body), c.number);
        EXPECT_EQ(link.alt->view(), c.number);
        // This compares addresses, not text, so a deep copy of the body with equal content would
        // fail.
        EXPECT_EQ(&parts->body.header(), &std::get<Content>(content_fields<FootnoteElem>(notes[c.note]).body).header());
    }

    // This note skips located_at, so there is no place to link back to. The error is expected at
    // the span passed in.
    const Content unplaced = content_new<FootnoteEntry>(
        {.note = content_new<FootnoteElem>({std::nullopt, FootnoteBody(text_content_new(Str("x")))})});
    Engine e = r.engine();
    const SourceResult<FootnoteEntryParts> failed = show_footnote_entry(unplaced, kEntrySpan, e, StyleChain());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()[0].span, kEntrySpan);
    EXPECT_EQ(failed.error()[0].message.view(), "footnote entry must have a location");
    ASSERT_EQ(failed.error()[0].hints.size(), 1u);
    EXPECT_EQ(failed.error()[0].hints[0].text.view(),
              "try using a query or a show rule to customize the footnote instead");
}

TEST(FootnoteInternals, FieldlessLocatableAndNamedByType) {
    PagedReads r;
    for (const Element* elem : {&FootnoteContainer::kElement, &FootnoteMarker::kElement}) {
        EXPECT_FALSE(elem->field_id("body"));
        EXPECT_TRUE(element_can(*elem, capability_id<Locatable>()));
        Engine e = r.engine();
        Args args = testing::args_of({});
        const SourceResult<Content> made = elem->construct(e, args);
        ASSERT_TRUE(made);
        EXPECT_EQ(&made->elem(), elem);
        // With no field to set, an empty set rule yields no styles, and the debug form is the bare
        // type name.
        Args none = testing::args_of({});
        const SourceResult<Styles> set = elem->set(e, none);
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->empty());
        DebugFormatter f;
        debug_content(*made, f);
        EXPECT_EQ(f.take(), elem->type_name);
    }
}

} // namespace glyve::footnote_test
