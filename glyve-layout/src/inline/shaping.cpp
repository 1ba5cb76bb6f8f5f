#include "glyve-layout/src/inline/shaping.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

#include "glyve-layout/src/inline/coverage.hpp"
#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/font/instance.hpp"
#include "glyve-library/src/text/font_face.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/font_select.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

ShapePlanRecord::~ShapePlanRecord() {
    if (plan) hb_shape_plan_destroy(plan);
    if (face) hb_face_destroy(static_cast<hb_face_t*>(face));
}

ShapePlan ShapePlan::adopt(IntrusivePtr<ShapePlanRecord> record) noexcept {
    ShapePlan out;
    out.record_ = IntrusivePtr<const ShapePlanRecord>(std::move(record));
    return out;
}

namespace {

// ------------------------------------------------------------ scratch buffers

// The HarfBuzz buffers of this thread: one per level of the fallback
// recursion is in use at a time, the others wait here for the next segment.
struct ScratchPool {
    std::vector<hb_buffer_t*> free;
    ~ScratchPool() {
        for (hb_buffer_t* b : free) hb_buffer_destroy(b);
    }
};
thread_local ScratchPool t_scratch;

class ScratchBuffer {
public:
    ScratchBuffer() {
        ScratchPool& pool = t_scratch;
        // Room for the release, so that the destructor never allocates.
        if (pool.free.capacity() < 8) pool.free.reserve(8);
        if (pool.free.empty()) {
            buffer_ = hb_buffer_create();
        } else {
            buffer_ = pool.free.back();
            pool.free.pop_back();
        }
        hb_buffer_clear_contents(buffer_);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() {
        ScratchPool& pool = t_scratch;
        if (pool.free.size() < pool.free.capacity()) pool.free.push_back(buffer_);
        else hb_buffer_destroy(buffer_);
    }
    hb_buffer_t* get() const noexcept { return buffer_; }

private:
    hb_buffer_t* buffer_ = nullptr;
};

// ------------------------------------------------------------------- plans

hb_direction_t hb_direction_of(Dir dir) {
    switch (dir) {
    case Dir::Ltr: return HB_DIRECTION_LTR;
    case Dir::Rtl: return HB_DIRECTION_RTL;
    default: glyve_fault("not implemented: vertical text layout");
    }
}

using HbFeatures = SmallVec<hb_feature_t, 8>;

HbFeatures hb_features_of(std::span<const FeatureSetting> features) {
    HbFeatures out;
    for (const FeatureSetting& f : features) out.push_back(hb_feature_t{f.tag, f.value, f.start, f.end});
    return out;
}

Hash128 shape_plan_key(const Font& font, Dir dir, uint32_t script, std::optional<std::string_view> language,
                       std::span<const FeatureSetting> features) {
    Sip13Hasher128 h;
    h.write_hash128(font.hash128());
    const auto coords = font.coords();
    h.write_len(coords.size());
    for (const VariationCoord& c : coords) {
        h.write_u32(c.tag);
        h.write_f32(c.value);
    }
    h.write_u8(static_cast<uint8_t>(dir));
    h.write_u32(script);
    h.write_bool(language.has_value());
    if (language) h.write_str(*language);
    hash_feature_settings(h, features);
    return h.finish128();
}

ShapePlan shape_plan_build(hb_font_t* font, Dir dir, uint32_t script, std::optional<std::string_view> language,
                           std::span<const FeatureSetting> features) {
    hb_face_t* face = hb_font_get_face(font);
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = hb_direction_of(dir);
    props.script = static_cast<hb_script_t>(script);
    props.language =
        language ? hb_language_from_string(language->data(), static_cast<int>(language->size())) : HB_LANGUAGE_INVALID;
    unsigned coord_count = 0;
    const int* coords = hb_font_get_var_coords_normalized(font, &coord_count);
    const HbFeatures hb_features = hb_features_of(features);
    // The record first, so that nothing can throw while it does not yet own
    // the plan and the face.
    auto record = make_counted<ShapePlanRecord>();
    record->plan = hb_shape_plan_create2(face, &props, hb_features.data(), static_cast<unsigned>(hb_features.size()),
                                         coords, coord_count, nullptr);
    record->face = hb_face_reference(face);
    return ShapePlan::adopt(std::move(record));
}

// ------------------------------------------------------------ the context

// The fonts a shaping read from the world, each with the world's answer, in
// order.
using FontReads = SmallVec<std::pair<uint32_t, Hash128>, 2>;

// The families still to try: the text's own list, then the fallback list,
// from `pos` on. Copied into each recursive call.
struct FamilyCursor {
    FontFamilies families;
    std::size_t pos = 0;
    const FontFamily* next() noexcept { return pos < families.size() ? &families[pos++] : nullptr; }
};

struct ShapingContext {
    Engine& engine;
    const FontBook* book = nullptr;
    GlyphBuffer& out;
    SmallVec<const FontRecord*, 4> used;
    Abs size;
    FontVariant variant;
    FeatureSettings features;
    FontVariations variations;
    bool fallback = true;
    Dir dir = Dir::Ltr;
    std::optional<ShiftSettings> shift;
    ShapingLang lang;
    hb_language_t hb_lang = HB_LANGUAGE_INVALID;
    std::optional<hb_script_t> script;
    FontReads fonts_read;

