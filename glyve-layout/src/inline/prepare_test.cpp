/*
 * Builds small paragraphs, runs them through prepare_paragraph and checks the resulting items, the
 * byte-to-item index, the bidi result and the space added between CJK and Latin letters. Par grows
 * the text and the segments side by side, so the segment lengths add up to the text, and its
 * prepare call comes last because it moves the segments away. The spacing tests prepare the same
 * content twice, with the setting on and off, and compare matching glyphs, which keeps the fonts'
 * own advances out of the expected numbers.
 */
#include "glyve-layout/src/inline/prepare.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve::prepare_test {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCjk = std::string(GLYVE_SHAPING_TESTDATA) + "/fonts/NotoSansCJKsc-Subset.otf";

template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    // The stored type is deduced from the argument, so callers pass the full type, such as
    // Smart<WritingScript> or std::optional<ShiftSettings>, and not the bare inner value. The id
    // is just a number here and does not check it.
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

std::vector<StyleEntry> base_styles() {
    // DejaVu Sans has no Han glyphs, so those come from the second family. The size of 10 pt makes
    // 0.25 em equal 2.5 pt in the width check further down.
    return {text_prop(kTextFontField, FontList{{FontFamily{Str("dejavu sans"), std::nullopt},
                                               FontFamily{Str("noto sans cjk sc"), std::nullopt}}}),
            text_prop(kTextSizeField, TextSize{Length{Abs::pt(10), Em::zero()}})};
}

// A paragraph under construction: its text, segments and the chains they
// borrow, which outlive the prepared result.
struct Par {
    testing::FontHost host{{kDejaVu, kCjk}};
    // Held by pointer, so that growing the vector leaves each TestChain in place while earlier
    // segments still refer to it.
    std::vector<std::unique_ptr<testing::TestChain>> chains;
    // Shaped runs hold views into this string and the prepared result points at config, so a Par
    // must stay alive, unmoved and unchanged while its result is in use.
    std::string text;
    std::vector<ParSegment> segments;
    ParConfig config;

