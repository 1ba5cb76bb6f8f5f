#pragma once
// `PageElem` ("page"): every page setting of a document. Set rules are its
// main use; the page layout reads the properties from the chain in force at
// each run of pages. An instance never holds a field: every field is a
// style property or an external parameter (`paper`, a shorthand for width
// and height; `body`), so reads look at the chain alone. `page(body)` makes
// no page element: it puts the body between the two shared page breaks
// (with a flush after the first) and styles that with the given settings.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/layout/margin.hpp"
#include "glyve-library/src/layout/paper.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {

enum class PageBinding : uint8_t { Left, Right };

// Where the page number goes: a horizontal part, a top or bottom part, or
// both (never horizon).
struct NumberAlignment {
    std::optional<HAlignment> x;
    std::optional<OuterVAlignment> y;
    friend bool operator==(const NumberAlignment&, const NumberAlignment&) = default;
};

// Auto; `left` or `right` ("must be `left` or `right`" for other alignments).
HintedResult<Smart<PageBinding>> cast_page_binding(Value value);
// An alignment without a horizon part.
HintedResult<NumberAlignment> cast_number_align(Value value);
// Every named "fill": auto, or none or a paint.
SourceResult<std::optional<Smart<std::optional<Paint>>>> args_named_smart_fill(Args& args);

using PageSize = Smart<Length>;
using PageFill = Smart<std::optional<Paint>>;
using PageMarginal = Smart<std::optional<Content>>; // header, footer, supplement
// Its glue, which the outline's `title` (the same type) shares.
Value field_into_value(const PageMarginal& v);
void property_debug(DebugFormatter& f, const PageMarginal& v);
void property_hash(Sip13Hasher128& h, const PageMarginal& v);
using PageLayer = std::optional<Content>;           // background, foreground
using PageNumbering = std::optional<Numbering>;
// Never zero.
struct PageColumns {
    std::size_t value = 1;
    friend bool operator==(const PageColumns&, const PageColumns&) = default;
};

#define GLYVE_PAGE_FIELDS(F)                                                                       \
    F##_EXTERNAL(PageElem, paper, Paper, kFieldPositional, "A standard paper size to set width and height.") \
    F##_STYLE(PageElem, width, PageSize, 0, "The width of the page.")                              \
    F##_STYLE(PageElem, height, PageSize, 0, "The height of the page.")                            \
    F##_STYLE(PageElem, flipped, bool, 0, "Whether the page is flipped into landscape orientation.") \
    F##_STYLE(PageElem, margin, Smart<PageMargin>, 0, "The page's margins.")                      \
    F##_STYLE(PageElem, bleed, PageBleed, 0, "The page's bleed.")                                  \
    F##_STYLE(PageElem, binding, Smart<PageBinding>, 0, "On which side the pages will be bound.") \
    F##_STYLE(PageElem, columns, PageColumns, 0, "How many columns the page has.")                 \
    F##_STYLE(PageElem, fill, PageFill, 0, "The page's background fill.")                          \
    F##_STYLE(PageElem, numbering, PageNumbering, 0, "How to number the pages.")                   \
    F##_STYLE(PageElem, supplement, PageMarginal, 0, "A supplement for the pages.")                \
    F##_STYLE(PageElem, number_align, NumberAlignment, 0, "The alignment of the page numbering.") \
    F##_STYLE(PageElem, header, PageMarginal, 0, "The page's header.")                             \
    F##_STYLE(PageElem, header_ascent, Rel, 0, "The amount the header is raised into the top margin.") \
    F##_STYLE(PageElem, footer, PageMarginal, 0, "The page's footer.")                             \
    F##_STYLE(PageElem, footer_descent, Rel, 0, "The amount the footer is lowered into the bottom margin.") \
    F##_STYLE(PageElem, background, PageLayer, 0, "Content in the page's background.")            \
    F##_STYLE(PageElem, foreground, PageLayer, 0, "Content in the page's foreground.")            \
    F##_EXTERNAL(PageElem, body, Content, kFieldPositional, "The contents of the page(s).")
struct PageElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PAGE_FIELDS)
    static const Element kElement;
};

} // namespace glyve
