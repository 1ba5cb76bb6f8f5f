/*
 * Answers questions about code points and UTF-8 text through ICU and reports positions as byte
 * offsets into the caller's text. ASCII shortcuts come before several of the ICU calls, where the
 * answer is already known. Break rules sit in process-wide prototype iterators; each thread clones
 * its own iterators from them and points them at a text before reading boundaries. Bidirectional
 * text takes two steps: bidi_analyse resolves a whole text and keeps ICU's paragraph object alive
 * in the result, then bidi_line_runs cuts single lines out of it.
 */
#include "glyve-utils/src/unicode.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace detail {
bool xid_start_slow(char32_t c) noexcept { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_START); }
bool xid_continue_slow(char32_t c) noexcept {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_CONTINUE);
}
bool white_space_slow(char32_t c) noexcept { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
bool alphabetic_slow(char32_t c) noexcept { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
} // namespace detail

// No ASCII character has this property, so the range test settles ASCII without a lookup.
bool is_grapheme_extend(char32_t c) noexcept {
    return c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

bool is_default_ignorable(char32_t c) noexcept {
    return c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Maps by name instead of casting, so the order of GeneralCategory is free to differ from ICU's
// numbering. ICU's "start" and "end" punctuation are the Open and Close categories here.
GeneralCategory general_category(char32_t c) noexcept {
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER: return GeneralCategory::UppercaseLetter;
    case U_LOWERCASE_LETTER: return GeneralCategory::LowercaseLetter;
    case U_TITLECASE_LETTER: return GeneralCategory::TitlecaseLetter;
    case U_MODIFIER_LETTER: return GeneralCategory::ModifierLetter;
    case U_OTHER_LETTER: return GeneralCategory::OtherLetter;
    case U_NON_SPACING_MARK: return GeneralCategory::NonspacingMark;
    case U_COMBINING_SPACING_MARK: return GeneralCategory::SpacingMark;
    case U_ENCLOSING_MARK: return GeneralCategory::EnclosingMark;
    case U_DECIMAL_DIGIT_NUMBER: return GeneralCategory::DecimalNumber;
    case U_LETTER_NUMBER: return GeneralCategory::LetterNumber;
    case U_OTHER_NUMBER: return GeneralCategory::OtherNumber;
    case U_CONNECTOR_PUNCTUATION: return GeneralCategory::ConnectorPunctuation;
    case U_DASH_PUNCTUATION: return GeneralCategory::DashPunctuation;
    case U_START_PUNCTUATION: return GeneralCategory::OpenPunctuation;
    case U_END_PUNCTUATION: return GeneralCategory::ClosePunctuation;
    case U_INITIAL_PUNCTUATION: return GeneralCategory::InitialPunctuation;
    case U_FINAL_PUNCTUATION: return GeneralCategory::FinalPunctuation;
    case U_OTHER_PUNCTUATION: return GeneralCategory::OtherPunctuation;
    case U_MATH_SYMBOL: return GeneralCategory::MathSymbol;
    case U_CURRENCY_SYMBOL: return GeneralCategory::CurrencySymbol;
    case U_MODIFIER_SYMBOL: return GeneralCategory::ModifierSymbol;
    case U_OTHER_SYMBOL: return GeneralCategory::OtherSymbol;
    case U_SPACE_SEPARATOR: return GeneralCategory::SpaceSeparator;
    case U_LINE_SEPARATOR: return GeneralCategory::LineSeparator;
    case U_PARAGRAPH_SEPARATOR: return GeneralCategory::ParagraphSeparator;
    case U_CONTROL_CHAR: return GeneralCategory::Control;
    case U_FORMAT_CHAR: return GeneralCategory::Format;
    case U_SURROGATE: return GeneralCategory::Surrogate;
    case U_PRIVATE_USE_CHAR: return GeneralCategory::PrivateUse;
    // Catches ICU's unassigned type, which has no case of its own, along with any value not listed
    // above.
    default: return GeneralCategory::Unassigned;
    }
}

uint8_t canonical_combining_class(char32_t c) noexcept {
    // The first character with a non-zero combining class is U+0300, so everything below it skips
    // the lookup.
    if (c < 0x300) return 0;
    return u_getCombiningClass(static_cast<UChar32>(c));
}

// Tests the script property, not the block, so characters shared between scripts do not count: the
// ideographic full stop U+3002 has script Common and gives false. A failed lookup also gives
// false.
bool is_cjk_script(char32_t c) noexcept {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status)) return false;
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_HANGUL;
}

