#pragma once
// Unicode character data, segmentation and the bidirectional algorithm for
// the whole engine.
//
// This module is the only place that talks to ICU (libicu 72, Unicode 15.0),
// and only in its .cpp file, so no ICU header reaches a public header. ASCII
// answers come from inline fast paths; other characters go out of line.
// Identifier and label-name checks, and grapheme clusters, exist once here;
// every other part of the engine calls these.
//
// Texts are UTF-8. `decode_utf8` reads one character and answers U+FFFD for a
// malformed sequence (advancing one byte), so callers never loop forever.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>
#include <type_traits>

#include "glyve-utils/src/small_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// Unicode general categories, in the order of the standard's table.
enum class GeneralCategory : uint8_t {
    UppercaseLetter,      // Lu
    LowercaseLetter,      // Ll
    TitlecaseLetter,      // Lt
    ModifierLetter,       // Lm
    OtherLetter,          // Lo
    NonspacingMark,       // Mn
    SpacingMark,          // Mc
    EnclosingMark,        // Me
    DecimalNumber,        // Nd
    LetterNumber,         // Nl
    OtherNumber,          // No
    ConnectorPunctuation, // Pc
    DashPunctuation,      // Pd
    OpenPunctuation,      // Ps
    ClosePunctuation,     // Pe
    InitialPunctuation,   // Pi
    FinalPunctuation,     // Pf
    OtherPunctuation,     // Po
    MathSymbol,           // Sm
    CurrencySymbol,       // Sc
    ModifierSymbol,       // Sk
    OtherSymbol,          // So
    SpaceSeparator,       // Zs
    LineSeparator,        // Zl
    ParagraphSeparator,   // Zp
    Control,              // Cc
    Format,               // Cf
    Surrogate,            // Cs
    PrivateUse,           // Co
    Unassigned,           // Cn
};

namespace detail {
bool xid_start_slow(char32_t c) noexcept;
bool xid_continue_slow(char32_t c) noexcept;
bool white_space_slow(char32_t c) noexcept;
bool alphabetic_slow(char32_t c) noexcept;
} // namespace detail

constexpr bool is_ascii_alpha(char32_t c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= '0' && c <= '9'; }

inline bool is_xid_start(char32_t c) noexcept { return c < 0x80 ? is_ascii_alpha(c) : detail::xid_start_slow(c); }
inline bool is_xid_continue(char32_t c) noexcept {
    return c < 0x80 ? (is_ascii_alpha(c) || is_ascii_digit(c) || c == '_') : detail::xid_continue_slow(c);
}
inline bool is_white_space(char32_t c) noexcept {
    return c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0d)) : detail::white_space_slow(c);
}
inline bool is_alphabetic(char32_t c) noexcept { return c < 0x80 ? is_ascii_alpha(c) : detail::alphabetic_slow(c); }
bool is_grapheme_extend(char32_t c) noexcept;
bool is_default_ignorable(char32_t c) noexcept;
GeneralCategory general_category(char32_t c) noexcept;
// The canonical combining class (0 for starters; 220 marks below, 230 above).
uint8_t canonical_combining_class(char32_t c) noexcept;
// Whether `c` belongs to the script Han, Hiragana, Katakana or Hangul.
bool is_cjk_script(char32_t c) noexcept;

// The Unicode script of a character as one byte (ICU's script codes, which
// stay below 256): Common and Inherited are values of their own, and a
// character of no script answers `kScriptUnknown`.
inline constexpr uint8_t kScriptCommon = 0;
inline constexpr uint8_t kScriptInherited = 1;
inline constexpr uint8_t kScriptArabic = 2;
inline constexpr uint8_t kScriptCyrillic = 8;
inline constexpr uint8_t kScriptGreek = 14;
inline constexpr uint8_t kScriptHan = 17;
inline constexpr uint8_t kScriptLatin = 25;
inline constexpr uint8_t kScriptHiragana = 20;
inline constexpr uint8_t kScriptKatakana = 22;
inline constexpr uint8_t kScriptUnknown = 103;
uint8_t unicode_script(char32_t c) noexcept;
// Common, Inherited and Unknown: scripts that join any neighbour's run.
constexpr bool is_generic_script(uint8_t script) noexcept {
    return script == kScriptCommon || script == kScriptInherited || script == kScriptUnknown;
}

