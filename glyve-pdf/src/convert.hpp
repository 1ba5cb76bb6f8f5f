#pragma once
// The conversion state of one PDF export, shared by every page it draws.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

class SvgDrawHost;

struct ExportContext {
    explicit ExportContext(pdfw::Document& document, ExportOptions options = {});
    ~ExportContext();
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    pdfw::Document& document;
    ExportOptions options;
    // Content that must not be tagged (set while such content is drawn).
    bool tagging_suspended = false;
    // Raw spans of every image drawn.
    std::unordered_set<uint64_t> image_spans;
    // Writer image (by its hash) to the raw span of its first drawing, so a
    // writer error about the image points at the source.
    std::unordered_map<Hash128, uint64_t, Hash128Hasher> image_to_span;
    tags::TagBuilder tags;
    // One per open content stream, the innermost last.
    std::vector<tags::ContentContext> contexts{tags::ContentContext{}};
    // Draws SVG images: fonts and rasters of the export. Made on first use.
    std::unique_ptr<SvgDrawHost> svg_host;
};

} // namespace glyve
