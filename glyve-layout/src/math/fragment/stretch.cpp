/*
 * Decides whether a glyph has to grow along an axis, and rebuilds its run in place when it does.
 * stretch_decision judges both axes through axis_decision and merges the verdicts into one kind,
 * axis, target and short fall. stretch_fragment looks up the font's construction and hands over to
 * stretch_fragment_with, whose steps pick a single variant or plan an assembly and write it into
 * the fragment. Sums run in raw doubles, with math_finite or math_abs turning non-finite results
 * into 0.
 */
#include "glyve-layout/src/math/fragment/stretch.hpp"

#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include <algorithm>
#include <cmath>
#include <limits>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

namespace {


// The verdict for one axis. Nothing is the default, so an axis without a request drops out when
// stretch_decision merges the two.
enum class AxisResult : uint8_t { Nothing, Stretch, TooSmall };
struct AxisDecision {
    AxisResult result = AxisResult::Nothing;
    double target = 0;
    double short_fall = 0;
};

// A length of a request at font size `s`: its absolute part plus its em part.
double length_at(const Length& l, double s) noexcept { return math_finite(l.abs.to_raw() + l.em.get() * s); }

// The extent stretching compares with: the height, or the width less the
// italics correction of a glyph that is not an extended shape.
double current_extent(const GlyphFragment& f, MathAxis axis) noexcept {
    if (axis == MathAxis::Vertical) return f.size.height.to_raw();
    // apply_assembly sets extended_shape, so an assembled glyph is compared by its full width from
    // then on.
    return f.extended_shape ? f.size.width.to_raw() : f.size.width.to_raw() - f.italics_correction.to_raw();
}

// Reduces a request to target = ratio * base + length and a short fall, then gives the verdict. An
// empty run yields Nothing, which also guards the reads of glyphs[0] below.
AxisDecision axis_decision(const GlyphFragment& f, const std::optional<StretchRequest>& request, MathAxis axis) {
    if (!request || f.item.glyphs.empty()) return {};
    const StretchRequest& q = *request;
    const double s = f.item.size.to_raw();
    // The relative size: a scaled request's scale alone against a given base,
    // applied to the target otherwise.
    double ratio = q.target_ratio;
    double length = q.target_abs.to_raw();
    // With a scale of 200% + 1 pt and a given base of 20 pt, the target is 2 * 20 + 1 = 41 pt and
    // the request's own ratio and length are left out. Without a base, a request of 1.5 * B + 2 pt
    // becomes ratio 3 and length 1 + 2 * 2 = 5 pt.
    if (q.scale && q.length_a) {
        ratio = q.scale->ratio;
        length = q.scale->abs.to_raw();
    } else if (q.scale) {
        ratio = q.scale->ratio * q.target_ratio;
        length = q.scale->abs.to_raw() + q.scale->ratio * q.target_abs.to_raw();
    }
    double base = 0;
    if (q.length_a) {
        base = length_at(*q.length_a, s);
    } else if (axis == MathAxis::Vertical && f.math_class == MathClass::Large && f.math_size == MathSize::Display) {
        // The font constant is a fraction of the em, so it is scaled by the font size; the glyph's
        // own height plays no part in this case.
        base = math_finite(f.item.font.math_constants().display_operator_min_height * s);
    } else {
        // The width is taken whole here, while current_extent may deduct the italics correction.
        base = axis == MathAxis::Vertical ? f.size.height.to_raw() : f.size.width.to_raw();
    }
    AxisDecision out;
    out.target = math_finite(ratio * base + length);
    // The short fall is a share of length_b when given, else of the font size: 0.1 at 10 pt is 1
    // pt.
    out.short_fall = math_finite(q.short_fall.get() * (q.length_b ? length_at(*q.length_b, s) : s));
    const uint16_t glyph = f.item.glyphs[0].id;
    // A construction decides at once, whatever the current extent. If the glyph is already large
    // enough, stretch_steps finds that out later and leaves the run as it is.
    if (font_glyph_construction(f.item.font, glyph, axis)) {
        out.result = AxisResult::Stretch;
        return out;
    }
    double extent = current_extent(f, axis);
    // The outline can be larger than the recorded size, so the greater of the two counts; a glyph
    // without a box keeps the recorded extent.
    if (const std::optional<GlyphBox> box = math_glyph_box(f.item.font, glyph)) {
        const double u = f.item.font.units_per_em();
        const double span = axis == MathAxis::Vertical ? box->y_max - box->y_min : box->x_max - box->x_min;
        extent = std::max(extent, math_finite(s * span / u));
    }
    // For target 30 and short fall 1, an extent of exactly 29 is still enough.
    out.result = extent >= out.target - out.short_fall ? AxisResult::Nothing : AxisResult::TooSmall;
    return out;
}

SourceDiagnostic overlap_warning(Span span) {
    SourceDiagnostic w =
        SourceDiagnostic::warning(span, Str("glyph has assembly parts with overlap less than minConnectorOverlap"));
    diag_add_hint(w, Str("its rendering may appear broken - this is probably a font bug"));
    diag_add_hint(w, Str(kFontBugReportHint));
    return w;
}

// The glyph records of one variant or rebuilt glyph.
void replace_with_glyph(GlyphFragment& f, uint16_t id) {
    const Font& font = f.item.font;
    const double u = font.units_per_em();
    // A copy, not a reference: the list it comes from is replaced below. The new glyph keeps its
    // text range and span, so it still points at the same source. Any further glyphs of the run
    // are dropped.
    const Glyph old = f.item.glyphs[0];
    Glyph g;
    g.id = id;
    const std::optional<int32_t> h = glyph_advance_units(font, id);
    const std::optional<int32_t> v = font_glyph_v_advance_units(font, id);
    // Font units become em: 500 of 1000 units per em is 0.5. A glyph without an advance record
    // gets 0.
    g.x_advance = Em::of(h ? math_finite(*h / u) : 0.0);
    g.y_advance = Em::of(v ? math_finite(*v / u) : 0.0);
    g.range_start = old.range_start;
    g.range_end = old.range_end;
    g.span = old.span;
    g.span_offset = old.span_offset;
    f.item.glyphs = CowVec<Glyph>{g};
    // Must follow the new glyph list, since the metrics are to be those of the new glyph.
    glyph_update_metrics(f);
}

// Writes a finished plan into the fragment: first the extents across the axis from the parts, then
// one glyph per plan entry, then size, baseline and accents. Metrics are set here directly,
// without glyph_update_metrics.
void apply_assembly(GlyphFragment& f, const GlyphAssembly& assembly, const AssemblyPlan& plan, MathAxis axis) {
    const Font& font = f.item.font;
    const double s = f.item.size.to_raw();
    const double u = font.units_per_em();
    const Glyph old = f.item.glyphs[0];
    CowVec<Glyph> glyphs;
    glyphs.reserve(plan.glyphs.size());
    double widest = 0;
    // Starting from minus infinity lets a negative maximum stand: if each part's box starts 100
    // units above the baseline, d is -0.1 em and not 0. If no part has a box, both stay infinite
    // and become 0 further down.
    double a = -std::numeric_limits<double>::infinity();
    double d = -std::numeric_limits<double>::infinity();
    // The parts' boxes and advances, once each.
    struct PartMetrics {
        std::optional<GlyphBox> box;
        std::optional<int32_t> advance;
    };
    // Indexed like assembly.parts, so that each planned glyph finds its entry through part.part;
    // up to 1024 repeats of an extender share one lookup.
    SmallVec<PartMetrics, 8> metrics;
    for (const GlyphPart& p : assembly.parts)
        metrics.push_back(PartMetrics{math_glyph_box(font, p.glyph), glyph_advance_units(font, p.glyph)});
    for (std::size_t k = 0; k < metrics.size(); ++k) {
        // Extenders repeated no time are not among the glyphs.
        if (assembly.parts[k].is_extender() && plan.repeats == 0) continue;
        const PartMetrics& m = metrics[k];
        if (axis == MathAxis::Horizontal && m.box) {
            a = std::max(a, math_finite(m.box->y_max / u));
            d = std::max(d, math_finite(-m.box->y_min / u));
        }
        if (axis == MathAxis::Vertical && m.advance) widest = std::max(widest, math_finite(s * *m.advance / u));
    }
    for (const AssemblyGlyph& part : plan.glyphs) {
        Glyph g;
        g.id = part.glyph;
        g.range_start = old.range_start;
        g.range_end = old.range_end;
        g.span = old.span;
        g.span_offset = old.span_offset;
        const PartMetrics& m = metrics[part.part];
        if (axis == MathAxis::Horizontal) {
            g.x_advance = Em::of(math_finite(part.advance / s));
        } else {
            // The plan's advances are raw lengths, so dividing by the font size gives em. A run
            // whose glyphs all have a non-zero y_advance is what kern_at_height treats as
            // vertical.
            g.y_advance = Em::of(math_finite(part.advance / s));
            // Shifts the glyph so that its outline starts at the pen position: a y_min of -250 at
            // 1000 units per em gives an offset of 0.25 em.
            g.y_offset = Em::of(m.box ? math_finite(-m.box->y_min / u) : 0.0);
        }
        glyphs.push_back(g);
    }
    f.item.glyphs = std::move(glyphs);
    if (axis == MathAxis::Vertical) {
        // The old baseline belongs to the former size; stretch_fragment_with centres the fragment
        // afterwards.
        f.baseline.reset();
        f.size = Size{math_abs(widest), math_abs(plan.full)};
    } else {
        if (!std::isfinite(a)) a = 0;
        if (!std::isfinite(d)) d = 0;
        // For parts from -100 to 600 units at 10 pt and 1000 units per em, the baseline lies 6 pt
        // below the top and the height is 6 + 1 = 7 pt.
        f.baseline = math_abs(s * a);
        f.size = Size{math_abs(plan.full), math_abs(s * (a + d))};
        f.accent_attach = AccentAttach{math_abs(plan.full / 2), math_abs(plan.full / 2)};
    }
    f.italics_correction = math_abs(s * assembly.italics_correction / u);
    f.extended_shape = true;
}

// Tries the cheapest change first: none, then a variant, then an assembly. The short fall lowers
// the goal for the first two only; an assembly is planned for the target itself.
void stretch_steps(GlyphFragment& f, TrackedSink sink, MathAxis axis, double target, double short_fall,
                   const GlyphConstruction* construction, int32_t min_overlap) {
    if (f.item.glyphs.empty()) return;
    const double current = current_extent(f, axis);
    const double goal = target - short_fall;
    // A glyph that already reaches the goal exactly is left untouched, as is one without a
    // construction.
    if (goal <= current || !construction) return;
    const double s = f.item.size.to_raw();
    const double u = f.item.font.units_per_em();
    const VariantChoice best = choose_variant(*construction, f.item.glyphs[0].id, current, goal, s, u);
    const bool assemblable = construction->assembly && !construction->assembly->parts.empty();
    // Without a usable assembly the chosen glyph stands even when it is too small. With no
    // variants either, that is the run's own first glyph, and the run is still rebuilt from it.
    if (goal <= best.advance || !assemblable) {
        replace_with_glyph(f, best.glyph);
        return;
    }
    const AssemblyPlan plan = plan_assembly(*construction->assembly, s, u, min_overlap, target);
    if (plan.overlap_below_minimum) memo::tracked_sink_warn(sink, overlap_warning(f.item.glyphs[0].span));
    apply_assembly(f, *construction->assembly, plan, axis);
}

} // namespace