// ------------------------------------------------------------------ bidi
//
// The Unicode Bidirectional Algorithm (UAX #9) over UTF-8 text. The text is
// converted to UTF-16 once and handed to ICU with the base level imposed on
// every bidi paragraph (a paragraph ends after each character of class B);
// levels come back per byte, every byte of a character carrying its level.
// The ICU paragraph object stays alive behind an opaque handle, with the
// text and the initial classes inside it, so that lines can be reordered
// later without analysing the paragraph again.

// The bidi classes, numbered as ICU numbers them.
enum class BidiClass : uint8_t {
    L, R, EN, ES, ET, AN, CS, B, S, WS, ON, LRE, LRO, AL, RLE, RLO, PDF, NSM, BN, FSI, LRI, RLI, PDI,
};
BidiClass bidi_class(char32_t c) noexcept;

// Whether the algorithm with base level 0 resolves every character of
// `utf8` to level 0 without running it: no character is of class R, AL or
// AN, or an explicit embedding, override, isolate or their terminator.
// Then only L, European-number and neutral classes remain, and with an L
// start of sequence rules W7 and N1 leave them all at level 0. ASCII and
// everything below the Hebrew block skip the class lookup.
bool bidi_is_plain_ltr(std::string_view utf8) noexcept;

struct BidiParagraph {
    uint32_t start = 0; // bytes, half-open
    uint32_t end = 0;
    uint8_t level = 0;
};

struct BidiHandle;
struct BidiHandleDeleter {
    void operator()(BidiHandle* handle) const noexcept;
};

struct BidiInfo {
    std::vector<uint8_t> levels; // one per byte
    std::vector<BidiParagraph> paragraphs;
    std::unique_ptr<BidiHandle, BidiHandleDeleter> handle;
};

// Analyses `utf8` (malformed bytes read as U+FFFD each) with `base_level`
// (0 or 1) imposed. The analysis borrows nothing: it keeps its own copy of
// the text for the line queries.
BidiInfo bidi_analyse(std::string_view utf8, uint8_t base_level);
// How many analyses this process has run, so tests and benchmarks can tell
// that the plain path stayed away from the algorithm.
std::size_t bidi_analyses_for_testing() noexcept;

// One visual run of a line: a byte range of the paragraph text and its
// level; odd levels run right to left.
struct VisualRun {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t level = 0;
};

// Replaces `out` with the runs of the line [start, end) (bytes, on
// character boundaries) in visual order. A line across several bidi
// paragraphs gets each paragraph's part in turn; an empty line gets none.
void bidi_line_runs(const BidiInfo& info, uint32_t start, uint32_t end, SmallVec<VisualRun, 8>& out);

// An identifier of the markup language: a first character that is an ASCII
// letter, '_' or non-ASCII XID_Start, then ASCII letters, digits, '_', '-' or
// non-ASCII XID_Continue characters. The empty text is none.
bool is_ident(std::string_view text) noexcept;

// A label name: non-empty, every character an ASCII letter or digit, '_',
// '-', '.', ':' or a non-ASCII XID_Continue character.
bool is_valid_label_name(std::string_view text) noexcept;

// Reads the character at `pos` and moves `pos` past it.
char32_t decode_utf8(std::string_view text, std::size_t& pos) noexcept;
// Appends the UTF-8 form of `c` (U+FFFD for a surrogate or a value beyond
// U+10FFFF) to `out`, which must have room for 4 bytes; answers the length.
std::size_t encode_utf8(char32_t c, char* out) noexcept;

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a
// continuation or invalid byte).
constexpr std::size_t utf8_len_from_lead(unsigned char lead) noexcept {
    return lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}
// Whether byte `pos` starts a character (the end of the text counts).
inline bool is_char_boundary(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size()) return pos == text.size();
    return (static_cast<unsigned char>(text[pos]) & 0xc0) != 0x80;
}

// Extended grapheme clusters (UAX #29). Segmentation runs over the UTF-8
// bytes through one break iterator per thread; the functions that give one
// cluster look at that cluster only.
// The end of the cluster that starts at byte `pos` (< text.size()), with the
// whole text as context.
std::size_t grapheme_end(std::string_view text, std::size_t pos);
// The start of the last cluster of a non-empty text.
std::size_t grapheme_last_start(std::string_view text);
std::size_t grapheme_count(std::string_view text);
bool is_single_grapheme(std::string_view text);

// Calls `fn(start, end)` for every cluster, first to last (`Reverse::Yes`:
// last to first). The callback must not segment text itself.
enum class GraphemeOrder : uint8_t { Forward, Reverse };
void for_each_grapheme(std::string_view text, GraphemeOrder order,
                       void (*fn)(void* ctx, std::size_t start, std::size_t end), void* ctx);
