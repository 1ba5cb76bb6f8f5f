#include "glyve-pdf/src/writer/text.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/surface.hpp"
#include "glyve-pdf/src/writer/type3.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::pdfw {

namespace {

// Adjustments below this (in thousandths of an em) are rounding noise of
// the widths; the pen keeps the remainder until it adds up.
constexpr double kTextNoise = 0.05;
// TJ arrays stay far below the PDF 1.4 array limit.
constexpr uint32_t kTextMaxItems = 4000;

float text_type3_width(const FontProgram& program, uint16_t glyph) {
    return std::round(program.advance(glyph) * 100.0f) / 100.0f;
}

// What PDF/A and PDF/UA-1 ask of one drawn glyph: it shows a glyph of the
// font, maps to text, and that text has no forbidden or private-use code
// point.
void text_conformance(Conformance& c, FontId font, const Glyph& g, std::string_view text) {
    ValidationError e;
    e.font = font.index;
    e.glyph = g.id;
    e.location = g.location;
    if (g.id == 0 && !text.empty()) {
        e.kind = ValidationKind::UnmappedText;
        e.text = std::string(text);
        c.note(std::move(e));
    } else if (text.empty()) {
        e.kind = ValidationKind::MissingCodepoint;
        c.note(std::move(e));
    }
    c.note_text(text, g.location);
}

} // namespace

FontId DocState::add_font(const FontHandle& program) {
    GLV_ASSERT(program, "a loaded program");
    if (auto it = font_index_.find(program.get()); it != font_index_.end()) return FontId{it->second};
    const auto index = static_cast<uint32_t>(fonts_.size());
    DocFont f;
    f.program = program;
    f.slot.assign(program->glyph_count(), 0);
    fonts_.push_back(std::move(f));
    font_index_.emplace(program.get(), index);
    return FontId{index};
}

GlyphUse& DocState::glyph_use(FontId id, uint16_t glyph) {
    DocFont& f = fonts_[id.index];
    if (glyph >= f.slot.size()) glyph = 0;
    if (uint32_t s = f.slot[glyph]) return f.uses[s - 1];
    const FontProgram& program = *f.program;
    GlyphUse use;
    use.glyph = glyph;
    // A face without outlines has nothing for a CID font: every glyph of it,
    // coloured or not, is a Type 3 glyph.
    use.color = program.outline() == OutlineKind::None || program.is_color(glyph);
    if (!use.color) {
        if (!f.type0) f.type0 = new_ref(SlotKind::Reserved);
        use.width = embedded_width(program, glyph);
        f.uses.push_back(std::move(use));
        f.slot[glyph] = static_cast<uint32_t>(f.uses.size());
        return f.uses.back();
    }
    if (f.type3.empty() || f.type3.back().glyphs.size() == 256) f.type3.push_back({new_ref(SlotKind::Reserved), {}});
    use.type3 = static_cast<uint16_t>(f.type3.size() - 1);
    use.code = static_cast<uint8_t>(f.type3.back().glyphs.size());
    Type3Glyph g;
    g.glyph = glyph;
    g.width = text_type3_width(program, glyph);
    auto stream = new_stream();
    g.stream = stream->index;
    stream->content.op(Op::GlyphWidth);
    stream->content.nums.push_back(g.width);
    f.type3.back().glyphs.push_back(g);
    use.width = g.width * 1000.0f / float(program.units_per_em());
    f.uses.push_back(std::move(use));
    const auto slot = static_cast<uint32_t>(f.uses.size());
    // Recorded before the procedure is drawn, which may draw text itself.
    f.slot[glyph] = slot;
    {
        // The procedure's stream is y up in font units; the surface draws y down.
        Surface proc(*this, std::move(stream), Transform{1, 0, 0, -1, 0, 0}, 0);
        draw_type3_glyph(program, glyph, proc, svg_drawer_ ? &svg_drawer_ : nullptr);
        if (proc.open_marked() != 0) glyve_fault("glyph procedure ended inside marked content");
        while (proc.depth() > 0) proc.pop();
    }
    return f.uses[slot - 1];
}

void Surface::fill_inherited(const Path& path) {
    if (path.is_empty() || !path.bounds()) return;
    write_path(path);
    out().op(Op::Fill);
    out().idx.push_back(0);
}

void Surface::begin_actual_text(std::string_view text) {
    std::string dict;
    ObjWriter w(dict, false, doc_->check_limits());
    w.dict_begin();
    w.key("ActualText");
    w.text(text);
    w.dict_end();
    doc_->note(w.limit_hit());
    out().op(Op::BeginMarked);
    out().idx.push_back(0);
    out().idx.push_back(static_cast<uint32_t>(out().properties.size()));
    out().properties.push_back(std::move(dict));
}

