/*
 * Finds the break opportunities inside links and inside words, and reports them through
 * `emit(step, ...)` at byte offsets into the paragraph's text. For words, `hyphenate_stretch`
 * picks out those made of letters only and passes each to `WordWalk`, which asks the two paragraph
 * queries for the language and for permission to hyphenate. The points of short words are kept in
 * the caller's `HyphenMemo`. That memo stores offsets into `p.text` and the paragraph's language,
 * so one memo must serve one paragraph only.
 */
#include "glyve-layout/src/inline/breakpoints.hpp"

#include <utility>
#include <vector>
#include <variant>

#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-syntax/src/lexer.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

// A setting on the paragraph wins for all of its text. Otherwise the text run at the offset
// decides, and its auto value follows `justify`. Offsets on an item that is not text never
// hyphenate.
bool hyphenate_at_offset(const PreparedParagraph& p, std::size_t offset) {
    if (p.config->hyphenate) return *p.config->hyphenate;
    if (p.items.empty()) return false;
    const auto* run = std::get_if<TextRun>(&p.items[p.item_at(offset)].item);
    if (!run) return false;
    const Smart<bool> setting =
        style_get<Smart<bool>>(run->shaped.styles, TextElem::kElement, kTextHyphenateField, Smart<bool>::auto_());
    return setting.is_custom() ? setting.get() : p.config->justify;
}

// Looks the language up in the same order as the hyphenation setting: paragraph first, then the
// run at the offset. Without a result the word gets no hyphenation points.
std::optional<HyphLang> hyphenation_lang_at(const PreparedParagraph& p, std::size_t offset) {
    if (p.config->lang) return hyph_lang_for_code(p.config->lang->view());
    if (p.items.empty()) return std::nullopt;
    const auto* run = std::get_if<TextRun>(&p.items[p.item_at(offset)].item);
    if (!run) return std::nullopt;
    return hyph_lang_for_code(run->shaped.lang.view());
}

namespace detail {

namespace {

enum class LinkClass : uint8_t { Alphabetic, Digit, OpenBracket, Other };

LinkClass link_class(char32_t c) noexcept {
    if (c == '(' || c == '[') return LinkClass::OpenBracket;
    if (is_alphabetic(c)) return LinkClass::Alphabetic;
    // The ASCII numbers are just 0 to 9, so the category lookup is needed only beyond ASCII.
    // Closing brackets fall under `Other` like the rest of the punctuation.
    if (c < 0x80) return is_ascii_digit(c) ? LinkClass::Digit : LinkClass::Other;
    switch (general_category(c)) {
    case GeneralCategory::DecimalNumber:
    case GeneralCategory::LetterNumber:
    case GeneralCategory::OtherNumber: return LinkClass::Digit;
    default: return LinkClass::Other;
    }
}

} // namespace

// Scans the link that starts at `last` and returns the offset of its end, or `last` itself when no
// link characters follow. The end is returned, not emitted.
std::size_t link_breakpoints(std::string_view text, std::size_t last, BreakEmit emit, void* step) {
    const std::string_view link = text.substr(0, last + link_char_scan(text.substr(last)).first).substr(last);
    if (link.empty()) return last;
    LinkClass prev = LinkClass::Other;
    std::size_t piece = 0; // where the piece since the last reported opportunity starts
    for (std::size_t e = 0; e < link.size();) {
        std::size_t next = e;
        const LinkClass cur = link_class(decode_utf8(link, next));
        const bool opportunity = e > 0 && prev != LinkClass::OpenBracket &&
                                 ((cur == LinkClass::Other && prev == LinkClass::Other) ||
                                  (cur != LinkClass::Other && cur != prev));
        if (opportunity) {
            // The limit counts bytes, not characters.
            if (e - piece < 16) {
                emit(step, last + e, BreakOpportunity::normal());
            } else {
                // A long run, such as a hash, may break anywhere.
                for (std::size_t at = piece; at < e;) {
                    // Decoding moves `at` past one whole character, so no break lands inside a
                    // UTF-8 sequence. The last one emitted is at `e`, which covers the opportunity
                    // itself.
                    decode_utf8(link, at);
                    emit(step, last + at, BreakOpportunity::normal());
                }
            }
            piece = e;
        }
        prev = cur;
        e = next;
    }
    return last + link.size();
}

namespace {

bool all_alphabetic(std::string_view s) noexcept {
    for (std::size_t pos = 0; pos < s.size();) {
        const auto b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            if (!is_ascii_alpha(b)) return false;
            ++pos;
        } else if (!is_alphabetic(decode_utf8(s, pos))) {
            return false;
        }
    }
    // An empty piece is not a word.
    return !s.empty();
}

bool has_alphabetic(std::string_view s) noexcept {
    for (std::size_t pos = 0; pos < s.size();) {
        const auto b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            if (is_ascii_alpha(b)) return true;
            ++pos;
        } else if (is_alphabetic(decode_utf8(s, pos))) {
            return true;
        }
    }
    return false;
}

