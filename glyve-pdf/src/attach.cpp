/*
 * Turns the attach elements of a laid-out document into embedded file records and hands them to
 * the PDF writer one by one. The bytes are already in the element, so nothing is read from disk
 * here. The first malformed MIME type or refused file ends the walk with an error at that element,
 * and files added before it are not taken back.
 */
#include "glyve-pdf/src/attach.hpp"

#include <string>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-pdf/src/attach_elem.hpp"
#include "glyve-pdf/src/filetype.hpp"

namespace glyve {

namespace {

// The element's bytes, shared with the writer.
class AttachedBytes final : public pdfw::FileData {
public:
    explicit AttachedBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::span<const uint8_t> bytes() const noexcept override { return bytes_.data(); }

private:
    Bytes bytes_;
};

pdfw::FileRelationship writer_relationship(const std::optional<AttachRelationshipSetting>& r) {
    // The outer optional is empty when nothing was set, the inner one when the value is none; the
    // writer gets the same answer for both.
    if (!r || !*r) return pdfw::FileRelationship::Unspecified;
    switch (**r) {
    case AttachRelationship::Source: return pdfw::FileRelationship::Source;
    case AttachRelationship::Data: return pdfw::FileRelationship::Data;
    case AttachRelationship::Alternative: return pdfw::FileRelationship::Alternative;
    case AttachRelationship::Supplement: return pdfw::FileRelationship::Supplement;
    }
    return pdfw::FileRelationship::Unspecified;
}

// An own value of none and no value both mean no text.
std::optional<std::string> own_text(const std::optional<AttachText>& v) {
    if (!v || !*v) return std::nullopt;
    return std::string((*v)->view());
}

Diagnostics attach_failure(Span span, Str message) {
    Diagnostics out;
    out.push_back(SourceDiagnostic::error(span, std::move(message)));
    return out;
}

} // namespace

bool valid_mime_type(std::string_view mime) noexcept {
    const std::size_t slash = mime.find('/');
    if (slash == std::string_view::npos) return false;
    // The cut is at the first slash, so a second one stays in the right-hand part and fails the
    // character test: "text/csv/x" leaves "csv/x".
    const std::string_view parts[] = {mime.substr(0, slash), mime.substr(slash + 1)};
    for (std::string_view part : parts) {
        if (part.empty()) return false;
        for (char c : part) {
            // Spelled out as ASCII ranges, so the result does not depend on the locale and the
            // bytes of a non-ASCII letter are refused.
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '-' || c == '.';
            if (!ok) return false;
        }
    }
    return true;
}

SourceResult<void> embed_attached_files(const PagedDocument& document, const std::optional<pdfw::Date>& date,
                                        pdfw::Document& writer) {
    for (const Content& elem : document.introspector().query(Selector::elem(PdfAttachElem::kElement))) {
        const PdfAttachElem::Fields& f = content_fields<PdfAttachElem>(elem);
        const Span span = elem.span();
        pdfw::EmbeddedFile file;
        file.name = std::string(f.path.derived.view());
        file.mime_type = own_text(f.mime_type);
        if (file.mime_type && !valid_mime_type(*file.mime_type)) return err(attach_failure(span, Str("invalid mime type")));
        file.description = own_text(f.description);
        file.relationship = writer_relationship(f.relationship);
        // Archives, audio and video are compressed already.
        file.compression = compressed_file_type(f.data.data()) ? pdfw::FileCompression::DoNotCompress
                                                               : pdfw::FileCompression::WriterDecides;
        // The wrapper holds a `Bytes` of its own, so the writer can read the data after this loop
        // has moved on.
        file.data = Rc<pdfw::FileData>::adopt(new AttachedBytes(f.data));
        file.modification_date = date;
        file.location = span.raw();
        // `file` is moved from by this call, so the message below takes the name from the element
        // again.
        if (!writer.add_embedded_file(std::move(file))) {
            return err(attach_failure(span, Str("attempted to attach file " + std::string(f.path.derived.view()) + " twice")));
        }
    }
    return {};
}

} // namespace glyve
