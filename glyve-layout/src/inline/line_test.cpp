/*
 * Checks that a line built from a byte range holds the right entries, glyphs, dash and width, and
 * that measuring a candidate gives the figures of the line built from the same arguments. A test
 * describes a paragraph with `ParBuilder`, prepares it, and then calls `build_line` or
 * `measure_line` with the builder's engine. Expected values come from literal tables, from the
 * prepared glyphs, or from shaping the slice whole. Small helpers flatten a line to text, width or
 * glyph lists so that its division into entries does not matter to the comparison. Calls on one
 * prepared paragraph share its line cache, so repeated calls and their order are part of what is
 * tested.
 */
#include "glyve-layout/src/inline/line.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/breakpoints.hpp"
#include "glyve-layout/src/inline/hyphenate.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/inline/testing/par_builder.hpp"

namespace glyve::line_test {

using testing::ParBuilder;

// Null for a frame or spacing. The pointer leads into the entry's own copy when it is owned and
// into the prepared paragraph otherwise, so it must outlive neither the line nor the paragraph.
const ShapedText* text_of(const LineEntry& e) {
    const auto* run = std::get_if<TextRun>(&e.item());
    return run ? &run->shaped : nullptr;
}

// The bytes the kept glyphs of the line's text entries cover, in logical
// order, appended hyphens left out.
std::string kept_text(const PreparedParagraph& p, const BuiltLine& line) {
    // Starting from an inverted range makes a line without counted glyphs come out as lo >= hi,
    // and so as the empty string. Taking the minimum and maximum makes the visual order of the
    // entries irrelevant, but a gap between them would go unseen.
    std::size_t lo = p.text.size();
    std::size_t hi = 0;
    for (const LineEntry& e : line.items) {
        const ShapedText* t = text_of(e);
        // A hyphen repeated at the line start has logical index 0, so it is not skipped here; its
        // glyph's range then takes part in the result.
        if (!t || e.logical_index == kAppendedHyphenIndex) continue;
        for (const ShapedGlyph& g : t->glyphs()) {
            lo = std::min<std::size_t>(lo, g.range_start);
            hi = std::max<std::size_t>(hi, g.range_end);
        }
    }
    return lo < hi ? std::string(p.text.substr(lo, hi - lo)) : std::string();
}

// The prepared glyphs' width over the bytes [a, b).
double prepared_width(const PreparedParagraph& p, std::size_t a, std::size_t b) {
    // Advances are in em, so each is scaled by its glyph's size. A glyph counts in full when its
    // first byte lies in the range, and spacing or frames add nothing. The sum describes a built
    // line only where the cut leaves the prepared glyphs as they were.
    double w = 0;
    for (const ParItemEntry& e : p.items)
        if (const auto* r = std::get_if<TextRun>(&e.item))
            for (const ShapedGlyph& g : r->shaped.glyphs())
                if (g.range_start >= a && g.range_start < b) w += g.x_advance.get() * g.size.to_raw();
    return w;
}

// One line starting at byte 0 and what is expected of it. `justified_par` is the paragraph's
// setting, while `justify` is the line's own answer, and the two can differ in both directions.
struct EndCase {
    const char* name;
    std::string text;
    std::size_t end;
    BreakKind kind;
    bool justified_par;
    std::string kept;
    bool justify;
    std::optional<LineEndDash> dash;
    const char* hyphen_text; // null: none appended
};

TEST(BuildLine, EndsTrimJustifyAndDash) {
    // The two mandatory rows pull against the paragraph's setting: a line feed leaves the line
    // unjustified in a justified paragraph, while a line separator justifies it in a ragged one.
    // The two soft hyphen rows differ in where the hyphen comes from, a character of the text or a
    // point inside the word, yet expect the same dash and appended glyph.
    const std::vector<EndCase> cases = {
        {"space after word", "word next", 5, BreakKind::Normal, false, "word", false, std::nullopt, nullptr},
        {"space justified", "word next", 5, BreakKind::Normal, true, "word", true, std::nullopt, nullptr},
        {"line feed", "line\nnext", 5, BreakKind::Mandatory, true, "line", false, std::nullopt, nullptr},
        {"line separator", "a\u2028b", 4, BreakKind::Mandatory, false, "a", true, std::nullopt, nullptr},
        {"soft hyphen", "co\u00ADop", 4, BreakKind::Normal, false, "co", false, LineEndDash::SoftHyphen, "\u00AD"},
        {"hyphenation point", "hyphen", 2, BreakKind::Hyphen, false, "hy", false, LineEndDash::SoftHyphen, "\u00AD"},
        {"hard hyphen", "well-known", 5, BreakKind::Normal, false, "well-", false, LineEndDash::HardHyphen, nullptr},
        {"em dash", "a\u2014b", 4, BreakKind::Normal, false, "a\u2014", false, LineEndDash::EnEmDash, nullptr},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParBuilder b;
        b.run(c.text).justify(c.justified_par);
        const PreparedParagraph p = b.prepare();
        // For the hyphenation point in "hyphen" the 2 and 4 match the letters on either side of
        // the cut; the other rows pass the same pair.
        const BuiltLine line = build_line(b.host.engine, p, 0, c.end, BreakOpportunity{c.kind, 2, 4}, nullptr);
        EXPECT_EQ(kept_text(p, line), c.kept);
        EXPECT_EQ(line.justify, c.justify);
        EXPECT_EQ(line.dash, c.dash);
        // Entries are in visual order, so in this left-to-right text an appended hyphen can be
        // looked for at the back.
        const LineEntry& last = line.items[line.items.size() - 1];
        if (c.hyphen_text) {
            ASSERT_EQ(last.logical_index, kAppendedHyphenIndex);
            EXPECT_EQ(text_of(last)->text, c.hyphen_text);
            EXPECT_EQ(text_of(last)->len(), 1u);
            // The hyphen's offsets begin at the line's end, so its glyph lies after the bytes of
            // the line's text even though the hyphen is not in the paragraph there.
            EXPECT_EQ(text_of(last)->base, c.end);
            EXPECT_EQ(text_of(last)->glyphs()[0].range_start, c.end);
            EXPECT_GT(line.width.to_raw(), prepared_width(p, 0, c.kept.size()));
        } else {
            EXPECT_NE(last.logical_index, kAppendedHyphenIndex);
            // The two widths may be summed in a different order, hence a tolerance and not exact
            // equality.
            EXPECT_NEAR(line.width.to_raw(), prepared_width(p, 0, c.kept.size()), 1e-9);
        }
    }
}

// Asks for hyphens of one item at offset 2, then 6, then 2 again. If the cached hyphens shared
// their glyphs' offsets, the later requests would show up in the earlier lines or in the repeated
// one.
TEST(BuildLine, HyphensOfOneItemSitAtTheirOwnOffsets) {
    ParBuilder b;
    b.run("hyphenation");
    const PreparedParagraph p = b.prepare();
    const BuiltLine first = build_line(b.host.engine, p, 0, 2, BreakOpportunity::hyphen(2, 9), nullptr);
    const BuiltLine second = build_line(b.host.engine, p, 0, 6, BreakOpportunity::hyphen(6, 5), nullptr);
    const BuiltLine again = build_line(b.host.engine, p, 0, 2, BreakOpportunity::hyphen(2, 9), nullptr);
    for (const auto& [line, at] : {std::pair{&first, 2u}, std::pair{&second, 6u}, std::pair{&again, 2u}}) {
        const ShapedText& h = *text_of(line->items[line->items.size() - 1]);
        EXPECT_EQ(h.glyphs()[0].range_start, at);
        // U+00AD takes two bytes in UTF-8, so the glyph covers two bytes from its offset.
        EXPECT_EQ(h.glyphs()[0].range_end, at + 2);
        EXPECT_EQ(h.glyphs()[0].glyph_id, text_of(first.items[first.items.size() - 1])->glyphs()[0].glyph_id);
    }
}

// Trimming narrows the kept range and leaves the slice's text alone: "word " stays five bytes
// long, `len()` counts four glyphs, and the fifth is still reachable through `all_glyphs()`. The
// entry has to be owned because its range differs from the prepared item's.
TEST(BuildLine, TrimmedSpaceIsShapedWithItsWord) {
    ParBuilder b;
    b.run("word next");
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = build_line(b.host.engine, p, 0, 5, BreakOpportunity::normal(), nullptr);
    ASSERT_EQ(line.items.size(), 1u);
    const ShapedText& t = *text_of(line.items[0]);
    EXPECT_TRUE(line.items[0].is_owned());
    EXPECT_EQ(t.text, "word ");
    ASSERT_EQ(t.len(), 4u);
    EXPECT_EQ(t.all_glyphs()[4].range_start, 4u); // the space, past the kept range
}

// The two halves are joined into one run and cut between them, so `first` must end with the hyphen
// that closes the first line.
struct RepeatCase {
    const char* lang;
    std::string first;  // ends with "-"
    std::string second;
    bool repeats;
};

TEST(BuildLine, HardHyphenRepeatsInItsLanguages) {
    // The Spanish rows differ in the next word's first letter: lower case repeats the hyphen and
    // upper case does not, with a capital outside ASCII among them.
    const std::vector<RepeatCase> cases = {
        {"pl", "biało-", "czerwony", true},  {"cs", "česko-", "slovenský", true},
        {"dsb", "dolno-", "serbski", true},  {"es", "franco-", "alemán", true},
        {"es", "franco-", "Alemán", false},  {"es", "franco-", "Ñandú", false},
        {"en", "well-", "known", false},     {"de", "Nord-", "see", false},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.second);
        ParBuilder b;
        b.run(c.first + c.second, c.lang);
        const PreparedParagraph p = b.prepare();
        // Counted in bytes: "biało-" has six characters, but its "ł" takes two bytes, so the cut
        // is at 7.
        const std::size_t cut = c.first.size();
        const BuiltLine first = build_line(b.host.engine, p, 0, cut, BreakOpportunity::normal(), nullptr);
        // The second line learns of the hyphen through `first`, so the rest of the case means
        // nothing if this dash is wrong.
        ASSERT_EQ(first.dash, LineEndDash::HardHyphen);
        const BuiltLine second =
            build_line(b.host.engine, p, cut, p.text.size(), BreakOpportunity::mandatory(), &first);
        // A repeated hyphen is an entry of its own ahead of the word; without one, the first entry
        // is the word's text.
        const ShapedText& head = *text_of(second.items[0]);
        if (c.repeats) {
            EXPECT_EQ(second.items[0].logical_index, 0u);
            EXPECT_EQ(head.text, "-");
            ASSERT_EQ(head.len(), 1u);
            EXPECT_EQ(head.glyphs()[0].c, U'-');
        } else {
            EXPECT_NE(head.text, "-");
        }
        // The repeated hyphen is counted by `kept_text`, so this also fails if its glyph's range
        // reaches back before the cut: the result would then begin with the first line's "-".
        EXPECT_EQ(kept_text(p, second), c.second);
    }
}