    bool ltr() const noexcept { return dir == Dir::Ltr; }
    bool is_used(const Font& font) const noexcept {
        for (const FontRecord* r : used)
            if (r == font.record() || r->hash == font.hash128()) return true;
        return false;
    }
};

char32_t char_at(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size()) return 0;
    return decode_utf8(text, pos);
}

bool only_ignorables(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        if (c != U'\n' && c != U'\t' && !is_default_ignorable(c)) return false;
    }
    return true;
}

double shaped_nan_to_zero(double v) noexcept { return std::isnan(v) ? 0.0 : v; }

// ------------------------------------------------------- script glyphs

constexpr uint32_t kScriptFeatureTags[2] = {font_tag("subs"), font_tag("sups")};

// Fills the font record's input glyphs of the feature's GSUB lookups once.
const std::vector<uint32_t>* script_feature_glyphs(const Font& font, int kind) {
    const FontRecord& record = *font.record();
    std::call_once(record.script_glyphs_once[kind], [&] {
        hb_font_t* hb_font = font_face_hb_font(font);
        if (!hb_font) return;
        hb_face_t* face = hb_font_get_face(hb_font);
        const hb_tag_t tags[2] = {kScriptFeatureTags[kind], HB_TAG_NONE};
        hb_set_t* lookups = hb_set_create();
        hb_set_t* glyphs = hb_set_create();
        hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, tags, lookups);
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
            hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, glyphs, nullptr, nullptr);
        std::vector<uint32_t> sorted;
        sorted.reserve(hb_set_get_population(glyphs));
        for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(glyphs, &g);) sorted.push_back(g);
        record.script_feature[kind] = !hb_set_is_empty(lookups);
        record.script_glyphs[kind] = std::move(sorted);
        hb_set_destroy(glyphs);
        hb_set_destroy(lookups);
    });
    return record.script_feature[kind] ? &record.script_glyphs[kind] : nullptr;
}

// Whether the font's own script glyphs can set the whole text.
bool has_script_glyphs(const Font& font, ScriptKind kind, std::string_view text) {
    const std::vector<uint32_t>* covered = script_feature_glyphs(font, static_cast<int>(kind));
    if (!covered) return false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<uint32_t> glyph = font.glyph(decode_utf8(text, pos));
        if (!glyph || !std::binary_search(covered->begin(), covered->end(), *glyph)) return false;
    }
    return true;
}

// --------------------------------------------------------------- segments

void shape_segment(ShapingContext& ctx, std::size_t base, std::string_view text, FamilyCursor families);