    Par& run(std::string_view s, std::vector<StyleEntry> extra = {}) {
        std::vector<StyleEntry> entries = base_styles();
        for (StyleEntry& e : extra) entries.push_back(std::move(e));
        chains.push_back(std::make_unique<testing::TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        text += s;
        // The length counts bytes, not characters: one Han character adds 3.
        segments.emplace_back(TextSegment{static_cast<uint32_t>(s.size()), chains.back()->get()});
        return *this;
    }
    Par& item(ParItem item) {
        // The text is read before the item is moved into the segments.
        text += par_item_text(item);
        segments.emplace_back(std::move(item));
        return *this;
    }
    Par& tag() { return item(ParItem(TagMarker{Tag::end(Location{}, Hash128{})})); }
    Par& frame() { return item(ParItem(InlineFrame{frame_new(Size{Abs::pt(3), Abs::pt(3)}), StyleChain()})); }
    Par& space() { return item(ParItem(AbsoluteSpacing{Abs::pt(2), false})); }

    // Moving the segments out means a Par can be prepared once; a second call would have the text
    // but no longer its segments.
    PreparedParagraph prepare() { return prepare_paragraph(host.engine, config, text, std::move(segments), {}); }
};

// Both at() and std::get throw on a bad index or another item kind, so a wrong guess fails the
// test instead of reading stray memory.
const TextRun& text_run(const PreparedParagraph& p, std::size_t i) { return std::get<TextRun>(p.items.at(i).item); }

struct TextPiece {
    std::string text;
    Dir dir;
};
// Other items are passed over, so positions in the result count text runs and can differ from item
// indexes.
std::vector<TextPiece> text_runs(const PreparedParagraph& p) {
    std::vector<TextPiece> out;
    for (const ParItemEntry& e : p.items)
        if (const auto* r = std::get_if<TextRun>(&e.item)) out.push_back({std::string(r->shaped.text), r->shaped.dir});
    return out;
}

// Carries a running offset through the items: a range must begin where the one before it ended,
// and the last must reach the end of the text. The ranges therefore tile the text without gap or
// overlap. An empty range passes, as it has no byte to look up.
void expect_covering_index(const PreparedParagraph& p) {
    // A size mismatch leaves this helper at once, which keeps the index reads below in bounds; the
    // calling test still goes on.
    ASSERT_EQ(p.item_index.size(), p.text.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        const ByteRange r = p.items[i].range;
        EXPECT_EQ(r.start, at);
        for (std::size_t b = r.start; b < r.end; ++b) EXPECT_EQ(p.item_index[b], i);
        at = r.end;
        if (const auto* run = std::get_if<TextRun>(&p.items[i].item)) {
            EXPECT_EQ(run->shaped.base, r.start);
            EXPECT_EQ(run->shaped.text, p.text.substr(r.start, r.end - r.start));
        }
    }
    EXPECT_EQ(at, p.text.size());
}

// Five letters of two UTF-8 bytes each, so the word takes 10 bytes.
const char* kArabicWord = "\u0645\u0631\u062D\u0628\u0627";

TEST(Prepare, LatinSegmentsStayWholeWithoutBidi) {
    Par par;
    par.run("Hello ").run("brave ").run("world");
    // The count is compared with its value before the call, so analyses made by earlier tests do
    // not matter.
    const std::size_t analyses = bidi_analyses_for_testing();
    const PreparedParagraph p = par.prepare();
    EXPECT_EQ(bidi_analyses_for_testing(), analyses); // the plain path
    EXPECT_FALSE(p.bidi);
    // The three segments have equal styles, yet they stay three items: neighbours are not merged.
    ASSERT_EQ(p.items.size(), 3u);
    for (const TextPiece& r : text_runs(p)) EXPECT_EQ(r.dir, Dir::Ltr);
    EXPECT_EQ(p.config, &par.config);
    expect_covering_index(p);
}

TEST(Prepare, ArabicWordInLatinTextGetsItsOwnRightToLeftRun) {
    Par par;
    par.run(std::string("say ") + kArabicWord + " now");
    const PreparedParagraph p = par.prepare();
    ASSERT_TRUE(p.bidi);
    const std::vector<TextPiece> runs = text_runs(p);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "say ");
    EXPECT_EQ(runs[1].text, kArabicWord);
    EXPECT_EQ(runs[1].dir, Dir::Rtl);
    EXPECT_EQ(runs[2].dir, Dir::Ltr);
    // Levels are kept per byte: 4 for "say ", 10 for the word and 4 for " now" make 18.
    EXPECT_EQ(p.bidi->levels.size(), p.text.size());
    expect_covering_index(p);

    Par rtl;
    rtl.config.dir = Dir::Rtl;
    rtl.run(std::string(kArabicWord) + " " + kArabicWord);
    const PreparedParagraph q = rtl.prepare();
    // The base direction already suits the letters and the space between them is neutral, so one
    // run is enough and no bidi result is kept.
    EXPECT_FALSE(q.bidi);
    ASSERT_EQ(q.items.size(), 1u);
    EXPECT_EQ(text_run(q, 0).shaped.dir, Dir::Rtl);
}

TEST(Prepare, RunsSplitOnlyBetweenSpecificScripts) {
    WritingScript latn;
    // Copies four characters without the closing zero; len tells how many are in use.
    std::memcpy(latn.code, "latn", 4);
    latn.len = 4;
    struct Case {
        const char* text;
        bool fixed_script;
        std::vector<std::string> runs;
    };
    // Spaces and digits belong to no specific script and stay with the run before them, as in "abc
    // 123 ". Han to Latin splits in either order. A script set in the styles switches the
    // splitting off, and an empty segment still yields one empty run.
    const std::vector<Case> cases = {
        {"abc\u6F22\u5B57\u6F22", false, {"abc", "\u6F22\u5B57\u6F22"}},
        {"abc 123 \u6F22\u5B57", false, {"abc 123 ", "\u6F22\u5B57"}},
        {"  \u6F22abc", false, {"  \u6F22", "abc"}}, // leading spaces take the first letter's script
        {"abc\u6F22\u5B57", true, {"abc\u6F22\u5B57"}},
        {"", false, {""}},
    };
    for (const Case& c : cases) {
        Par par;
        std::vector<StyleEntry> extra;
        if (c.fixed_script) extra.push_back(text_prop(kTextScriptField, Smart<WritingScript>::custom(latn)));
        par.run(c.text, std::move(extra));
        const PreparedParagraph p = par.prepare();
        std::vector<std::string> got;
        for (const TextPiece& r : text_runs(p)) got.push_back(r.text);
        EXPECT_EQ(got, c.runs) << c.text;
        expect_covering_index(p);
    }
}

