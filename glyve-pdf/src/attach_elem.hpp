#pragma once
// `PdfAttachElem` ("attach" of the pdf module): a file attached to the PDF.
// The call reads the file through the host (or takes the bytes it is given)
// while it is evaluated; the export embeds it (attach.hpp). Other export
// formats ignore it, and paged realization shows nothing for it.
//
// `path` keeps the value the call passed, which reading the field gives
// back, and beside it the resolved path without its leading slash: the name
// the export embeds the file under, so a file inside a folder keeps the
// folder.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/visualize/image/loaded.hpp"

namespace glyve {

// The byte stored for each; the field's two levels of optional hold none
// (the inner one empty) and an argument not given (the outer one empty).
enum class AttachRelationship : uint8_t { Source = 0, Data = 1, Alternative = 2, Supplement = 3 };

using AttachPath = Derived<PathOrStr, Str>;
using AttachRelationshipSetting = std::optional<AttachRelationship>;
using AttachText = std::optional<Str>;

#define GLYVE_PDF_ATTACH_FIELDS(F)                                                                 \
    F(PdfAttachElem, path, AttachPath, kFieldPositional | kFieldRequired,                          \
      "The path of the file to be attached.\n\nMust always be specified, but is only read from if " \
      "no data is provided in the following argument.")                                            \
    F(PdfAttachElem, data, Bytes, kFieldPositional,                                                \
      "Raw file data, optionally.\n\nIf omitted, the data is read from the specified path.")       \
    F(PdfAttachElem, relationship, std::optional<AttachRelationshipSetting>, kFieldSettable,       \
      "The relationship of the attached file to the document.\n\nIgnored if export doesn't target " \
      "PDF/A-3.")                                                                                  \
    F(PdfAttachElem, mime_type, std::optional<AttachText>, kFieldSettable,                         \
      "The MIME type of the attached file.")                                                       \
    F(PdfAttachElem, description, std::optional<AttachText>, kFieldSettable,                       \
      "A description for the attached file.")
struct PdfAttachElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PDF_ATTACH_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kAttachRelationshipField = 2;
inline constexpr uint8_t kAttachMimeTypeField = 3;
inline constexpr uint8_t kAttachDescriptionField = 4;

// The named argument `relationship`: absent, none, or one of the four
// strings; else the cast error listing them and none.
SourceResult<std::optional<AttachRelationshipSetting>> args_named_attach_relationship(Args& args);

} // namespace glyve