// The kScript constants are compared with values cast straight from ICU, so their numbers have to
// agree. The limit of 256 is what lets unicode_script narrow a script code to uint8_t without
// losing bits.
static_assert(USCRIPT_COMMON == kScriptCommon && USCRIPT_INHERITED == kScriptInherited && USCRIPT_HAN == kScriptHan && USCRIPT_LATIN == kScriptLatin &&
              USCRIPT_HIRAGANA == kScriptHiragana && USCRIPT_KATAKANA == kScriptKatakana &&
              USCRIPT_ARABIC == kScriptArabic && USCRIPT_CYRILLIC == kScriptCyrillic && USCRIPT_GREEK == kScriptGreek &&
              USCRIPT_UNKNOWN == kScriptUnknown && USCRIPT_CODE_LIMIT <= 256);

uint8_t unicode_script(char32_t c) noexcept {
    // Within ASCII only the letters belong to a script; digits, punctuation and controls are
    // Common.
    if (c < 0x80) return is_ascii_alpha(c) ? kScriptLatin : kScriptCommon;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    // The sign test keeps a negative code from wrapping into a valid-looking number in the cast
    // below.
    if (U_FAILURE(status) || script < 0) return kScriptUnknown;
    return static_cast<uint8_t>(script);
}

// ------------------------------------------------------------------ bidi

static_assert(U_LEFT_TO_RIGHT == static_cast<int>(BidiClass::L) && U_RIGHT_TO_LEFT == static_cast<int>(BidiClass::R) &&
              U_RIGHT_TO_LEFT_ARABIC == static_cast<int>(BidiClass::AL) &&
              U_ARABIC_NUMBER == static_cast<int>(BidiClass::AN) &&
              U_BLOCK_SEPARATOR == static_cast<int>(BidiClass::B) &&
              U_BOUNDARY_NEUTRAL == static_cast<int>(BidiClass::BN) &&
              U_POP_DIRECTIONAL_ISOLATE == static_cast<int>(BidiClass::PDI) && U_CHAR_DIRECTION_COUNT == 23);

// A plain cast, which holds only while BidiClass numbers its members as ICU does. The assertion
// above compares a selection of them and the total, so a class added to ICU stops the build.
BidiClass bidi_class(char32_t c) noexcept {
    return static_cast<BidiClass>(u_charDirection(static_cast<UChar32>(c)));
}

// A cheap test for whether a text holds anything that could need reordering in a left-to-right
// paragraph. Digits, spaces and neutral punctuation do not count against it, and an empty text
// gives true. Malformed bytes decode to U+FFFD, which is neutral, so they do not make the answer
// false either.
bool bidi_is_plain_ltr(std::string_view utf8) noexcept {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const char32_t c = decode_utf8(utf8, pos);
        // Nothing before the Hebrew block is right to left, an Arabic
        // number or an explicit formatting character.
        if (c < 0x0590) continue;
        switch (bidi_class(c)) {
        // Besides right-to-left letters and Arabic numbers, the explicit embeddings, overrides and
        // isolates count, because they can change levels even where each letter is Latin.
        case BidiClass::R: case BidiClass::AL: case BidiClass::AN:
        case BidiClass::LRE: case BidiClass::LRO: case BidiClass::RLE: case BidiClass::RLO: case BidiClass::PDF:
        case BidiClass::LRI: case BidiClass::RLI: case BidiClass::FSI: case BidiClass::PDI:
            return false;
        default: break;
        }
    }
    return true;
}

// The ICU paragraph object reads its UTF-16 text in place, so the text lives
// beside it, with the byte offset of every code unit (and of the end) to map
// ICU's indices back.
struct BidiHandle {
    UBiDi* para = nullptr;
    std::vector<UChar> text;
    // Never decreases, and both halves of a surrogate pair hold the same offset. For "a" followed
    // by U+1F600 it is {0, 1, 1, 5}: three units and the end.
    std::vector<uint32_t> byte_of; // text.size() + 1 entries

    BidiHandle() = default;
    BidiHandle(const BidiHandle&) = delete;
    BidiHandle& operator=(const BidiHandle&) = delete;
    // The body runs before the members are destroyed, so the paragraph object is closed while the
    // text it points into still exists.
    ~BidiHandle() {
        if (para) ubidi_close(para);
    }

    // The code unit that starts at byte `byte` (a character boundary).
    int32_t unit_at(uint32_t byte) const noexcept {
        // A binary search works because byte_of is sorted. Taking the first match gives the lead
        // half of a surrogate pair, so a range never starts in the middle of one; the text's size
        // in bytes maps to the unit count.
        return static_cast<int32_t>(std::lower_bound(byte_of.begin(), byte_of.end(), byte) - byte_of.begin());
    }
};

// Deleting needs the full definition of BidiHandle, so the body stands here, after the struct.
void BidiHandleDeleter::operator()(BidiHandle* handle) const noexcept { delete handle; }

