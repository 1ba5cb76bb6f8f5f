#pragma once
// The text and link settings layouters read over and over: the active link
// and hidden state (`FrameModifiers`) with the one operation that applies
// them to a finished frame, the text stroke and the font variations. Each
// falls back to a default built once per process.

#include <optional>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/text/font/features.hpp"

namespace glyve {

struct FrameModifiers {
    std::optional<Destination> dest; // the link that is active
    bool hidden = false;
};

// The link element's current destination and the hide element's
// `concealed` flag, innermost entry first; none and false when unset.
FrameModifiers link_current_in(const StyleChain& styles);
// With a destination, a link item over the frame (grown by the outset: at
// (-left, -top), wider by left + right, taller by top + bottom; unset sides
// count 0) is appended; then a hidden frame is hidden, the link item with
// the rest of what it draws.
void frame_add_active_link(Frame& frame, const FrameModifiers& modifiers,
                           const std::optional<Sides<Abs>>& outset = std::nullopt);

// The text stroke as set, a copy whose parts may be unset; none when no
// entry sets it (the frame builder completes it).
std::optional<Stroke> text_stroke_in(const StyleChain& styles);
// Every entry's list joined, outermost first, after the (empty) default.
FontVariations text_variations_in(const StyleChain& styles);

// The shared defaults.
const FrameModifiers& frame_modifiers_default();
const FontVariations& text_variations_default();

} // namespace glyve