// `font_instance_at`, keeping the world's answer for `RecentRuns`.
std::optional<Font> instance_at(ShapingContext& ctx, uint32_t index) {
    std::optional<Font> font = world_font(ctx.engine.world, index);
    ctx.fonts_read.push_back({index, world_font_answer_hash(font)});
    if (!font) return std::nullopt;
    return font_instance_for(*font, ctx.variant, ctx.variations, ctx.size);
}

void finish_glyph(ShapedGlyph& g) {
    g.script = unicode_script(g.c);
    g.is_justifiable = is_justifiable(g);
}

// One notdef glyph per character of the first font in use, in text order
// (reversed for right to left).
void push_notdefs(ShapingContext& ctx, std::size_t base, std::string_view text) {
    const Font font = Font::from_record(ctx.used[0]);
    const FontRecord* record = glyph_buffer_keep_font(ctx.out, font);
    const std::optional<int32_t> units = glyph_advance_units(font, 0);
    const double advance = units ? shaped_nan_to_zero(*units / font.units_per_em()) : 0.0;
    const std::size_t first = ctx.out.glyphs.size();
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        ShapedGlyph g;
        g.font = record;
        g.glyph_id = 0;
        g.c = decode_utf8(text, pos);
        g.x_advance = Em::of(advance);
        g.size = ctx.size;
        g.range_start = static_cast<uint32_t>(base + start);
        g.range_end = static_cast<uint32_t>(base + pos);
        g.safe_to_break = true;
        finish_glyph(g);
        ctx.out.glyphs.push_back(g);
    }
    if (!ctx.ltr()) std::reverse(ctx.out.glyphs.begin() + static_cast<std::ptrdiff_t>(first), ctx.out.glyphs.end());
}

// How the segment's glyphs are scaled and moved: synthesised sub- and
// superscripts, or the font's own script feature.
struct ScriptShift {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    bool feature = false;
};

ScriptShift script_shift_for(const ShapingContext& ctx, const Font& font, std::string_view text) {
    ScriptShift out;
    if (!ctx.shift) return out;
    const ShiftSettings& shift = *ctx.shift;
    if (shift.typographic && has_script_glyphs(font, shift.kind, text)) {
        out.feature = true;
        return out;
    }
    const FontMetrics& m = font.metrics();
    const std::optional<FontScriptMetrics>& own = shift.kind == ScriptKind::Sub ? m.subscript : m.superscript;
    const FontScriptMetrics metrics =
        own ? *own : FontScriptMetrics{0.6, 0.6, 0.0, shift.kind == ScriptKind::Sub ? -0.2 : 0.5};
    out.scale = shift.size.is_custom() ? shift.size.get().get() : metrics.height;
    out.dx = metrics.horizontal_offset;
    out.dy = shift.shift.is_custom() ? shift.shift.get().get() : metrics.vertical_offset;
    return out;
}

