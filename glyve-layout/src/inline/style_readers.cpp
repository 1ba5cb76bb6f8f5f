/*
 * Reads link, hiding, stroke and variation settings from a style chain and applies the first two
 * to a frame. Reading and applying are separate steps: link_current_in gathers a FrameModifiers
 * value, and frame_add_active_link later acts on it without seeing the chain.
 */
#include "glyve-layout/src/inline/style_readers.hpp"

#include <cmath>

#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

namespace {

// Tries Url and PagedPosition first, so the last line expects a Location; std::get throws if repr
// holds anything else.
Destination destination_of(const LinkDestination& link) {
    if (const auto* url = std::get_if<Url>(&link.repr)) return Destination(*url);
    if (const auto* at = std::get_if<PagedPosition>(&link.repr)) return Destination(*at);
    return Destination(std::get<Location>(link.repr));
}

} // namespace

const FrameModifiers& frame_modifiers_default() {
    // Built on the first call, which C++ guards against racing threads, and shared from then on,
    // so callers copy it before changing anything.
    static const FrameModifiers modifiers;
    return modifiers;
}

const FontVariations& text_variations_default() {
    static const FontVariations variations;
    return variations;
}

FrameModifiers link_current_in(const StyleChain& styles) {
    FrameModifiers out = frame_modifiers_default();
    if (const LinkDestination* link = link_destination_in(styles)) out.dest = destination_of(*link);
    out.hidden = style_get_concealed(styles);
    return out;
}

void frame_add_active_link(Frame& frame, const FrameModifiers& modifiers, const std::optional<Sides<Abs>>& outset) {
    if (modifiers.dest) {
        Point pos = Point::zero();
        // A local copy: the outset widens the link area while frame.size, and so the layout around
        // it, stays as it was. With left 1 and right 3, a 20 by 10 frame gets a 24 by 10 area at
        // (-1, 0).
        Size size = frame.size;
        if (outset) {
            const double left = outset->left ? outset->left->to_raw() : 0.0;
            const double top = outset->top ? outset->top->to_raw() : 0.0;
            const double right = outset->right ? outset->right->to_raw() : 0.0;
            const double bottom = outset->bottom ? outset->bottom->to_raw() : 0.0;
            pos = Point{Abs::from_raw(-left), Abs::from_raw(-top)};
            size = Size{Abs::from_raw(size.width.to_raw() + finite_or_zero(left + right)),
                        Abs::from_raw(size.height.to_raw() + finite_or_zero(top + bottom))};
        }
        frame_push(frame, pos, FrameItem(LinkItem{*modifiers.dest, size}));
    }
    if (modifiers.hidden) frame_hide(frame);
}

std::optional<Stroke> text_stroke_in(const StyleChain& styles) { return style_get_stroke(styles); }

FontVariations text_variations_in(const StyleChain& styles) {
    FontVariations out = text_variations_default();
    // Appends without looking at tags, so a tag set at two levels appears twice, the inner value
    // later.
    for (const FontVariation& v : style_get_font_variations(styles).items) out.items.push_back(v);
    return out;
}

} // namespace glyve