SourceDiagnostic both_constructions_warning(Span span) {
    SourceDiagnostic w = SourceDiagnostic::warning(span, Str("glyph has both vertical and horizontal constructions"));
    diag_add_hint(w, Str("this is probably a font bug"));
    diag_add_hint(w, Str(kFontBugReportHint));
    return w;
}

// Stretching on one axis outranks being too small on the other, so a glyph with only a vertical
// construction stretches vertically even if its width falls short. For Both and TooSmall the axis,
// target and short fall keep their defaults and carry no meaning.
StretchDecision stretch_decision(const GlyphFragment& f, const std::optional<StretchRequest>& horizontal,
                                 const std::optional<StretchRequest>& vertical) {
    const AxisDecision h = axis_decision(f, horizontal, MathAxis::Horizontal);
    const AxisDecision v = axis_decision(f, vertical, MathAxis::Vertical);
    StretchDecision out;
    if (h.result == AxisResult::Stretch && v.result == AxisResult::Stretch) {
        out.kind = StretchKind::Both;
    } else if (h.result == AxisResult::Stretch || v.result == AxisResult::Stretch) {
        const bool hor = h.result == AxisResult::Stretch;
        const AxisDecision& d = hor ? h : v;
        out.kind = StretchKind::Stretch;
        out.axis = hor ? MathAxis::Horizontal : MathAxis::Vertical;
        out.target = Abs::from_raw(d.target);
        out.short_fall = Abs::from_raw(d.short_fall);
    } else if (h.result == AxisResult::TooSmall || v.result == AxisResult::TooSmall) {
        out.kind = StretchKind::TooSmall;
    }
    return out;
}

