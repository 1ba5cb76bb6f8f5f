#pragma once
// The document's metadata as the writer takes it: title, description,
// authors, keywords, language and reading direction, creator, identifier and
// creation date. The creation date is also the modification date of every
// embedded file.

#include <optional>
#include <string>

#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/writer/metadata.hpp"

namespace glyve {

// "xx" or "xx-YY"; "en" without a language.
std::string language_tag(const std::optional<Locale>& locale);

// Right to left exactly for ar, dv, fa, he, ks, pa, ps, sd, ug, ur and yi.
bool right_to_left(const Lang& lang) noexcept;

// The document's date, or with auto the options' timestamp (with its UTC
// offset); none for no date, a time alone or a negative year. Years are
// capped at 9999.
std::optional<pdfw::Date> creation_date(const DocumentDate& date, const std::optional<PdfTimestamp>& timestamp);

pdfw::Metadata document_metadata(const DocumentMeta& meta, const PdfOptions& options);
// The same, with the language and direction of `locale` in place of the
// document's (a tagged file names the language its structure settled on).
pdfw::Metadata document_metadata(const DocumentMeta& meta, const PdfOptions& options,
                                 const std::optional<Locale>& locale);

} // namespace glyve
