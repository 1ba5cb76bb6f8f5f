/*
 * Turns the segments of a paragraph into items that cover its text without gaps, then builds the
 * byte-to-item table. prepare_paragraph settles the bidi levels first, because RunShaper cuts and
 * shapes text by them, and walks the segments with one byte cursor that must end exactly at the
 * end of the text. The CJK-Latin spacing comes last, since it compares glyphs across item borders
 * and edits shaped buffers in place. items_of later picks the items of a line from the finished
 * table.
 */
#include "glyve-layout/src/inline/prepare.hpp"

#include <algorithm>

#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// What the shaping runs of one paragraph share.
struct RunShaper {
    Engine& engine;
    std::string_view text;
    const uint8_t* levels; // null: level 0 throughout
    std::vector<ParItemEntry>& items;

    // `start` goes along with the cut text so that shaping knows where the piece lies in the
    // paragraph. Odd levels run right to left, by the bidi convention.
    void shape(std::size_t start, std::size_t end, uint8_t level, const StyleChain& styles, Lang lang,
               std::optional<Region> region) {
        const Dir dir = level % 2 == 1 ? Dir::Rtl : Dir::Ltr;
        ShapedText shaped = shape_range(engine, start, text.substr(start, end - start), styles, dir, lang, region);
        items.push_back(ParItemEntry{ByteRange{start, end}, ParItem(TextRun{std::move(shaped)})});
    }

    // Cuts [start, end) where the level changes or two specific scripts
    // meet; a leading generic stretch takes the script of the first letter
    // after it. The last run is shaped even when empty.
    void segment(std::size_t start, std::size_t end, const StyleChain& styles) {
        // With a script set in the styles, `script` stays unknown for every character, so runs are
        // cut by level alone.
        const bool by_script =
            style_get<Smart<WritingScript>>(styles, TextElem::kElement, kTextScriptField, Smart<WritingScript>::auto_())
                .is_auto();
        const Lang lang = style_get<Lang>(styles, TextElem::kElement, kTextLangField, Lang{});
        const auto region =
            style_get<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField, std::nullopt);
        // Starting at level 0 is harmless for a segment that opens at level 1: the first character
        // sees a level change, but run_start equals `at`, so nothing empty is shaped and the run
        // just takes on the new level.
        uint8_t prev_level = 0;
        uint8_t prev_script = kScriptUnknown;
        std::size_t run_start = start;
        for (std::size_t i = start; i < end;) {
            const std::size_t at = i;
            const uint8_t level = levels ? levels[at] : 0;
            uint8_t script = kScriptUnknown;
            if (const auto byte = static_cast<unsigned char>(text[at]); byte < 0x80) {
                ++i;
                if (by_script) script = is_ascii_alpha(byte) ? kScriptLatin : kScriptCommon;
            } else {
                // Decoding advances `i` past the whole character, and the view stops at `end` so
                // it cannot read into the next segment.
                const char32_t c = decode_utf8(text.substr(0, end), i);
                if (by_script) script = unicode_script(c);
            }
            const bool compatible = is_generic_script(prev_script) || is_generic_script(script) || prev_script == script;
            // In "1aβ" the digit is generic and joins, the "a" makes the run Latin, and the Greek
            // letter then clashes and starts a new run at byte 2.
            if (level != prev_level || !compatible) {
                if (run_start < at) shape(run_start, at, prev_level, styles, lang, region);
                run_start = at;
                prev_level = level;
                prev_script = script;
            } else if (is_generic_script(prev_script)) {
                prev_script = script;
            }
        }
        shape(run_start, end, prev_level, styles, lang, region);
    }
};

// Han, Hiragana and Katakana all lie at U+2E80 or above, so their UTF-8
// starts with a byte of at least 0xE2: text without one has no CJ glyph.
bool may_hold_cj(std::string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xe2; });
}

// U+30FC, the long vowel mark, has the script Common in Unicode, so it is matched by character.
bool is_cj(const ShapedGlyph& g) noexcept {
    return g.script == kScriptHan || g.script == kScriptHiragana || g.script == kScriptKatakana || g.c == U'\u30FC';
}

// Digits and the characters from # to & are Common by script too, hence the tests on the character
// itself.
bool is_latin_like(const ShapedGlyph& g) noexcept {
    return g.script == kScriptLatin || g.script == kScriptGreek || g.script == kScriptCyrillic ||
           is_ascii_digit(g.c) || (g.c >= U'#' && g.c <= U'&');
}

Em em_plus(Em a, double b) noexcept { return Em::of(finite_or_zero(a.get() + b)); }