// The newline is trimmed away, yet its text item must stay as an entry with no text and no glyphs,
// because it still carries the styles, here the 10pt size read below.
TEST(BuildLine, FrameAndForcedBreakKeepTheEmptyTextItem) {
    ParBuilder b;
    b.frame(20, 30).run("\n");
    const PreparedParagraph p = b.prepare();
    const BuiltLine line = build_line(b.host.engine, p, 0, p.text.size(), BreakOpportunity::mandatory(), nullptr);
    ASSERT_EQ(line.items.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<InlineFrame>(line.items[0].item()));
    const ShapedText* t = text_of(line.items[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(line.items[1].logical_index, 1u);
    EXPECT_TRUE(t->text.empty());
    EXPECT_EQ(t->len(), 0u);
    // The frame takes up the first three bytes of the paragraph's text, so the emptied item keeps
    // offset 3, where the newline was.
    EXPECT_EQ(t->base, 3u);
    EXPECT_EQ(style_get<TextSize>(t->styles, TextElem::kElement, kTextSizeField, TextSize{}).length.abs, Abs::pt(10));
    EXPECT_DOUBLE_EQ(line.width.to_pt(), 20);
}

TEST(BuildLine, WeakSpacingGoesAtTheEdgesStrongStays) {
    struct Case {
        bool weak;
        std::size_t items;
    };
    // Weak spacing is dropped on both sides, leaving the word alone. Strong spacing stays as two
    // more entries, and the width is then 5pt + 7pt = 12pt more than the glyphs.
    for (const Case c : {Case{true, 1}, Case{false, 3}}) {
        ParBuilder b;
        b.spacing(5, c.weak).run("word").spacing(7, c.weak);
        const PreparedParagraph p = b.prepare();
        const BuiltLine line = build_line(b.host.engine, p, 0, p.text.size(), BreakOpportunity::mandatory(), nullptr);
        ASSERT_EQ(line.items.size(), c.items);
        if (!c.weak) {
            EXPECT_NEAR(line.width.to_raw(), Abs::pt(12).to_raw() + prepared_width(p, 0, p.text.size()), 1e-9);
        }
    }
}

TEST(BuildLine, CutRightToLeftWordIsReversedAndRightToLeft) {
    ParBuilder b;
    b.run("ab \u05E9\u05DC\u05D5\u05DD ").frame(4, 4).run("\u05E2\u05D5\u05DC\u05DD");
    const PreparedParagraph p = b.prepare();
    // Without bidi information there would be no reordering to check.
    ASSERT_TRUE(p.bidi.has_value());
    // Up to the middle of the second Hebrew word.
    const std::size_t cut = p.text.size() - 4;
    // The cut is four bytes before the end, and a Hebrew letter takes two bytes in UTF-8, so two
    // of the second word's four letters stay.
    const BuiltLine line = build_line(b.host.engine, p, 0, cut, BreakOpportunity::hyphen(2, 2), nullptr);
    // Visual order: "ab ", then the right-to-left run reversed: the cut
    // piece, the frame, the first word (with its space).
    std::vector<std::string> order;
    for (const LineEntry& e : line.items) {
        // The hyphen opportunity appends a hyphen, whose place is not part of the order compared
        // here.
        if (e.logical_index == kAppendedHyphenIndex) continue;
        if (const ShapedText* t = text_of(e)) {
            order.push_back(std::string(t->text));
            // An "a" occurs in the Latin piece alone, so the remaining text entries are the Hebrew
            // ones. Their glyphs run left to right on the line, which makes the byte offsets fall
            // strictly from one glyph to the next.
            if (t->text.find('a') == std::string::npos) {
                EXPECT_EQ(t->dir, Dir::Rtl);
                const auto g = t->glyphs();
                for (std::size_t i = 1; i < g.size(); ++i) EXPECT_GT(g[i - 1].range_start, g[i].range_start);
            }
        } else {
            order.push_back("frame");
        }
    }
    // Entries are listed in visual order, but the text inside each stays in logical order; the
    // reversal shows in the glyphs.
    const std::vector<std::string> expected = {"ab ", "\u05E2\u05D5", "frame", "\u05E9\u05DC\u05D5\u05DD "};
    EXPECT_EQ(order, expected);
}

// The match is on the exact first byte. An offset inside a glyph's range stops the run instead of
// comparing the wrong glyph.
const ShapedGlyph& glyph_at(const PreparedParagraph& p, std::size_t byte) {
    for (const ParItemEntry& e : p.items)
        if (const auto* r = std::get_if<TextRun>(&e.item))
            for (const ShapedGlyph& g : r->shaped.glyphs())
                if (g.range_start == byte) return g;
    std::abort();
}

TEST(BuildLine, CjkPunctuationCompressesAtTheEdges) {
    {
        ParBuilder b;
        b.run("\u300C\u3042\u3044", "ja");
        const PreparedParagraph p = b.prepare();
        // Copied by value, so that the prepared glyph can be compared with its former state after
        // the line is built.
        const ShapedGlyph before = glyph_at(p, 0);
        // With nothing to shrink, the checks below would pass even if no compression took place.
        ASSERT_GT(before.adjustability.shrinkability[0].get(), 0);
        const BuiltLine line = build_line(b.host.engine, p, 0, p.text.size(), BreakOpportunity::mandatory(), nullptr);
        const ShapedGlyph& g = text_of(line.items[0])->glyphs().front();
        EXPECT_DOUBLE_EQ(g.x_advance.get(), before.x_advance.get() - before.adjustability.shrinkability[0].get());
        // The room taken from the advance must be gone from the glyph's shrinkability, or
        // justification could take it a second time.
        EXPECT_EQ(g.adjustability.shrinkability[0], Em::zero());
        EXPECT_EQ(glyph_at(p, 0).x_advance, before.x_advance); // the prepared glyph stays
    }
    struct Case {
        const char* region;
        bool compressed;
    };
    for (const Case c : {Case{"", true}, Case{"TW", false}}) {
        SCOPED_TRACE(c.region);
        ParBuilder b;
        b.run("\u4E2D\u6587\u5B57\uFF0C", "zh", c.region);
        const PreparedParagraph p = b.prepare();
        // Three characters of three bytes each come first, so the comma starts at byte 9.
        const ShapedGlyph before = glyph_at(p, 9);
        const BuiltLine line = build_line(b.host.engine, p, 0, p.text.size(), BreakOpportunity::mandatory(), nullptr);
        const ShapedGlyph& g = text_of(line.items[0])->glyphs().back();
        const double expected = before.x_advance.get() - (c.compressed ? before.adjustability.shrinkability[1].get() : 0);
        EXPECT_DOUBLE_EQ(g.x_advance.get(), expected);
        // For the row that is not compressed this demands that some shrinkability remain, which
        // shows there was something to take and it was left alone.
        EXPECT_EQ(g.adjustability.shrinkability[1] == Em::zero(), c.compressed);
    }
}

TEST(BuildLine, TrackingLimitsFreezeTheLastGlyph) {
    ParBuilder b;
    b.tracking(-0.01, 0.01).run("one two three four five six seven eight nine ten eleven twelve");
    const PreparedParagraph p = b.prepare();
    std::size_t start = 0;
    std::size_t lines = 0;
    // Walks word by word, and a line takes in the space after its word: the first space, at byte
    // 3, gives the line [0, 4) and the next start is 4. The step at the text's size closes the
    // last word, and testing for it first keeps the index within the text.
    for (std::size_t at = 0; at <= p.text.size(); ++at) {
        if (at != p.text.size() && p.text[at] != ' ') continue;
        const std::size_t end = std::min(at + 1, p.text.size());
        const BuiltLine line = build_line(b.host.engine, p, start, end,
                                          end == p.text.size() ? BreakOpportunity::mandatory() : BreakOpportunity::normal(),
                                          nullptr);
        const ShapedText* t = text_of(line.items[line.items.size() - 1]);
        ASSERT_TRUE(t && t->len() > 0);
        // The last kept glyph loses its adjustability entirely while the first can still stretch
        // on its right side, so the words used need at least two glyphs.
        EXPECT_EQ(t->glyphs().back().adjustability, Adjustability{});
        EXPECT_GT(t->glyphs().front().adjustability.stretchability[1].get(), 0);
        start = end;
        ++lines;
    }
    EXPECT_EQ(lines, 12u);
}

// ---------------------------------------------------------- partial reshaping

std::vector<std::string> corpus_words() {
    // A file that cannot be opened gives an empty list, which the caller's minimum word count
    // turns into a failure.
    std::ifstream in(std::string(GLYVE_SHAPING_TESTDATA) + "/lines/words.txt");
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// What must agree between two shapings of the same text. Equality is exact on the doubles, and
// `start` is a paragraph offset, so a slice shaped alone needs the right base to match.
struct FlatGlyph {
    uint16_t id;
    double advance;
    double offset;
    uint32_t start;
    friend bool operator==(const FlatGlyph&, const FlatGlyph&) = default;
};

// Joins the entries in visual order, so an item split into a reused and a reshaped piece reads
// like a single shaping. The appended hyphen is left out because the slice shaped whole has none.
std::vector<FlatGlyph> flat(const BuiltLine& line) {
    std::vector<FlatGlyph> out;
    for (const LineEntry& e : line.items) {
        if (e.logical_index == kAppendedHyphenIndex) continue;
        if (const ShapedText* t = text_of(e))
            for (const ShapedGlyph& g : t->glyphs()) out.push_back({g.glyph_id, g.x_advance.get(), g.x_offset.get(), g.range_start});
    }
    return out;
}
std::vector<FlatGlyph> flat(const ShapedText& t) {
    std::vector<FlatGlyph> out;
    for (const ShapedGlyph& g : t.glyphs()) out.push_back({g.glyph_id, g.x_advance.get(), g.x_offset.get(), g.range_start});
    return out;
}

// Every hyphenation point of the corpus, in a sentence, as the end of one
// line and the start of the next: the line's glyphs equal the slice shaped
// whole.
// Every candidate between two opportunities at most a dozen apart, after
// no line and after a hard-hyphenated one: what `measure_line` answers is
// what the line `build_line` makes measures, to the bit, whether it built
// the line or not.
TEST(MeasureLine, EqualsTheBuiltLinesMeasures) {
    struct Case {
        const char* name;
        void (*make)(ParBuilder&);
        bool plain; // some candidates must be measured without building
    };
    const Case cases[] = {
        {"hyphenated, justified", [](ParBuilder& b) {
             b.run("Typesetting arranges the composition of hyphenation and justified paragraphs\u00AD "
                   "into lines; well-known words break, the quick brown fox jumps over the lazy dog.")
                 .justify()
                 .hyphenate();
         }, true},
        {"ragged, two items and a frame", [](ParBuilder& b) {
             b.family = "open sans";
             b.run("one two three ").frame(6, 4).run(" four five six seven").spacing(2, true).run(" eight nine");
         }, true},
        {"Polish hard hyphens", [](ParBuilder& b) { b.run("bia\u0142o-czerwony flaga bia\u0142o-czerwona", "pl"); },
         true},
        {"Japanese", [](ParBuilder& b) { b.run("\u300C\u3042\u3044\u300D\u3046\u3048 abc \u4E2D\u6587\u5B57\uFF0C\u5B57", "ja"); },
         false},
        {"mixed directions", [](ParBuilder& b) { b.run("ab \u05E9\u05DC\u05D5\u05DD cd \u05E2\u05D5\u05DC\u05DD ef"); },
         false},
        {"tracking limits", [](ParBuilder& b) { b.tracking(-0.01, 0.01).run("one two three four five six"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParBuilder b;
        c.make(b);
        const PreparedParagraph p = b.prepare();
        // Offset 0 is put in front so that the first line has a start in the list; the loops below
        // never use its opportunity as a line's end.
        std::vector<std::pair<std::size_t, BreakOpportunity>> opps{{0, BreakOpportunity::normal()}};
        line_breakpoints(p, [&](std::size_t at, BreakOpportunity o) { opps.emplace_back(at, o); });
        std::size_t compared = 0;
        for (std::size_t i = 0; i < opps.size(); ++i) {
            // A line ending in a hard hyphen, when there is one, to follow.
            std::optional<BuiltLine> hard;
            // Looks at lines between neighbouring opportunities and stops at the first that ends
            // in a hard hyphen. As k stays below i, the line found ends before the candidate
            // starts and need not adjoin it. When there is none, the second `previous` is null too
            // and the same candidate is simply asked again.
            for (std::size_t k = 1; k < i && !hard; ++k) {
                BuiltLine line = build_line(b.host.engine, p, opps[k - 1].first, opps[k].first, opps[k].second, nullptr);
                if (line.dash == LineEndDash::HardHyphen) hard = std::move(line);
            }
            for (std::size_t j = i + 1; j < opps.size() && j <= i + 12; ++j) {
                const BuiltLine* const previouses[] = {nullptr, hard ? &*hard : nullptr};
                for (const BuiltLine* previous : previouses) {
                    const std::size_t start = opps[i].first, end = opps[j].first;
                    // New for each candidate, so that a line found in it below must come from this
                    // very call.
                    std::optional<BuiltLine> built;
                    const LineSummary got = measure_line(b.host.engine, p, start, end, opps[j].second, previous, built);
                    const BuiltLine want = build_line(b.host.engine, p, start, end, opps[j].second, previous);
                    // Exact equality of the raw values: measuring from the item's sums has to
                    // agree with the built line to the last bit, so a tolerance would defeat the
                    // test.
                    EXPECT_EQ(got.width.to_raw(), want.width.to_raw()) << start << ".." << end;
                    EXPECT_EQ(got.justify, want.justify);
                    EXPECT_EQ(got.dash, want.dash);
                    EXPECT_EQ(got.m.stretchability.to_raw(), want.m.stretchability.to_raw());
                    EXPECT_EQ(got.m.shrinkability.to_raw(), want.m.shrinkability.to_raw());
                    EXPECT_EQ(got.m.justifiables, want.m.justifiables);
                    EXPECT_EQ(got.m.fractions.get(), want.m.fractions.get());
                    EXPECT_EQ(got.m.negative_items, want.m.negative_items);
                    // Filled when the candidate could not be measured without building; the line
                    // handed back must then be the one that was asked for.
                    if (built) {
                        EXPECT_EQ(built->width.to_raw(), want.width.to_raw());
                    }
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, 10u);
        if (c.plain) {
            // Shows that the path without building was taken at least once; otherwise the
            // comparisons could have been between two built lines.
            EXPECT_GT(line_build_stats(p).measured, 0u);
        }
    }
}

// The breakers measure all the candidates of one end in a row, and what
// depends on the end alone is remembered between them: measured end by
// end, from the nearest start back, every start (opportunities and the
// last few bytes, inside trailing spaces too) still gives the built line's
// measures.
TEST(MeasureLine, EndByEndEqualsTheBuiltLinesMeasures) {
    const std::function<void(ParBuilder&)> cases[] = {
        [](ParBuilder& b) {
            b.run("Typesetting arranges the composition of hyphenation and justified paragraphs\u00AD   "
                  "into lines; well-known words break,\nthe quick brown fox jumps over the lazy dog.")
                .justify()
                .hyphenate();
        },
        [](ParBuilder& b) { b.run("one two three ").frame(6, 4).run(" four five six seven").run(" eight nine"); },
    };
    for (const auto& make : cases) {
        ParBuilder b;
        make(b);
        const PreparedParagraph p = b.prepare();
        std::vector<std::pair<std::size_t, BreakOpportunity>> opps{{0, BreakOpportunity::normal()}};
        line_breakpoints(p, [&](std::size_t at, BreakOpportunity o) { opps.emplace_back(at, o); });
        // The end is the outer loop on purpose: what is remembered about an end is reused only
        // while consecutive candidates share it.
        for (std::size_t j = 1; j < opps.size(); ++j) {
            const auto [end, opportunity] = opps[j];
            std::vector<std::size_t> starts;
            // Starts one to four bytes back cover both sides of the three-byte distance from which
            // the remembered end facts apply. UTF-8 continuation bytes are skipped because a range
            // must lie on character boundaries: after a two-byte soft hyphen, one byte back is
            // dropped and two bytes back is kept.
            for (std::size_t back = 1; back <= 4 && back <= end; ++back)
                if ((static_cast<unsigned char>(p.text[end - back]) & 0xc0) != 0x80) starts.push_back(end - back);
            // Goes from j - 1 down to at most twelve opportunities back: j = 20 gives 19 to 8, and
            // j = 1 gives 0 alone. The bound is written as a sum because j - 12 would wrap around
            // for a small unsigned j. A start already added above is measured twice, which does no
            // harm.
            for (std::size_t i = j; i-- > 0 && i + 12 >= j;) starts.push_back(opps[i].first);
            for (const std::size_t start : starts) {
                std::optional<BuiltLine> built;
                const LineSummary got = measure_line(b.host.engine, p, start, end, opportunity, nullptr, built);
                const BuiltLine want = build_line(b.host.engine, p, start, end, opportunity, nullptr);
                EXPECT_EQ(got.width.to_raw(), want.width.to_raw()) << start << ".." << end;
                EXPECT_EQ(got.justify, want.justify) << start << ".." << end;
                EXPECT_EQ(got.dash, want.dash) << start << ".." << end;
                EXPECT_EQ(got.m.stretchability.to_raw(), want.m.stretchability.to_raw()) << start << ".." << end;
                EXPECT_EQ(got.m.shrinkability.to_raw(), want.m.shrinkability.to_raw()) << start << ".." << end;
                EXPECT_EQ(got.m.justifiables, want.m.justifiables) << start << ".." << end;
            }
        }
        EXPECT_GT(line_build_stats(p).measured, 0u);
    }
}

// Compares both sides of each cut with the same slice shaped in one go. The cuts fall inside words
// and the text ends in a letter, so no trimming gets in the way.
TEST(BuildLine, PartialReshapeEqualsWholeSliceReshape) {
    const std::vector<std::string> words = corpus_words();
    ASSERT_GE(words.size(), 300u);
    const HyphLang en = *hyph_lang_for_code("en");
    std::size_t cuts = 0;
    std::size_t partial = 0;
    for (const char* family : {"libertinus serif", "open sans"}) {
        for (std::size_t w = 0; w < words.size(); ++w) {
            const std::string& word = words[w];
            const std::string text = "Take " + word + " away";
            ParBuilder b;
            b.family = family;
            b.run(text);
            const PreparedParagraph p = b.prepare();
            const TextRun& item = std::get<TextRun>(p.items[0].item);
            for_each_hyphen_point(word, en, [&](std::size_t byte, std::size_t) {
                // "Take " is five bytes long: for "hyphen" cut after 2 bytes, the cut is at 7,
                // giving "Take hy" and "phen away".
                const std::size_t cut = 5 + byte;
                const BuiltLine end = build_line(b.host.engine, p, 0, cut, BreakOpportunity::hyphen(2, 2), nullptr);
                const ShapedText whole_end = shape_range(b.host.engine, 0, p.text.substr(0, cut), item.shaped.styles,
                                                         Dir::Ltr, item.shaped.lang, item.shaped.region);
                EXPECT_EQ(flat(end), flat(whole_end)) << family << " " << word << " |" << byte;
                const BuiltLine start =
                    build_line(b.host.engine, p, cut, p.text.size(), BreakOpportunity::mandatory(), &end);
                // Passing the cut as the base gives these glyphs paragraph offsets; from base 0
                // the starts would differ although the shapes agree.
                const ShapedText whole_start =
                    shape_range(b.host.engine, cut, p.text.substr(cut), item.shaped.styles, Dir::Ltr,
                                item.shaped.lang, item.shaped.region);
                EXPECT_EQ(flat(start), flat(whole_start)) << family << " " << word << " " << byte << "|";
                // An end line is normally one piece of text and the hyphen, a start line one piece
                // of text. More entries mean the item was split at a nearby safe boundary, so a
                // cut adds 0, 1 or 2.
                partial += (end.items.size() > 2) + (start.items.size() > 1);
                ++cuts;
            });
        }
    }
    // Guards against an empty pass: a hyphenator that found few points would leave little
    // compared. A point counts once for each of the two families.
    EXPECT_GE(cuts, 2000u);
    EXPECT_GT(partial, 0u); // some cuts really were unsafe
}

} // namespace glyve::line_test
