#pragma once
// Inline boxes: a `box` laid out as one frame that takes part in a line like
// a character, and the baseline and sub/superscript shift every frame placed
// inline receives.
//
// `layout_box` sizes the body's pod from the box's width, height and inset
// (the pod geometry blocks use too, ../shapes/box_geometry.hpp), lays the
// body out through the engine's `layout_frame` routine, forces the size on
// the axes that expand, grows the frame back by the inset, then clips it,
// puts fill and border under it, labels it and sets its baseline. Every
// length that comes out non-finite counts 0, so a box never gives an
// infinite frame (insets of 100 % on an axis make that axis 0).
//
// Paragraph collection calls it for boxes of a fixed or automatic width;
// line commit for fractional ones, whose region width is their share.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

struct Engine;

// The box element `elem` laid out in a region of `region`; the body's
// errors, if any.
SourceResult<Frame> layout_box(const Content& elem, Engine& engine, Locator locator, const StyleChain& styles,
                               Size region);

// Moves `frame` by the text baseline of `styles` (down for a positive one)
// and, inside sub- or superscript text, by the script's shift: the first
// font's metrics for it, else 0.5 em up (superscript) or 0.2 em down, or the
// shift the settings give.
void shift_inline_frame(Engine& engine, Frame& frame, const StyleChain& styles);

} // namespace glyve