TEST(Prepare, OtherItemsKeepTheirPiecesAndTagsAreSkippedInTheIndex) {
    Par par;
    par.run("ab").tag().space().frame().item(ParItem(SkipText{Str("xyz")})).run("");
    const PreparedParagraph p = par.prepare();
    ASSERT_EQ(p.items.size(), 6u);
    // The text is "ab", nothing for the tag, one space, the three bytes of U+FFFC for the frame,
    // "xyz" and nothing for the empty run: nine bytes in six items.
    const std::vector<ByteRange> ranges = {{0, 2}, {2, 2}, {2, 3}, {3, 6}, {6, 9}, {9, 9}};
    for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(p.items[i].range, ranges[i]) << i;
    EXPECT_EQ(p.item_index[2], 2u); // the tag's empty range holds no byte
    expect_covering_index(p);
}

TEST(Prepare, LookupsOfOffsetsAndLines) {
    Par par;
    // The items cover {0, 2}, {2, 2}, {2, 4} and {4, 4} of "abcd", so offset 2 is where one run
    // ends, a tag sits and the next run starts.
    par.run("ab").tag().run("cd").tag();
    const PreparedParagraph p = par.prepare();
    ASSERT_EQ(p.items.size(), 4u);
    EXPECT_EQ(p.item_at(1), 0u);
    EXPECT_EQ(p.item_at(2), 2u);
    EXPECT_EQ(p.item_at(4), 0u); // the end gives the first item
    // The tag at the boundary 2 closes the first line, the last tag the second.
    const auto first = p.items_of(0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TagMarker>(first[1].item));
    const auto second = p.items_of(2, 4);
    ASSERT_EQ(second.size(), 2u);
    // The result is a view into the paragraph's own items, not a copy.
    EXPECT_EQ(second.data(), p.items.data() + 2);
    EXPECT_TRUE(std::holds_alternative<TagMarker>(second[1].item));
    EXPECT_EQ(p.items_of(4, 4).size(), 4u); // past the end: from the first item
}

// The glyph of `c` in a prepared paragraph.
const ShapedGlyph& glyph_of(const PreparedParagraph& p, char32_t c) {
    // The first match in item order wins, so a character that is looked up should occur once in
    // its paragraph.
    for (const ParItemEntry& e : p.items)
        if (const auto* r = std::get_if<TextRun>(&e.item))
            for (const ShapedGlyph& g : r->shaped.glyphs())
                if (g.c == c) return g;
    throw std::runtime_error("no such glyph");
}

// The two results borrow from the two Pars. Being declared after them, they are also destroyed
// before them.
struct Spaced {
    Par on;
    Par off;
    PreparedParagraph with;
    PreparedParagraph without;
};
template <class Build>
std::unique_ptr<Spaced> spaced(Build build) {
    // Allocated on the heap so the Pars keep their addresses when the pair is handed back; the
    // results point into them.
    auto s = std::make_unique<Spaced>();
    build(s->on);
    build(s->off);
    // Set after building, so the build function cannot undo it. The other Par keeps the default,
    // which these tests expect to be on.
    s->off.config.cjk_latin_spacing = false;
    s->with = s->on.prepare();
    s->without = s->off.prepare();
    return s;
}

struct Delta {
    double advance, offset, shrink_left, shrink_right;
};
// Differences are in em, taken as on minus off; index 0 of the shrinkability is the left side and
// index 1 the right.
Delta delta(const Spaced& s, char32_t c) {
    const ShapedGlyph& a = glyph_of(s.with, c);
    const ShapedGlyph& b = glyph_of(s.without, c);
    return {a.x_advance.get() - b.x_advance.get(), a.x_offset.get() - b.x_offset.get(),
            a.adjustability.shrinkability[0].get() - b.adjustability.shrinkability[0].get(),
            a.adjustability.shrinkability[1].get() - b.adjustability.shrinkability[1].get()};
}

void expect_delta(const Delta& d, Delta want, const char* what) {
    // The macro allows four units in the last place, which around 0 is next to nothing, so an
    // expected 0 means the setting left that value alone.
    EXPECT_DOUBLE_EQ(d.advance, want.advance) << what;
    EXPECT_DOUBLE_EQ(d.offset, want.offset) << what;
    EXPECT_DOUBLE_EQ(d.shrink_left, want.shrink_left) << what;
    EXPECT_DOUBLE_EQ(d.shrink_right, want.shrink_right) << what;
}

