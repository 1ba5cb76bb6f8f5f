#include "glyve-layout/src/inline/line.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/line_cache.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

void LineCacheDeleter::operator()(LineCache* cache) const noexcept { delete cache; }

LineCache& line_cache_of(const PreparedParagraph& p) {
    if (!p.line_cache) {
        p.line_cache.reset(new LineCache());
        // One slot per few bytes of text, 16 to 256.
        p.line_cache->safe_breaks.resize(std::clamp<std::size_t>(std::bit_ceil(p.text.size() / 4 + 1), 16, 256));
        // About one piece or hyphen per hyphenation point: one bucket per
        // word's worth of text saves the rehashes.
        p.line_cache->pieces.reserve(p.text.size() / 6);
    }
    return *p.line_cache;
}

LineBuildStats line_build_stats(const PreparedParagraph& p) noexcept {
    return p.line_cache ? p.line_cache->stats : LineBuildStats{};
}

ParItem& line_entry_make_owned(LineEntry& entry) {
    if (!entry.owned) entry.owned = *entry.ref;
    entry.ref = nullptr;
    return *entry.owned;
}

namespace {

// How far a partial reshape looks for a safe boundary before it reshapes
// the whole slice: a word's worth of glyphs.
constexpr std::size_t kSafeScan = 64;

bool is_cj_char(char32_t c) noexcept {
    // Han, Hiragana and Katakana all lie at U+2E80 or above; asked at both
    // ends of every candidate line, mostly of Latin text.
    if (c < U'\u2E80') return false;
    const uint8_t script = unicode_script(c);
    return script == kScriptHan || script == kScriptHiragana || script == kScriptKatakana || c == U'\u30FC';
}

bool is_upper_case(char32_t c) noexcept {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    // A letter with a lower-case mapping is upper (or title) case.
    return simple_lowercase(c) != c;
}

// The character ending at `end` and its first byte.
char32_t char_before(std::string_view text, std::size_t end, std::size_t& start) noexcept {
    start = end - 1;
    if (static_cast<unsigned char>(text[start]) < 0x80) return static_cast<unsigned char>(text[start]);
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    std::size_t pos = start;
    return decode_utf8(text.substr(0, end), pos);
}

char32_t first_char(std::string_view text) noexcept {
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) return static_cast<unsigned char>(text[0]);
    std::size_t pos = 0;
    return decode_utf8(text, pos);
}

// Asked a few times per candidate line, for short suffixes: compared byte
// by byte from the end, so most texts are told apart by their last byte.
inline bool ends_with(std::string_view text, std::string_view suffix) noexcept {
    if (text.size() < suffix.size()) return false;
    const std::size_t from = text.size() - suffix.size();
    for (std::size_t i = suffix.size(); i-- > 0;)
        if (text[from + i] != suffix[i]) return false;
    return true;
}

