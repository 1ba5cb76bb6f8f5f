#pragma once
// The document's attached files embedded in the PDF (`pdf.attach`), in
// document order, each listed by viewers and associated with the document.

#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-pdf/src/writer/document.hpp"

namespace glyve {

class PagedDocument;

// Exactly two non-empty parts around one "/", of ASCII letters, digits,
// "+", "-" and ".".
bool valid_mime_type(std::string_view mime) noexcept;

// Every attached file handed to the writer, with `date` as its modification
// date. "invalid mime type" and "attempted to attach file {} twice" at the
// element's span end it.
SourceResult<void> embed_attached_files(const PagedDocument& document, const std::optional<pdfw::Date>& date,
                                        pdfw::Document& writer);

} // namespace glyve