// Shapes the segment with one font and converts its output; uncovered runs
// go on to the next families.
void shape_with(ShapingContext& ctx, std::size_t base, std::string_view text, const Font& font, const Covers* covers,
                const FamilyCursor& families) {
    hb_font_t* hb_font = font_face_hb_font(font);
    if (!hb_font) return;
    ScratchBuffer scratch;
    hb_buffer_t* buf = scratch.get();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, hb_direction_of(ctx.dir));
    hb_buffer_set_language(buf, ctx.hb_lang);
    if (ctx.script) hb_buffer_set_script(buf, *ctx.script);
    hb_buffer_guess_segment_properties(buf);

    const ScriptShift shift = script_shift_for(ctx, font, text);
    // The script feature applies to this shaping only, so it goes on a copy.
    FeatureSettings with_script;
    std::span<const FeatureSetting> features(ctx.features.data(), ctx.features.size());
    if (shift.feature) {
        with_script = ctx.features;
        with_script.push_back(FeatureSetting{kScriptFeatureTags[static_cast<int>(ctx.shift->kind)], 1, 0, UINT_MAX});
        features = std::span<const FeatureSetting>(with_script.data(), with_script.size());
    }
    hb_script_t script = hb_buffer_get_script(buf);
    if (script == HB_SCRIPT_INVALID) {
        script = HB_SCRIPT_UNKNOWN;
        hb_buffer_set_script(buf, script);
    }
    ShapePlan plan = shape_plan_memoized(font, ctx.dir, script, ctx.lang.view(), features);
    const HbFeatures hb_features = hb_features_of(features);
    // A plan made for another face of the same identity cannot run here.
    if (plan.face() != hb_font_get_face(hb_font)) plan = shape_plan_build(hb_font, ctx.dir, script, ctx.lang.view(), features);
    hb_shape_plan_execute(plan.get(), hb_font, buf, hb_features.data(), static_cast<unsigned>(hb_features.size()));

    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    const double upem = font.units_per_em();
    const FontRecord* record = glyph_buffer_keep_font(ctx.out, font);
    const bool ltr = ctx.ltr();
    const double size_raw = finite_or_zero(shift.scale * ctx.size.to_raw());
    auto cluster = [&](unsigned i) -> std::size_t { return infos[i].cluster; };
    auto covered_with = [&](unsigned i, char32_t c) {
        return infos[i].codepoint != 0 && (!covers || coverage_matches(*covers, c));
    };
    auto covered = [&](unsigned i) { return covered_with(i, char_at(text, cluster(i))); };
    // The end of glyph i's text: the cluster of its nearest logical
    // successor of another cluster.
    auto cluster_end = [&](unsigned i) -> std::size_t {
        if (ltr) {
            unsigned k = i + 1;
            while (k < n && cluster(k) == cluster(i)) ++k;
            return k < n ? cluster(k) : text.size();
        }
        unsigned k = i;
        while (k > 0 && cluster(k - 1) == cluster(i)) --k;
        return k > 0 ? cluster(k - 1) : text.size();
    };

    for (unsigned i = 0; i < n;) {
        const char32_t c = char_at(text, cluster(i));
        if (covered_with(i, c)) {
            ShapedGlyph g;
            g.font = record;
            g.glyph_id = static_cast<uint16_t>(infos[i].codepoint);
            g.x_advance = Em::of(shaped_nan_to_zero(pos[i].x_advance / upem));
            g.x_offset = Em::of(shaped_nan_to_zero(shift.dx + pos[i].x_offset / upem));
            g.y_offset = Em::of(shaped_nan_to_zero(shift.dy + pos[i].y_offset / upem));
            g.size = Abs::from_raw(size_raw);
            g.range_start = static_cast<uint32_t>(base + cluster(i));
            g.range_end = static_cast<uint32_t>(base + cluster_end(i));
            g.c = c;
            g.safe_to_break = !(hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK);
            finish_glyph(g);
            ctx.out.glyphs.push_back(g);
            ++i;
            continue;
        }
        // The uncovered run, widened to whole clusters: a cluster set partly
        // by this font is set again whole.
        unsigned lo = i;
        unsigned hi = i + 1;
        while (hi < n && !covered(hi)) ++hi;
        while (hi < n && cluster(hi) == cluster(hi - 1)) ++hi;
        while (lo > 0 && cluster(lo - 1) == cluster(lo)) --lo;
        std::size_t start = 0;
        std::size_t end = 0;
        if (ltr) {
            start = cluster(lo);
            end = hi < n ? cluster(hi) : text.size();
        } else {
            start = cluster(hi - 1);
            end = lo > 0 ? cluster(lo - 1) : text.size();
        }
        i = hi;
        if (end <= start) continue;
        const std::size_t lo_offset = base + start;
        const std::size_t hi_offset = base + end;
        auto& glyphs = ctx.out.glyphs;
        while (!glyphs.empty() && glyphs.back().range_start >= lo_offset && glyphs.back().range_start < hi_offset)
            glyphs.pop_back();
        const std::string_view part = text.substr(start, end - start);
        grow_stack([&] {
            shape_segment(ctx, base + start, part, families);
            return 0;
        });
    }
}

