#pragma once
// Resolution: the finished tag tree becomes the writer's structure tree.
// Each group turns into one element or dissolves into its parent; marked
// content, annotations and styled text runs become the leaves. Languages
// move up to the nearest enclosing element until they differ, so a Lang is
// written only where the language changes; tables, figures and formulas get
// the box their content was drawn in when it lies on one page.
//
// The walk is iterative (an explicit stack of open groups): lists and quotes
// nest as deeply as the document does.

#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-pdf/src/writer/struct_tree.hpp"

namespace glyve::tags {

struct ResolvedTags {
    pdfw::StructTree tree;
    // The document's language: the one it set, else the first an element
    // had.
    std::optional<Locale> lang;
    // Structure errors, in the order they were found (the builder's first).
    Diagnostics diagnostics;
};

// Resolves every child of the root group, in order, under the document's
// language. The pre-built tags are taken out of their slots.
ResolvedTags resolve_tags(TagBuilder& builder, std::optional<Locale> document_lang);

} // namespace glyve::tags

namespace glyve::tags {

// The export's last step over the tag tree, after every page is drawn:
// tables get their sections and cell tags, then the tree is resolved. A
// structure error fails the export with every error collected.
SourceResult<ResolvedTags> finish_tag_tree(TagBuilder& builder, std::optional<Locale> document_lang);

} // namespace glyve::tags
