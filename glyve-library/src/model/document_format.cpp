/*
 * Maps the four markup strings to packed format values and back, with one table behind the cast,
 * the name lookup and the cast info, so that the three agree. A setting comes in through the
 * named-argument reader, which hands the cast to a shared helper, and goes out as a field value,
 * debug text or hash bytes.
 */
#include "glyve-library/src/model/document_format.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"

namespace glyve {

namespace {

struct FormatName {
    std::string_view name;
    DocumentFormat format;
    std::string_view docs;
};

// Row order is the order in which the cast info lists the strings.
constexpr FormatName kDocumentFormats[] = {
    {"pdf", DocumentFormat::paged(PagedFormat::Pdf), "PDF, for exact print reproduction."},
    {"png", DocumentFormat::paged(PagedFormat::Png), "PNG raster images, one per page."},
    {"svg", DocumentFormat::paged(PagedFormat::Svg), "SVG vector graphics, one per page."},
    {"html", DocumentFormat::html(), "An HTML document."},
};

HintedResult<DocumentFormatSetting> document_format_cast(Value value) {
    if (value.is(ValueKind::Auto)) return DocumentFormatSetting::auto_();
    if (value.is(ValueKind::Str)) {
        for (const FormatName& entry : kDocumentFormats) {
            if (value.str().view() == entry.name) return DocumentFormatSetting::custom(entry.format);
        }
    }
    // An unknown string such as "PDF" leaves the loop and ends here too, with the same error as a
    // value of another kind.
    return err(cast_info_error(document_format_info(), value));
}

} // namespace

std::string_view document_format_name(DocumentFormat format) noexcept {
    for (const FormatName& entry : kDocumentFormats) {
        if (entry.format == format) return entry.name;
    }
    return "pdf";
}

CastInfo document_format_info() {
    CastInfo info = CastInfo::of_value(Value(kDocumentFormats[0].name), kDocumentFormats[0].docs);
    for (std::size_t i = 1; i < std::size(kDocumentFormats); ++i) {
        info = cast_info_add(std::move(info), CastInfo::of_value(Value(kDocumentFormats[i].name), kDocumentFormats[i].docs));
    }
    return cast_info_add(std::move(info), CastInfo::of_kind(ValueKind::Auto));
}

SourceResult<std::optional<DocumentFormatSetting>> args_named_document_format(Args& args) {
    return args_named_with<DocumentFormatSetting>(args, "format", &document_format_cast);
}

void document_format_debug(DocumentFormat format, DebugFormatter& f) {
    if (format.is_html()) {
        f.write("Html");
        return;
    }
    // Indexed by the enumerator's value, so the order must follow `PagedFormat`. HTML has to
    // return before this, since its low bits are 0 and would print as Pdf.
    constexpr std::string_view kPagedNames[] = {"Pdf", "Png", "Svg"};
    f.write("Paged(");
    f.write(kPagedNames[static_cast<uint8_t>(format.paged_kind())]);
    f.write(")");
}

void property_debug(DebugFormatter& f, const DocumentFormatSetting& v) {
    debug_smart(v, f, [&](DocumentFormat format) { document_format_debug(format, f); });
}

void property_hash(Sip13Hasher128& h, const DocumentFormatSetting& v) { field_hash(h, v); }

void field_hash(Sip13Hasher128& h, const DocumentFormatSetting& v) {
    // The leading byte keeps auto apart from PDF, whose bits are 0: auto writes 0, PDF writes 1
    // then 0, HTML writes 1 then 0x80.
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) h.write_u8(v.get().bits());
}
bool field_eq(const DocumentFormatSetting& a, const DocumentFormatSetting& b) { return a == b; }
Value field_into_value(const DocumentFormatSetting& v) {
    if (v.is_auto()) return Value::auto_();
    return Value(document_format_name(v.get()));
}

} // namespace glyve
