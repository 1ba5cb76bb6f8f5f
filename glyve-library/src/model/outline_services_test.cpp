// The outline services over an introspector that knows a few headings and
// a strong element: collection with the own or chain's target and depth,
// the entry of one element, the HTML walk that stops at the first failure,
// and the outline's title heading.
#include "glyve-library/src/model/outline_services.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/strong.hpp"

namespace glyve::outline_services_test {
namespace {

// The outline and title spans differ, and the text and heading helpers give their elements
// neither, so a check on a span tells which argument it came from.
constexpr Span kOutlineSpan = Span::from_raw(0x0001'0000'0000'0077);
constexpr Span kTitleSpan = Span::from_raw(0x0001'0000'0000'0078);

Content text(std::string_view s) { return text_content_new(Str(s)); }

// Without a second argument, outlined stays unset, which is not the same as an explicit true or
// false.
Content heading(std::size_t level, std::optional<bool> outlined = std::nullopt) {
    return content_new<HeadingElem>({.level = heading_level_custom(level), .outlined = outlined, .body = text("h")});
}

struct OutlineServices : ::testing::Test {
    testing::TestEngine t;
    PagedIntrospectorPtr built;

    // Builds an introspector from a flat list, all on page 1. Location and hash share the counter,
    // which advances only in the end call: the first element gets 0x200 and hash 0, the second
    // 0x201 and hash 1. Start and end must therefore stay paired within one iteration.
    void knowing(const std::vector<Content>& elements) {
        IntrospectionIndexer indexer;
        uint64_t n = 0;
        for (Content c : elements) {
            BlockHeader& header = content_header_mut(c);
            header.location_present = 1;
            header.location = Location{0x200 + n, 9};
            introspect_start(indexer, c, 1, Point{});
            introspect_end(indexer, c.header().location, Hash128{n++, 2});
        }
        // The fixture owns the introspector and the engine only refers to it. A second call
        // replaces the owned one, so the engine has to be pointed at the new object straight away.
        built = introspect_build(std::move(indexer), {std::nullopt}, {content_empty_static()});
        t.engine.introspector = Tracked<Introspector>(*built);
    }
    Styles set_rule(std::initializer_list<Arg> items) {
        Args args = testing::args_of(items);
        SourceResult<Styles> styles = OutlineElem::kElement.set(t.engine, args);
        EXPECT_TRUE(styles);
        return std::move(styles).value();
    }
    // The chain has no parent, so the given styles are the only source of values besides the
    // outline's own fields.
    OutlineEntries collect(OutlineElem::Fields f, const Styles& styles = Styles()) {
        const Content outline = content_new<OutlineElem>(std::move(f), kOutlineSpan);
        return outline_entries_collect(outline, t.engine, StyleChain(styles, nullptr));
    }
    // "level:shown" per entry of the paged walk.
    std::vector<std::string> walk(OutlineEntries entries) {
        std::vector<std::string> out;
        // Unlike the HTML walk, a failed element leaves its message in the list and the loop goes
        // on with the next one.
        while (std::optional<Content> element = entries.take_next()) {
            SourceResult<OutlineEntryItem> item = outlinable_or_error(entries, std::move(*element));
            if (!item) {
                out.push_back(item.error()[0].message.to_string());
                continue;
            }
            // Item and entry both carry the outline's span rather than the heading's.
            EXPECT_EQ(item->span, kOutlineSpan);
            EXPECT_EQ(item->entry.span(), kOutlineSpan);
            const OutlineEntry::Fields& f = content_fields<OutlineEntry>(item->entry);
            EXPECT_EQ(f.level.value, item->level);
            EXPECT_TRUE(content_is<HeadingElem>(f.element));
            // The fill stays unset on the entry, which leaves room for a fill from the style
            // chain.
            EXPECT_FALSE(f.fill);
            out.push_back(std::to_string(item->level) + ":" + (item->shown ? "shown" : "hidden"));
        }
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST_F(OutlineServices, DepthLimitAndOutlinedFlag) {
    // With depth 2, level 3 is beyond the limit. The last heading is within it and is hidden by
    // its flag alone. Hidden elements still come out of the walk, so four strings are expected.
    knowing({heading(1), heading(2), heading(3), heading(2, false)});
    EXPECT_EQ(walk(collect({.depth = OutlineDepth(PositiveUsize{2})})),
              (Strings{"1:shown", "2:shown", "3:hidden", "2:hidden"}));
    EXPECT_EQ(walk(collect({})), (Strings{"1:shown", "2:shown", "3:shown", "2:hidden"}));
    // An unset depth becomes the largest uint64_t, which no level can exceed.
    EXPECT_EQ(collect({}).depth, UINT64_MAX);

    // The chain's depth and target when the outline sets neither; its own
    // win over the chain's.
    const Styles styles = set_rule({arg_named("depth", Value::integer(1)),
                                    arg_named("target", Value(Func::element(StrongElem::kElement)))});
    knowing({heading(1), heading(2), content_new<StrongElem>({.body = text("s")})});
    // The chain's target selects strong elements, so both headings drop out and one element
    // remains.
    const OutlineEntries chained = collect({}, styles);
    EXPECT_EQ(chained.depth, 1u);
    ASSERT_EQ(chained.elements.size(), 1u);
    EXPECT_TRUE(content_is<StrongElem>(chained.elements[0]));
    // With its own depth of 2 the level 2 heading is shown, although the chain's depth of 1 would
    // hide it.
    EXPECT_EQ(walk(collect({.target = LocatableSelector{Selector::elem(HeadingElem::kElement)},
                            .depth = OutlineDepth(PositiveUsize{2})},
                           styles)),
              (Strings{"1:shown", "2:shown"}));
}

TEST_F(OutlineServices, ElementWithoutTheCapabilityFailsAtTheOutline) {
    knowing({heading(1), content_new<StrongElem>({.body = text("s")})});
    // The selector matches the strong element only, so the first element taken is the one that
    // can't be outlined.
    OutlineEntries entries = collect({.target = LocatableSelector{Selector::elem(StrongElem::kElement)}});
    std::optional<Content> strong = entries.take_next();
    ASSERT_TRUE(strong);
    const SourceResult<OutlineEntryItem> item = outlinable_or_error(entries, std::move(*strong));
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error()[0].message.to_string(), "cannot outline strong");
    // The error points at the outline, since that is where the unsuitable target was chosen.
    EXPECT_EQ(item.error()[0].span, kOutlineSpan);
}

TEST_F(OutlineServices, HtmlWalkKeepsTheFirstErrorAndEnds) {
    knowing({heading(1), content_new<StrongElem>({.body = text("s")}), heading(2)});
    // The strong element sits between two headings, so the walk has one success before the failure
    // and one heading left after it.
    OutlineEntries entries = collect({.target = LocatableSelector{Selector::or_(
                                          {Selector::elem(HeadingElem::kElement), Selector::elem(StrongElem::kElement)})}});
    ASSERT_EQ(entries.elements.size(), 3u);
    // The slot starts out filled to show that a failure overwrites whatever it held before the
    // walk.
    std::optional<Diagnostics> first_error =
        diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("earlier")));
    std::optional<OutlineEntryItem> one = entries.next(first_error);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->level, 1u);
    // An empty result means either a failure or the end of the walk; the reason for a failure is
    // found only in the slot.
    EXPECT_FALSE(entries.next(first_error));
    ASSERT_TRUE(first_error);
    EXPECT_EQ((*first_error)[0].message.to_string(), "cannot outline strong");
    // The walk has ended: the heading after the failure is not reached.
    EXPECT_FALSE(entries.next(first_error));
    // A call after the end leaves the slot as the failure set it.
    EXPECT_EQ((*first_error)[0].message.to_string(), "cannot outline strong");
}

TEST_F(OutlineServices, TitleAutoNoneContentAndTheChain) {
    const auto resolve = [](OutlineElem::Fields f, const Styles& styles = Styles()) {
        return outline_title_resolve(content_new<OutlineElem>(std::move(f), kOutlineSpan), kTitleSpan,
                                     StyleChain(styles, nullptr));
    };
    // With no title on the outline or in the chain, the automatic title is built: a heading with
    // depth 1 whose level, numbering and outlined fields are left unset.
    const std::optional<Content> auto_title = resolve({});
    ASSERT_TRUE(auto_title);
    EXPECT_EQ(auto_title->span(), kTitleSpan);
    const HeadingElem::Fields& h = content_fields<HeadingElem>(*auto_title);
    ASSERT_TRUE(h.depth);
    EXPECT_EQ(h.depth->value, 1u);
    EXPECT_FALSE(h.level);
    EXPECT_FALSE(h.numbering);
    EXPECT_FALSE(h.outlined);
    EXPECT_EQ(content_fields<TextElem>(h.body).text.to_string(), "Contents");

    // A custom title holding nothing is an explicit none and suppresses the heading, whereas an
    // unset title falls through to the automatic one.
    EXPECT_FALSE(resolve({.title = OutlineTitle::custom(std::nullopt)}));
    const Content own = text("Mine");
    const std::optional<Content> given = resolve({.title = OutlineTitle::custom(own)});
    ASSERT_TRUE(given);
    // The given content becomes the heading's body as the same block, not as an equal rebuilt one.
    EXPECT_TRUE(content_fields<HeadingElem>(*given).body.shares_block_with(own));

    const Styles none = set_rule({arg_named("title", Value::none())});
    EXPECT_FALSE(resolve({}, none));
    EXPECT_TRUE(resolve({.title = OutlineTitle::auto_()}, none)); // its own title wins
}

} // namespace
} // namespace glyve::outline_services_test
