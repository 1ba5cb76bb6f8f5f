// Headings and footnotes: what synthesis leaves in realized headings, the
// capabilities, the Debug forms and hashes, and the once-built defaults
// (glyve-library/tests/markup/model/heading/ and footnote/ have the casts,
// messages and reads).
#include "glyve-library/src/model/heading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/compile_realized.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using testing::args_of;

// Several callers search this text with `rfind(prefix, 0)`, which can match at position 0 alone
// and so works as a starts-with check. They pin the beginning or single fields of the Debug form,
// not the whole string.
std::string heading_test_debug(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

// The element is built straight from the fields, with no compilation or styles involved, so a
// field a test leaves out stays unset. C++20 wants designated initializers in member order, so
// tests that name several fields must keep the order `Fields` declares them in.
Content heading_test_new(HeadingElem::Fields f) { return content_new<HeadingElem>(std::move(f)); }

// The realized elements of one kind of a whole compilation: the pairs
// themselves, or for an element its show rule turned into other content,
// its start tags.
struct Compiled {
    // Check this before `found`: a failed compilation leaves `found` empty, which would otherwise
    // look like a document without the element.
    Warned warned;
    std::vector<Content> found;
};

Compiled heading_test_compile(std::string_view main, const Element& elem) {
    const testing::MemoryWorld world(main);
    const testing::RealizedCompile compiled = testing::compile_realized(world);
    Compiled out{compiled.warned, {}};
    if (!out.warned.ok()) return out;
    for (const Pair& pair : compiled.realized.pairs) {
        // `c` borrows from `compiled`, which outlives the loop. What ends up in `found` is a
        // `Content` of its own, so the results stay usable after the function returns.
        const Content* c = &*pair.content;
        if (content_is<TagElem>(*c)) {
            const Tag& tag = content_fields<TagElem>(*c).tag;
            // Counting start tags alone keeps an element from being found a second time at its
            // closing tag. A start tag that carries no element has nothing to compare and is
            // passed over too.
            if (tag.kind != Tag::Kind::Start || !tag.element) continue;
            c = &*tag.element;
        }
        // Element kinds are told apart by address, so callers must pass the `kElement` object
        // itself, not a copy of it.
        if (&c->elem() == &elem) out.found.push_back(*c);
    }
    return out;
}

TEST(Heading, SynthesisStoresTheDisplayedNumbersText) {
    const Compiled c = heading_test_compile(
        "#set heading(numbering: \"1.1\", hanging-indent: 0pt)\n= A\n== B\n== C\n", HeadingElem::kElement);
    ASSERT_TRUE(c.warned.ok()) << c.warned.errors()[0].message.view();
    ASSERT_EQ(c.found.size(), 3u);
    // Index 2 is the third heading, `C`. `A` counts to 1, `B` opens the second level at 1.1, and
    // `C` steps that level to 1.2.
    const HeadingElem::Fields& second = content_fields<HeadingElem>(c.found[2]);
    ASSERT_TRUE(second.numbers);
    EXPECT_EQ(second.numbers->view(), "1.2");
    // The markup gives a depth through its equals signs and never names a level, so a custom level
    // here must have been stored by synthesis. Two equals signs and no offset set in the source
    // give 2.
    ASSERT_TRUE(second.level && second.level->is_custom());
    EXPECT_EQ(second.level->get().value, 2u);
}

TEST(Heading, AnUnnumberedHeadingHasNoNumbersAndStepsNothing) {
    const Compiled c = heading_test_compile("= A\n", HeadingElem::kElement);
    ASSERT_TRUE(c.warned.ok());
    ASSERT_EQ(c.found.size(), 1u);
    EXPECT_FALSE(content_fields<HeadingElem>(c.found[0]).numbers);
    // `static_cast` checks nothing at run time, so the type in the cast and the one in
    // `capability_id` must agree. The null check that follows covers an element without the
    // capability.
    const auto* counting = static_cast<const Counting*>(HeadingElem::kElement.capability(capability_id<Counting>()));
    ASSERT_NE(counting, nullptr);
    // An empty update means the heading leaves the counter alone. This asks the capability
    // directly, on the heading as synthesis left it.
    EXPECT_FALSE(counting->update(c.found[0]));
}

TEST(Heading, AFailingSupplementFunctionEndsSynthesis) {
    // The supplement function runs while the document compiles, although nothing in this source
    // refers to the heading, so its panic fails the whole compilation.
    const Compiled c = heading_test_compile(
        "#set heading(numbering: \"1.\", supplement: it => panic(\"no word\"))\n= A\n", HeadingElem::kElement);
    ASSERT_FALSE(c.warned.ok());
    EXPECT_NE(c.warned.errors()[0].message.to_string().find("no word"), std::string::npos);
}

TEST(Heading, ShowSetScalesWithTheLevel) {
    struct Case {
        std::size_t level;
        double size, above, below;
    };
    // Spacing is in ems of the heading's own enlarged text, hence the division by the size. At
    // level 1, 1.8 / 1.4 is about 1.286em, and times the 1.4em size that gives 1.8em of the
    // surrounding text. Level 3 has size 1.0, so its 1.44 and 0.75 stand undivided.
    const Case cases[] = {{1, 1.4, 1.8 / 1.4, 0.75 / 1.4}, {2, 1.2, 1.44 / 1.2, 0.75 / 1.2}, {3, 1.0, 1.44, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const Content h = heading_test_new({.level = heading_level_custom(c.level), .body = content_empty_static()});
        const auto* show_set = static_cast<const ShowSet*>(HeadingElem::kElement.capability(capability_id<ShowSet>()));
        ASSERT_NE(show_set, nullptr);
        const Styles styles = show_set->show_set(h, StyleChain());
        // This must stop the test on a mismatch, because the loop at the end indexes five entries.
        ASSERT_EQ(styles.size(), 5u);
        // The chain has no parent, so a property missing from `styles` would come back as the
        // fallback passed to `style_get`.
        const StyleChain chain(styles, nullptr);
        const auto em = [](double v) { return Length{Abs::zero(), Em::of(v)}; };
        const auto spacing = [&](double v) { return Smart<Spacing>::custom(Spacing::of_rel(Rel{Ratio::zero(), em(v)})); };
        EXPECT_EQ(style_get<TextSize>(chain, TextElem::kElement, kTextSizeField, kDefaultTextSize).length, em(c.size));
        EXPECT_EQ(style_get<FontWeight>(chain, TextElem::kElement, kTextWeightField, FontWeight{}).value, 700);
        // The fallback is auto, which can't equal a custom spacing, so a missing entry fails here
        // instead of slipping through. The same holds for the false fallback of the sticky check.
        EXPECT_TRUE(style_get<Smart<Spacing>>(chain, BlockElem::kElement, kBlockAboveField, Smart<Spacing>::auto_()) ==
                    spacing(c.above));
        EXPECT_TRUE(style_get<Smart<Spacing>>(chain, BlockElem::kElement, kBlockBelowField, Smart<Spacing>::auto_()) ==
                    spacing(c.below));
        EXPECT_TRUE(style_get<bool>(chain, BlockElem::kElement, kBlockStickyField, false));
        // In entry order: size, weight, above, below, sticky.
        const uint8_t order[] = {kTextSizeField, kTextWeightField, kBlockAboveField, kBlockBelowField, kBlockStickyField};
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(styles[i].style.property().field_id, order[i]);
    }
}

TEST(Heading, OutlineCapability) {
    const auto* outline = static_cast<const Outlinable*>(HeadingElem::kElement.capability(capability_id<Outlinable>()));
    ASSERT_NE(outline, nullptr);
    const Content body = text_content_new(Str("Intro"));
    // With no explicit level, the level comes from offset 1 plus depth 2, which is 3. `outlined`
    // is left unset to show that it counts as true.
    const Content plain = heading_test_new({.depth = PositiveUsize{2}, .offset = Usize{1}, .body = body});
    EXPECT_TRUE(outline->outlined(plain));
    EXPECT_EQ(outline->level(plain), 3u);
    EXPECT_TRUE(content_eq(outline->body(plain), body));
    const Content number = text_content_new(Str("1.2"));
    EXPECT_TRUE(content_eq(outline->prefix(plain, number), number));
    // An explicit level is taken as it is, so no offset or depth enters into the 4.
    const Content hidden = heading_test_new({.level = heading_level_custom(4), .outlined = false, .body = body});
    EXPECT_FALSE(outline->outlined(hidden));
    EXPECT_EQ(outline->level(hidden), 4u);
    EXPECT_FALSE(outline->numbering(hidden));
    // The key selects the heading element as a whole, not one level of it, so headings of
    // different levels share one counter.
    EXPECT_TRUE(counter_key_eq(outline->counter(hidden), CounterKey{Selector::elem(HeadingElem::kElement)}));
}

TEST(Heading, BookmarkedFollowsOutlinedWhenAuto) {
    // The style chain is empty in these three cases, so the answers come from the instance and the
    // built-in defaults. Here auto defers to `outlined`, which is false.
    const Content hidden = heading_test_new({.outlined = false, .bookmarked = Smart<bool>::auto_(), .body = content_empty_static()});
    EXPECT_FALSE(heading_bookmarked_resolved(hidden, StyleChain()));
    // Both fields are unset: `bookmarked` falls through to `outlined`, and that falls through to
    // true.
    const Content unset = heading_test_new({.body = content_empty_static()});
    EXPECT_TRUE(heading_bookmarked_resolved(unset, StyleChain()));
    // A custom value wins over `outlined`, so a heading kept out of the outline can still be
    // bookmarked.
    const Content forced = heading_test_new({.outlined = false, .bookmarked = Smart<bool>::custom(true), .body = content_empty_static()});
    EXPECT_TRUE(heading_bookmarked_resolved(forced, StyleChain()));
}

TEST(Heading, DebugListsNumbersLastAndTheHashCoversIt) {
    HeadingElem::Fields f{.level = heading_level_custom(1), .body = text_content_new(Str("x"))};
    // `f` is passed by value and copied here, so it is still whole when the next lines add
    // `numbers`. The two headings then differ in that one field.
    const Content without = heading_test_new(f);
    f.numbers = Str("1.");
    const Content with = heading_test_new(f);
    const std::string debug = heading_test_debug(with);
    EXPECT_EQ(debug.rfind("HeadingElem {", 0), 0u) << debug;
    const std::size_t numbers = debug.find("numbers: Some(\"1.\")");
    ASSERT_NE(numbers, std::string::npos) << debug;
    // `find` returns the largest `size_t` when there is no match, so a Debug form without a body
    // field would fail this comparison as well.
    EXPECT_GT(numbers, debug.find("body:"));
    EXPECT_NE(debug.find("level: Some(Custom(1))"), std::string::npos) << debug;
    EXPECT_NE(heading_test_debug(without).find("numbers: None"), std::string::npos);
    EXPECT_NE(content_data_hash(without), content_data_hash(with));
    EXPECT_FALSE(content_eq(without, with));
}

// --- Footnotes

TEST(Footnote, EntryWrapsOtherContentAndKeepsAFootnote) {
    testing::TestEngine t;
    Content x = text_content_new(Str("x"));
    // A recognizable span on the content shows where the wrapping footnote gets its own: the
    // constructor carries over the span of what it wraps.
    const Span span = Span::from_raw(77);
    x.set_span(span);
    Args args = args_of({arg_positional(Value(x))});
    SourceResult<Content> wrapped = FootnoteEntry::kElement.construct(t.engine, args);
    ASSERT_TRUE(wrapped);
    const Content& note = content_fields<FootnoteEntry>(*wrapped).note;
    ASSERT_TRUE(content_is<FootnoteElem>(note));
    EXPECT_EQ(note.span(), span);
    const FootnoteElem::Fields& f = content_fields<FootnoteElem>(note);
    EXPECT_FALSE(f.numbering);
    ASSERT_TRUE(std::holds_alternative<Content>(f.body));
    EXPECT_TRUE(content_eq(std::get<Content>(f.body), x));

    // The argument is already a footnote, so the constructor must take it as the note without
    // wrapping it again.
    const Content footnote = content_new<FootnoteElem>({std::nullopt, FootnoteBody(text_content_new(Str("y")))});
    Args kept_args = args_of({arg_positional(Value(footnote))});
    SourceResult<Content> kept = FootnoteEntry::kElement.construct(t.engine, kept_args);
    ASSERT_TRUE(kept);
    // Comparing block addresses is stricter than `content_eq`: the entry has to hold the very same
    // block, not an equal copy.
    EXPECT_EQ(content_fields<FootnoteEntry>(*kept).note.block_for_element(), footnote.block_for_element());
}

TEST(Footnote, OnlyContentBodiesStepTheCounter) {
    const auto* counting = static_cast<const Counting*>(FootnoteElem::kElement.capability(capability_id<Counting>()));
    ASSERT_NE(counting, nullptr);
    // A label as body points to another footnote, so counting it would use up a number for a note
    // that already has one.
    const Content reference = content_new<FootnoteElem>({std::nullopt, FootnoteBody(Label::intern("fb"))});
    EXPECT_FALSE(counting->update(reference));
    // Even an empty body counts as a note, since what decides is the kind of body and not what is
    // in it.
    const Content note = content_new<FootnoteElem>({std::nullopt, FootnoteBody(content_empty_static())});
    const std::optional<CounterUpdate> step = counting->update(note);
    ASSERT_TRUE(step);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(step->repr));
    EXPECT_EQ(std::get<std::size_t>(step->repr), 1u);
}

TEST(Footnote, EntryShowSetIsLeadingThenSize) {
    const Content entry = content_new<FootnoteEntry>({content_new<FootnoteElem>({std::nullopt, FootnoteBody(content_empty_static())})});
    const auto* show_set = static_cast<const ShowSet*>(FootnoteEntry::kElement.capability(capability_id<ShowSet>()));
    ASSERT_NE(show_set, nullptr);
    const Styles styles = show_set->show_set(entry, StyleChain());
    ASSERT_EQ(styles.size(), 2u);
    // The element is checked along with the field id, because field ids are numbered within an
    // element and don't identify a property on their own.
    EXPECT_EQ(styles[0].style.property().element, &ParElem::kElement);
    EXPECT_EQ(styles[0].style.property().field_id, kParLeadingField);
    EXPECT_EQ(styles[1].style.property().element, &TextElem::kElement);
    const StyleChain chain(styles, nullptr);
    EXPECT_EQ(par_leading_in(chain), (Length{Abs::zero(), Em::of(0.5)}));
    EXPECT_EQ(style_get<TextSize>(chain, TextElem::kElement, kTextSizeField, kDefaultTextSize).length,
              (Length{Abs::zero(), Em::of(0.85)}));
}

TEST(Footnote, FieldsCloneSharesTheParts) {
    const Content body = text_content_new(Str("n"));
    const FootnoteElem::Fields f{numbering_default_one(), FootnoteBody(body)};
    // Read after `f` is built, so the count already includes the reference `f` holds. The clone
    // may then add exactly one, which shows that it shares the body instead of copying it.
    const int64_t before = body.header().ref_count.load();
    const FootnoteElem::Fields copy = footnote_fields_clone(f);
    EXPECT_EQ(std::get<Content>(copy.body).block_for_element(), body.block_for_element());
    EXPECT_EQ(body.header().ref_count.load(), before + 1);
    ASSERT_TRUE(copy.numbering);
    EXPECT_TRUE(*copy.numbering == *f.numbering);
}

TEST(Footnote, TheDefaultSeparatorIsBuiltOnce) {
    // The vector gets its full size up front and is never resized, so the threads can write to
    // separate slots without a lock. Joining them all before the comparison makes those writes
    // visible here.
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // `i` is captured by value because the loop changes it while earlier threads may still be
        // running. A reference could send a thread to the wrong slot.
        threads.emplace_back([&seen, i] { seen[i] = footnote_entry_separator_default().block_for_element(); });
    }
    for (std::thread& th : threads) th.join();
    for (const void* p : seen) EXPECT_EQ(p, seen[0]);
    const Content line = footnote_entry_separator_default();
    ASSERT_TRUE(content_is<LineElem>(line));
    const LineElem::Fields& f = content_fields<LineElem>(line);
    EXPECT_EQ(f.length, (Rel{Ratio::of(0.3), Length{}}));
    ASSERT_TRUE(f.stroke);
    EXPECT_EQ(f.stroke->thickness, (Length{Abs::zero(), Em::of(0.05)}));
    // The stroke sets a thickness and leaves the paint unset.
    EXPECT_FALSE(f.stroke->paint);
}