// Glue, word joiner and zero-width joiner hold the syllables on either
// side together.
bool ends_in_joiner(std::string_view syllable) noexcept {
    // The syllable must not be empty, or the subtraction wraps around. From its last byte the loop
    // steps back over UTF-8 continuation bytes to the start of the last character.
    std::size_t start = syllable.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(syllable[start]) & 0xc0) == 0x80) --start;
    // No ASCII character belongs to any of the three classes.
    if (static_cast<unsigned char>(syllable[start]) < 0x80) return false;
    std::size_t pos = start;
    const LineBreakClass cls = line_break_class(decode_utf8(syllable, pos));
    return cls == LineBreakClass::GL || cls == LineBreakClass::WJ || cls == LineBreakClass::ZWJ;
}

// Collects the high bits of all bytes and tests them once at the end. An empty string counts as
// ASCII.
bool ascii_only(std::string_view s) noexcept {
    unsigned char any = 0;
    for (const char c : s) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The all-alphabetic word pieces of an ASCII text, as the word boundary
// rules cut it, without a break iterator. A run of letters (the segmenter
// counts '@' as one, for mail addresses) is a piece of its own unless a
// digit or an underscore next to it, or a period or apostrophe between it
// and another letter, binds it into a longer word; such a word, or a run
// with '@', is not all letters.
template <class F>
void ascii_alphabetic_words(std::string_view s, F&& fn) {
    const auto letter = [&](std::size_t i) { return is_ascii_alpha(static_cast<unsigned char>(s[i])) || s[i] == '@'; };
    const auto binds = [&](std::size_t i) { return is_ascii_digit(static_cast<unsigned char>(s[i])) || s[i] == '_'; };
    const auto mid = [&](std::size_t i) { return s[i] == '.' || s[i] == '\''; };
    const std::size_t n = s.size();
    for (std::size_t a = 0; a < n;) {
        if (!letter(a)) {
            ++a;
            continue;
        }
        bool at_sign = s[a] == '@';
        std::size_t b = a + 1;
        for (; b < n && letter(b); ++b) at_sign = at_sign || s[b] == '@';
        // In "can't" the apostrophe has a letter on both sides, so "can" is joined after and "t"
        // joined before, and neither is reported. In "end. Then" a space follows the period, so
        // "end" is reported.
        const bool joined_before = a > 0 && (binds(a - 1) || (a > 1 && mid(a - 1) && letter(a - 2)));
        const bool joined_after = b < n && (binds(b) || (b + 1 < n && mid(b) && letter(b + 1)));
        if (!at_sign && !joined_before && !joined_after) fn(a, b);
        a = b;
    }
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> ascii_alphabetic_words_for_testing(std::string_view s) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    ascii_alphabetic_words(s, [&](std::size_t a, std::size_t b) { out.emplace_back(a, b); });
    return out;
}

namespace {

// The final shift mixes high bits into the low ones, which alone choose the memo slot. Two words
// with equal hashes do no harm, since a hit also compares the text.
uint64_t word_hash(std::string_view w) noexcept {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : w) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

struct WordWalk {
    const PreparedParagraph& p;
    BreakEmit emit;
    void* step;
    HyphenMemo& memo;

    // Reports the word's points that the paragraph allows at their offsets.
    template <class Points>
    void report(std::size_t start, std::size_t chars, std::size_t count, const Points& bytes,
                const Points& before) const {
        // `bytes` and `before` run in parallel: the byte offset of a point in the word and the
        // characters before it. Permission is asked at each point because a word can cross runs
        // with different settings. A point after 2 of 11 characters is emitted with 2 before and 9
        // after.
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t offset = start + bytes[k];
            if (!hyphenate_at_offset(p, offset)) continue;
            emit(step, offset, BreakOpportunity::hyphen(before[k], chars - before[k]));
        }
    }

    void word(std::size_t start, std::string_view w, bool ascii) const {
        // The paragraph's language, when it has one, is every word's.
        if (p.config->lang && !memo.paragraph_lang_known) {
            // Looked up once and remembered even when there is no result, so the flag is needed
            // beside the optional.
            memo.paragraph_lang = hyphenation_lang_at(p, start);
            memo.paragraph_lang_known = true;
        }
        const std::optional<HyphLang> lang = p.config->lang ? memo.paragraph_lang : hyphenation_lang_at(p, start);
        if (!lang) return;
        std::size_t chars = 0;
        if (ascii) chars = w.size();
        else
            for (std::size_t pos = 0; pos < w.size(); ++chars) decode_utf8(w, pos);
        // Offsets in such a word may not fit the memo's bytes, so its points are emitted as they
        // are found and never remembered.
        if (w.size() > 255) {
            for_each_hyphen_point(w, *lang, [&](std::size_t byte, std::size_t before) {
                const std::size_t offset = start + byte;
                if (!hyphenate_at_offset(p, offset)) return;
                if (ends_in_joiner(w.substr(0, byte))) return;
                emit(step, offset, BreakOpportunity::hyphen(before, chars - before));
            });
            return;
        }
        // A word of at most 255 bytes: its points fit in bytes.
        const uint64_t hash = word_hash(w);
        // The mask picks a valid slot only while `kSlots` is a power of two. Each hash has a
        // single slot, so a new word replaces whichever was there.
        HyphenMemo::Slot& slot = memo.slots[hash & (HyphenMemo::kSlots - 1)];
        // The pattern set is compared because the same letters can hyphenate differently in
        // another language. The slot holds no copy of its word, only the offset of an earlier
        // occurrence in `p.text`, which is compared last.
        if (slot.set == lang->set && slot.hash == hash && slot.len == w.size() &&
            p.text.compare(slot.word, slot.len, w) == 0) {
            report(start, slot.chars, slot.count, slot.bytes, slot.before);
            return;
        }
        std::array<uint8_t, 255> bytes;
        std::array<uint8_t, 255> before;
        std::size_t count = 0;
        for_each_hyphen_point(w, *lang, [&](std::size_t byte, std::size_t chars_before) {
            // This depends on the word alone, so it is settled before the points are remembered.
            // Permission depends on the place in the paragraph and is left to `report`.
            if (ends_in_joiner(w.substr(0, byte))) return;
            bytes[count] = static_cast<uint8_t>(byte);
            before[count] = static_cast<uint8_t>(chars_before);
            ++count;
        });
        // A word with more points than a slot holds is still reported below, and the slot keeps
        // its former word. Words without any point are remembered too, which spares the next
        // search for them.
        if (count <= HyphenMemo::kPoints) {
            slot.set = lang->set;
            slot.hash = hash;
            slot.word = static_cast<uint32_t>(start);
            slot.len = static_cast<uint8_t>(w.size());
            slot.count = static_cast<uint8_t>(count);
            slot.chars = static_cast<uint16_t>(chars);
            std::copy_n(bytes.begin(), count, slot.bytes.begin());
            std::copy_n(before.begin(), count, slot.before.begin());
        }
        report(start, chars, count, bytes, before);
    }
};

} // namespace

