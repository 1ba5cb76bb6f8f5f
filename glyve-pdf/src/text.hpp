#pragma once
// Text runs on the writer's surface: the writer font of an engine font, the
// run's fill and stroke, and its glyphs.
//
// A font is turned into a writer font once per export (the context's font
// map) and its program is loaded once per process as long as the memo keeps
// it: the load is keyed on the font's identity (data, face index and
// variation coordinates), and a refusal is kept as well, so a font the
// writer cannot embed costs one attempt however often it is used.

#include <optional>
#include <string>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-pdf/src/writer/font.hpp"
#include "glyve-pdf/src/writer/surface.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

struct ExportContext;
struct FrameWalk;

// The name of the process-wide cache of font program loads.
inline constexpr std::string_view kFontProgramCache = "pdf_font_program";

// "font `\"Family\"`", or "a font" without one.
std::string describe_font(const std::optional<Font>& font);

// The writer's program for the font, through the process-wide memo; the
// writer's reason when it refuses the font.
Result<pdfw::FontHandle, std::string> font_program(const Font& font);

// The export's writer font for `font`, entered in the font map and its
// reverse on first use; "failed to process {}" at the detached span when the
// writer refuses it.
SourceResult<pdfw::FontId> writer_font(ExportContext& ctx, const Font& font);

// Draws the run under the walk's top state.
SourceResult<void> convert_text(FrameWalk& walk, const TextItem& text, pdfw::Surface& surface, ExportContext& ctx);

// The run's extent in its own coordinates (origin at the baseline's start,
// y down) as (x0, y0, x1, y1); a run with no outlines gives
// (+inf, +inf, -inf, -inf). Memoised process-wide.
struct TextBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    friend bool operator==(const TextBox&, const TextBox&) = default;
};
TextBox text_bounding_box(const TextItem& text);

} // namespace glyve