template <class F>
void for_each_grapheme(std::string_view text, GraphemeOrder order, F&& fn) {
    for_each_grapheme(text, order, [](void* ctx, std::size_t start, std::size_t end) {
        (*static_cast<std::remove_reference_t<F>*>(ctx))(start, end);
    }, static_cast<void*>(&fn));
}

// The word-boundary segments of a text (UAX #29) that hold at least one
// letter or digit, in order. Names of plain ASCII letters, digits and spaces
// take a fast path with the same result.
std::vector<std::string_view> word_segments(std::string_view text);

// Calls `fn(start, end)` for every piece of `text` between two word
// boundaries (UAX #29), first to last, words and everything between them
// alike; the pieces cover the text. The callback must not segment text
// itself.
void for_each_word_piece(std::string_view text, void (*fn)(void* ctx, std::size_t start, std::size_t end), void* ctx);
template <class F>
void word_boundaries(std::string_view text, F&& fn) {
    for_each_word_piece(text, [](void* ctx, std::size_t start, std::size_t end) {
        (*static_cast<std::remove_reference_t<F>*>(ctx))(start, end);
    }, static_cast<void*>(&fn));
}

// The line break classes of UAX #14, numbered as ICU numbers them.
enum class LineBreakClass : uint8_t {
    XX, AI, AL, B2, BA, BB, BK, CB, CL, CM, CR, EX, GL, HY, ID, IN, IS, LF, NS, NU, OP, PO, PR, QU, SA, SG, SP,
    SY, ZW, NL, WJ, H2, H3, JL, JT, JV, CP, CJ, HL, RI, EB, EM, ZWJ,
};
LineBreakClass line_break_class(char32_t c) noexcept;

// The simple (one to one) lower-case mapping of a character.
char32_t simple_lowercase(char32_t c) noexcept;

// ------------------------------------------------------------------ lines
//
// Line break opportunities (UAX #14) come from two segmenters kept for the
// whole process, the default one and the Chinese/Japanese one, both on the
// neutral root rules (ICU's "ja" would let small kana start lines) with the
// dictionaries of Thai, Lao, Khmer and Burmese. Each prototype is built on its first use, under one-time
// initialisation, and never dropped. Iterating clones a prototype once per
// thread and reuses the clone for every text (a clone costs microseconds,
// a text a few pointer writes); an iteration that starts while the
// thread's clone is busy, inside another one's callback, takes a clone of
// its own.

enum class LineSegmenter : uint8_t { Default, ChineseJapanese };

// The Chinese/Japanese segmenter serves exactly the language codes "zh" and
// "ja"; every other code, and no language, takes the default one.
constexpr LineSegmenter line_segmenter_for(std::optional<std::string_view> lang) noexcept {
    return lang && (*lang == "zh" || *lang == "ja") ? LineSegmenter::ChineseJapanese : LineSegmenter::Default;
}

struct LineBreakState;

// The opportunities of one text in ascending byte order, 0 and the text's
// end included. The text must outlive the iterator; an iterator stays on
// the thread that made it.
class LineBreakIter {
public:
    LineBreakIter(std::string_view text, LineSegmenter segmenter);
    ~LineBreakIter();
    LineBreakIter(const LineBreakIter&) = delete;
    LineBreakIter& operator=(const LineBreakIter&) = delete;

    // The next opportunity; none after the end.
    std::optional<std::size_t> next();

private:
    LineBreakState* state_;
    bool owned_;
    // A text of ASCII letters and digits only: no break inside it (they
    // glue to each other), so the opportunities are its two ends and ICU is
    // never asked.
    bool alnum_ = false;
    uint8_t alnum_step_ = 0;
    std::size_t alnum_end_ = 0;
};

// How many times the prototype of `segmenter` has been built in this
// process (at most once).
std::size_t line_segmenter_builds_for_testing(LineSegmenter segmenter) noexcept;

// Full case mapping in the root locale: one character may become several
// (ß upper-cases to SS) and a final sigma lower-cases to ς. None when the
// result would be longer than `max_bytes`, measured before it is built.
enum class LetterCase : uint8_t { Lower, Upper };
std::optional<Str> case_map(std::string_view text, LetterCase to, std::size_t max_bytes);

// Unicode normalisation forms.
enum class NormalForm : uint8_t { Nfc, Nfd, Nfkc, Nfkd };
// `text` in the normal form; ASCII text comes back as it is.
Str normalize(std::string_view text, NormalForm form);

} // namespace glyve