void Surface::draw_glyphs(FontId font, float size, std::span<const Glyph> glyphs, std::string_view text) {
    const Fill* fill = fill_ ? &*fill_ : nullptr;
    const Stroke* stroke = stroke_ && std::isfinite(stroke_->width) && stroke_->width > 0 ? &*stroke_ : nullptr;
    if ((!fill && !stroke) || glyphs.empty() || !(size > 0) || !std::isfinite(size)) return;
    const DocFont& f = doc_->font(font);
    ContentStream& s = out();

    // The painted area for gradients: the run's advance, an em high.
    double run = 0;
    for (const Glyph& g : glyphs) run += std::isfinite(g.x_advance) ? g.x_advance : 0;
    const Rect bbox{std::min(0.0f, float(run * size)), -size, std::max(0.0f, float(run * size)), size * 0.3f};
    // A run is reported where its first glyph came from.
    const uint64_t drawn_at = location_;
    if (location_ == 0 && !glyphs.empty()) location_ = glyphs.front().location;
    set_opacity(fill ? fill->opacity : 1, stroke ? stroke->opacity : 1);
    location_ = drawn_at;
    if (fill) set_paint(fill->paint, false, bbox);
    if (stroke) {
        set_line(*stroke);
        set_paint(stroke->paint, true, bbox);
    }
    const uint8_t mode = fill && stroke ? 2 : stroke ? 1 : 0;
    if (mode != state_.text_render) {
        s.op(Op::TextRender);
        s.idx.push_back(mode);
        state_.text_render = mode;
    }
    s.op(Op::BeginText);

    // The pen in em along the shaping, the text position in points (y down)
    // after what was shown.
    double pen_x = 0, pen_y = 0;
    double cur_x = 0, cur_y = 0;
    bool positioned = false;
    uint32_t current_font = UINT32_MAX;
    std::size_t open_items = 0;  // index into idx of the open TJ's count
    bool in_tj = false;
    auto close_tj = [&] {
        if (!in_tj) return;
        in_tj = false;
        if (s.idx[open_items] == 0) {
            // Nothing went in: drop the empty array.
            s.ops.pop_back();
            s.idx.pop_back();
        }
    };
    auto open_tj = [&] {
        if (in_tj && s.idx[open_items] < kTextMaxItems) return;
        close_tj();
        s.op(Op::ShowText);
        open_items = s.idx.size();
        s.idx.push_back(0);
        in_tj = true;
    };
    auto finite = [](float v) { return std::isfinite(v) ? double(v) : 0.0; };

    Conformance& conformance = doc_->conformance();
    uint32_t actual_left = 0;  // glyphs still inside an open ActualText span
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const uint32_t known = g.id < f.slot.size() ? f.slot[g.id] : 0;
        GlyphUse& use = known ? doc_->font(font).uses[known - 1] : doc_->glyph_use(font, g.id);
        const uint32_t start = std::min<uint32_t>(g.start, static_cast<uint32_t>(text.size()));
        const uint32_t end = std::clamp<uint32_t>(g.end, start, static_cast<uint32_t>(text.size()));
        const std::string_view glyph_text = text.substr(start, end - start);
        if (use.location == 0) use.location = g.location;
        if (conformance.standards().any()) text_conformance(conformance, font, g, glyph_text);

        // A cluster of several glyphs reads as its text once, whatever the
        // glyphs map to; a single glyph maps to its text, or says it anew.
        if (actual_left == 0) {
            std::size_t n = 1;
            while (i + n < glyphs.size() && glyphs[i + n].start == g.start && glyphs[i + n].end == g.end) ++n;
            std::optional<std::string_view> actual;
            if (n > 1) {
                actual = glyph_text;
            } else if (glyph_text.empty()) {
                // A glyph that shows no text reads as nothing, whatever a
                // later use maps it to.
                actual = glyph_text;
            } else if (!use.mapped) {
                use.mapped = true;
                use.text.assign(glyph_text);
            } else if (use.text != glyph_text) {
                actual = glyph_text;
            }
            if (actual) {
                close_tj();
                begin_actual_text(*actual);
                actual_left = static_cast<uint32_t>(n);
            }
        }

        const uint32_t want_font = use.color ? (uint32_t{use.type3} << 1 | 1) : 0;
        if (want_font != current_font) {
            close_tj();
            const Ref ref = use.color ? f.type3[use.type3].ref : f.type0;
            s.op(Op::SetFont);
            s.idx.push_back(ref.num);
            s.idx.push_back(use.color ? 0 : font.index + 1);
            if (!use.color) s.cid_codes = true;
            s.nums.push_back(size);
            s.use(ResourceKind::Font, ref);
            current_font = want_font;
        }

        const double tx = (pen_x + finite(g.x_offset)) * size;
        const double ty = -(pen_y + finite(g.y_offset)) * size;
        if (!positioned || std::fabs(ty - cur_y) > 1e-4) {
            close_tj();
            s.op(Op::TextMatrix);
            for (float v : {1.0f, 0.0f, 0.0f, -1.0f, float(tx), float(ty)}) s.nums.push_back(v);
            cur_x = tx, cur_y = ty;
            positioned = true;
        }
        open_tj();
        // Thousandths of thousandths of an em are plenty, and spare the
        // file the float noise of the advances.
        const double adjust = std::round((cur_x - tx) * 1000.0 / size * 1000.0) / 1000.0;
        if (std::fabs(adjust) > kTextNoise) {
            s.idx.push_back(kTextAdjust);
            s.nums.push_back(float(adjust));
            ++s.idx[open_items];
            cur_x -= adjust * size / 1000.0;
        }
        s.idx.push_back(use.color ? use.code : use.glyph);
        ++s.idx[open_items];
        // Where the viewer's pen stands: skipped noise is not forgotten.
        cur_x += double(use.width) * size / 1000.0;
        pen_x += finite(g.x_advance);
        pen_y += finite(g.y_advance);

        if (actual_left > 0 && --actual_left == 0) {
            close_tj();
            s.op(Op::EndMarked);
        }
    }
    close_tj();
    s.op(Op::EndText);
}

} // namespace glyve::pdfw