TEST(Footnote, DebugFormsAndHashOrder) {
    const Content note = content_new<FootnoteElem>({std::nullopt, FootnoteBody(text_content_new(Str("a")))});
    // The match stops at the opening of the body, so the Debug form of the nested text isn't
    // pinned here.
    EXPECT_EQ(heading_test_debug(note).rfind("FootnoteElem { numbering: None, body: Content(", 0), 0u)
        << heading_test_debug(note);
    const Content reference = content_new<FootnoteElem>({numbering_default_one(), FootnoteBody(Label::intern("fb"))});
    const std::string r = heading_test_debug(reference);
    EXPECT_NE(r.find("numbering: Some("), std::string::npos) << r;
    EXPECT_NE(r.find("body: Reference(<fb>)"), std::string::npos) << r;
    const Content entry = content_new<FootnoteEntry>({note, std::nullopt, Length{Abs::zero(), Em::of(1.0)}});
    const std::string e = heading_test_debug(entry);
    EXPECT_EQ(e.rfind("FootnoteEntry { note: FootnoteElem", 0), 0u) << e;
    EXPECT_NE(e.find("separator: None, clearance: Some("), std::string::npos) << e;

    // Whether a numbering is set, then the body's variant and its content or label.
    const auto expected = [](const FootnoteElem::Fields& f) {
        Sip13Hasher128 h;
        // Writing the presence flag first keeps an unset numbering distinct from a set one. For
        // `note` the sequence is 0, the body's index, then the content hash; for `reference` it is
        // 1, the numbering, the index, then the raw label.
        h.write_u64(f.numbering ? 1 : 0);
        if (f.numbering) f.numbering->hash(h);
        // The index follows the order of the alternatives in `FootnoteBody`, so reordering them
        // changes the hashes.
        h.write_u64(f.body.index());
        if (const Content* body = std::get_if<Content>(&f.body)) content_hash(*body, h);
        else h.write_u64(std::get<Label>(f.body).raw());
        return h.finish128();
    };
    EXPECT_EQ(FootnoteElem::kElement.hash(note), expected(content_fields<FootnoteElem>(note)));
    EXPECT_EQ(FootnoteElem::kElement.hash(reference), expected(content_fields<FootnoteElem>(reference)));
    EXPECT_NE(FootnoteElem::kElement.hash(note), FootnoteElem::kElement.hash(reference));
}

} // namespace
} // namespace glyve