StyleEntry superscript() {
    return text_prop(kTextShiftField, std::optional<ShiftSettings>(ShiftSettings{
                                          false, Smart<Em>::auto_(), Smart<Em>::auto_(), ScriptKind::Super}));
}

TEST(CjkLatinSpacing, QuarterEmBetweenHanAndLatin) {
    const char32_t han = U'\u6F22';
    {
        auto s = spaced([](Par& p) { p.run("\u6F22A"); });
        // The gap goes to the Han glyph's right side: its advance grows by 0.25 em, its offset
        // stays, and half of the gap, 0.125 em, may be shrunk away again.
        expect_delta(delta(*s, han), {0.25, 0, 0, 0.125}, "Han then A");
        EXPECT_EQ(glyph_of(s->with, U'A').is_justifiable, glyph_of(s->without, U'A').is_justifiable);
        // The changed buffer's sums follow its glyphs.
        const ShapedText& t = text_run(s->with, 0).shaped;
        EXPECT_TRUE(t.buffer->sealed);
        // 0.25 em at 10 pt is 2.5 pt. A buffer that was changed but kept its old sums would show
        // no difference here.
        EXPECT_NEAR(shaped_text_width(t).to_raw() - shaped_text_width(text_run(s->without, 0).shaped).to_raw(),
                    Abs::pt(2.5).to_raw(), 1e-9);
    }
    {
        auto s = spaced([](Par& p) { p.run("A\u6F22"); });
        // With the gap on the left, the offset has to grow along with the advance, or the ink
        // would stay put and the space would appear on the right.
        expect_delta(delta(*s, han), {0.25, 0.25, 0.125, 0}, "A then Han");
        EXPECT_TRUE(glyph_of(s->with, U'A').is_justifiable);
        EXPECT_FALSE(glyph_of(s->without, U'A').is_justifiable);
    }
    {
        auto s = spaced([](Par& p) { p.run("1\u3042#"); }); // a digit, kana, a number sign
        // Two gaps make 0.5 em of advance, but just the left one moves the ink, so the offset is
        // 0.25.
        expect_delta(delta(*s, U'\u3042'), {0.5, 0.25, 0.125, 0.125}, "both sides");
    }
    {
        auto s = spaced([](Par& p) { p.run("\u6F22").run("A", {superscript()}); });
        expect_delta(delta(*s, han), {0, 0, 0, 0}, "superscripted A");
    }
    {
        // A frame keeps the two letters from counting as neighbours; the tag in the next case does
        // not.
        auto s = spaced([](Par& p) { p.run("\u6F22").frame().run("A"); });
        expect_delta(delta(*s, han), {0, 0, 0, 0}, "a frame between");
    }
    {
        auto s = spaced([](Par& p) { p.run("\u6F22").tag().run("A"); });
        expect_delta(delta(*s, han), {0.25, 0, 0, 0.125}, "a tag between");
    }
}

TEST(CjkLatinSpacing, OffLeavesGlyphsAsShaped) {
    Par par;
    par.config.cjk_latin_spacing = false;
    par.run("A\u6F22A");
    const PreparedParagraph p = par.prepare();
    for (const ParItemEntry& e : p.items) {
        const ShapedText& t = std::get<TextRun>(e.item).shaped;
        // Shapes the run's own range again with the parameters recorded in it. The same work
        // should give identical numbers, hence the exact comparisons.
        const ShapedText fresh = shape_range(par.host.engine, t.base, t.text, t.styles, t.dir, t.lang, t.region);
        ASSERT_EQ(t.len(), fresh.len());
        for (std::size_t i = 0; i < t.len(); ++i) {
            EXPECT_EQ(t.glyphs()[i].x_advance.get(), fresh.glyphs()[i].x_advance.get());
            EXPECT_EQ(t.glyphs()[i].x_offset.get(), fresh.glyphs()[i].x_offset.get());
            EXPECT_EQ(t.glyphs()[i].is_justifiable, fresh.glyphs()[i].is_justifiable);
        }
    }
}

} // namespace glyve::prepare_test