namespace {

// A bare counter that publishes no other data, which is why relaxed ordering is enough.
std::atomic<std::size_t> bidi_analyses{0};

// Running out of memory becomes the standard exception, so callers can treat it like any other
// failed allocation; other ICU errors become a fault carrying ICU's name for them.
[[noreturn]] void bidi_failed(UErrorCode status) {
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    glyve_fault(std::string("the bidirectional algorithm failed: ") + u_errorName(status));
}

// Opens an object with room for `length` units. The caller owns it and must pass it to
// ubidi_close.
UBiDi* bidi_open(int32_t length) {
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    if (U_FAILURE(status)) bidi_failed(status);
    return bidi;
}

} // namespace

// Converts the text to UTF-16, lets ICU resolve the levels, then translates levels and paragraph
// bounds back to bytes. The result keeps the handle, because bidi_line_runs needs the live
// paragraph object. Only the lowest bit of base_level counts: 0 is left to right, 1 is right to
// left, and 2 acts as 0.
BidiInfo bidi_analyse(std::string_view utf8, uint8_t base_level) {
    // ICU counts in 32-bit signed code units.
    if (utf8.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
    bidi_analyses.fetch_add(1, std::memory_order_relaxed);
    auto handle = std::unique_ptr<BidiHandle, BidiHandleDeleter>(new BidiHandle());
    // A character never takes more UTF-16 units than UTF-8 bytes, so the byte count is an upper
    // bound and the pushes below do not reallocate.
    handle->text.reserve(utf8.size());
    handle->byte_of.reserve(utf8.size() + 1);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto at = static_cast<uint32_t>(pos);
        const char32_t c = decode_utf8(utf8, pos);
        if (c > 0xffff) {
            // 0xd7c0 is 0xd800 minus (0x10000 >> 10), which folds the usual subtraction of 0x10000
            // into the constant. U+1F600: 0x1f600 >> 10 is 0x7d, giving the lead 0xd83d; its low
            // ten bits are 0x200, giving the trail 0xde00.
            handle->text.push_back(static_cast<UChar>(0xd7c0 + (c >> 10)));
            handle->text.push_back(static_cast<UChar>(0xdc00 | (c & 0x3ff)));
            // The extra entry for the lead half; the push after the branch adds the one for the
            // trail half, keeping byte_of in step with text.
            handle->byte_of.push_back(at);
        } else {
            handle->text.push_back(static_cast<UChar>(c));
        }
        handle->byte_of.push_back(at);
    }
    // The end entry lets a unit's end be read as byte_of[u + 1], even for the last unit.
    handle->byte_of.push_back(static_cast<uint32_t>(utf8.size()));
    const auto units = static_cast<int32_t>(handle->text.size());

    handle->para = bidi_open(units);
    UErrorCode status = U_ZERO_ERROR;
    // ICU refuses a null text, even an empty one.
    static const UChar empty = 0;
    ubidi_setPara(handle->para, units > 0 ? handle->text.data() : &empty, units, static_cast<UBiDiLevel>(base_level & 1),
                  nullptr, &status);
    if (U_FAILURE(status)) bidi_failed(status);

    BidiInfo info;
    info.levels.resize(utf8.size());
    // ubidi_getLevels reports an error for an empty paragraph object, so an empty text skips it
    // and keeps an empty level list.
    if (units > 0) {
        const UBiDiLevel* levels = ubidi_getLevels(handle->para, &status);
        if (U_FAILURE(status)) bidi_failed(status);
        // Every byte of a character carries the level of its first unit.
        for (int32_t u = 0; u < units; ++u) {
            const uint32_t from = handle->byte_of[static_cast<std::size_t>(u)];
            const uint32_t to = handle->byte_of[static_cast<std::size_t>(u) + 1];
            // For a surrogate pair the lead's range is empty, since both halves share an offset,
            // and the trail fills all four bytes. ICU gives both halves the same level.
            std::fill(info.levels.begin() + from, info.levels.begin() + to, levels[u]);
        }
    }
    const int32_t count = ubidi_countParagraphs(handle->para);
    info.paragraphs.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = 0;
        int32_t limit = 0;
        UBiDiLevel level = 0;
        ubidi_getParagraphByIndex(handle->para, i, &start, &limit, &level, &status);
        if (U_FAILURE(status)) bidi_failed(status);
        // ICU's limit is one past the last unit, and the end entry of byte_of makes that index
        // valid for the last paragraph too.
        info.paragraphs.push_back(BidiParagraph{handle->byte_of[static_cast<std::size_t>(start)],
                                                handle->byte_of[static_cast<std::size_t>(limit)], level});
    }
    info.handle = std::move(handle);
    return info;
}

std::size_t bidi_analyses_for_testing() noexcept { return bidi_analyses.load(std::memory_order_relaxed); }