void shape_segment(ShapingContext& ctx, std::size_t base, std::string_view text, FamilyCursor families) {
    if (only_ignorables(text)) return;

    std::optional<Font> selected;
    const Covers* covers = nullptr;
    while (const FontFamily* family = families.next()) {
        const std::optional<uint32_t> index = font_book_select_variant(*ctx.book, family->name, ctx.variant);
        if (!index) continue;
        std::optional<Font> font = instance_at(ctx, *index);
        if (!font || ctx.is_used(*font)) continue;
        selected = std::move(font);
        covers = family->covers ? &*family->covers : nullptr;
        break;
    }
    if (!selected && ctx.fallback) {
        const FontInfo* like = ctx.used.empty() ? nullptr : &ctx.used[0]->root().info;
        if (const std::optional<uint32_t> index = font_book_select_fallback(*ctx.book, like, ctx.variant, text)) {
            std::optional<Font> font = instance_at(ctx, *index);
            if (font && !ctx.is_used(*font)) selected = std::move(font);
        }
    }
    if (!selected) {
        if (!ctx.used.empty()) push_notdefs(ctx, base, text);
        return;
    }

    // A restricted family leaves the font free for the runs it cannot cover.
    const bool pushed = covers == nullptr;
    if (pushed) ctx.used.push_back(selected->record());
    struct Pop {
        ShapingContext& ctx;
        bool on;
        ~Pop() {
            if (on) ctx.used.pop_back();
        }
    } pop{ctx, pushed};
    shape_with(ctx, base, text, *selected, covers, families);
}

// ------------------------------------------------------- spacing, tracking

void apply_spacing_and_tracking(std::vector<ShapedGlyph>& glyphs, const StyleChain& styles, Abs size) {
    const Rel spacing = style_get<Rel>(styles, TextElem::kElement, kTextSpacingField, Rel{Ratio::one(), Length{}});
    const Length tracking = style_get<Length>(styles, TextElem::kElement, kTextTrackingField, Length{});
    const double size_raw = size.to_raw();
    const double space_extra = finite_or_zero((spacing.abs.abs.to_raw() + spacing.abs.em.get() * size_raw) / size_raw);
    const double ratio = spacing.rel.get();
    const double track = finite_or_zero((tracking.abs.to_raw() + tracking.em.get() * size_raw) / size_raw);
    const bool plain_spacing = ratio == 1.0 && space_extra == 0.0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        ShapedGlyph& g = glyphs[i];
        if (g.c == U'\u00A0') {
            const Font font = shaped_glyph_font(g);
            const std::optional<uint32_t> space = font.glyph(U' ');
            const std::optional<uint32_t> nbsp = font.glyph(U'\u00A0');
            if (space && nbsp) {
                const std::optional<int32_t> a = glyph_advance_units(font, *space);
                const std::optional<int32_t> b = glyph_advance_units(font, *nbsp);
                if (a && b) g.x_advance = Em::of(g.x_advance.get() - shaped_nan_to_zero((*b - *a) / font.units_per_em()));
            }
        }
        if (!plain_spacing && (g.c == U' ' || g.c == U'\u00A0' || g.c == U'\u3000'))
            g.x_advance = Em::of(finite_or_zero(ratio * g.x_advance.get() + space_extra));
        if (track != 0.0 && i + 1 < glyphs.size() && glyphs[i + 1].range_start != g.range_start)
            g.x_advance = Em::of(g.x_advance.get() + track);
    }
}

// ----------------------------------------------------------- adjustability

