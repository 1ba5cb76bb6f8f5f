/*
 * Parses the textual values of PDF export flags into option types, strictly: a malformed part
 * rejects the whole text instead of being skipped. Numbers go through one helper that must consume
 * its entire input, so trailing characters fail everywhere. The parsers keep no state between
 * calls, except that standards accumulate in the caller's object.
 */
#include "glyve/tools/pdf_flags.hpp"

#include <charconv>
#include <cstdint>

namespace glyve::tools {

namespace {

// Decimal digits only, the whole text.
template <class T>
std::optional<T> digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end check is what rejects
    // "12x"; ec covers overflow and input with no number.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint64_t> page_number(std::string_view text) {
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    const std::optional<uint64_t> n = digits<uint64_t>(text);
    // Pages count from 1, so zero is refused.
    if (!n || *n == 0) return std::nullopt;
    return n;
}

} // namespace

std::optional<std::vector<PageRange>> parse_pdf_pages(std::string_view text) {
    std::vector<PageRange> out;
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, npos makes substr take all the remaining text.
        const std::string_view part = text.substr(0, comma);
        const std::size_t dash = part.find('-');
        PageRange range;
        if (dash == std::string_view::npos) {
            range.start = range.end = page_number(part);
            // An empty part fails here, so "", "1,,2" and "1," are all rejected.
            if (!range.start) return std::nullopt;
        } else {
            const std::string_view a = part.substr(0, dash);
            const std::string_view b = part.substr(dash + 1);
            // An empty side leaves that end unset, meaning open: "5-" has only a start, "-3" only
            // an end, and "-" neither. A second dash lands in b and fails as a number, so "1-2-3"
            // is rejected.
            if (!a.empty() && !(range.start = page_number(a))) return std::nullopt;
            if (!b.empty() && !(range.end = page_number(b))) return std::nullopt;
        }
        out.push_back(range);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::optional<PdfVersion> parse_pdf_version(std::string_view text) {
    if (text == "1.4") return PdfVersion::Pdf14;
    if (text == "1.5") return PdfVersion::Pdf15;
    if (text == "1.6") return PdfVersion::Pdf16;
    if (text == "1.7") return PdfVersion::Pdf17;
    if (text == "2.0") return PdfVersion::Pdf20;
    return std::nullopt;
}

bool add_pdf_standard(std::string_view text, PdfStandards& standards) {
    if (text == "ua-1") {
        standards.ua1 = true;
        return true;
    }
    static constexpr std::string_view kLevels[] = {"a-1a", "a-1b", "a-2a", "a-2b", "a-2u", "a-3a",
                                                   "a-3b", "a-3u", "a-4",  "a-4f", "a-4e"};
    // The index is cast straight to PdfALevel, so the order of kLevels has to match the enumerator
    // values; "a-2b" is index 3.
    for (std::size_t i = 0; i < std::size(kLevels); ++i) {
        if (text != kLevels[i]) continue;
        // Even repeating the same level returns false, and the level set earlier stays. Repeating
        // "ua-1" is accepted.
        if (standards.pdfa != PdfALevel::None) return false;
        standards.pdfa = static_cast<PdfALevel>(i);
        return true;
    }
    return false;
}

std::optional<PdfTimestamp> parse_pdf_timestamp(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS, 19 characters, then the offset.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digits<int32_t>(text.substr(0, 4));
    const auto month = digits<unsigned>(text.substr(5, 2));
    const auto day = digits<unsigned>(text.substr(8, 2));
    const auto hour = digits<unsigned>(text.substr(11, 2));
    const auto minute = digits<unsigned>(text.substr(14, 2));
    const auto second = digits<unsigned>(text.substr(17, 2));
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const std::optional<Datetime> when =
        Datetime::datetime(*year, uint8_t(*month), uint8_t(*day), uint8_t(*hour), uint8_t(*minute), uint8_t(*second));
    if (!when || *month > 12 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const std::string_view rest = text.substr(19);
    // Stays empty when nothing follows the seconds, which keeps a time without a zone distinct
    // from "Z", a zero offset.
    std::optional<UtcOffset> offset;
    if (rest == "Z") {
        offset = UtcOffset{};
    } else if (!rest.empty()) {
        if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return std::nullopt;
        const auto h = digits<unsigned>(rest.substr(1, 2));
        const auto m = digits<unsigned>(rest.substr(4, 2));
        if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
        const int sign = rest[0] == '-' ? -1 : 1;
        // Both parts carry the sign: "-02:30" gives -2 and -30, and "-00:30" stays negative
        // through its minutes alone.
        offset = UtcOffset{int8_t(sign * int(*h)), int8_t(sign * int(*m))};
    }
    return PdfTimestamp{*when, offset};
}

} // namespace glyve::tools