// `from` and `to` are byte offsets into the paragraph's text, and words are recognised from the
// stretch alone, without looking at its neighbours.
void hyphenate_stretch(const PreparedParagraph& p, std::size_t from, std::size_t to, BreakEmit emit, void* step,
                       HyphenMemo& memo) {
    const std::string_view stretch = p.text.substr(from, to - from);
    const WordWalk walk{p, emit, step, memo};
    // ASCII words come from a pure scan, so each is reported as it is found
    // (a stretch without letters has none); the segmenter's words are
    // gathered first, since the step may segment text itself.
    if (ascii_only(stretch)) {
        // Its pieces are letters only, so all alphabetic.
        ascii_alphabetic_words(stretch, [&](std::size_t a, std::size_t b) {
            walk.word(from + a, p.text.substr(from + a, b - a), true);
        });
        return;
    }
    // Spares text without letters, such as digits with typographic punctuation, the costlier word
    // segmentation.
    if (!has_alphabetic(stretch)) return;
    SmallVec<std::pair<std::size_t, std::size_t>, 16> words;
    word_boundaries(stretch, [&](std::size_t a, std::size_t b) {
        if (all_alphabetic(stretch.substr(a, b - a))) words.push_back({from + a, b - a});
    });
    // The words already carry paragraph offsets. They may contain non-ASCII characters, so `word`
    // has to count characters by decoding.
    for (const auto& [start, len] : words) walk.word(start, p.text.substr(start, len), false);
}

} // namespace detail

} // namespace glyve