// Fills out with the runs of the bytes [start, end), in visual order from left to right within
// each paragraph. Both bounds must be character boundaries. With base level 0, "ab " followed by
// two Hebrew letters of two bytes each gives bytes 0 to 3 at level 0 and bytes 3 to 7 at level 1.
// An empty range, or an info without a handle, leaves out empty.
void bidi_line_runs(const BidiInfo& info, uint32_t start, uint32_t end, SmallVec<VisualRun, 8>& out) {
    out = SmallVec<VisualRun, 8>();
    if (!info.handle || start >= end) return;
    const BidiHandle& handle = *info.handle;
    for (const BidiParagraph& par : info.paragraphs) {
        // ICU accepts a line only if it lies within one paragraph, so the range is clipped to each
        // paragraph in turn and every overlap becomes a line of its own.
        const uint32_t from = std::max(start, par.start);
        const uint32_t to = std::min(end, par.end);
        if (from >= to) continue;
        const int32_t first = handle.unit_at(from);
        const int32_t limit = handle.unit_at(to);
        // The line object refers to handle.para instead of standing alone, so it lives only inside
        // this iteration while info holds the paragraph.
        std::unique_ptr<UBiDi, void (*)(UBiDi*)> line(bidi_open(limit - first), ubidi_close);
        UErrorCode status = U_ZERO_ERROR;
        ubidi_setLine(handle.para, first, limit, line.get(), &status);
        if (U_FAILURE(status)) bidi_failed(status);
        const int32_t runs = ubidi_countRuns(line.get(), &status);
        if (U_FAILURE(status)) bidi_failed(status);
        for (int32_t i = 0; i < runs; ++i) {
            int32_t logical = 0;
            int32_t length = 0;
            ubidi_getVisualRun(line.get(), i, &logical, &length);
            // Asked of the line, not taken from info.levels: cutting a line resets its trailing
            // white space to the paragraph level, so the two can differ.
            const UBiDiLevel level = ubidi_getLevelAt(line.get(), logical);
            // ICU counts run positions from the start of the line, so `first` is added before the
            // lookup in byte_of.
            out.push_back(VisualRun{handle.byte_of[static_cast<std::size_t>(first + logical)],
                                    handle.byte_of[static_cast<std::size_t>(first + logical + length)], level});
        }
    }
}

// Accepts an underscore or XID start character followed by XID continue characters or hyphens:
// "a-b" passes, "-a" and "1a" do not. Malformed UTF-8 fails as well, because U+FFFD has neither
// property.
bool is_ident(std::string_view text) noexcept {
    std::size_t pos = 0;
    if (text.empty()) return false;
    const char32_t first = decode_utf8(text, pos);
    if (!(first == '_' || is_xid_start(first))) return false;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        if (!(c == '-' || is_xid_continue(c))) return false;
    }
    return true;
}

// Looser than is_ident: the first character follows the same rule as the rest, so "1.2:x" is
// accepted. An empty text is not.
bool is_valid_label_name(std::string_view text) noexcept {
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        if (!(c == '-' || c == '.' || c == ':' || is_xid_continue(c))) return false;
    }
    return true;
}

// Reads the character at pos and moves pos past it; pos must be inside the text. Malformed input
// gives U+FFFD and moves by one byte only, so a loop always advances and decoding resumes at the
// next byte. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and moves by two.
char32_t decode_utf8(std::string_view text, std::size_t& pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len;
    char32_t c;
    // The smallest code point that needs this length; anything below it was written with too many
    // bytes.
    char32_t min;
    if ((b0 & 0xe0) == 0xc0) {
        len = 2, c = b0 & 0x1f, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        len = 3, c = b0 & 0x0f, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte that cannot begin a sequence.
        ++pos;
        return 0xfffd;
    }
    // Checked before the loop so that no byte past the end is read. A sequence cut short gives one
    // U+FFFD for each byte that is left.
    if (pos + len > text.size()) {
        ++pos;
        return 0xfffd;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xc0) != 0x80) {
            ++pos;
            return 0xfffd;
        }
        c = (c << 6) | (b & 0x3f);
    }
    // Refuses overlong forms, values past the last code point, and surrogates. C0 80 decodes to 0,
    // below the minimum of 0x80, so it gives U+FFFD, and the 80 left behind gives another.
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++pos;
        return 0xfffd;
    }
    pos += len;
    return c;
}

// Writes one to four bytes without a terminator and returns how many, so out needs room for four.
// U+20AC becomes E2 82 AC.
std::size_t encode_utf8(char32_t c, char* out) noexcept {
    // Surrogates and values above 0x10ffff have no valid encoding and are written as U+FFFD, which
    // takes three bytes.
    if (c >= 0xd800 && (c <= 0xdfff || c > 0x10ffff)) c = 0xfffd;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xc0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3f));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (c & 0x3f));
        return 3;
    }
    out[0] = static_cast<char>(0xf0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (c & 0x3f));
    return 4;
}

namespace {

// The character break rules, loaded once per process; every thread clones
// its own iterator from them (cloning skips loading the rules again).
UBreakIterator* break_prototype() {
    // Initialising a function-local static is thread-safe, so threads that arrive together still
    // load the rules once.
    static UBreakIterator* const proto = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* iter = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) glyve_fault("cannot open the grapheme break iterator");
        return iter;
    }();
    return proto;
}

