#pragma once
// The PDF export's entry, `pdf_from_document`, and the conversion state of
// one export, shared by every page it draws.
//
// One call owns one writer document and one `ExportContext` and runs these
// steps in order on the calling thread; the first that fails ends the
// export with its diagnostics, and nothing built so far survives:
//
//    1 writer settings and document     8 embedded files
//    2 page selection                   9 tag traversal check
//    3 named destinations              10 tag tree resolution
//    4 option check                    11 outline
//    5 tag tree                        12 metadata
//    6 the export context              13 the tag tree to the writer
//    7 pages: setup, frame, links      14 the writer's finish
//
// Steps 5, 8 to 10 and 13 are the tagging and attachment work, which hooks
// in here; until each lands its step does nothing, so a tagged export is a
// correct untagged file. A failed finish comes back as
// the diagnostics of errors.hpp. What is parallel
// is the writer's finish (encoding, deflating, subsetting), where the time
// goes; conversion itself runs in page order, since fonts, images and the
// tag replay are shared document-wide.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/dests.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/page.hpp"
#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve {

class PagedDocument;
using PagedDocumentRef = IntrusivePtr<const PagedDocument>;
class SvgDrawHost;
class LinkResolver;

struct ExportContext {
    explicit ExportContext(pdfw::Document& document, ExportOptions options = {});
    ~ExportContext();
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    pdfw::Document& document;
    ExportOptions options;
    // Set while the body of a tiling is drawn (it is drawn once for every
    // use, so it is never tagged).
    bool tagging_suspended = false;
    // Raw spans of every image drawn.
    std::unordered_set<uint64_t> image_spans;
    // Writer image (by its hash) to the raw span of its first drawing, so a
    // writer error about the image points at the source.
    std::unordered_map<Hash128, uint64_t, Hash128Hasher> image_to_span;
    // Engine font (by identity) to its writer font, and back by the writer
    // font's index: error messages name the fonts the writer reports.
    std::unordered_map<Hash128, pdfw::FontId, Hash128Hasher> fonts;
    std::vector<std::optional<Font>> font_sources;
    tags::TagBuilder tags;
    // One per open content stream, the innermost last.
    std::vector<tags::ContentContext> contexts{tags::ContentContext{}};
    // Draws SVG images: fonts and rasters of the export. Made on first use.
    std::unique_ptr<SvgDrawHost> svg_host;
    // Null outside `pdf_from_document` (tests that draw items alone).
    const PagedDocument* paged = nullptr;
    const PdfOptions* pdf_options = nullptr;
    PageSelection pages;
    // Labelled headings on exported pages, which links jump to by name.
    NamedDestinationMap named_destinations;
    const LinkResolver* link_resolver = nullptr;
    // One slot per tagged link annotation, reserved while the link is
    // collected and filled once its page's annotations are added; the
    // structure tree's annotation kids name them.
    struct AnnotationSlot {
        bool filled = false;
        // None when the writer's tagging is off.
        std::optional<pdfw::AnnotationId> id;
    };
    std::vector<AnnotationSlot> annotations;
    // The path of the shape being drawn when nothing can draw another
    // meanwhile (its paints are colours), reused to spare the allocations.
    pdfw::Path scratch_path;
    // Process colours converted, by a hash of their bits: documents paint
    // with a handful of colours, which alternate from shape to shape.
    struct ColorMemo {
        ProcessColor color;
        pdfw::DeviceColor writer;
        uint8_t opacity = 0;
        bool set = false;
    };
    std::array<ColorMemo, 16> color_memo{};
};

// The writer's settings for the options: version, pretty output, and the
// tagging switch (`writer_tagging`).
pdfw::Settings writer_settings(const PdfOptions& options);

// The whole PDF file, or at least one error; the document is only read.
SourceResult<std::string> pdf_from_document(const PagedDocument& document, const PdfOptions& options,
                                            const LinkResolver* link_resolver = nullptr);

// The same for a counted document, without a link resolver: the file made
// for this very document under equal options comes back without a second
// conversion (cache "pdf from document", which holds the document, so that
// no other one can take its place). A compile of unchanged sources gives
// the same document, so exporting it again is a lookup.
SourceResult<std::string> pdf_from_document_kept(const PagedDocumentRef& document, const PdfOptions& options);

} // namespace glyve
