/*
 * Turns a document's metadata and the export options into the record the PDF writer takes. The
 * three-argument document_metadata does the assembly, and the shorter overload feeds it the
 * document's own locale. Title, description and a chosen creator pass through non_empty, the
 * locale through language_tag and right_to_left. The date comes from creation_date, which picks
 * its source and leaves the conversion to date_of. No state is kept between calls.
 */
#include "glyve-pdf/src/metadata.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "glyve-utils/src/version.hpp"

namespace glyve {

namespace {

// Folds a missing and an empty text into one case, so the writer never gets an empty title,
// description or creator.
std::optional<std::string> non_empty(const std::optional<Str>& text) {
    if (!text || text->view().empty()) return std::nullopt;
    return std::string(text->view());
}

std::optional<pdfw::Date> date_of(const Datetime& value, std::optional<pdfw::Date::Offset> offset) {
    if (!value.has_date() || value.year() < 0) return std::nullopt;
    pdfw::Date d;
    d.year = std::min(value.year(), 9999);
    d.month = value.month();
    d.day = value.day();
    // A date alone leaves the time fields untouched, so 2024-01-02 comes out as D:20240102, not as
    // midnight.
    if (value.has_time()) {
        d.hour = value.hour();
        d.minute = value.minute();
        d.second = value.second();
    }
    d.offset = offset;
    return d;
}

} // namespace

std::string language_tag(const std::optional<Locale>& locale) {
    if (!locale) return "en";
    std::string tag(locale->lang.view());
    if (locale->region) tag += "-" + std::string(locale->region->view());
    return tag;
}

bool right_to_left(const Lang& lang) noexcept {
    static constexpr std::array<std::string_view, 11> kRtl = {"ar", "dv", "fa", "he", "ks", "pa",
                                                              "ps", "sd", "ug", "ur", "yi"};
    return std::find(kRtl.begin(), kRtl.end(), lang.view()) != kRtl.end();
}

std::optional<pdfw::Date> creation_date(const DocumentDate& date, const std::optional<PdfTimestamp>& timestamp) {
    if (date.is_custom()) {
        // A custom date of none stops here and does not fall back to the timestamp.
        if (!date.get()) return std::nullopt;
        return date_of(*date.get(), std::nullopt);
    }
    if (!timestamp) return std::nullopt;
    std::optional<pdfw::Date::Offset> offset;
    if (timestamp->offset) {
        // The minutes carry the hours' sign; the writer keeps the sign on the
        // hours alone.
        const int hours = std::clamp<int>(timestamp->offset->hours, -23, 23);
        // Magnitude first, then the cap: -3 h -15 min gives -3 and 15, while 30 h 75 min gives 23
        // and 59. Both results fit the narrow casts below.
        const int minutes = std::min(std::abs(int(timestamp->offset->minutes)), 59);
        offset = pdfw::Date::Offset{static_cast<int8_t>(hours), static_cast<uint8_t>(minutes)};
    }
    return date_of(timestamp->datetime, offset);
}

pdfw::Metadata document_metadata(const DocumentMeta& meta, const PdfOptions& options) {
    return document_metadata(meta, options, meta.locale);
}

pdfw::Metadata document_metadata(const DocumentMeta& meta, const PdfOptions& options,
                                 const std::optional<Locale>& locale) {
    pdfw::Metadata out;
    out.title = non_empty(meta.title);
    out.description = non_empty(meta.description);
    for (const Str& a : meta.author) out.authors.emplace_back(a.view());
    for (const Str& k : meta.keywords) out.keywords.emplace_back(k.view());
    out.language = language_tag(locale);
    // The locale is tested before it is dereferenced; without one the direction is left to right.
    out.direction = locale && right_to_left(locale->lang) ? pdfw::Direction::RightToLeft
                                                                    : pdfw::Direction::LeftToRight;
    if (options.creator.is_auto()) {
        out.creator = "Glyve " + std::string(compiler_version().text);
    } else {
        out.creator = non_empty(options.creator.get());
    }
    if (options.ident) out.ident = std::string(options.ident->view());
    out.date = creation_date(meta.date, options.timestamp);
    return out;
}

} // namespace glyve
