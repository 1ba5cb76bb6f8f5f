#pragma once
// `DocumentFormat`: the output format of one file of a multi-file bundle,
// the document element's `format` field. Four markup strings ("pdf",
// "png", "svg", "html", compared byte for byte) or auto, which leaves the
// format to the path's extension. Nothing here exports bundles: paged and
// HTML output only refuse a top-level setting of it, whatever its value.
//
// Two levels, `Paged` of a `PagedFormat` or `Html`, packed in one byte: the
// low bits the paged kind, the high bit HTML.

#include <cstdint>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Args;
class DebugFormatter;

enum class PagedFormat : uint8_t { Pdf = 0, Png = 1, Svg = 2 };

class DocumentFormat {
public:
    static constexpr DocumentFormat paged(PagedFormat kind) noexcept { return DocumentFormat(static_cast<uint8_t>(kind)); }
    static constexpr DocumentFormat html() noexcept { return DocumentFormat(kHtmlBit); }

    constexpr bool is_html() const noexcept { return (bits_ & kHtmlBit) != 0; }
    // Meaningful only when not HTML.
    constexpr PagedFormat paged_kind() const noexcept { return static_cast<PagedFormat>(bits_ & 0x7f); }
    constexpr uint8_t bits() const noexcept { return bits_; }
    friend constexpr bool operator==(DocumentFormat, DocumentFormat) noexcept = default;

private:
    static constexpr uint8_t kHtmlBit = 0x80;
    explicit constexpr DocumentFormat(uint8_t bits) noexcept : bits_(bits) {}
    uint8_t bits_;
};

// The field's setting: auto or a format (unset is the field's absence).
using DocumentFormatSetting = Smart<DocumentFormat>;

// The format's markup string ("pdf", "png", "svg", "html").
std::string_view document_format_name(DocumentFormat format) noexcept;

// The four strings, each with its description, then auto.
CastInfo document_format_info();

// Every named `format`, in order, cast on removal; the last wins and the
// first failure ends the call with the cast error of `document_format_info`.
SourceResult<std::optional<DocumentFormatSetting>> args_named_document_format(Args& args);

// `Paged(Pdf)`, `Html`; the setting as `Auto` or `Custom(...)`.
void document_format_debug(DocumentFormat format, DebugFormatter& f);
void property_debug(DebugFormatter& f, const DocumentFormatSetting& v);
// Auto, HTML, or paged with its kind.
void property_hash(Sip13Hasher128& h, const DocumentFormatSetting& v);

void field_hash(Sip13Hasher128& h, const DocumentFormatSetting& v);
bool field_eq(const DocumentFormatSetting& a, const DocumentFormatSetting& b);
// Auto or the format's string.
Value field_into_value(const DocumentFormatSetting& v);

} // namespace glyve