void apply_adjustability(std::vector<ShapedGlyph>& glyphs, const StyleChain& styles, Abs size, CjkPunctStyle style) {
    const ResolvedJustificationLimits limits = par_justification_limits_in(styles);
    const std::size_t n = glyphs.size();
    // Without tracking limits a letter can neither stretch nor shrink: only
    // spaces and CJK marks (all at U+2018 or above, but the middle dot) need
    // the full rules.
    const bool no_tracking = limits.tracking.min.is_zero() && limits.tracking.max.is_zero();
    for (std::size_t i = 0; i < n; ++i) {
        ShapedGlyph& g = glyphs[i];
        if (no_tracking && g.c < U'\u2018' && g.c != U' ' && g.c != U'\u00A0' && g.c != U'\u00B7' &&
            g.x_advance.get() >= 0) {
            g.adjustability = Adjustability{};
            continue;
        }
        const bool cluster_end = i + 1 == n || glyphs[i + 1].range_start != g.range_start;
        g.adjustability = base_adjustability(g, style, limits, size, cluster_end);
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        ShapedGlyph& g = glyphs[i];
        if (!is_cjk_punctuation(g) || style == CjkPunctStyle::Cns) continue;
        ShapedGlyph& next = glyphs[i + 1];
        if (!is_cjk_punctuation(next)) continue;
        const double delta = g.x_advance.get() / 2;
        const double right = g.adjustability.shrinkability[1].get();
        const double next_left = next.adjustability.shrinkability[0].get();
        if (right + next_left < delta) continue;
        const double left = std::min(delta, right);
        g.x_advance = Em::of(g.x_advance.get() - left);
        g.adjustability.shrinkability[1] = Em::of(right - left);
        const double rest = delta - left;
        next.x_advance = Em::of(next.x_advance.get() - rest);
        next.x_offset = Em::of(next.x_offset.get() - rest);
        next.adjustability.shrinkability[0] = Em::of(next_left - rest);
    }
}

// ------------------------------------------------------------ recent runs

// The runs this thread shaped last, for the layouts that shape one text
// again soon after: a table lays every cell out up to three times (its
// column measured, its row measured, the row placed) and a list lays out
// one marker beside every item, each time through a layout memo entry of
// its own, so the same text under the same chain comes back within a few
// runs. A repeat takes the earlier glyphs once the world gives the answers
// the earlier shaping got from it (the font book and every font it read);
// it reads them again, so the caller's recording gets what a fresh shaping
// would have put there. The buffer is then shared, and writers copy it
// first (`copy_glyphs`). The key is everything else the glyphs depend on:
// the text and its offset, direction, language and region, and the whole
// chain (every text setting the shaper reads comes from it).
struct RecentRun {
    Hash128 key;
    Hash128 book;
    FontReads fonts;
    IntrusivePtr<GlyphBuffer> buffer;
};

// Enough for the cells of a row between a cell's measurement and its
// placement; a longer table row only misses more often.
constexpr std::size_t kRecentRuns = 16;

struct RecentRuns {
    std::array<RecentRun, kRecentRuns> runs;
    std::size_t next = 0;
};

thread_local RecentRuns t_recent_runs;
std::atomic<bool> g_recent_runs_on{true};

Hash128 recent_run_key(std::size_t base, std::string_view text, const StyleChain& styles, Dir dir, Lang lang,
                       const std::optional<Region>& region) {
    Sip13Hasher128 h;
    h.write_str(text);
    h.write_u64(base);
    h.write_u8(static_cast<uint8_t>(dir));
    h.write_str(lang.view());
    h.write_bool(region.has_value());
    if (region) h.write_str(region->view());
    style_chain_hash(styles, h);
    return h.finish128();
}

// Whether the world still gives the answers a shaping got from it (the
// font book and every font it read); asking records them, as a fresh
// shaping would.
bool run_answers_hold(Tracked<World> world, Hash128 book, const FontReads& fonts) {
    if (world_book_answer_hash(world_book(world)) != book) return false;
    for (const auto& [index, answer] : fonts)
        if (world_font_answer_hash(world_font(world, index)) != answer) return false;
    return true;
}

