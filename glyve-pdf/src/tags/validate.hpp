#pragma once
// The PDF/UA-1 checks on resolved structure: what each type may hold (the
// nesting rules of lists, tables, rows, sections and outlines, and at most
// one caption), and headings that skip a level. Resolution calls them, only
// under PDF/UA-1, and keeps going: every diagnostic is appended to its list
// and the export fails with the whole list at the end.
//
// A location is the raw span of the element that produced a structure
// element (0 = none); a child without one is reported at its parent.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

// One child of a structure element as the nesting rules see it: an element
// of a type, or (no type) marked content or an annotation reference.
struct CheckedChild {
    std::optional<StructType> type;
    uint64_t location = 0;
};

// Appends the diagnostics of `parent`'s children to `out`: one per child the
// parent may not hold, one per Caption when a list or table has several,
// then one at the parent when it holds marked content directly. Types
// without a rule accept anything.
void validate_children(const PdfStandards& standards, StructType parent, uint64_t parent_location,
                       std::span<const CheckedChild> children, Diagnostics& out);

// One of several captions of `parent` (its description), at `span`.
SourceDiagnostic multiple_captions_error(const PdfStandards& standards, std::string_view parent, Span span);

// A heading of `level` after one of `last` (0 before the first): an error
// when it skips a level; going back to any lower level is fine.
std::optional<SourceDiagnostic> heading_order_error(uint16_t last, uint16_t level, Span span);

} // namespace glyve::tags
