#include "glyve-pdf/src/convert.hpp"

#include "glyve-pdf/src/image/svg_draw.hpp"

namespace glyve {

ExportContext::ExportContext(pdfw::Document& document, ExportOptions options)
    : document(document), options(options) {
    tags.options = options;
}

ExportContext::~ExportContext() = default;

} // namespace glyve
