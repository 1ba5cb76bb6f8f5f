/*
 * Turns math text and numbers into frame fragments on the math context. One path sets a whole
 * string as a line and can fail; the other looks up a glyph for each character and joins them into
 * one line frame, with no error to report. Both wrap the frame with the item's size and class,
 * mark it text_like and push it.
 */
#include "glyve-layout/src/math/context.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/math/par_bridge.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<std::monostate> layout_math_text(const TextPayload& text, MathContext& ctx, const StyleChain& styles,
                                              const MathComponent& item) {
    SourceResult<Frame> line = math_text_line(ctx.engine, text.text, item.header.span, text.locator, styles);
    if (!line) return err(std::move(line).error());
    FrameFragment f =
        frame_fragment_new(styles, std::move(line).value(), item.header.size, math_header_class(item.header));
    f.text_like = true;
    push_frame_fragment(ctx, std::move(f));
    return std::monostate{};
}

void layout_math_glyph_run(const NumberPayload& run, MathContext& ctx, const StyleChain& styles,
                           const MathComponent& item) {
    MathRun glyphs;
    const std::string_view text = run.text.view();
    // The header has no step: decode_utf8 must move pos past what it read, so skipping a missing
    // glyph still makes progress.
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        std::optional<GlyphFragment> g = glyph_fragment_from_char(ctx.engine, styles, c, item.header.span);
        // No font has it: the notdef glyph is left out.
        if (!g || g->item.glyphs.empty() || g->item.glyphs[0].id == 0) continue;
        glyphs.emplace_back(std::in_place_index<0>, std::move(*g));
    }
    std::vector<MathRun> cells;
    // If no glyph was kept, this cell is empty and a fragment is still pushed.
    cells.push_back(std::move(glyphs));
    Frame frame = cells_to_line_frame(std::move(cells), {}, RowAlternation::None);
    FrameFragment f = frame_fragment_new(styles, std::move(frame), item.header.size, math_header_class(item.header));
    f.text_like = true;
    push_frame_fragment(ctx, std::move(f));
}

} // namespace glyve