// One character break iterator per thread, reset onto each text through a
// UTF-8 UText (no UTF-16 copy). Closed when the thread ends.
class GraphemeBreaker {
public:
    GraphemeBreaker() {
        UErrorCode status = U_ZERO_ERROR;
        iter_ = ubrk_clone(break_prototype(), &status);
        if (U_FAILURE(status)) {
            iter_ = nullptr;
            glyve_fault("cannot open the grapheme break iterator");
        }
    }
    ~GraphemeBreaker() {
        if (iter_) ubrk_close(iter_);
        utext_close(&text_);
    }
    GraphemeBreaker(const GraphemeBreaker&) = delete;
    GraphemeBreaker& operator=(const GraphemeBreaker&) = delete;

    // Must come before following or preceding. The text is not copied, so its bytes have to stay
    // in place and unchanged for as long as boundaries are read from it.
    void reset(std::string_view text) {
        // Offsets are 32-bit in ICU; strings are capped well below that.
        if (text.size() > INT32_MAX) throw std::bad_alloc();
        UErrorCode status = U_ZERO_ERROR;
        // Opening onto text_ again reuses the same UText for each new text; text_ starts from
        // UTEXT_INITIALIZER, which the first open requires.
        utext_openUTF8(&text_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) ubrk_setUText(iter_, &text_, &status);
        if (U_FAILURE(status)) glyve_fault("cannot segment text into grapheme clusters");
    }

    // With a UTF-8 UText, ICU's positions are byte offsets and need no mapping. If ICU finds no
    // boundary, stepping one byte keeps the callers' loops moving; preceding does the same in the
    // other direction.
    std::size_t following(std::size_t pos) {
        const int32_t next = ubrk_following(iter_, static_cast<int32_t>(pos));
        return next == UBRK_DONE ? pos + 1 : static_cast<std::size_t>(next);
    }
    std::size_t preceding(std::size_t pos) {
        const int32_t prev = ubrk_preceding(iter_, static_cast<int32_t>(pos));
        return prev == UBRK_DONE ? pos - 1 : static_cast<std::size_t>(prev);
    }

private:
    UBreakIterator* iter_ = nullptr;
    UText text_ = UTEXT_INITIALIZER;
};

GraphemeBreaker& breaker() {
    thread_local GraphemeBreaker instance;
    return instance;
}

// A cluster is one byte when that byte is ASCII and the next one is ASCII
// too (or the end), except for CR LF.
bool ascii_cluster_at(std::string_view text, std::size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b >= 0x80) return false;
    // The next byte matters because a non-ASCII character there may be a combining mark that joins
    // this one: "e" followed by U+0301 is a single cluster.
    if (pos + 1 == text.size()) return true;
    const auto next = static_cast<unsigned char>(text[pos + 1]);
    return next < 0x80 && !(b == '\r' && next == '\n');
}

// The same seen from the end: the byte before `end` is a cluster of its own
// when it and the byte before it are ASCII (or it is the first), except CR LF.
bool ascii_cluster_before(std::string_view text, std::size_t end) {
    const auto b = static_cast<unsigned char>(text[end - 1]);
    if (b >= 0x80) return false;
    if (end == 1) return true;
    const auto prev = static_cast<unsigned char>(text[end - 2]);
    return prev < 0x80 && !(prev == '\r' && b == '\n');
}

} // namespace

// Needs only the byte at pos and the one after it for plain ASCII. Otherwise ICU is given the
// whole text, not the tail from pos, so it can see the context before pos.
std::size_t grapheme_end(std::string_view text, std::size_t pos) {
    GLV_ASSERT(pos < text.size(), "grapheme_end needs a position inside the text");
    if (ascii_cluster_at(text, pos)) return pos + 1;
    GraphemeBreaker& b = breaker();
    b.reset(text);
    return b.following(pos);
}

std::size_t grapheme_last_start(std::string_view text) {
    GLV_ASSERT(!text.empty(), "grapheme_last_start needs a non-empty text");
    if (ascii_cluster_before(text, text.size())) return text.size() - 1;
    GraphemeBreaker& b = breaker();
    b.reset(text);
    return b.preceding(text.size());
}

// Passes each cluster to fn as a half-open byte range, in either direction. Each step takes the
// ASCII shortcut if it can and asks ICU otherwise, so both may serve one text. In "a\r\nb", "a"
// and "b" take the shortcut, while ICU turns CR LF into the range 1 to 3.
void for_each_grapheme(std::string_view text, GraphemeOrder order,
                       void (*fn)(void* ctx, std::size_t start, std::size_t end), void* ctx) {
    // The breaker is pointed at the text on the first step that needs it and not again, so a pure
    // ASCII text without CR LF never touches ICU.
    bool reset = false;
    auto iter = [&]() -> GraphemeBreaker& {
        GraphemeBreaker& b = breaker();
        if (!reset) {
            b.reset(text);
            reset = true;
        }
        return b;
    };
    if (order == GraphemeOrder::Forward) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = ascii_cluster_at(text, pos) ? pos + 1 : iter().following(pos);
            fn(ctx, pos, end);
            pos = end;
        }
        return;
    }
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = ascii_cluster_before(text, end) ? end - 1 : iter().preceding(end);
        fn(ctx, start, end);
        end = start;
    }
}

