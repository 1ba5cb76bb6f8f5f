/*
 * Draws a text item on a PDF surface and measures it. convert_text extends the open tag's box if
 * one is wanted, may open a marked span, resolves font, fill and stroke, and then draws. Fonts go
 * through two lookups by the same hash: a static cache of loaded programs, shared between exports,
 * and the context's map to the id in its own document. Bounding boxes are memoized under a hash of
 * what they are computed from.
 */
#include "glyve-pdf/src/text.hpp"

#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/paint.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/util.hpp"

namespace glyve {

namespace {

// The engine's bytes as the writer reads them; shares the data, no copy.
class FontDataBytes final : public pdfw::FontBytes {
public:
    explicit FontDataBytes(Bytes data) : data_(std::move(data)) {}
    std::span<const uint8_t> bytes() const override { return data_.data(); }

private:
    // Owned here so that the span from bytes() stays valid as long as this object lives.
    Bytes data_;
};

using ProgramResult = Result<pdfw::FontHandle, std::string>;

// Products that are not finite count as 0, as does a NaN sum.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }
// Infinite sums pass through; it takes infinity plus minus infinity to give NaN, which would trip
// the assertion in YUpBox.
double sum(double a, double b) {
    const double s = a + b;
    return std::isnan(s) ? 0.0 : s;
}

// Starts inside out, so the first point sets all four sides. Text without any glyph box keeps
// these infinite sides.
struct YUpBox {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void extend(double x, double y) {
        GLV_ASSERT(!std::isnan(x) && !std::isnan(y), "text box corners are never NaN");
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

TextBox compute_box(const TextItem& text) {
    const double s = text.size.to_raw();
    const double upem = text.font.units_per_em();
    double pen_x = 0, pen_y = 0;
    YUpBox box;
    for (const Glyph& g : text.glyphs) {
        // Offsets shift this glyph alone, while the advances below move the pen for those after
        // it.
        const double ox = sum(pen_x, finite_or_zero(s * g.x_offset.get()));
        const double oy = sum(pen_y, finite_or_zero(s * g.y_offset.get()));
        if (const std::optional<GlyphBox> b = text.font.glyph_box(g.id)) {
            // Turns font units into lengths: at size 10 with 1000 units per em, 700 units give 10
            // * 700 / 1000 = 7. With 0 units per em the quotient is not finite and counts as 0.
            const auto scaled = [&](int32_t units) { return finite_or_zero(finite_or_zero(s * units) / upem); };
            box.extend(sum(ox, scaled(b->x_min)), sum(oy, scaled(b->y_min)));
            box.extend(sum(ox, scaled(b->x_max)), sum(oy, scaled(b->y_max)));
        }
        pen_x = sum(pen_x, finite_or_zero(s * g.x_advance.get()));
        pen_y = sum(pen_y, finite_or_zero(s * g.y_advance.get()));
    }
    // Flips the y axis, which also swaps the edges: -2 to 7 upwards becomes -7 to 2 downwards.
    return TextBox{box.x0, -box.y1, box.x1, -box.y0};
}

// What the box depends on: the font, the size and the glyphs' ids and
// placements.
Hash128 box_key(const TextItem& text) {
    // Must cover whatever compute_box reads; an input added there and not here would let two
    // different texts share a box.
    Sip13Hasher128 h;
    h.write_hash128(text.font.hash128());
    text.size.hash(h);
    h.write_len(text.glyphs.size());
    for (const Glyph& g : text.glyphs) {
        h.write_u16(g.id);
        g.x_advance.hash(h);
        g.x_offset.hash(h);
        g.y_advance.hash(h);
        g.y_offset.hash(h);
    }
    return h.finish128();
}

std::vector<pdfw::Glyph> writer_glyphs(const TextItem& text) {
    std::vector<pdfw::Glyph> out;
    out.reserve(text.glyphs.size());
    for (const Glyph& g : text.glyphs) {
        // Advances and offsets are not multiplied by the text size, which draw_glyphs gets
        // separately.
        out.push_back(pdfw::Glyph{g.id, f32_or_zero(g.x_advance.get()), f32_or_zero(g.x_offset.get()),
                                  f32_or_zero(g.y_advance.get()), f32_or_zero(g.y_offset.get()), g.range_start,
                                  g.range_end, g.span.raw()});
    }
    return out;
}

} // namespace

std::string describe_font(const std::optional<Font>& font) {
    if (!font) return "a font";
    return "font `" + std::string(repr_string_literal(font->info().family).view()) + "`";
}

Result<pdfw::FontHandle, std::string> font_program(const Font& font) {
    // Allocated once and never deleted, so no destructor runs for it at exit.
    static auto* cache = new memo::Cache<ProgramResult>(kFontProgramCache);
    // The font's identity is its data's hash, face index and coordinates.
    return memo::memoized_pure(*cache, font.hash128(), [&]() -> ProgramResult {
        std::vector<pdfw::Variation> coords;
        coords.reserve(font.coords().size());
        for (const VariationCoord& c : font.coords()) coords.push_back(pdfw::Variation{c.tag, c.value});
        return pdfw::FontProgram::load(make_counted<FontDataBytes>(font.data()), font.index(), std::move(coords));
    });
}

SourceResult<pdfw::FontId> writer_font(ExportContext& ctx, const Font& font) {
    const Hash128 key = font.hash128();
    if (auto it = ctx.fonts.find(key); it != ctx.fonts.end()) return it->second;
    ProgramResult program = font_program(font);
    if (!program) {
        return err(Diagnostics{
            SourceDiagnostic::error(Span::detached(), Str("failed to process " + describe_font(font)))});
    }
    const pdfw::FontId id = ctx.document.add_font(program.value());
    ctx.fonts.emplace(key, id);
    // Indexed by the writer's id, so the list may have empty gaps. If two keys get the same id,
    // the first font stays.
    if (ctx.font_sources.size() <= id.index) ctx.font_sources.resize(id.index + 1);
    if (!ctx.font_sources[id.index]) ctx.font_sources[id.index] = font;
    return id;
}

SourceResult<void> convert_text(FrameWalk& walk, const TextItem& text, pdfw::Surface& surface, ExportContext& ctx) {
    const WalkState& state = walk.top();
    if (tags::wants_bbox(ctx, state)) {
        const TextBox b = text_bounding_box(text);
        tags::extend_open_bbox(ctx, state, b.x0, b.y0, b.x1, b.y1);
    }
    const bool span = tags::start_text_span(ctx, state, surface, text);
    // Failures after the span is opened return through here, so that its marked content is closed
    // and begin and end stay paired.
    auto fail = [&](Diagnostics d) -> SourceResult<void> {
        if (span) surface.end_marked();
        return err(std::move(d));
    };
    SourceResult<pdfw::FontId> font_result = writer_font(ctx, text.font);
    if (!font_result) return fail(std::move(font_result).error());
    const pdfw::FontId font = font_result.value();
    SourceResult<WriterPaint> fill_result = convert_paint(ctx, text.fill, true, surface, state, nullptr, false);
    if (!fill_result) return fail(std::move(fill_result).error());
    WriterPaint fill = std::move(fill_result).value();
    std::optional<pdfw::Stroke> stroke;
    if (text.stroke) {
        SourceResult<pdfw::Stroke> s = stroke_to_writer(ctx, *text.stroke, true, surface, state, nullptr);
        if (!s) return fail(std::move(s).error());
        stroke = std::move(s).value();
    }
    const std::vector<pdfw::Glyph> glyphs = writer_glyphs(text);
    // Pushed after the last step that can fail, so no error path has to pop it.
    surface.push_transform(writer_transform(state.transform));
    surface.set_fill(pdfw::Fill{std::move(fill.paint), pdfw::byte_unit(fill.opacity), pdfw::FillRule::NonZero});
    // Called even without a stroke, passing an empty optional, so that the surface is told in both
    // cases.
    surface.set_stroke(std::move(stroke));
    surface.draw_glyphs(font, writer_pt(text.size.to_raw()), glyphs, text.text.view());
    surface.pop();
    if (span) surface.end_marked();
    return {};
}

TextBox text_bounding_box(const TextItem& text) {
    static auto* cache = new memo::Cache<TextBox>("pdf_text_bounding_box");
    return memo::memoized_pure(*cache, box_key(text), [&] { return compute_box(text); });
}

} // namespace glyve