// The quarter-em spaces between CJ glyphs and Latin-like neighbours of the
// same shift class, in one walk over the glyphs. Only changed buffers are
// resealed, and those the walk copied from a shared one (a run reused from
// an earlier shaping), which it leaves unsealed.
void add_cjk_latin_spacing(std::vector<ParItemEntry>& items) {
    // Only CJ glyphs change. The walk makes every buffer its own, so a
    // paragraph that passed `may_hold_cj` by a curly quote or a dash alone
    // is not walked.
    const bool any_cj = std::any_of(items.begin(), items.end(), [](const ParItemEntry& e) {
        const auto* run = std::get_if<TextRun>(&e.item);
        if (!run) return false;
        const std::span<const ShapedGlyph> glyphs = run->shaped.glyphs();
        return std::any_of(glyphs.begin(), glyphs.end(), is_cj);
    });
    if (!any_cj) return;
    std::vector<const ShapedGlyph*> changed;
    ParagraphGlyphs walk = paragraph_glyphs(items);
    ParagraphGlyph prev;
    // The walk keeps a window of three glyphs. An entry without a glyph still moves through it, so
    // it separates the glyphs on its two sides.
    std::optional<ParagraphGlyph> cur = walk.next();
    while (cur) {
        const std::optional<ParagraphGlyph> next = walk.next();
        ShapedGlyph* g = cur->glyph;
        if (g && is_cj(*g)) {
            auto latin_neighbour = [&](const ParagraphGlyph& n) {
                return n.glyph && n.shift_class == cur->shift_class && is_latin_like(*n.glyph);
            };
            // Space after the glyph: an advance of 1 em becomes 1.25 em, of which 0.125 em may be
            // shrunk away on the right side.
            if (next && latin_neighbour(*next)) {
                g->x_advance = em_plus(g->x_advance, 0.25);
                g->adjustability.shrinkability[1] = em_plus(g->adjustability.shrinkability[1], 0.125);
                changed.push_back(g);
            }
            // Space before the glyph needs the offset as well as the advance, or the glyph would
            // stay put and the gap would open behind it. With Latin on both sides, 1 em grows to
            // 1.5 em. The Latin neighbour becomes justifiable, and since it may sit in another
            // item's buffer, it is recorded as changed too.
            if (latin_neighbour(prev)) {
                g->x_advance = em_plus(g->x_advance, 0.25);
                g->x_offset = em_plus(g->x_offset, 0.25);
                g->adjustability.shrinkability[0] = em_plus(g->adjustability.shrinkability[0], 0.125);
                prev.glyph->is_justifiable = true;
                changed.push_back(g);
                changed.push_back(prev.glyph);
            }
        }
        prev = *cur;
        cur = next;
    }
    // std::less orders pointers even between unrelated buffers, where a plain < promises nothing.
    // One binary search per buffer then tells whether a changed glyph lies in it; duplicates do no
    // harm.
    std::sort(changed.begin(), changed.end(), std::less<>());
    for (ParItemEntry& entry : items) {
        auto* run = std::get_if<TextRun>(&entry.item);
        if (!run || !run->shaped.buffer) continue;
        GlyphBuffer& buffer = *run->shaped.buffer;
        const ShapedGlyph* first = buffer.glyphs.data();
        const ShapedGlyph* last = first + buffer.glyphs.size();
        const auto hit = std::lower_bound(changed.begin(), changed.end(), first, std::less<>());
        if (!buffer.sealed || (hit != changed.end() && std::less<>()(*hit, last))) glyph_buffer_seal(buffer);
    }
}

} // namespace

std::span<const ParItemEntry> PreparedParagraph::items_of(std::size_t a, std::size_t b) const noexcept {
    const std::size_t first = a == 0 || a >= text.size() ? 0 : item_index[a];
    // With items [0, 3), [3, 3) and [3, 8), the line [0, 3) takes the first two, the empty one
    // through the end test, and the line [3, 8) starts at the third.
    std::size_t last = first;
    while (last < items.size() && (items[last].range.start < b || items[last].range.end <= b)) ++last;
    return std::span<const ParItemEntry>(items).subspan(first, last - first);
}

PreparedParagraph prepare_paragraph(Engine& engine, const ParConfig& config, std::string_view text,
                                    std::vector<ParSegment> segments, SpanMap spans) {
    PreparedParagraph out;
    out.config = &config;
    out.text = text;
    out.spans = std::move(spans);
    out.span_starts = span_run_starts(out.spans);

    const uint8_t base_level = config.dir == Dir::Rtl ? 1 : 0;
    // A right-to-left base needs the analysis even for plain text, because the shortcut stands for
    // level 0.
    if (base_level != 0 || !bidi_is_plain_ltr(text)) out.bidi = bidi_analyse(text, base_level);

    out.items.reserve(segments.size());
    // The shaper points into out.bidi and appends to out.items, so the analysis may be dropped
    // only once all segments are shaped.
    RunShaper shaper{engine, text, out.bidi ? out.bidi->levels.data() : nullptr, out.items};
    std::size_t cursor = 0;
    for (ParSegment& segment : segments) {
        if (auto* seg = std::get_if<TextSegment>(&segment)) {
            // Comparing with the bytes left, rather than adding to the cursor, cannot overflow.
            if (seg->len > text.size() - cursor) glyve_fault("paragraph segments run past the paragraph text");
            shaper.segment(cursor, cursor + seg->len, seg->styles);
            cursor += seg->len;
        } else {
            ParItem& item = std::get<ParItem>(segment);
            // The length is read before the item is moved from. A tag has no text, so it gets an
            // empty range and the cursor stays.
            const std::size_t len = par_item_text(item).size();
            if (len > text.size() - cursor) glyve_fault("paragraph segments run past the paragraph text");
            out.items.push_back(ParItemEntry{ByteRange{cursor, cursor + len}, std::move(item)});
            cursor += len;
        }
    }
    if (cursor != text.size()) glyve_fault("paragraph segments do not cover the paragraph text");
    segments = {};

    out.item_index.resize(text.size());
    // An empty range fills nothing, so no byte leads to an empty item; items_of reaches those by
    // walking on from a neighbour.
    for (std::size_t i = 0; i < out.items.size(); ++i) {
        const ByteRange range = out.items[i].range;
        std::fill(out.item_index.begin() + static_cast<std::ptrdiff_t>(range.start),
                  out.item_index.begin() + static_cast<std::ptrdiff_t>(range.end), static_cast<uint32_t>(i));
    }

    // Levels all of the base's parity reorder nothing.
    if (out.bidi && std::all_of(out.bidi->levels.begin(), out.bidi->levels.end(),
                                [&](uint8_t level) { return level % 2 == base_level; }))
        out.bidi.reset();

    if (config.cjk_latin_spacing && may_hold_cj(text)) add_cjk_latin_spacing(out.items);
    return out;
}

} // namespace glyve