std::size_t grapheme_count(std::string_view text) {
    std::size_t count = 0;
    for_each_grapheme(text, GraphemeOrder::Forward, [&count](std::size_t, std::size_t) { ++count; });
    return count;
}

// The emptiness test comes first because grapheme_end asserts that its position lies inside the
// text.
bool is_single_grapheme(std::string_view text) { return !text.empty() && grapheme_end(text, 0) == text.size(); }

namespace {

// Appends ICU's output straight into the result string.
class StrSink final : public icu::ByteSink {
public:
    explicit StrSink(Str& out) noexcept : out_(out) {}
    void Append(const char* bytes, int32_t n) override { out_.append(std::string_view(bytes, static_cast<std::size_t>(n))); }

private:
    Str& out_;
};

// ICU owns these instances and shares them for the whole process, so the reference stays valid and
// must not be deleted. A form outside the switch leaves n null and ends in the fault.
const icu::Normalizer2& normalizer(NormalForm form) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = nullptr;
    switch (form) {
    case NormalForm::Nfc: n = icu::Normalizer2::getNFCInstance(status); break;
    case NormalForm::Nfd: n = icu::Normalizer2::getNFDInstance(status); break;
    case NormalForm::Nfkc: n = icu::Normalizer2::getNFKCInstance(status); break;
    case NormalForm::Nfkd: n = icu::Normalizer2::getNFKDInstance(status); break;
    }
    if (U_FAILURE(status) || !n) glyve_fault("cannot load the Unicode normalisation data");
    return *n;
}

} // namespace

Str normalize(std::string_view text, NormalForm form) {
    // ASCII is unchanged by all four forms, so such a text is copied without loading the
    // normalisation data.
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return Str(text);
    if (text.size() > INT32_MAX) throw std::bad_alloc();
    Str out;
    StrSink sink(out);
    UErrorCode status = U_ZERO_ERROR;
    normalizer(form).normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                                   status);
    if (U_FAILURE(status)) glyve_fault("cannot normalise text");
    return out;
}

// Maps the whole text under ICU's full rules, so the length may change: U+0149 takes two bytes and
// uppercases to U+02BC and "N", three bytes. With max_bytes of 2 that gives nullopt, decided
// before the result buffer is allocated.
std::optional<Str> case_map(std::string_view text, LetterCase to, std::size_t max_bytes) {
    if (text.empty()) return Str();
    // Callers hold strings far below 2 GiB (the string cap), so the lengths
    // fit ICU's 32-bit counts.
    GLV_ASSERT(text.size() < std::size_t{INT32_MAX}, "case-mapped text below 2 GiB");
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> owner(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) glyve_fault("ICU case map could not be opened");
    UCaseMap* map = owner.get();
    const auto run = [&](char* dest, int32_t capacity) {
        // Cleared on each run, because ICU functions return at once when status already holds a
        // failure, and the measuring run normally leaves an overflow error.
        status = U_ZERO_ERROR;
        return to == LetterCase::Lower
                   ? ucasemap_utf8ToLower(map, dest, capacity, text.data(), static_cast<int32_t>(text.size()), &status)
                   : ucasemap_utf8ToUpper(map, dest, capacity, text.data(), static_cast<int32_t>(text.size()), &status);
    };
    // A run without a buffer only measures, so the overflow error is the expected answer here and
    // not a failure.
    const int32_t needed = run(nullptr, 0);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) glyve_fault("ICU case mapping failed");
    if (needed < 0 || static_cast<std::size_t>(needed) > max_bytes) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    run(out.data(), needed);
    // A zero-terminator warning is expected: the buffer is exactly the size.
    if (U_FAILURE(status)) glyve_fault("ICU case mapping failed");
    return Str(out);
}

} // namespace glyve

namespace glyve {

namespace {

// One word break iterator per thread, cloned from rules loaded once.
class WordBreaker {
public:
    WordBreaker() {
        // Shared by the constructors on every thread, so the word rules load once however many
        // breakers are made.
        static UBreakIterator* const proto = [] {
            UErrorCode status = U_ZERO_ERROR;
            UBreakIterator* iter = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
            if (U_FAILURE(status)) glyve_fault("cannot open the word break iterator");
            return iter;
        }();
        UErrorCode status = U_ZERO_ERROR;
        iter_ = ubrk_clone(proto, &status);
        if (U_FAILURE(status)) glyve_fault("cannot open the word break iterator");
    }
    ~WordBreaker() {
        if (iter_) ubrk_close(iter_);
        utext_close(&text_);
    }
    WordBreaker(const WordBreaker&) = delete;
    WordBreaker& operator=(const WordBreaker&) = delete;

