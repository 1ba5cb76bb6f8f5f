#pragma once
// `MathContext`: the state of one equation's layout. The engine, the region
// the equation is laid out in, the stack of math fonts (the last is the
// current one; never empty while items are laid out) and the fragments
// built so far, which every item layouter appends to.
//
// The operations every item layouter shares: choosing a math font for a
// chain, laying an item out into fragments (switching the math font when a
// child sets another font list) or into one merged fragment, turning a
// fragment into a frame, and placing runs of fragments on a line against
// alignment points, row after row (`MathFrameBuilder`).

#include <optional>
#include <utility>
#include <vector>

#include "glyve-layout/src/math/fragment.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/math/ir/item.hpp"
#include "glyve-library/src/text/font.hpp"

namespace glyve {

struct Engine;

struct MathContext {
    Engine& engine;
    LayoutRegion region;
    std::vector<Font> fonts;
    std::vector<MathFragment> fragments;

    const Font& font() const noexcept { return fonts.back(); }
};

// The item's class; none when the header sets none.
inline std::optional<MathClass> math_header_class(const MathHeader& header) noexcept {
    if (header.math_class == kMathClassNone) return std::nullopt;
    return static_cast<MathClass>(header.math_class);
}

// How the cells of a row sit against the alignment points; it flips after
// each cell (right and left swap, none stays).
enum class RowAlternation : uint8_t { None, Left, Right };

// A run: the fragments of one cell.
using MathRun = std::vector<MathFragment>;

// Rows stacked before they become one frame: each row's line frame at its
// position, and the size of them all.
struct MathFrameBuilder {
    Size size;
    std::vector<std::pair<Frame, Point>> rows;
};

// The first font of the chain's families (the fallback families after the
// styled ones) that the family lookup gives for the chain's variant and
// size; "no font could be found" at `span` when none does.
SourceResult<Font> math_font_for_styles(Engine& engine, const StyleChain& styles, Span span);
// Warns "current font is not designed for math" (hint "rendering may be
// poor") when `flags` lack the math flag.
void check_math_font_flag(uint32_t flags, Engine& engine, Span span);
// The style that sets the equation's script scale-downs to the font's.
Style math_script_scale_style(const Font& font);

// The item (or each child of a group item) through `layout_math_item`; the
// fragments appended meanwhile are moved out and returned, so `fragments`
// ends as it began.
SourceResult<MathRun> layout_items_to_fragments(MathContext& ctx, const MathItem& item, const StyleChain& styles);
// One fragment: a lone fragment as it is, else everything merged onto one
// line as a frame fragment (text-like when no glyph is an extended shape and
// every frame is text-like).
SourceResult<MathFragment> layout_item_to_fragment(MathContext& ctx, const MathItem& item, const StyleChain& styles);

Frame fragment_to_frame(MathFragment fragment);
// The largest ascent and descent over every fragment but tags.
std::pair<Abs, Abs> row_ascent_descent(const std::vector<MathRun>& cells);
// One row: cell k paired with point k (see `RowAlternation`); a cell
// without a point starts where the previous one ended. `known` gives the
// row's ascent and descent instead of measuring them.
Frame cells_to_line_frame(std::vector<MathRun> cells, const std::vector<Abs>& points, RowAlternation alternation,
                          std::optional<std::pair<Abs, Abs>> known = std::nullopt);
// The runs of a row's cells. A relation opening a right-hand cell whose
// left space was moved gets that space at the end of the cell before it, so
// it stays left of the alignment point.
SourceResult<std::vector<MathRun>> layout_row_cells(MathContext& ctx, const MathItemList& row,
                                                    const StyleChain& styles);
// The rows stacked with their leading, aligned at the running column
// widths, rows without points aligned as a whole by the text alignment.
SourceResult<MathFrameBuilder> layout_multiline(MathContext& ctx, const std::vector<MathItemList>& rows,
                                                const StyleChain& styles);
Frame math_frame_builder_finish(MathFrameBuilder builder, bool take_first_baseline);

// The item layout dispatch (dispatch.cpp): the item's left space, what its
// kind lays out, its right space, appended to the context.
SourceResult<std::monostate> layout_math_item(MathContext& ctx, const MathItem& item, const StyleChain& styles);

// Text in math (text.cpp): a text item set by inline layout as one line of
// unbounded width, a glyph run set char by char from the math font; each
// appends one text-like frame fragment.
SourceResult<std::monostate> layout_math_text(const TextPayload& text, MathContext& ctx, const StyleChain& styles,
                                              const MathComponent& item);
void layout_math_glyph_run(const NumberPayload& run, MathContext& ctx, const StyleChain& styles,
                           const MathComponent& item);

// A delimited group (delimited.cpp): the delimiters and the `mid` glyphs of
// the body stretched to the body's height H, appended left, body, right.
// The item is the layout's own copy, so the targets are written into it.
SourceResult<std::monostate> layout_math_delimited(const DelimitedPayload& group, MathContext& ctx,
                                                   const StyleChain& styles);
// How many times a delimited group's body (or shared list) has been laid out.
std::size_t math_delimited_body_layouts_for_testing() noexcept;

} // namespace glyve