VariantChoice choose_variant(const GlyphConstruction& construction, uint16_t glyph, double current, double goal,
                             double s, double u) {
    // The glyph itself is only the fallback for an empty variant list: the first variant replaces
    // it without a check of `current`, so the caller has to rule out a goal that is already met.
    VariantChoice best{glyph, current};
    for (const GlyphVariant& v : construction.variants) {
        // Overwrites the choice even with a smaller variant. For advances 100, 300, 200 and 400,
        // goal 250 stops at 300; if none reaches the goal, the last one stands, not the largest.
        best = VariantChoice{v.glyph, math_finite(s * v.advance / u)};
        if (goal <= best.advance) break;
    }
    return best;
}

// Finds the smallest repeat count that reaches the target by measuring totals alone, and builds
// the glyph list once the count is settled. `s` and `u` divide into each other, so `u` must not be
// 0.
AssemblyPlan plan_assembly(const GlyphAssembly& assembly, double s, double u, int32_t min_overlap, double target) {
    AssemblyPlan plan;
    if (assembly.parts.empty()) return plan;
    const double o = math_finite(s * min_overlap / u);
    auto overlap = [&](const GlyphPart& p, const GlyphPart& q) {
        return math_finite(s * std::min(p.end_connector, q.start_connector) / u);
    };
    // The sequence for a repeat count r without building it: every part
    // present (extenders r times), each joined to the next present part.
    auto measure = [&](std::size_t r, double& full, double& growable) {
        // The caller reuses both variables for each count, so they start again from 0.
        full = 0;
        growable = 0;
        const GlyphPart* prev = nullptr;
        auto join = [&](const GlyphPart& p, const GlyphPart& q, double times) {
            const double m = overlap(p, q);
            full -= times * m;
            // Only overlap beyond the minimum can be given up; a joint already below it adds no
            // slack and sets the warning flag instead.
            growable += times * std::max(m - o, 0.0);
            if (m < o) plan.overlap_below_minimum = true;
        };
        for (const GlyphPart& p : assembly.parts) {
            const std::size_t count = p.is_extender() ? r : 1;
            if (count == 0) continue;
            if (prev) join(*prev, p, 1);
            full += count * math_finite(s * p.full_advance / u);
            // r copies in a row have r - 1 joints among themselves: three copies add two.
            if (count > 1) join(p, p, static_cast<double>(count - 1));
            prev = &p;
        }
    };
    double full = 0;
    double growable = 0;
    double ratio = 0;
    std::size_t r = 0;
    for (;; ++r) {
        measure(r, full, growable);
        ratio = 0;
        if (full < target) {
            // Two end parts of 500 with connectors of 100 and a minimum of 20 measure 900 with a
            // slack of 80, so target 940 gives ratio 0.5. With no slack the ratio is 1, which
            // avoids a division by zero and leaves the size unchanged.
            ratio = growable == 0 ? 1.0 : std::min((target - full) / growable, 1.0);
            full = math_finite(full + ratio * growable);
        }
        // The cap also ends the search for an assembly without extenders, whose size is the same
        // for each count.
        if (target <= full || r == kMaxAssemblyRepeats) break;
    }
    plan.full = full;
    plan.ratio = ratio;
    plan.repeats = r;
    // The glyphs: the overlap to the next glyph, shrunk by the ratio towards
    // the minimum (here not clamped: a font below the minimum has warned).
    for (std::size_t k = 0; k < assembly.parts.size(); ++k) {
        const GlyphPart& p = assembly.parts[k];
        const std::size_t count = p.is_extender() ? r : 1;
        for (std::size_t i = 0; i < count; ++i)
            plan.glyphs.push_back(AssemblyGlyph{p.glyph, math_finite(s * p.full_advance / u), static_cast<uint16_t>(k)});
    }
    // The last glyph has no joint after it and keeps its whole advance. Writing i + 1 < size, not
    // i < size - 1, keeps an empty list from wrapping around.
    for (std::size_t i = 0; i + 1 < plan.glyphs.size(); ++i) {
        AssemblyGlyph& g = plan.glyphs[i];
        const double m = overlap(assembly.parts[g.part], assembly.parts[plan.glyphs[i + 1].part]);
        // In the example above the first glyph advances 500 - 100 + 0.5 * 80 = 440, and with the
        // last one's 500 the sum is 940, equal to plan.full.
        g.advance = math_finite(g.advance - m + ratio * (m - o));
    }
    return plan;
}

void stretch_fragment_with(GlyphFragment& f, TrackedSink sink, MathAxis axis, Abs target, Abs short_fall,
                           const GlyphConstruction* construction, int32_t min_overlap) {
    stretch_steps(f, sink, axis, target.to_raw(), short_fall.to_raw(), construction, min_overlap);
    // Runs even when stretch_steps returned early, so a glyph that needed no growth is centred as
    // well.
    if (axis == MathAxis::Vertical) center_on_axis(f);
}

void stretch_fragment(GlyphFragment& f, TrackedSink sink, MathAxis axis, Abs target, Abs short_fall) {
    // The check for an empty run comes first because the lookup reads glyphs[0].
    const GlyphConstruction* construction =
        f.item.glyphs.empty() ? nullptr : font_glyph_construction(f.item.font, f.item.glyphs[0].id, axis);
    stretch_fragment_with(f, sink, axis, target, short_fall, construction, font_min_connector_overlap(f.item.font));
}

} // namespace glyve