    template <class F>
    void each(std::string_view text, F&& fn) {
        if (text.size() > INT32_MAX) throw std::bad_alloc();
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) ubrk_setUText(iter_, &text_, &status);
        if (U_FAILURE(status)) glyve_fault("cannot segment text into words");
        int32_t start = ubrk_first(iter_);
        for (int32_t end = ubrk_next(iter_); end != UBRK_DONE; start = end, end = ubrk_next(iter_))
            fn(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
    }

private:
    UBreakIterator* iter_ = nullptr;
    UText text_ = UTEXT_INITIALIZER;
};

bool has_alnum(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = decode_utf8(s, pos);
        if (u_isalnum(static_cast<UChar32>(c))) return true;
    }
    return false;
}

} // namespace

// Returns views into text, not copies, so text must outlive the result. "Hi, Bob!" gives "Hi" and
// "Bob": the comma rules out the shortcut, and the segments without a letter or digit are dropped.
std::vector<std::string_view> word_segments(std::string_view text) {
    std::vector<std::string_view> words;
    const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
        return ch == ' ' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    });
    if (plain) {
        // Letters and digits join into one word and spaces separate words
        // under the word rules, so plain names split at their spaces.
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && text[i] == ' ') ++i;
            const std::size_t start = i;
            while (i < text.size() && text[i] != ' ') ++i;
            if (i > start) words.push_back(text.substr(start, i - start));
        }
        return words;
    }
    thread_local WordBreaker breaker;
    breaker.each(text, [&](std::size_t start, std::size_t end) {
        const std::string_view segment = text.substr(start, end - start);
        if (has_alnum(segment)) words.push_back(segment);
    });
    return words;
}

} // namespace glyve

namespace glyve {

// line_break_class casts ICU's value directly, so the numbering has to match. Selected classes are
// compared here, and the count stops the build when ICU gains a class.
static_assert(U_LB_COMBINING_MARK == static_cast<int>(LineBreakClass::CM) &&
              U_LB_GLUE == static_cast<int>(LineBreakClass::GL) &&
              U_LB_NEXT_LINE == static_cast<int>(LineBreakClass::NL) &&
              U_LB_WORD_JOINER == static_cast<int>(LineBreakClass::WJ) &&
              U_LB_CONDITIONAL_JAPANESE_STARTER == static_cast<int>(LineBreakClass::CJ) &&
              U_LB_ZWJ == static_cast<int>(LineBreakClass::ZWJ) && U_LB_COUNT == 43);

LineBreakClass line_break_class(char32_t c) noexcept {
    const int32_t value = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK);
    return value >= 0 && value < U_LB_COUNT ? static_cast<LineBreakClass>(value) : LineBreakClass::XX;
}

// Maps one code point to one code point, so mappings that would yield several characters are out
// of its reach; case_map handles those.
char32_t simple_lowercase(char32_t c) noexcept {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// Unlike word_segments, passes on every piece, spaces and punctuation included. The two functions
// hold separate breakers, so calling word_segments from fn does not disturb this walk.
void for_each_word_piece(std::string_view text, void (*fn)(void* ctx, std::size_t start, std::size_t end), void* ctx) {
    if (text.empty()) return;
    thread_local WordBreaker breaker;
    breaker.each(text, [&](std::size_t start, std::size_t end) { fn(ctx, start, end); });
}

// ------------------------------------------------------------------ lines

namespace {

struct LinePrototype {
    std::once_flag once;
    UBreakIterator* iter = nullptr;
    std::atomic<std::size_t> builds{0};
};

// One cell for the default segmenter and one for any other, each with its own flag and build
// count.
LinePrototype& line_prototype_cell(LineSegmenter segmenter) noexcept {
    // Constant-initialised and trivially destroyed: no start-up cost, and
    // valid while other threads end.
    static constinit LinePrototype cells[2];
    return cells[segmenter == LineSegmenter::Default ? 0 : 1];
}

const UBreakIterator* line_prototype(LineSegmenter segmenter) {
    LinePrototype& cell = line_prototype_cell(segmenter);
    // call_once also makes the stored pointer visible to threads that arrive later, so iter can be
    // read without a lock.
    std::call_once(cell.once, [&] {
        // Both take the neutral rules of the root locale, with conditional
        // Japanese starters as nonstarters: ICU's "ja" would apply its
        // looser Japanese tailoring instead. The root rules bring the
        // dictionaries of the scripts written without spaces along.
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* iter = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) glyve_fault("cannot open the line break iterator");
        cell.iter = iter;
        cell.builds.fetch_add(1, std::memory_order_relaxed);
    });
    return cell.iter;
}

} // namespace

