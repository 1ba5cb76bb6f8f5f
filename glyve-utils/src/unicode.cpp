#include "glyve-utils/src/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <new>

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

bool is_grapheme_extend(char32_t c) noexcept {
    return c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

bool is_default_ignorable(char32_t c) noexcept {
    return c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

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
    default: return GeneralCategory::Unassigned;
    }
}

bool is_cjk_script(char32_t c) noexcept {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status)) return false;
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_HANGUL;
}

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

bool is_valid_label_name(std::string_view text) noexcept {
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        if (!(c == '-' || c == '.' || c == ':' || is_xid_continue(c))) return false;
    }
    return true;
}

char32_t decode_utf8(std::string_view text, std::size_t& pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len;
    char32_t c;
    char32_t min;
    if ((b0 & 0xe0) == 0xc0) {
        len = 2, c = b0 & 0x1f, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        len = 3, c = b0 & 0x0f, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xfffd;
    }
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
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++pos;
        return 0xfffd;
    }
    pos += len;
    return c;
}

std::size_t encode_utf8(char32_t c, char* out) noexcept {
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

// One character break iterator per thread, reset onto each text through a
// UTF-8 UText (no UTF-16 copy). Closed when the thread ends.
class GraphemeBreaker {
public:
    GraphemeBreaker() {
        UErrorCode status = U_ZERO_ERROR;
        iter_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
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

    void reset(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) ubrk_setUText(iter_, &text_, &status);
        if (U_FAILURE(status)) glyve_fault("cannot segment text into grapheme clusters");
    }

    std::size_t following(std::size_t pos) {
        const int32_t next = ubrk_following(iter_, static_cast<int32_t>(pos));
        return next == UBRK_DONE ? pos + 1 : static_cast<std::size_t>(next);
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
    if (pos + 1 == text.size()) return true;
    const auto next = static_cast<unsigned char>(text[pos + 1]);
    return next < 0x80 && !(b == '\r' && next == '\n');
}

} // namespace

std::size_t grapheme_end(std::string_view text, std::size_t pos) {
    GLV_ASSERT(pos < text.size(), "grapheme_end needs a position inside the text");
    if (ascii_cluster_at(text, pos)) return pos + 1;
    if (text.size() > INT32_MAX) throw std::bad_alloc();
    GraphemeBreaker& b = breaker();
    b.reset(text);
    return b.following(pos);
}

std::size_t grapheme_count(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    bool reset = false;
    while (pos < text.size()) {
        if (ascii_cluster_at(text, pos)) {
            ++pos;
        } else {
            if (text.size() > INT32_MAX) throw std::bad_alloc();
            GraphemeBreaker& b = breaker();
            if (!reset) {
                b.reset(text);
                reset = true;
            }
            pos = b.following(pos);
        }
        ++count;
    }
    return count;
}

bool is_single_grapheme(std::string_view text) { return !text.empty() && grapheme_end(text, 0) == text.size(); }

} // namespace glyve
