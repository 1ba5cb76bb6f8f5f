#pragma once
// Line commit: a chosen line becomes its frame.
//
// The free width is what the paragraph width leaves after the line and the
// hanging indent; commas, full stops, hyphens and dashes at the line's
// outer ends may hang into the margin by a share of their advance (only
// where the line has something besides that one glyph). A line that is too
// wide shrinks its glyphs, up to their full shrinkability; a justified line
// without fractional spacing first stretches them, up to their full
// stretchability, and spreads what is left evenly over its justifiable
// glyphs. Fractional spacing takes the free width instead, laying its boxes
// out now that their share is known.
//
// Items are placed left to right in visual order, then sorted back into
// logical order (stably), so introspection meets elements in reading order
// in right-to-left text as well; the whole is moved by the alignment. With
// line numbering on, each line carries the start and end tag of a located
// `ParLineMarker` at its baseline, for flow layout to find the line's
// number position. Inline frames are placed by sharing their items, never
// by copying them.

#include "glyve-layout/src/inline/line.hpp"
#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

struct Engine;

// The share of a glyph's advance that may hang into the margin, by its
// character: dashes 0.2, hyphens 0.55, full stop and comma 0.8, colon and
// semicolon 0.3, the Arabic comma and full stop 0.4, else 0.
double overhang_ratio(char32_t c) noexcept;

// The frame of `line` of `p`, `width` wide; fractional boxes are laid out in
// regions `full` high. Locations of the line markers come from `locator`.
SourceResult<Frame> line_commit_frame(Engine& engine, const PreparedParagraph& p, const BuiltLine& line, Abs width,
                                      Abs full, SplitLocator& locator);

// Whether `line` committed at any width from `width` on is the frame
// committed at `width` with only the frame's own width changed.
bool line_commit_width_free(const PreparedParagraph& p, const BuiltLine& line, Abs width);

} // namespace glyve
