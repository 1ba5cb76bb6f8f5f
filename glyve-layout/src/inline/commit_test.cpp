/*
 * Exercises the step that turns a built line into a frame and checks where the text, tags and
 * links land. Each layout test fills a ParBuilder, prepares the paragraph, builds one line over
 * its whole text and commits it at a chosen width. The difference between that width and
 * line.width is the free width whose distribution is under test. Positions are read back from the
 * frame's items in points, so expected values are computed from the shaped glyphs instead of being
 * fixed for one font.
 */
#include "glyve-layout/src/inline/commit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/model/par.hpp"

namespace glyve::commit_test {

using testing::ParBuilder;

// Breaks nothing: the line spans the text from offset 0 to its end, so its width is the
// paragraph's natural width.
BuiltLine whole_line(ParBuilder& b, const PreparedParagraph& p) {
    return build_line(b.host.engine, p, 0, p.text.size(), BreakOpportunity::normal(), nullptr);
}

// Uses EXPECT_TRUE because the ASSERT macros need a function returning void; value() is therefore
// still reached after a failed commit.
Frame commit(ParBuilder& b, const PreparedParagraph& p, const BuiltLine& line, Abs width) {
    SplitLocator locator(Locator{});
    SourceResult<Frame> f = line_commit_frame(b.host.engine, p, line, width, Abs::pt(100), locator);
    EXPECT_TRUE(f.is_ok());
    return std::move(f).value();
}

// x is in points from the frame's left edge, while advance_sum stays in em and must be multiplied
// by a text size before the two are compared.
struct PlacedText {
    std::string text;
    double x = 0;
    double advance_sum = 0; // em
};
// Keeps the frame's item order, which need not be left to right, and skips whatever is not a
// TextItem without looking inside it.
std::vector<PlacedText> texts(const Frame& f) {
    std::vector<PlacedText> out;
    for (const PositionedItem& item : frame_items(f)) {
        if (const auto* t = std::get_if<TextItem>(&item.second)) {
            double sum = 0;
            for (const Glyph& g : t->glyphs) sum += g.x_advance.get();
            out.push_back({std::string(t->text.view()), item.first.x.to_pt(), sum});
        }
    }
    return out;
}

// Adds up the text alone, so gaps left by fractions or alignment do not count; that is how a test
// tells stretched glyphs from moved ones.
double text_width_pt(const Frame& f) {
    double w = 0;
    for (const PositionedItem& item : frame_items(f))
        if (const auto* t = std::get_if<TextItem>(&item.second)) w += text_item_width(*t).to_pt();
    return w;
}

// The reference points into the line's glyphs, so the line must outlive it. The line needs at
// least one item and the last must be a text run, or std::get throws.
const ShapedGlyph& last_kept(const BuiltLine& line) {
    return std::get<TextRun>(line.items[line.items.size() - 1].item()).shaped.glyphs().back();
}

TEST(LineCommit, OverhangTable) {
    const std::vector<std::pair<char32_t, double>> cases = {
        {U'\u2013', 0.2}, {U'\u2014', 0.2}, {U'-', 0.55}, {U'\u00AD', 0.55}, {U'.', 0.8}, {U',', 0.8},
        {U':', 0.3},      {U';', 0.3},      {U'\u060C', 0.4}, {U'\u06D4', 0.4}, {U'a', 0},  {U'!', 0}};
    // Exact comparison works because the ratios are plain constants and not computed. The cast
    // prints a failing character as a number.
    for (const auto& [c, ratio] : cases) EXPECT_EQ(overhang_ratio(c), ratio) << static_cast<uint32_t>(c);
}

TEST(LineCommit, PunctuationHangsIntoTheMargin) {
    struct Case {
        const char* name;
        std::string text;
        bool overhang;
        bool hangs;
    };
    // The third case shows that a comma which is all the line holds stays put, although overhang
    // is on.
    const std::vector<Case> cases = {{"comma", "ab,", true, true},
                                     {"overhang off", "ab,", false, false},
                                     {"comma alone", ",", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParBuilder b;
        if (!c.overhang) b.extra_styles.push_back(testing::text_entry(kTextOverhangField, false));
        b.run(c.text);
        b.config.align = ResolvedAlignment::End;
        const PreparedParagraph p = b.prepare();
        const BuiltLine line = whole_line(b, p);
        // Committed at exactly its own width, the line has no other free width, so a non-zero x
        // can only come from the hang.
        const Frame f = commit(b, p, line, line.width);
        const ShapedGlyph& comma = last_kept(line);
        // The advance is in em, so it is scaled by the glyph's size: an advance of 0.25 em at 10
        // pt would hang by 0.8 * 0.25 * 10 = 2 pt.
        const double hang = c.hangs ? 0.8 * comma.x_advance.get() * comma.size.to_pt() : 0.0;
        // Right-aligned: the hanging share is free width, so the text moves right.
        ASSERT_EQ(texts(f).size(), 1u);
        EXPECT_NEAR(texts(f)[0].x, hang, 1e-9);
    }
}

TEST(LineCommit, ArabicCommaHangsLeftInRightToLeftText) {
    ParBuilder b;
    b.family = "dejavu sans";
    b.config.dir = Dir::Rtl;
    b.run("\u0628\u0628\u060C", "ar"); // beh beh comma: the comma ends up on the left
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    const ShapedText& t = std::get<TextRun>(line.items[0].item()).shaped;
    // Glyphs are stored in visual order, so the comma that ends the text comes first. The expected
    // shift below is measured on this glyph, hence the hard stop if it is another.
    ASSERT_EQ(t.glyphs().front().c, U'\u060C');
    const Frame f = commit(b, p, line, line.width);
    const double adv = t.glyphs().front().x_advance.get() * t.glyphs().front().size.to_pt();
    // Negative because the text begins to the left of the frame's edge, by 0.4 of the comma's
    // advance.
    EXPECT_NEAR(texts(f).at(0).x, -0.4 * adv, 1e-9);
}

TEST(LineCommit, JustificationUsesAdjustabilityFirst) {
    ParBuilder b;
    b.run("a b c d").justify();
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    ASSERT_TRUE(line.justify);
    const double natural = line.width.to_pt();
    const double stretch = line.m.stretchability.to_pt();
    const double shrink = line.m.shrinkability.to_pt();
    // With no stretch or shrink to use up, the three cases below would not reach the ratios they
    // are named after.
    ASSERT_GT(stretch, 0);
    ASSERT_GT(shrink, 0);
    // One for each space in "a b c d"; in the second case the 4 pt left after full stretch are
    // shared by these three, about 1.33 pt each.
    ASSERT_EQ(line.m.justifiables, 3u);
    struct Case {
        const char* name;
        double width;
        double text_width;
    };
    // Stretching past ratio 1 is made up by extra space, so the text still fills the line.
    // Shrinking stops at ratio -1, so the third text stays 2 pt wider than the frame.
    const std::vector<Case> cases = {
        {"ratio 0.4, no extra", natural + 0.4 * stretch, natural + 0.4 * stretch},
        {"ratio 1, 4pt spread", natural + stretch + 4, natural + stretch + 4},
        {"ratio -1, 2pt over", natural - shrink - 2, natural - shrink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame f = commit(b, p, line, Abs::pt(c.width));
        EXPECT_NEAR(text_width_pt(f), c.text_width, 1e-6);
        EXPECT_NEAR(texts(f).at(0).x, 0, 1e-9); // left-aligned: the overflow goes right
    }
}

TEST(LineCommit, FractionsTakeTheFreeWidthOfAJustifiedLine) {
    ParBuilder b;
    b.run("ab").item(ParItem(FractionalSpacing{Fraction::of(1), std::nullopt})).run("cd").justify();
    const PreparedParagraph p = b.prepare();
    BuiltLine line = whole_line(b, p);
    // Set by hand so that the fraction competes with justification whatever build_line decided.
    line.justify = true;
    const Frame f = commit(b, p, line, Abs::pt(line.width.to_pt() + 30));
    const auto t = texts(f);
    ASSERT_EQ(t.size(), 2u);
    // Nothing stretched: the fraction's share is all 30pt.
    EXPECT_NEAR(text_width_pt(f), line.width.to_pt(), 1e-6);
    const auto& first = std::get<TextRun>(p.items[0].item).shaped;
    // The second run starts after the first run's natural width plus the whole 30 pt.
    EXPECT_NEAR(t[1].x - t[0].x, shaped_text_width(first).to_pt() + 30, 1e-6);
}

TEST(LineCommit, CentreAlignmentSplitsTheFreeWidth) {
    ParBuilder b;
    b.run("centred");
    b.config.align = ResolvedAlignment::Center;
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    // Of the 20 pt added here, half goes before the text, so it starts at 10 pt; the frame still
    // takes the full width asked for.
    const Frame f = commit(b, p, line, Abs::pt(line.width.to_pt() + 20));
    EXPECT_NEAR(texts(f).at(0).x, 10, 1e-9);
    EXPECT_EQ(f.size.width, Abs::pt(line.width.to_pt() + 20));
}

TEST(LineCommit, NumberedLinesCarryALocatedMarker) {
    ParBuilder b;
    b.run("numbered");
    b.config.numbering_marker = content_new<ParLineMarker>(
        {numbering_default_one(), Smart<HAlignment>::auto_(), OuterHAlignment::Start, Smart<Length>::auto_()});
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    const Frame f = commit(b, p, line, Abs::pt(200));
    std::vector<const Tag*> tags;
    for (const PositionedItem& item : frame_items(f)) {
        if (const auto* tag = std::get_if<Tag>(&item.second)) {
            // Both tags sit at the left edge on the baseline, wherever the text itself is.
            EXPECT_EQ(item.first, (Point{Abs::zero(), *f.baseline}));
            tags.push_back(tag);
        }
    }
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->kind, Tag::Kind::Start);
    EXPECT_EQ(tags[1]->kind, Tag::Kind::End);
    ASSERT_TRUE(tags[0]->element.has_value());
    // Element kinds are told apart by the address of their static descriptor.
    EXPECT_EQ(&tags[0]->element->elem(), &ParLineMarker::kElement);
    EXPECT_EQ(tags[0]->element->header().location_present, 1);
    // Start and end must agree on the location, since that is what pairs them.
    EXPECT_EQ(tags[0]->element->header().location, tags[1]->location);
    EXPECT_EQ(tags[1]->key, content_data_hash(*b.config.numbering_marker));
}

TEST(LineCommit, RightToLeftItemsComeInLogicalOrder) {
    ParBuilder b;
    b.family = "dejavu sans";
    b.config.dir = Dir::Rtl;
    // The frame between the two Arabic runs keeps them apart as separate text items.
    b.run("\u0627\u0628", "ar").frame(5, 5).run("\u062C\u062F", "ar");
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    const Frame f = commit(b, p, line, Abs::pt(200));
    const auto t = texts(f);
    ASSERT_EQ(t.size(), 2u);
    // Item order follows the text while x runs the other way: the first run comes first in the
    // frame but lies further right.
    EXPECT_EQ(t[0].text, "\u0627\u0628");
    EXPECT_EQ(t[1].text, "\u062C\u062F");
    EXPECT_GT(t[0].x, t[1].x); // placed right to left
}

TEST(LineCommit, TagsTakeNoRoom) {
    ParBuilder b;
    b.run("ab").item(ParItem(TagMarker{Tag::end(Location{}, Hash128{})})).run("cd");
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    const Frame f = commit(b, p, line, Abs::pt(200));
    const auto items = frame_items(f);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<Tag>(items[1].second));
    // The tag and the run after it share one x, so the tag adds no advance.
    EXPECT_NEAR(items[1].first.x.to_raw(), items[2].first.x.to_raw(), 1e-9);
    EXPECT_EQ(items[1].first.y, *f.baseline);
}

// The box bodies laid out, and whether a link was active for them.
std::vector<bool> linked_bodies;
// Stands in for the real layout routine. It is installed as a plain function pointer and cannot
// capture, so it reports through the global vector. A body gets the region's width only when told
// to expand; otherwise it would be 5 pt wide.
SourceResult<Frame> recording_body(Engine&, const Content&, Locator&, StyleChain styles, const LayoutRegion& region) {
    linked_bodies.push_back(link_current_in(styles).dest.has_value());
    return frame_new(Size{region.expand.x ? region.size.width : Abs::pt(5), Abs::pt(8)});
}

TEST(LineCommit, FractionalBoxTakesItsShareUnderOneLink) {
    ParBuilder b;
    b.host.test.routines.layout_frame = &recording_body;
    // The vector outlives a single test run, so entries from an earlier one must go first.
    linked_bodies.clear();
    const testing::TestChain linked({{StyleEntry(Property{&LinkElem::kElement, kLinkCurrentField,
                                                          PropertyValue::of(LinkDestination{*url_new(Str("https://x"))}),
                                                          Span::detached()})}});
    const Content box = content_new<BoxElem>({.width = Sizing::of_fr(Fraction::of(1)), .body = BoxBody(text_content_new(Str("x")))});
    b.run("ab").item(ParItem(FractionalSpacing{Fraction::of(1), FractionalBox{box, Locator{}, linked.get()}}));
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = whole_line(b, p);
    const Frame f = commit(b, p, line, Abs::pt(line.width.to_pt() + 40));
    // A single entry also shows that the body was laid out once.
    ASSERT_EQ(linked_bodies, std::vector<bool>{false}); // the body itself is not linked
    std::size_t links = 0;
    for (const PositionedItem& item : frame_items(f)) {
        if (const auto* link = std::get_if<LinkItem>(&item.second)) {
            ++links;
            // The one fraction takes all 40 pt of free width, and the link must cover that share
            // and not the width of the body's text.
            EXPECT_NEAR(link->size.width.to_pt(), 40, 1e-9); // over the whole box, its share
        }
    }
    EXPECT_EQ(links, 1u);
}

} // namespace glyve::commit_test