IntrusivePtr<GlyphBuffer> recent_run_find(Tracked<World> world, Hash128 key) {
    for (const RecentRun& run : t_recent_runs.runs) {
        if (!run.buffer || run.key != key) continue;
        if (!run_answers_hold(world, run.book, run.fonts)) return {};
        return run.buffer;
    }
    return {};
}

void recent_run_keep(Hash128 key, Hash128 book, const FontReads& fonts, const IntrusivePtr<GlyphBuffer>& buffer) {
    RecentRuns& recent = t_recent_runs;
    RecentRun* slot = nullptr;
    for (RecentRun& run : recent.runs)
        if (run.buffer && run.key == key) slot = &run;
    if (!slot) {
        slot = &recent.runs[recent.next];
        recent.next = (recent.next + 1) % kRecentRuns;
    }
    slot->key = key;
    slot->book = book;
    slot->fonts = fonts;
    slot->buffer = buffer;
}

// Short runs (a table cell's word, a list marker, a label) are kept for the
// whole process as well, in a memo cache: a table measures all its columns
// before it measures its first row, so the second layout of a cell comes
// ten thousand runs after the first, far beyond the recent ones. Long runs
// belong to paragraphs, which their own layout memo keeps. The entry holds
// what the world answered, and a hit is checked against it as a recent run
// is.
constexpr std::size_t kSharedRunBytes = 32;

struct SharedRun final : Counted {
    Hash128 book;
    FontReads fonts;
    IntrusivePtr<GlyphBuffer> buffer;
};

memo::Cache<IntrusivePtr<const SharedRun>>& shared_runs() {
    static auto* cache = new memo::Cache<IntrusivePtr<const SharedRun>>("shape run");
    return *cache;
}

std::size_t shared_run_weight(const IntrusivePtr<const SharedRun>& run) noexcept {
    const GlyphBuffer& b = *run->buffer;
    return sizeof(SharedRun) + sizeof(GlyphBuffer) + b.glyphs.capacity() * sizeof(ShapedGlyph) +
           (b.width_sums.capacity() + b.stretch_sums.capacity() + b.shrink_sums.capacity()) * sizeof(double) +
           (b.justifiable_sums.capacity() + b.cluster_starts.capacity()) * sizeof(uint32_t);
}

CjkPunctStyle punct_style_for(Lang lang, const std::optional<Region>& region) {
    if (lang.view() == "ja") return CjkPunctStyle::Jis;
    if (lang.view() == "zh" && region && (region->view() == "TW" || region->view() == "HK")) return CjkPunctStyle::Cns;
    return CjkPunctStyle::Gb;
}

} // namespace

bool is_justifiable(const ShapedGlyph& g) noexcept {
    const char32_t c = g.c;
    if (c == U' ' || c == U'\u00A0' || c == U'\u3000' || c == U'\u30FC' || c == U'\u30FB' || c == U'\u00B7')
        return true;
    if (g.script == kScriptHan || g.script == kScriptHiragana || g.script == kScriptKatakana) return true;
    if (is_cjk_left_aligned_punctuation(g, CjkPunctStyle::Gb) && g.adjustability.stretchability[1].is_zero())
        return true;
    return is_cjk_right_aligned_punctuation(g) && g.adjustability.stretchability[0].is_zero();
}

ShapePlan shape_plan_memoized(const Font& font, Dir dir, uint32_t script, std::optional<std::string_view> language,
                              std::span<const FeatureSetting> features) {
    static auto* cache = new memo::Cache<ShapePlan>("shape_plan");
    hb_font_t* hb_font = font_face_hb_font(font);
    if (!hb_font) return ShapePlan();
    return memo::memoized_pure(*cache, shape_plan_key(font, dir, script, language, features),
                               [&] { return shape_plan_build(hb_font, dir, script, language, features); });
}

