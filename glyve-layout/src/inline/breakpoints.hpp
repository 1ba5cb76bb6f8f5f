#pragma once
// Where a line may end: `line_breakpoints` walks the paragraph text once and
// calls the breaker's step with every opportunity, in strictly increasing
// byte order, ending with (text length, `Mandatory`).
//
// The Unicode line break opportunities (UAX #14) come from the paragraph's
// segmenter (unicode.hpp: Chinese/Japanese for the languages "zh" and "ja",
// else the default one). On top of them:
//   - after a line break class BK, CR, LF or NL the break is mandatory;
//   - an opportunity after a combining-class character that stands alone
//     between the previous opportunity and an inline frame (U+FFFC) is
//     dropped, so an isolate control never ends a line before a frame; the
//     dropped stretch joins the next one;
//   - a link (after "://", or from "www.") replaces the segmenter's
//     opportunities inside it by its own: at changes between letters,
//     digits and other characters and between two other characters, and
//     after every character of a piece of 16 bytes or more;
//   - with hyphenation considered, every all-alphabetic word (UAX #29) of a
//     stretch gets its hyphenation points before the stretch's own
//     opportunity, each with its characters before and after.
//
// The walk is an internal iteration: the step is called directly, no list
// is built, and the common per-opportunity path stays in this header. Links
// and words go out of line through a plain trampoline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-layout/src/inline/hyphenate.hpp"
#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

enum class BreakKind : uint8_t { Normal = 0, Mandatory = 1, Hyphen = 2 };

// A place where a line may end. A hyphenation point carries the characters
// of its word before and after it, each capped at 255; other kinds carry
// zeros.
struct BreakOpportunity {
    BreakKind kind = BreakKind::Normal;
    uint8_t before = 0;
    uint8_t after = 0;

    static constexpr BreakOpportunity normal() noexcept { return {BreakKind::Normal, 0, 0}; }
    static constexpr BreakOpportunity mandatory() noexcept { return {BreakKind::Mandatory, 0, 0}; }
    static constexpr BreakOpportunity hyphen(std::size_t before, std::size_t after) noexcept {
        return {BreakKind::Hyphen, static_cast<uint8_t>(before < 255 ? before : 255),
                static_cast<uint8_t>(after < 255 ? after : 255)};
    }
    friend bool operator==(const BreakOpportunity&, const BreakOpportunity&) = default;
};
static_assert(sizeof(BreakOpportunity) == 3);

// Whether a hyphenation point at byte `offset` is allowed: the paragraph's
// setting when it is a plain true or false; when mixed, the TextElem
// `hyphenate` of the text item there (auto: the paragraph's justify flag),
// and false for any other item.
bool hyphenate_at_offset(const PreparedParagraph& p, std::size_t offset);
// The pattern language at byte `offset`: that of the paragraph's language
// when it has one, else of the text item's `lang`; none for another item,
// a code that is not two letters or one outside the table.
std::optional<HyphLang> hyphenation_lang_at(const PreparedParagraph& p, std::size_t offset);

namespace detail {

using BreakEmit = void (*)(void* step, std::size_t offset, BreakOpportunity opportunity);

// Whether a link may start at `last`: right after "://", or at "www.".
// Asked at every opportunity, so compared byte by byte.
inline bool link_may_start(std::string_view text, std::size_t last) noexcept {
    return (last > 2 && text[last - 3] == ':' && text[last - 2] == '/' && text[last - 1] == '/') ||
           (last + 4 <= text.size() && text[last] == 'w' && text[last + 1] == 'w' && text[last + 2] == 'w' &&
            text[last + 3] == '.');
}
// Reports the link opportunities of the link at `last`; answers its end,
// or `last` when no link starts there.
std::size_t link_breakpoints(std::string_view text, std::size_t last, BreakEmit emit, void* step);

// The all-alphabetic word pieces [start, end) of an ASCII text, by the
// shortcut the hyphenation walk takes instead of the word segmenter.
std::vector<std::pair<std::size_t, std::size_t>> ascii_alphabetic_words_for_testing(std::string_view s);

// The hyphenation points of the words one walk has met, by the word: prose
// repeats its words, and each word's points cost a walk of the pattern
// trie. Direct-mapped by a hash of the word, on the walk's stack; a slot
// names its word by its first occurrence in the paragraph text.
struct HyphenMemo {
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kPoints = 10; // words with more are not kept
    struct Slot {
        const HyphPatternSet* set = nullptr; // null: empty
        // The rest is written before it is read: only the set tells an
        // empty slot.
        uint64_t hash;
        uint32_t word;
        uint8_t len;
        uint8_t count;
        uint16_t chars;
        std::array<uint8_t, kPoints> bytes;  // each point's offset in the word
        std::array<uint8_t, kPoints> before; // and the characters before it
    };
    std::array<Slot, kSlots> slots;
    // The pattern language of a paragraph with a language, once asked.
    std::optional<HyphLang> paragraph_lang;
    bool paragraph_lang_known = false;
};

// Reports the hyphenation points of the words of [from, to).
void hyphenate_stretch(const PreparedParagraph& p, std::size_t from, std::size_t to, BreakEmit emit, void* step,
                       HyphenMemo& memo);

// The line break class decides only for BK, CR, LF, NL and CM; printable
// ASCII is none of them.
inline LineBreakClass class_before(std::string_view text, std::size_t end, std::size_t& start) noexcept {
    start = end - 1;
    const auto b = static_cast<unsigned char>(text[start]);
    if (b >= 0x20 && b < 0x7f) return LineBreakClass::AL;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    std::size_t pos = start;
    return line_break_class(decode_utf8(text, pos));
}

} // namespace detail

template <class Step>
void line_breakpoints(const PreparedParagraph& p, Step&& step) {
    const std::string_view text = p.text;
    if (text.empty()) {
        step(std::size_t{0}, BreakOpportunity::mandatory());
        return;
    }
    using StepT = std::remove_reference_t<Step>;
    const detail::BreakEmit emit = [](void* s, std::size_t offset, BreakOpportunity opportunity) {
        (*static_cast<StepT*>(s))(offset, opportunity);
    };
    void* const ctx = const_cast<void*>(static_cast<const void*>(&step));
    const bool hyphenate = !p.config->hyphenate.has_value() || *p.config->hyphenate;
    std::optional<std::string_view> lang;
    if (p.config->lang) lang = p.config->lang->view();
    LineBreakIter segments(text, line_segmenter_for(lang));
    detail::HyphenMemo memo;

    std::size_t last = 0;
    for (;;) {
        if (detail::link_may_start(text, last)) last = detail::link_breakpoints(text, last, emit, ctx);
        const std::optional<std::size_t> next = segments.next();
        if (!next) break;
        const std::size_t at = *next;
        // Offset 0 has no character before it; those inside a link are
        // the link's.
        if (at == 0 || at < last) continue;
        BreakOpportunity opportunity = BreakOpportunity::normal();
        if (at == text.size()) {
            opportunity = BreakOpportunity::mandatory();
        } else {
            std::size_t start = 0;
            switch (detail::class_before(text, at, start)) {
            case LineBreakClass::BK:
            case LineBreakClass::CR:
            case LineBreakClass::LF:
            case LineBreakClass::NL: opportunity = BreakOpportunity::mandatory(); break;
            case LineBreakClass::CM:
                if (start == last && text.substr(at, 3) == kObjectReplacement) continue;
                break;
            default: break;
            }
        }
        if (hyphenate && last < at) detail::hyphenate_stretch(p, last, at, emit, ctx, memo);
        step(at, opportunity);
        last = at;
    }
}

} // namespace glyve
