#pragma once
// The document element ("document", "Document") and the document's
// metadata.
//
// In paged and HTML output the element appears only through set rules: its
// settings (title, author, description, keywords, date, and the bundle's
// `format`) become style properties, and realization hands every top-level
// list of them to `document_info_populate`, so that `DocumentMeta` ends
// with the last top-level rule's value of each field. Its locale comes from
// text rules (`document_info_populate_locale`): the layout's own chain
// first, else the first top-level text rule that names a language or
// region. An explicit element (`document("a.pdf", [...])`) is one file of a
// bundle; it is built and checked here in full, and the paged and HTML
// rules refuse it.
//
// Field numbers: path 0, format 1, title 2, author 3, description 4,
// keywords 5, date 6, body 7. No field folds. "Holds an entry" below means
// one scan of the chain for (element, field), never a read with a default.

#include <optional>

#include "glyve-library/src/foundations/bundle_path.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/model/document_format.hpp"
#include "glyve-library/src/model/one_or_multiple.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

// Auto (the time of export), none (no date) or a date, a time or both.
using DocumentDate = Smart<std::optional<Datetime>>;
using OptionalContent = std::optional<Content>;

#define GLYVE_DOCUMENT_FIELDS(F)                                                                   \
    F(DocumentElem, path, BundlePath, kFieldPositional | kFieldRequired,                           \
      "The path of the document's file inside the bundle.")                                        \
    F(DocumentElem, format, std::optional<DocumentFormatSetting>, kFieldSettable,                  \
      "The format to export the document in; auto follows the path's extension.")                 \
    F(DocumentElem, title, std::optional<OptionalContent>, kFieldSettable, "The document's title.") \
    F(DocumentElem, author, std::optional<OneOrMultiple<Str>>, kFieldSettable, "The document's authors.") \
    F(DocumentElem, description, std::optional<OptionalContent>, kFieldSettable,                  \
      "The document's description.")                                                               \
    F(DocumentElem, keywords, std::optional<OneOrMultiple<Str>>, kFieldSettable,                  \
      "The document's keywords.")                                                                  \
    F(DocumentElem, date, std::optional<DocumentDate>, kFieldSettable,                             \
      "The document's creation date: auto for the time of export, none for no date.")              \
    F(DocumentElem, body, Content, kFieldPositional | kFieldRequired, "The document's contents.")
struct DocumentElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_DOCUMENT_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kDocumentFormatField = 1;
inline constexpr uint8_t kDocumentTitleField = 2;
inline constexpr uint8_t kDocumentAuthorField = 3;
inline constexpr uint8_t kDocumentDescriptionField = 4;
inline constexpr uint8_t kDocumentKeywordsField = 5;
inline constexpr uint8_t kDocumentDateField = 6;

// The metadata of one compiled document, carried by the paged document to
// the PDF writer. Title and description are plain text.
struct DocumentMeta {
    std::optional<Str> title;
    CowVec<Str> author;
    std::optional<Str> description;
    CowVec<Str> keywords;
    DocumentDate date = DocumentDate::auto_();
    std::optional<Locale> locale;
};

// Touches each metadata field only when `styles` holds an entry for it.
void document_info_populate(DocumentMeta& meta, StyleChain styles);
// While the locale is absent: the chain's text language and region, a
// region alone taking "en"; absent when the chain sets neither.
void document_info_populate_locale(DocumentMeta& meta, StyleChain styles);

// The innermost entry of each field, else its default.
DocumentFormatSetting document_format_get(StyleChain styles);
std::optional<Content> document_title_get(StyleChain styles);
const OneOrMultiple<Str>& document_author_get(StyleChain styles);
std::optional<Content> document_description_get(StyleChain styles);
const OneOrMultiple<Str>& document_keywords_get(StyleChain styles);
DocumentDate document_date_get(StyleChain styles);

// Every named `name`, in order; the last that casts wins and the first
// failure ends the call. A string or symbol is a list of one; an array's
// items must each be one ("expected string" at the argument); anything else
// is the cast error naming string and array.
SourceResult<std::optional<OneOrMultiple<Str>>> args_named_one_or_multiple(Args& args, std::string_view name);
// Always an array of strings, also for one.
Value one_or_multiple_into_value(const OneOrMultiple<Str>& v);

SourceResult<Content> document_construct(Engine& engine, Args& args);
SourceResult<Styles> document_set(Engine& engine, Args& args);
// The element's own settings as entries for its body, in the order format,
// title, author, description, keywords, date.
Styles document_show_set(const Content& elem, StyleChain styles);

void property_debug(DebugFormatter& f, const OneOrMultiple<Str>& v);
void property_hash(Sip13Hasher128& h, const OneOrMultiple<Str>& v);
void property_debug(DebugFormatter& f, const DocumentDate& v);
void property_hash(Sip13Hasher128& h, const DocumentDate& v);

} // namespace glyve