ShapedText shape_range(Engine& engine, std::size_t base, std::string_view text, const StyleChain& styles, Dir dir,
                       Lang lang, std::optional<Region> region) {
    ShapedText out;
    out.base = base;
    out.text = text;
    out.dir = dir;
    out.lang = lang;
    out.region = region;
    out.styles = styles;
    out.variant = resolve_text_props(styles);
    const bool reuse = !text.empty() && memo::enabled() && g_recent_runs_on.load(std::memory_order_relaxed);
    const bool shared = reuse && text.size() <= kSharedRunBytes;
    bool keep = true;
    Hash128 key;
    if (reuse) {
        key = recent_run_key(base, text, styles, dir, lang, region);
        IntrusivePtr<GlyphBuffer> earlier;
        if (shared) {
            // A run the world no longer answers alike is shaped again and not
            // kept: the first entry under the key would still be found.
            const std::optional<IntrusivePtr<const SharedRun>> run = memo::find_pure(shared_runs(), key);
            if (run && run_answers_hold(engine.world, (*run)->book, (*run)->fonts)) earlier = (*run)->buffer;
            else if (run) keep = false;
        } else {
            earlier = recent_run_find(engine.world, key);
        }
        if (earlier) {
            out.buffer = std::move(earlier);
            out.end = static_cast<uint32_t>(out.buffer->glyphs.size());
            return out;
        }
    }
    out.buffer = make_counted<GlyphBuffer>();
    GlyphBuffer& buffer = *out.buffer;
    const Abs size = style_get_text_size(styles);

    Hash128 book_answer;
    FontReads fonts_read;
    if (!text.empty()) {
        const FontBook& book = world_book(engine.world);
        ShapingContext ctx{engine, &book, buffer};
        ctx.size = size;
        ctx.variant = out.variant;
        ctx.features = resolve_text_props_full(styles);
        ctx.variations = text_variations_in(styles);
        ctx.fallback = style_get<bool>(styles, TextElem::kElement, kTextFallbackField, true);
        ctx.dir = dir;
        hb_direction_of(dir);
        ctx.shift = style_get_shift_settings(styles);
        ctx.lang = lang_from_str(styles);
        ctx.hb_lang = hb_language_from_string(ctx.lang.bytes, ctx.lang.len);
        const auto script =
            style_get<Smart<WritingScript>>(styles, TextElem::kElement, kTextScriptField, Smart<WritingScript>::auto_());
        if (script.is_custom()) {
            const std::string_view code = script.get().view();
            ctx.script = hb_script_from_string(code.data(), static_cast<int>(code.size()));
        }
        buffer.glyphs.reserve(text.size());
        shape_segment(ctx, base, text, FamilyCursor{style_get_text_fonts(styles), 0});
        book_answer = world_book_answer_hash(book);
        fonts_read = ctx.fonts_read;
    }

    apply_spacing_and_tracking(buffer.glyphs, styles, size);
    apply_adjustability(buffer.glyphs, styles, size, punct_style_for(lang, region));
    glyph_buffer_seal(buffer);
    if (shared && keep) {
        auto run = make_counted<SharedRun>();
        run->book = book_answer;
        run->fonts = fonts_read;
        run->buffer = out.buffer;
        memo::keep_pure(shared_runs(), key, IntrusivePtr<const SharedRun>(std::move(run)), &shared_run_weight);
    } else if (reuse) {
        recent_run_keep(key, book_answer, fonts_read, out.buffer);
    }
    out.end = static_cast<uint32_t>(buffer.glyphs.size());
    return out;
}

void set_shaping_reuse_for_testing(bool on) { g_recent_runs_on.store(on, std::memory_order_relaxed); }

void hash_feature_settings(Sip13Hasher128& h, std::span<const FeatureSetting> features) {
    h.write_len(features.size());
    for (const FeatureSetting& f : features) {
        h.write_u32(f.tag);
        h.write_u32(f.value);
        h.write_u32(f.start);
        h.write_u32(f.end);
    }
}

} // namespace glyve