bool in_set(char32_t c, std::initializer_list<char32_t> set) noexcept {
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Both sets start at U+2018: most characters asked are told apart by that.
bool is_opening_cjk_punctuation(char32_t c) noexcept {
    if (c < U'\u2018') return false;
    return in_set(c, {U'\u2018', U'\u201C', U'\u3008', U'\u300A', U'\u300C', U'\u300E', U'\u3010', U'\u3014',
                      U'\u3016', U'\uFF08', U'\uFF3B', U'\uFF5B'});
}

bool is_closing_cjk_punctuation(char32_t c) noexcept {
    if (c < U'\u2019') return false;
    return in_set(c, {U'\u2019', U'\u201D', U'\u3001', U'\u3002', U'\u3009', U'\u300B', U'\u300D', U'\u300F',
                      U'\u3011', U'\u3015', U'\u3017', U'\uFF01', U'\uFF09', U'\uFF0C', U'\uFF0E', U'\uFF1A',
                      U'\uFF1B', U'\uFF1F', U'\uFF3D', U'\uFF5D'});
}

CjkPunctStyle punct_style_of(const ShapedText& text) noexcept {
    const std::string_view lang = text.lang.view();
    if (lang == "ja") return CjkPunctStyle::Jis;
    if (lang == "zh" && text.region) {
        const std::string_view r = text.region->view();
        auto is = [&](char a, char b) {
            return (r[0] == a || r[0] == a + 32) && (r[1] == b || r[1] == b + 32);
        };
        if (is('T', 'W') || is('H', 'K')) return CjkPunctStyle::Cns;
    }
    return CjkPunctStyle::Gb;
}

// The two ends of a line: the layout end after trimming, and the shaping
// end up to which a cut text item is shaped.
struct LineTrim {
    std::size_t layout_end = 0;
    std::size_t shaping_end = 0;
};

LineTrim trim_line(std::string_view text, std::size_t start, std::size_t end, BreakKind kind) {
    std::size_t at = end;
    switch (kind) {
    case BreakKind::Normal:
        while (at > start) {
            std::size_t from = 0;
            const char32_t c = char_before(text, at, from);
            // No ASCII character is default ignorable.
            if (!is_white_space(c) && (c < 0x80 || !is_default_ignorable(c))) break;
            at = from;
        }
        return {at, end};
    case BreakKind::Mandatory:
        while (at > start) {
            std::size_t from = 0;
            const LineBreakClass cls = line_break_class(char_before(text, at, from));
            if (cls != LineBreakClass::BK && cls != LineBreakClass::CR && cls != LineBreakClass::LF &&
                cls != LineBreakClass::NL)
                break;
            at = from;
        }
        return {at, at};
    case BreakKind::Hyphen: return {end, end};
    }
    return {end, end};
}

const ShapedText* text_of(const LineEntry& e) noexcept {
    const auto* run = std::get_if<TextRun>(&e.item());
    return run ? &run->shaped : nullptr;
}

// The last (first) entry that is not a tag, or null.
LineEntry* last_untagged(BuiltLine& line) noexcept {
    for (std::size_t i = line.items.size(); i-- > 0;)
        if (!std::holds_alternative<TagMarker>(line.items[i].item())) return &line.items[i];
    return nullptr;
}
const LineEntry* last_untagged(const BuiltLine& line) noexcept {
    return last_untagged(const_cast<BuiltLine&>(line));
}
LineEntry* first_untagged(BuiltLine& line) noexcept {
    for (LineEntry& e : line.items)
        if (!std::holds_alternative<TagMarker>(e.item())) return &e;
    return nullptr;
}

// The kept glyphs of an entry's text, in a buffer of the entry's own, for
// writing; `glyph_buffer_seal` afterwards. Only the kept range is copied, so
// changing the edge of a long item does not copy the paragraph.
std::span<ShapedGlyph> writable_glyphs(LineEntry& entry) {
    ShapedText& text = std::get<TextRun>(line_entry_make_owned(entry)).shaped;
    if (!text.buffer || text.buffer.is_unique()) {
        std::vector<ShapedGlyph>& glyphs = copy_glyphs(text);
        return std::span<ShapedGlyph>(glyphs).subspan(text.begin, text.end - text.begin);
    }
    const GlyphBuffer& old = *text.buffer;
    auto fresh = make_counted<GlyphBuffer>();
    fresh->glyphs.assign(old.glyphs.begin() + text.begin, old.glyphs.begin() + text.end);
    fresh->fonts = old.fonts;
    text.buffer = std::move(fresh);
    text.begin = 0;
    text.end = static_cast<uint32_t>(text.buffer->glyphs.size());
    return text.buffer->glyphs;
}

void reseal(LineEntry& entry) { glyph_buffer_seal(*std::get<TextRun>(*entry.owned).shaped.buffer); }

Em em_minus(Em a, double b) noexcept { return Em::of(finite_or_zero(a.get() - b)); }

// The glyphs of a text in logical (text) order: reversed for right to left.
struct LogicalGlyphs {
    std::span<const ShapedGlyph> g;
    bool ltr = true;

    std::size_t size() const noexcept { return g.size(); }
    const ShapedGlyph& operator[](std::size_t i) const noexcept { return ltr ? g[i] : g[g.size() - 1 - i]; }
    // The first glyph whose cluster starts at or after `byte`.
    std::size_t lower_bound(std::size_t byte) const noexcept {
        std::size_t lo = 0;
        std::size_t hi = size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if ((*this)[mid].range_start < byte) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    // Whether the text may be cut before glyph `i` without reshaping.
    bool safe_before(std::size_t i) const noexcept {
        if (i == 0 || i >= size()) return true;
        const ShapedGlyph& cur = (*this)[i];
        return cur.range_start != (*this)[i - 1].range_start && cur.safe_to_break;
    }
    // The kept range, in visual indices, of the logical glyphs [a, b).
    std::pair<uint32_t, uint32_t> visual(std::size_t a, std::size_t b) const noexcept {
        if (ltr) return {static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
        return {static_cast<uint32_t>(size() - b), static_cast<uint32_t>(size() - a)};
    }
};

// `find_safe_to_break` on the prepared item `index`, remembered.
std::optional<std::size_t> safe_break_of(LineCache& cache, uint32_t index, const ShapedText& item,
                                         std::size_t offset) {
    // The table's size is a power of two.
    SafeBreakMemo& memo = cache.safe_breaks[(offset ^ (index * 31u)) & (cache.safe_breaks.size() - 1)];
    if (memo.item != index || memo.offset != offset) {
        // The breakers ask about their ends in ascending order, mostly a
        // word or two after the last one found.
        if (cache.hint_item != index) {
            cache.hint_item = index;
            cache.hint_glyph = 0;
        }
        const std::optional<std::size_t> found = find_safe_to_break_from(item, offset, cache.hint_glyph);
        memo = SafeBreakMemo{index, static_cast<uint32_t>(offset), found ? static_cast<int32_t>(*found) : -1};
    }
    if (memo.index < 0) return std::nullopt;
    return static_cast<std::size_t>(memo.index);
}

// The soft hyphen after the text of item `logical_index` at `base`, made
// from `text` (that item's, or a piece of it: the hyphen reads only its
// styles, direction and language) and cached.
const std::optional<ShapedText>& cached_soft_hyphen(Engine& engine, const PreparedParagraph& p, LineCache& cache,
                                                    uint32_t logical_index, const ShapedText& text, std::size_t base) {
    const PieceKey key{logical_index, static_cast<uint32_t>(base), 0, PieceKind::SoftHyphen};
    auto it = cache.pieces.find(key);
    if (it != cache.pieces.end()) return it->second;
    // The font lookups are the item's; only the offset differs, so a
    // new offset copies the item's hyphen rather than asking the fonts.
    const PieceKey template_key{logical_index, 0, 0, PieceKind::SoftHyphenTemplate};
    auto tmpl = cache.pieces.find(template_key);
    if (tmpl == cache.pieces.end())
        tmpl = cache.pieces.emplace(template_key, create_hyphen(engine, p.config->fallback, text, 0, true)).first;
    std::optional<ShapedText> hyphen;
    if (tmpl->second) {
        hyphen = *tmpl->second;
        hyphen->base = base;
        // One glyph sums in order as fast as it looks up, so the copy
        // stays unsealed and skips the four sum arrays.
        auto buffer = make_counted<GlyphBuffer>();
        buffer->glyphs = tmpl->second->buffer->glyphs;
        buffer->fonts = tmpl->second->buffer->fonts;
        for (ShapedGlyph& g : buffer->glyphs) {
            g.range_start = static_cast<uint32_t>(base);
            g.range_end = static_cast<uint32_t>(base + hyphen->text.size());
        }
        hyphen->buffer = std::move(buffer);
    }
    return cache.pieces.emplace(key, std::move(hyphen)).first->second;
}

// What a line's ends decide before its items are collected.
struct LineHead {
    bool justify = false;
    std::optional<LineEndDash> dash;
    bool append_hyphen = false;
    LineTrim trim;
};

LineHead line_head(const PreparedParagraph& p, std::size_t start, std::size_t end, BreakKind kind) {
    const std::string_view text = p.text.substr(start, end - start);
    LineHead head;
    head.justify = ends_with(text, "\u2028") || (p.config->justify && kind != BreakKind::Mandatory);
    if (kind == BreakKind::Hyphen || ends_with(text, "\u00AD")) {
        head.dash = LineEndDash::SoftHyphen;
        head.append_hyphen = true;
    } else if (!text.empty()) {
        if (text.back() == '-') head.dash = LineEndDash::HardHyphen;
        else if (ends_with(text, "\u2013") || ends_with(text, "\u2014")) head.dash = LineEndDash::EnEmDash;
    }
    head.trim = trim_line(p.text, start, end, kind);
    return head;
}

// The measures, summed over a line's entries in order.
struct MeasureSums {
    double width = 0;
    double stretch = 0;
    double shrink = 0;
    double fractions = 0;
    std::size_t justifiables = 0;
    bool negative_items = false;

    void add_text(const ShapedText& text) {
        width += shaped_text_width(text).to_raw();
        stretch += shaped_text_stretchability(text).to_raw();
        shrink += shaped_text_shrinkability(text).to_raw();
        justifiables += shaped_text_justifiables(text);
    }
    // The glyphs [begin, end) of a sealed buffer, as a text keeping them
    // would add them.
    void add_sealed(const GlyphBuffer& b, uint32_t begin, uint32_t end) {
        width += detail::sealed_sum(b.width_sums, begin, end);
        stretch += detail::sealed_sum(b.stretch_sums, begin, end);
        shrink += detail::sealed_sum(b.shrink_sums, begin, end);
        justifiables += b.justifiable_sums[end] - b.justifiable_sums[begin];
    }
    void add(const ParItem& item) {
        if (const auto* run = std::get_if<TextRun>(&item)) {
            add_text(run->shaped);
            return;
        }
        width += par_item_natural_width(item).to_raw();
        if (const auto* fr = std::get_if<FractionalSpacing>(&item)) {
            fractions += fr->fraction.get();
        } else if (const auto* sp = std::get_if<AbsoluteSpacing>(&item)) {
            if (sp->amount.to_raw() < 0) negative_items = true;
        } else if (std::holds_alternative<InlineFrame>(item)) {
            if (par_item_natural_width(item).to_raw() < 0) negative_items = true;
        }
    }
    // `last` is the last glyph of the last entry that is not a tag, when
    // that entry is text with glyphs.
    void finish(Abs& out_width, LineMeasures& m, const ShapedGlyph* last) const {
        finish_with(out_width, m, last && is_cj_or_cjk_punctuation(*last));
    }
    // `last_cjk`: that glyph is CJ or CJK punctuation.
    void finish_with(Abs& out_width, LineMeasures& m, bool last_cjk) const {
        out_width = Abs::from_raw(finite_or_zero(width));
        m.stretchability = Abs::from_raw(finite_or_zero(stretch));
        m.shrinkability = Abs::from_raw(finite_or_zero(shrink));
        m.fractions = Fraction::of(finite_or_zero(fractions));
        m.justifiables = justifiables;
        m.negative_items = negative_items;
        if (last_cjk && m.justifiables > 0) --m.justifiables;
    }
};

struct LineBuilder {
    Engine& engine;
    const PreparedParagraph& p;
    LineCache& cache;
    BuiltLine& line;
    LineTrim trim;
    std::optional<LineEntry> fallback;

    uint32_t index_of(const ParItemEntry& e) const noexcept { return static_cast<uint32_t>(&e - p.items.data()); }

    // A new last entry, empty: entries are made in their slot, since a
    // moved `ParItem` costs a visit of its variant.
    LineEntry& push_entry(uint32_t index) {
        line.items.push_back(LineEntry());
        LineEntry& entry = line.items[line.items.size() - 1];
        entry.logical_index = index;
        return entry;
    }
    void push_ref(const ParItemEntry& e) { push_entry(index_of(e)).ref = &e.item; }
    void push_owned(uint32_t index, ShapedText text) {
        push_entry(index).owned.emplace(std::in_place_type<TextRun>, std::move(text));
    }
    // A copy of `text` as a new entry, for the caller to narrow.
    ShapedText& push_copy(uint32_t index, const ShapedText& text) {
        return std::get<TextRun>(push_entry(index).owned.emplace(std::in_place_type<TextRun>, text)).shaped;
    }

    // The item's glyphs [from, to) (absolute in its buffer) for the bytes
    // [start, end), without reshaping, as a new entry.
    void push_reused(uint32_t index, const ShapedText& item, std::size_t start, std::size_t end, uint32_t from,
                     uint32_t to) {
        ShapedText& out = push_copy(index, item);
        out.base = start;
        out.text = p.text.substr(start, end - start);
        shaped_text_keep(out, from, to);
    }

    // The bytes [start, end) of the item shaped anew, or from the cache, as
    // a new entry.
    void push_reshaped(uint32_t index, const ShapedText& item, std::size_t start, std::size_t end) {
        const PieceKey key{index, static_cast<uint32_t>(start), static_cast<uint32_t>(end), PieceKind::Reshape};
        auto it = cache.pieces.find(key);
        if (it != cache.pieces.end()) {
            ++cache.stats.reused;
            push_copy(index, *it->second);
            return;
        }
        ++cache.stats.reshaped;
        ShapedText shaped = shape_range(engine, start, p.text.substr(start, end - start), item.styles, item.dir,
                                        item.lang, item.region);
        push_copy(index, cache.pieces.emplace(key, std::move(shaped)).first->second.value());
    }

    std::optional<std::size_t> safe_break(uint32_t index, const ShapedText& item, std::size_t offset) {
        return safe_break_of(cache, index, item, offset);
    }

    // A cut text item: glyphs between two safe points are reused; otherwise
    // only the text between an unsafe cut and the nearest safe boundary
    // inside the slice is reshaped.
    void cut(const ParItemEntry& e, const ShapedText& item, std::size_t s, std::size_t t) {
        const uint32_t index = index_of(e);
        const std::optional<std::size_t> at_s = safe_break(index, item, s);
        const std::optional<std::size_t> at_t = safe_break(index, item, t);
        if (at_s && at_t) {
            const std::size_t lo = item.is_ltr() ? *at_s : *at_t;
            const std::size_t hi = item.is_ltr() ? *at_t : *at_s;
            push_reused(index, item, s, t, item.begin + static_cast<uint32_t>(lo),
                        item.begin + static_cast<uint32_t>(std::max(lo, hi)));
            return;
        }
        const LogicalGlyphs g{item.glyphs(), item.is_ltr()};
        const std::size_t first = g.lower_bound(s);
        const std::size_t last = g.lower_bound(t);
        std::optional<std::size_t> head; // the logical glyph at the head boundary
        std::size_t head_byte = s;
        if (at_s) {
            head = first;
        } else {
            for (std::size_t i = first + 1; i < last && i <= first + kSafeScan; ++i) {
                if (g[i].range_start > s && g.safe_before(i)) {
                    head = i;
                    head_byte = g[i].range_start;
                    break;
                }
            }
        }
        if (!head) {
            push_reshaped(index, item, s, t);
            return;
        }
        std::size_t tail = *head;
        std::size_t tail_byte = head_byte;
        if (at_t) {
            tail = last;
            tail_byte = t;
        } else {
            for (std::size_t i = last; i-- > *head + 1 && i + kSafeScan >= last;) {
                if (g[i].range_start < t && g[i].range_start > head_byte && g.safe_before(i)) {
                    tail = i;
                    tail_byte = g[i].range_start;
                    break;
                }
            }
        }
        if (head_byte > s) push_reshaped(index, item, s, head_byte);
        if (tail > *head) {
            const auto [from, to] = g.visual(*head, tail);
            push_reused(index, item, head_byte, tail_byte, item.begin + from, item.begin + to);
        }
        if (t > tail_byte) push_reshaped(index, item, tail_byte, t);
    }

    // The entries of the visual run [rs, re), in logical order.
    void reshape_slice(std::size_t rs, std::size_t re) {
        const std::size_t first_entry = line.items.size();
        for (const ParItemEntry& e : p.items_of(rs, re)) {
            const auto* run = std::get_if<TextRun>(&e.item);
            if (!run) {
                push_ref(e);
                continue;
            }
            const std::size_t s = std::max(rs, e.range.start);
            const std::size_t t = std::min({re, e.range.end, trim.shaping_end});
            if (s >= t) {
                // An owned empty copy, so that a line without text still
                // has the height of its text.
                ShapedText empty;
                empty.base = run->shaped.base;
                empty.dir = run->shaped.dir;
                empty.lang = run->shaped.lang;
                empty.region = run->shaped.region;
                empty.styles = run->shaped.styles;
                empty.variant = run->shaped.variant;
                LineEntry entry;
                entry.logical_index = index_of(e);
                entry.owned.emplace(TextRun{std::move(empty)});
                fallback = std::move(entry);
            } else if (s == e.range.start && t == e.range.end) {
                push_ref(e);
            } else {
                cut(e, run->shaped, s, t);
            }
        }
        if (trim.layout_end >= re) return;
        // Trailing spaces are shaped with their word but take no room.
        for (std::size_t i = first_entry; i < line.items.size(); ++i) {
            LineEntry& entry = line.items[i];
            const ShapedText* text = text_of(entry);
            if (!text) continue;
            const std::span<const ShapedGlyph> glyphs = text->glyphs();
            const std::size_t le = trim.layout_end;
            uint32_t from = text->begin;
            uint32_t to = text->end;
            if (text->is_ltr()) {
                const auto k = std::partition_point(glyphs.begin(), glyphs.end(),
                                                    [&](const ShapedGlyph& g) { return g.range_start < le; });
                to = text->begin + static_cast<uint32_t>(k - glyphs.begin());
            } else {
                const auto k = std::partition_point(glyphs.begin(), glyphs.end(),
                                                    [&](const ShapedGlyph& g) { return g.range_start >= le; });
                from = text->begin + static_cast<uint32_t>(k - glyphs.begin());
            }
            if (from == text->begin && to == text->end) continue;
            ShapedText& own = std::get<TextRun>(line_entry_make_owned(entry)).shaped;
            shaped_text_keep(own, from, std::max(from, to));
        }
    }

    void collect(std::size_t start, std::size_t end) {
        if (!p.bidi || start == end) {
            const bool rtl = p.config->dir == Dir::Rtl;
            const std::size_t first = line.items.size();
            reshape_slice(start, end);
            if (rtl) std::reverse(line.items.begin() + first, line.items.end());
            return;
        }
        SmallVec<VisualRun, 8> runs;
        bidi_line_runs(*p.bidi, static_cast<uint32_t>(start), static_cast<uint32_t>(end), runs);
        for (const VisualRun& r : runs) {
            const std::size_t first = line.items.size();
            reshape_slice(r.start, r.end);
            if (p.bidi->levels[r.start] % 2 == 1) std::reverse(line.items.begin() + first, line.items.end());
        }
    }

    // The soft hyphen after the entry's text at `base` as a new last entry,
    // from the cache when the entry comes from a prepared item. The entry is
    // read before the line grows.
    void push_soft_hyphen(const LineEntry& entry, const ShapedText& text, std::size_t base, bool cacheable) {
        if (!cacheable) {
            if (auto hyphen = create_hyphen(engine, p.config->fallback, text, base, true))
                push_owned(kAppendedHyphenIndex, std::move(*hyphen));
            return;
        }
        // Cached pieces stay where they are while the map grows.
        const std::optional<ShapedText>& hyphen = cached_soft_hyphen(engine, p, cache, entry.logical_index, text, base);
        if (hyphen) push_copy(kAppendedHyphenIndex, *hyphen);
    }

    void compress_start(std::size_t start) {
        if (start >= trim.layout_end) return;
        const char32_t c = first_char(p.text.substr(start, trim.layout_end - start));
        const bool cjk_latin = p.config->cjk_latin_spacing;
        if (!is_opening_cjk_punctuation(c) && !(cjk_latin && is_cj_char(c))) return;
        LineEntry* entry = first_untagged(line);
        if (!entry) return;
        line_entry_make_owned(*entry);
        const ShapedText* text = text_of(*entry);
        if (!text || text->len() == 0) return;
        const ShapedGlyph& g0 = text->glyphs().front();
        const bool right_aligned = is_cjk_right_aligned_punctuation(g0);
        if (!right_aligned && !(cjk_latin && is_cj_glyph(g0) && g0.x_offset.get() > 0)) return;
        ShapedGlyph& g = writable_glyphs(*entry).front();
        if (right_aligned) {
            const double s = g.adjustability.shrinkability[0].get();
            g.x_advance = em_minus(g.x_advance, s);
            g.x_offset = em_minus(g.x_offset, s);
        } else {
            g.x_advance = em_minus(g.x_advance, g.x_offset.get());
            g.x_offset = Em::zero();
        }
        g.adjustability.shrinkability[0] = Em::zero();
        reseal(*entry);
    }

    void compress_end(std::size_t start) {
        if (start >= trim.layout_end) return;
        std::size_t from = 0;
        const char32_t c = char_before(p.text, trim.layout_end, from);
        const bool cjk_latin = p.config->cjk_latin_spacing;
        if (!is_closing_cjk_punctuation(c) && !(cjk_latin && is_cj_char(c))) return;
        LineEntry* entry = last_untagged(line);
        if (!entry) return;
        line_entry_make_owned(*entry);
        const ShapedText* text = text_of(*entry);
        if (!text || text->len() == 0) return;
        const ShapedGlyph& g0 = text->glyphs().back();
        const bool left_aligned = is_cjk_left_aligned_punctuation(g0, punct_style_of(*text));
        const double excess = g0.x_advance.get() - g0.x_offset.get() - 1.0;
        if (!left_aligned && !(cjk_latin && is_cj_glyph(g0) && excess > 0)) return;
        ShapedGlyph& g = writable_glyphs(*entry).back();
        if (left_aligned) g.x_advance = em_minus(g.x_advance, g.adjustability.shrinkability[1].get());
        else g.x_advance = em_minus(g.x_advance, excess);
        g.adjustability.shrinkability[1] = Em::zero();
        reseal(*entry);
    }

    void fix_last_glyph() {
        const Limits<Length>& t = p.config->justification_limits.tracking;
        if (t.min.is_zero() && t.max.is_zero()) return;
        LineEntry* entry = last_untagged(line);
        if (!entry) return;
        const ShapedText* text = text_of(*entry);
        if (!text || text->len() == 0 || text->glyphs().back().adjustability == Adjustability{}) return;
        writable_glyphs(*entry).back().adjustability = Adjustability{};
        reseal(*entry);
    }

    void measure() {
        MeasureSums sums;
        for (const LineEntry& entry : line.items) sums.add(entry.item());
        const ShapedGlyph* last_glyph = nullptr;
        if (const LineEntry* last = last_untagged(line)) {
            const ShapedText* text = text_of(*last);
            if (text && text->len() > 0) last_glyph = &text->glyphs().back();
        }
        sums.finish(line.width, line.m, last_glyph);
    }
};

bool is_weak_spacing(const LineEntry& e) noexcept {
    const auto* sp = std::get_if<AbsoluteSpacing>(&e.item());
    return sp && sp->weak;
}

} // namespace

bool repeats_hard_hyphen(const Lang& lang, std::string_view next_line) noexcept {
    const std::string_view code = lang.view();
    if (code == "cs" || code == "hr" || code == "pl" || code == "pt" || code == "sk" || code == "dsb") return true;
    if (code == "es") return !next_line.empty() && !is_upper_case(first_char(next_line));
    return false;
}

BuiltLine build_line(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                     BreakOpportunity opportunity, const BuiltLine* previous) {
    if (start > end || end > p.text.size()) glyve_fault("a line outside its paragraph");
    LineCache& cache = line_cache_of(p);
    ++cache.stats.built;
    const std::string_view text = p.text.substr(start, end - start);
    const LineHead head = line_head(p, start, end, opportunity.kind);

    BuiltLine line;
    line.start = start;
    line.end = end;
    line.justify = head.justify;
    line.dash = head.dash;
    const bool append_hyphen = head.append_hyphen;

    LineBuilder b{engine, p, cache, line, head.trim, std::nullopt};

    bool repeated = false;
    if (previous && previous->dash == LineEndDash::HardHyphen) {
        if (const LineEntry* last = last_untagged(*previous)) {
            const ShapedText* prev_text = text_of(*last);
            if (prev_text && repeats_hard_hyphen(prev_text->lang, text)) {
                if (auto hyphen = create_hyphen(engine, p.config->fallback, *prev_text, b.trim.shaping_end, false)) {
                    b.push_owned(0, std::move(*hyphen));
                    repeated = true;
                }
            }
        }
    }

    b.collect(start, end);
    const bool has_text = std::any_of(line.items.begin(), line.items.end(),
                                      [](const LineEntry& e) { return std::holds_alternative<TextRun>(e.item()); });
    if (!has_text && b.fallback) line.items.push_back(std::move(*b.fallback));

    if (append_hyphen) {
        if (const LineEntry* last = last_untagged(line)) {
            if (const ShapedText* last_text = text_of(*last)) {
                const bool cacheable = !(repeated && last == &line.items[0]);
                b.push_soft_hyphen(*last, *last_text, b.trim.shaping_end, cacheable);
            }
        }
    }

    std::size_t lead = 0;
    while (lead < line.items.size() && is_weak_spacing(line.items[lead])) ++lead;
    if (lead > 0) {
        std::rotate(line.items.begin(), line.items.begin() + lead, line.items.end());
        for (std::size_t i = 0; i < lead; ++i) line.items.pop_back();
    }
    while (!line.items.empty() && is_weak_spacing(line.items[line.items.size() - 1])) line.items.pop_back();

    b.compress_start(start);
    b.compress_end(start);
    b.fix_last_glyph();
    b.measure();
    return line;
}


namespace {

// `measure_plain_line` for any start, past the checks of the paragraph and
// the previous line, with nothing taken from the end's memo.
bool measure_plain_line_from(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                             BreakOpportunity opportunity, LineSummary& out) {
    // One text item with glyphs of its own sums.
    const std::span<const ParItemEntry> items = p.items_of(start, end);
    if (items.size() != 1) return false;
    const ParItemEntry& e = items[0];
    const auto* run = std::get_if<TextRun>(&e.item);
    if (!run) return false;
    const ShapedText& item = run->shaped;
    if (!item.buffer || !item.buffer->sealed || !item.is_ltr()) return false;

    const LineHead head = line_head(p, start, end, opportunity.kind);
    const std::size_t s = std::max(start, e.range.start);
    const std::size_t t = std::min({end, e.range.end, head.trim.shaping_end});
    if (s >= t) return false;
    // CJK compression at either edge.
    const std::size_t layout_end = head.trim.layout_end;
    if (start < layout_end) {
        const bool cjk_latin = p.config->cjk_latin_spacing;
        const char32_t first = first_char(p.text.substr(start, layout_end - start));
        if (is_opening_cjk_punctuation(first) || (cjk_latin && is_cj_char(first))) return false;
        std::size_t from = 0;
        const char32_t last = char_before(p.text, layout_end, from);
        if (is_closing_cjk_punctuation(last) || (cjk_latin && is_cj_char(last))) return false;
    }

    LineCache& cache = line_cache_of(p);
    const auto index = static_cast<uint32_t>(&e - p.items.data());
    uint32_t begin = item.begin;
    uint32_t stop = item.end;
    if (s != e.range.start || t != e.range.end) {
        const std::optional<std::size_t> at_s = safe_break_of(cache, index, item, s);
        const std::optional<std::size_t> at_t = safe_break_of(cache, index, item, t);
        if (!at_s || !at_t) return false;
        begin = item.begin + static_cast<uint32_t>(*at_s);
        stop = item.begin + static_cast<uint32_t>(std::max(*at_s, *at_t));
    }
    // Trailing spaces are shaped with their word but take no room.
    if (layout_end < end) {
        const std::span<const ShapedGlyph> glyphs =
            std::span<const ShapedGlyph>(item.buffer->glyphs).subspan(begin, stop - begin);
        const auto k = std::partition_point(glyphs.begin(), glyphs.end(),
                                            [&](const ShapedGlyph& g) { return g.range_start < layout_end; });
        stop = std::max(begin, begin + static_cast<uint32_t>(k - glyphs.begin()));
    }

    MeasureSums sums;
    sums.add_sealed(*item.buffer, begin, stop);
    const ShapedGlyph* last_glyph = stop > begin ? &item.buffer->glyphs[stop - 1] : nullptr;
    if (head.append_hyphen) {
        // The text entry is the line's last: its hyphen is cacheable.
        const std::optional<ShapedText>& hyphen =
            cached_soft_hyphen(engine, p, cache, index, item, head.trim.shaping_end);
        if (hyphen) {
            sums.add_text(*hyphen);
            last_glyph = hyphen->len() > 0 ? &hyphen->glyphs().back() : nullptr;
        }
    }
    out.justify = head.justify;
    out.dash = head.dash;
    sums.finish(out.width, out.m, last_glyph);
    ++cache.stats.measured;
    return true;
}

// The measures of item `index`'s cached soft hyphen: a copy of one
// template whose glyphs differ only in their byte ranges, so they are the
// same at every offset. Taken from the hyphen at `base` when first asked.
const HyphenMeasures& hyphen_measures_of(Engine& engine, const PreparedParagraph& p, LineCache& cache, uint32_t index,
                                         const ShapedText& item, std::size_t base) {
    HyphenMeasures& h = cache.hyphen_measures;
    if (h.item == index) return h;
    h = HyphenMeasures{};
    h.item = index;
    const std::optional<ShapedText>& hyphen = cached_soft_hyphen(engine, p, cache, index, item, base);
    if (!hyphen) return h;
    h.has_hyphen = true;
    h.width = shaped_text_width(*hyphen).to_raw();
    h.stretch = shaped_text_stretchability(*hyphen).to_raw();
    h.shrink = shaped_text_shrinkability(*hyphen).to_raw();
    h.justifiables = shaped_text_justifiables(*hyphen);
    h.last_cjk = hyphen->len() > 0 && is_cj_or_cjk_punctuation(hyphen->glyphs().back());
    return h;
}

// The memo of the end `end` of kind `kind`, made anew when the last one
// measured was another.
LineEndMemo& end_memo_of(const PreparedParagraph& p, LineCache& cache, std::size_t end, BreakKind kind) {
    LineEndMemo& m = cache.end_memo;
    if (m.end == end && m.kind == kind) return m;
    // Field by field: a whole new memo was cleared and copied byte by
    // byte, once for every end.
    m.reset();
    m.end = end;
    m.kind = kind;
    const LineHead head = line_head(p, 0, end, kind);
    m.justify = head.justify;
    m.dash = head.dash;
    m.append_hyphen = head.append_hyphen;
    m.layout_end = head.trim.layout_end;
    m.shaping_end = head.trim.shaping_end;
    if (m.layout_end > 0) {
        std::size_t from = 0;
        const char32_t last = char_before(p.text, m.layout_end, from);
        m.compressed_end = is_closing_cjk_punctuation(last) || (p.config->cjk_latin_spacing && is_cj_char(last));
    }
    return m;
}

// The memo's facts of item `index`, as the first item of the candidates.
void end_memo_set_item(const PreparedParagraph& p, LineEndMemo& m, uint32_t index) {
    m.item = index;
    m.plain = false;
    m.at_t_known = false;
    m.kept_cut = UINT32_MAX;
    m.kept_uncut = UINT32_MAX;
    m.last_glyph = UINT32_MAX;
    // `items_of` from this item: the line's only one.
    std::size_t last = index;
    while (last < p.items.size() && (p.items[last].range.start < m.end || p.items[last].range.end <= m.end)) ++last;
    if (last != std::size_t{index} + 1) return;
    const ParItemEntry& e = p.items[index];
    const auto* run = std::get_if<TextRun>(&e.item);
    if (!run) return;
    const ShapedText& item = run->shaped;
    if (!item.buffer || !item.buffer->sealed || !item.is_ltr()) return;
    m.plain = true;
    m.t = std::min({m.end, e.range.end, m.shaping_end});
    m.t_is_item_end = m.t == e.range.end;
}

// The summary `build_line` would give, for the lines that are one text item
// cut at safe points (or uncut), perhaps with an appended soft hyphen: none
// for any other line. Each test below stands for a step of `build_line`
// that could add, change or reorder an entry; the sums are the ones its
// entries would add, in the same order. What depends on the end alone is
// taken from the end's memo.
bool measure_plain_line(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                        BreakOpportunity opportunity, const BuiltLine* previous, LineSummary& out) {
    if (start >= end || end > p.text.size()) return false;
    // Visual reordering, a hyphen repeated at the start, the last glyph
    // losing its adjustability.
    if (p.bidi || p.config->dir == Dir::Rtl) return false;
    if (previous && previous->dash == LineEndDash::HardHyphen) return false;
    const Limits<Length>& tracking = p.config->justification_limits.tracking;
    if (!tracking.min.is_zero() || !tracking.max.is_zero()) return false;

    LineCache& cache = line_cache_of(p);
    LineEndMemo& m = end_memo_of(p, cache, end, opportunity.kind);
    // A start that the end's suffixes or its trimming could reach.
    if (end - start < 3 || start >= m.layout_end)
        return measure_plain_line_from(engine, p, start, end, opportunity, out);

    // The first item of `items_of`.
    const auto index = static_cast<uint32_t>(start == 0 ? 0 : p.item_index[start]);
    if (index != m.item) end_memo_set_item(p, m, index);
    if (!m.plain) return false;
    const ParItemEntry& e = p.items[index];
    const ShapedText& item = std::get<TextRun>(e.item).shaped;
    const std::size_t s = std::max(start, e.range.start);
    if (s >= m.t) return false;
    // CJK compression at either edge; no ASCII character is compressed.
    if (static_cast<unsigned char>(p.text[start]) >= 0x80) {
        const char32_t first = first_char(p.text.substr(start, m.layout_end - start));
        if (is_opening_cjk_punctuation(first) || (p.config->cjk_latin_spacing && is_cj_char(first)))
            return false;
    }
    if (m.compressed_end) return false;

    uint32_t begin = item.begin;
    uint32_t stop = item.end;
    if (s != e.range.start || !m.t_is_item_end) {
        const std::optional<std::size_t> at_s = safe_break_of(cache, index, item, s);
        if (!m.at_t_known) {
            m.at_t = safe_break_of(cache, index, item, m.t);
            m.at_t_known = true;
        }
        if (!at_s || !m.at_t) return false;
        begin = item.begin + static_cast<uint32_t>(*at_s);
        stop = item.begin + static_cast<uint32_t>(std::max(*at_s, *m.at_t));
    }
    // Trailing spaces are shaped with their word but take no room. The
    // glyphs' clusters ascend, so the first glyph at or past the layout end
    // before the end's cut is the same for every start (or before the cut
    // when the start cuts it off): found from the cut backwards, over the
    // spaces.
    if (m.layout_end < end) {
        const bool cut = s != e.range.start || !m.t_is_item_end;
        uint32_t& kept = cut ? m.kept_cut : m.kept_uncut;
        if (kept == UINT32_MAX) {
            uint32_t k = cut ? item.begin + static_cast<uint32_t>(*m.at_t) : item.end;
            while (k > item.begin && sealed_cluster_start(*item.buffer, k - 1) >= m.layout_end) --k;
            kept = k;
        }
        stop = std::max(begin, kept);
    }

    MeasureSums sums;
    sums.add_sealed(*item.buffer, begin, stop);
    bool last_cjk = false;
    if (stop > begin) {
        if (m.last_glyph != stop - 1) {
            m.last_glyph = stop - 1;
            m.last_glyph_cjk = (item.buffer->cluster_starts[stop - 1] & GlyphBuffer::kCjkBit) != 0;
        }
        last_cjk = m.last_glyph_cjk;
    }
    if (m.append_hyphen) {
        // The text entry is the line's last: its hyphen is the cached one,
        // whose measures are the same at every offset.
        const HyphenMeasures& h = hyphen_measures_of(engine, p, cache, index, item, m.shaping_end);
        if (h.has_hyphen) {
            sums.width += h.width;
            sums.stretch += h.stretch;
            sums.shrink += h.shrink;
            sums.justifiables += h.justifiables;
            last_cjk = h.last_cjk;
        }
    }
    out.justify = m.justify;
    out.dash = m.dash;
    sums.finish_with(out.width, out.m, last_cjk);
    ++cache.stats.measured;
    return true;
}

} // namespace

LineSummary measure_line(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                         BreakOpportunity opportunity, const BuiltLine* previous, std::optional<BuiltLine>& built) {
    built.reset();
    // Filled in place, every field: copying a summary out of an optional
    // was a tenth of a plain candidate's cost.
    LineSummary out;
    if (measure_plain_line(engine, p, start, end, opportunity, previous, out)) return out;
    built.emplace(build_line(engine, p, start, end, opportunity, previous));
    out = line_summary_of(*built);
    return out;
}

} // namespace glyve