struct LineBreakState {
    UBreakIterator* iter = nullptr;
    UText text = UTEXT_INITIALIZER;
    // An ASCII text widened: ICU reads UTF-16 in place, while UTF-8 goes
    // through its chunk conversion, and ASCII offsets are the same in both.
    std::u16string wide;
    // Set while a LineBreakIter is using this state. It is a plain bool because a shared state is
    // reached only through its own thread's slots.
    bool busy = false;
    // Tells LineBreakIter::next whether to ask for the first boundary or the following one.
    bool started = false;

    explicit LineBreakState(LineSegmenter segmenter) {
        UErrorCode status = U_ZERO_ERROR;
        iter = ubrk_clone(line_prototype(segmenter), &status);
        if (U_FAILURE(status)) {
            iter = nullptr;
            if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
            glyve_fault("cannot open the line break iterator");
        }
    }
    ~LineBreakState() {
        if (iter) ubrk_close(iter);
        utext_close(&text);
    }
    LineBreakState(const LineBreakState&) = delete;
    LineBreakState& operator=(const LineBreakState&) = delete;
};

namespace {

struct ThreadLineStates {
    // Index 0 serves the default segmenter and 1 the others. Each is filled on first use and freed
    // when the thread ends.
    std::unique_ptr<LineBreakState> states[2];
};

} // namespace

namespace {

// An empty text gives false, so it takes the ICU path, where the only boundary is 0.
bool ascii_alnum(std::string_view text) noexcept {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

} // namespace

// Chooses among three sources: no ICU at all for a text of ASCII letters and digits, the thread's
// cached state, or a private state when the cached one is taken. A text with non-ASCII bytes is
// read in place, so it must stay alive as long as the iterator.
LineBreakIter::LineBreakIter(std::string_view text, LineSegmenter segmenter) : state_(nullptr), owned_(false) {
    if (text.size() > INT32_MAX) throw std::bad_alloc();
    // Line breaking never splits a run of ASCII letters and digits, so the only boundaries are the
    // start and the end.
    if (ascii_alnum(text)) {
        alnum_ = true;
        alnum_end_ = text.size();
        return;
    }
    thread_local ThreadLineStates mine;
    std::unique_ptr<LineBreakState>& slot = mine.states[segmenter == LineSegmenter::Default ? 0 : 1];
    if (!slot) slot = std::make_unique<LineBreakState>(segmenter);
    if (!slot->busy) {
        state_ = slot.get();
    } else {
        // Two iterators alive at once on a thread cannot share a state, since the second would
        // move the first onto another text. The later one gets its own, which its destructor
        // frees.
        state_ = new LineBreakState(segmenter);
        owned_ = true;
    }
    state_->busy = true;
    state_->started = false;
    UErrorCode status = U_ZERO_ERROR;
    unsigned char any = 0;
    // The OR of all bytes stays below 0x80 exactly when every byte does, so one comparison
    // afterwards settles whether the text is ASCII.
    for (const char c : text) any |= static_cast<unsigned char>(c);
    if (any < 0x80) {
        state_->wide.resize(text.size());
        std::copy(text.begin(), text.end(), state_->wide.begin());
        ubrk_setText(state_->iter, state_->wide.data(), static_cast<int32_t>(text.size()), &status);
    } else {
        utext_openUTF8(&state_->text, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) ubrk_setUText(state_->iter, &state_->text, &status);
    }
    if (U_FAILURE(status)) {
        state_->busy = false;
        if (owned_) delete state_;
        glyve_fault("cannot find the line breaks of a text");
    }
}

LineBreakIter::~LineBreakIter() {
    // The letters-and-digits path never took a state, so state_ is null here.
    if (alnum_) return;
    if (owned_) {
        delete state_;
    } else {
        state_->busy = false;
    }
}

// Returns boundaries in ascending byte order, beginning with 0, then nullopt. The shortcut gives
// the same sequence as ICU: "abc" yields 0, 3, nullopt.
std::optional<std::size_t> LineBreakIter::next() {
    if (alnum_) {
        switch (alnum_step_++) {
        case 0: return 0;
        case 1: return alnum_end_;
        // Setting the step back to 2 keeps further calls at the end and stops the counter from
        // growing.
        default: alnum_step_ = 2; return std::nullopt;
        }
    }
    int32_t at;
    if (!state_->started) {
        state_->started = true;
        at = ubrk_first(state_->iter);
    } else {
        at = ubrk_next(state_->iter);
    }
    if (at == UBRK_DONE) return std::nullopt;
    return static_cast<std::size_t>(at);
}

// Reading the count builds nothing, so it stays 0 until some text needs ICU; texts of ASCII
// letters and digits do not.
std::size_t line_segmenter_builds_for_testing(LineSegmenter segmenter) noexcept {
    return line_prototype_cell(segmenter).builds.load(std::memory_order_relaxed);
}

} // namespace glyve
