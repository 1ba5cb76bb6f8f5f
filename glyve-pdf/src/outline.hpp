#pragma once
// The PDF outline built from the document's headings.
//
// A heading is bookmarked by its `bookmarked` field, which auto leaves to
// `outlined`, and included when it is bookmarked and its page is exported.
// Included headings nest under the nearest included heading before them
// with a smaller level, level gaps needing no entries in between; a heading
// left out closes the sections at and below its level, so what follows
// nests as if it had been there. Nesting keeps a stack of the open entries
// rather than recursing, as levels run as deep as documents make them, and
// the writer gets the entries flat, each with its depth.
//
// Titles are the plain text of the body, after the heading's number and a
// space when it has one, untrimmed. Every entry is closed.

#include <vector>

#include "glyve-pdf/src/writer/outline.hpp"

namespace glyve {

class PagedDocument;
struct PageSelection;
struct PdfOptions;

// The entries in reader order; empty when no heading is included.
std::vector<pdfw::OutlineItem> build_pdf_outline(const PagedDocument& document, const PdfOptions& options,
                                                 const PageSelection& pages);

} // namespace glyve
