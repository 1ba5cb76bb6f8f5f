/*
 * Shapes a piece of math text into a glyph fragment and measures it. A request goes through a memo
 * cache; on a miss, the styles are resolved, shape_math_text picks the first font that can show
 * the text, and glyph_update_metrics derives size, baseline, italics correction and accent
 * positions from the font. Cached glyphs carry no source position, so callers that know one write
 * it into their own copy. Glyph measures are in em until the metrics step multiplies them by the
 * text size.
 */
#include "glyve-layout/src/math/fragment/glyph.hpp"

#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "glyve-layout/src/inline/coverage.hpp"
#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/text/font_face.hpp"
#include "glyve-library/src/text/font_math.hpp"
#include "glyve-library/src/text/font_select.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/gradient.hpp"
#include "glyve-library/src/visualize/tiling.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// Null selects HarfBuzz. Only the pointer itself is shared between threads, so relaxed ordering is
// enough.
std::atomic<MathShaperFn> g_shaper{nullptr};


// Glyph ranges are 16 bits wide, so the end saturates: a text of 70000 bytes ends at 65535 instead
// of wrapping round to 4464.
uint16_t range_end_of(std::string_view text) noexcept {
    return static_cast<uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
}

// HarfBuzz with the math script, left to right, through the shared plan
// cache.
std::vector<Glyph> shape_with_harfbuzz(const Font& font, std::string_view text, std::span<const FeatureSetting> features,
                                       std::optional<std::string_view> language) {
    std::vector<Glyph> out;
    hb_font_t* hb_font = font_face_hb_font(font);
    // Without a HarfBuzz font the result is empty. An empty result has no notdef glyph, so
    // shape_math_text may accept it, and glyph_fragment_compute then answers with no fragment.
    if (!hb_font) return out;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_MATH);
    hb_buffer_set_language(buf, language ? hb_language_from_string(language->data(), static_cast<int>(language->size()))
                                         : HB_LANGUAGE_INVALID);
    SmallVec<hb_feature_t, 8> hb_features;
    for (const FeatureSetting& f : features) hb_features.push_back(hb_feature_t{f.tag, f.value, f.start, f.end});
    const ShapePlan plan = shape_plan_memoized(font, Dir::Ltr, HB_SCRIPT_MATH, language, features);
    // A shape plan may only be executed on the face it was made for. When there is no plan or its
    // face differs, hb_shape finds a plan itself and gets the same features.
    if (plan.get() && plan.face() == hb_font_get_face(hb_font)) {
        hb_shape_plan_execute(plan.get(), hb_font, buf, hb_features.data(), static_cast<unsigned>(hb_features.size()));
    } else {
        hb_shape(hb_font, buf, hb_features.data(), static_cast<unsigned>(hb_features.size()));
    }
    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    const double upem = font.units_per_em();
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Glyph g;
        // After shaping, HarfBuzz's codepoint field holds the glyph index, no longer a character.
        g.id = static_cast<uint16_t>(infos[i].codepoint);
        // Positions come in font units; dividing by the units per em makes them independent of the
        // text size, so 500 of 1000 becomes 0.5 em.
        g.x_advance = Em::of(math_finite(pos[i].x_advance / upem));
        g.y_advance = Em::of(math_finite(pos[i].y_advance / upem));
        g.x_offset = Em::of(math_finite(pos[i].x_offset / upem));
        g.y_offset = Em::of(math_finite(pos[i].y_offset / upem));
        out.push_back(g);
    }
    // The info and position arrays belong to the buffer, so it is destroyed only after the loop
    // has copied them.
    hb_buffer_destroy(buf);
    return out;
}

std::vector<Glyph> shape_once(const Font& font, const MathShapeRequest& r) {
    const MathShaperFn stub = g_shaper.load(std::memory_order_relaxed);
    std::vector<Glyph> glyphs = stub ? stub(font, r.text, r.features, r.language)
                                     : shape_with_harfbuzz(font, r.text, r.features, r.language);
    const uint16_t end = range_end_of(r.text);
    // Every glyph is mapped to the whole text, whatever cluster it came from. The span stays
    // detached because the result may be cached and reused at another place in the source.
    for (Glyph& g : glyphs) {
        g.range_start = 0;
        g.range_end = end;
        g.span = Span::detached();
        g.span_offset = 0;
    }
    return glyphs;
}

// Whether the restriction finds a match anywhere in the text.
bool covers_text(const Covers& covers, std::string_view text) {
    if (const Regex* re = std::get_if<Regex>(&covers)) return re->search(text).has_value();
    // One covered character is enough, and decode_utf8 moves pos on to the next one. An empty text
    // has no character to match.
    for (std::size_t pos = 0; pos < text.size();)
        if (latin_in_cjk_covers(decode_utf8(text, pos))) return true;
    return false;
}

// The same record is the quick answer. Otherwise two fonts are one instance when data, face index
// and variation coordinates all agree, so two weights of one variable font count as different.
bool same_instance(const Font& a, const Font& b) noexcept {
    if (a.record() == b.record()) return true;
    if (!(a.data() == b.data()) || a.index() != b.index()) return false;
    const auto ca = a.coords();
    const auto cb = b.coords();
    return std::equal(ca.begin(), ca.end(), cb.begin(), cb.end());
}

bool has_notdef(const std::vector<Glyph>& glyphs) noexcept {
    return std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.id == 0; });
}

// Any argument that can change the computed fragment has to be hashed here, or two different
// requests would share one cached result. The text size, fill and language need no entry of their
// own since they are read from the styles.
Hash128 fragment_key(const StyleChain& styles, std::span<const FeatureSetting> features, std::string_view text,
                     MathClass math_class, MathSize math_size) {
    Sip13Hasher128 h;
    style_chain_hash(styles, h);
    hash_feature_settings(h, features);
    h.write_str(text);
    h.write_u8(static_cast<uint8_t>(math_class));
    h.write_u8(static_cast<uint8_t>(math_size));
    return h.finish128();
}

std::optional<GlyphFragment> glyph_fragment_compute(Engine& engine, const StyleChain& styles,
                                                    std::span<const FeatureSetting> features, std::string_view text,
                                                    MathClass math_class, MathSize math_size) {
    const Abs size = resolve_text_size(styles);
    const FontVariations variations = text_variations_in(styles);
    const ShapingLang lang = lang_from_str(styles);
    MathShapeRequest request;
    request.text = text;
    request.families = font_fallback_lazy(styles);
    request.variant = resolve_text_props(styles);
    request.variations = variations;
    request.size = size;
    request.features = features;
    // An empty language leaves the request without one, which reaches HarfBuzz as its invalid
    // language.
    if (lang.len > 0) request.language = lang.view();
    request.fallback = style_get<bool>(styles, TextElem::kElement, kTextFallbackField, true);
    MathShaped shaped = shape_math_text(engine, request);
    // A text that shaping turns into no glyph has no first glyph to measure:
    // it is treated like a text without font.
    if (!shaped.font || shaped.glyphs.empty()) return std::nullopt;

    // The item starts without stroke, language, region and glyphs; the lines below fill them in
    // from the styles and the shaping result.
    GlyphFragment f(TextItem{std::move(*shaped.font), size, math_text_fill(styles), std::nullopt, Lang{}, std::nullopt,
                             Str(text), {}});
    if (std::optional<Stroke> stroke = text_stroke_in(styles)) f.item.stroke = resolve_complete_stroke(*stroke, styles);
    f.item.lang = style_get<Lang>(styles, TextElem::kElement, kTextLangField, Lang{});
    f.item.region = style_get<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField, std::nullopt);
    f.item.glyphs = CowVec<Glyph>(std::span<const Glyph>(shaped.glyphs));
    f.shift = resolve_length(styles, style_get<Length>(styles, TextElem::kElement, kTextBaselineField, Length{}));
    f.align = Abs::zero();
    f.link = link_current_in(styles);
    f.extended_shape = false;
    f.math_size = math_size;
    f.math_class = math_class;
    // The metrics read the item's font, size and glyphs, so they come after all three are set.
    glyph_update_metrics(f);
    return f;
}

} // namespace

Paint math_text_fill(const StyleChain& styles) {
    Paint fill = style_get_fill(styles);
    const Value& v = fill.value();
    // A gradient or tiling is made relative to the parent, so it spans the surrounding container
    // and does not start afresh in each glyph fragment. Other paints pass through unchanged.
    if (v.is(ValueKind::Gradient)) return *Paint::from_value(Value(gradient_relative_to_parent(v.gradient())));
    if (v.is(ValueKind::Tiling)) return *Paint::from_value(Value(tiling_relative_to_parent(v.tiling())));
    return fill;
}


void set_math_shaper_for_testing(MathShaperFn shaper) { g_shaper.store(shaper, std::memory_order_relaxed); }

std::optional<GlyphBox> math_glyph_box(const Font& font, uint16_t glyph) { return font_glyph_box_cached(font, glyph); }

// Tries the families in order and takes the first whose glyphs contain no notdef and whose
// restriction, if it has one, matches the text. Next comes one fallback font from the book, if
// allowed. Failing that, the first font tried supplies notdef glyphs, and only when no font was
// tried at all is the result empty.
MathShaped shape_math_text(Engine& engine, const MathShapeRequest& r) {
    const FontBook& book = world_book(engine.world);
    std::vector<Font> tried;
    auto is_tried = [&](const Font& font) {
        return std::any_of(tried.begin(), tried.end(), [&](const Font& t) { return same_instance(t, font); });
    };
    for (std::size_t i = 0; i < r.families.size(); ++i) {
        const FontFamily& family = r.families[i];
        const std::optional<uint32_t> index = font_book_select_variant(book, family.name, r.variant);
        if (!index) continue;
        std::optional<Font> font = font_instance_at(engine, *index, r.variant, r.variations, r.size);
        if (!font || is_tried(*font)) continue;
        // A font reached through a restricted family is not recorded: a later family without the
        // restriction may still use it for the same text, and it must not become the source of the
        // notdef glyphs.
        if (!family.covers) tried.push_back(*font);
        std::vector<Glyph> glyphs = shape_once(*font, r);
        if (has_notdef(glyphs) || (family.covers && !covers_text(*family.covers, r.text))) continue;
        return MathShaped{std::move(font), std::move(glyphs)};
    }
    if (r.fallback) {
        // The first font tried guides the choice of a similar fallback; without one the search has
        // only the variant and the text to go by.
        const FontInfo* like = tried.empty() ? nullptr : &tried[0].info();
        if (const std::optional<uint32_t> index = font_book_select_fallback(book, like, r.variant, r.text)) {
            std::optional<Font> font = font_instance_at(engine, *index, r.variant, r.variations, r.size);
            if (font && !is_tried(*font)) {
                // Recording the fallback font also makes it the source of the notdef glyphs when
                // no family yielded a font.
                tried.push_back(*font);
                std::vector<Glyph> glyphs = shape_once(*font, r);
                if (!has_notdef(glyphs)) return MathShaped{std::move(font), std::move(glyphs)};
            }
        }
    }
    if (tried.empty()) return MathShaped{};
    // Nothing covers the text: notdef glyphs of the first font tried, one
    // per character.
    MathShaped out;
    out.font = tried[0];
    const std::optional<int32_t> units = glyph_advance_units(tried[0], 0);
    const double advance = units ? math_finite(*units / tried[0].units_per_em()) : 0.0;
    const uint16_t end = range_end_of(r.text);
    // The loop steps by character, not by byte: a two-byte letter followed by a one-byte one gives
    // two glyphs, each with the range 0 to 3.
    for (std::size_t pos = 0; pos < r.text.size();) {
        decode_utf8(r.text, pos);
        Glyph g;
        g.id = 0;
        g.x_advance = Em::of(advance);
        g.range_end = end;
        out.glyphs.push_back(g);
    }
    return out;
}

std::optional<GlyphFragment> glyph_fragment_new(Engine& engine, const StyleChain& styles,
                                                std::span<const FeatureSetting> features, std::string_view text,
                                                MathClass math_class, MathSize math_size) {
    // The cache is allocated once and never freed, so it stays usable during program exit. It
    // stores the optional itself, so a text without a fragment is remembered as well.
    static auto* cache = new memo::Cache<std::optional<GlyphFragment>>("math_glyph_fragment");
    memo::Handles handles;
    handles.world = engine.world;
    handles.sink = engine.sink;
    return memo::memoized(*cache, fragment_key(styles, features, text, math_class, math_size), handles,
                          [&](const memo::Handles& h) {
                              // The computation uses the world and sink that the cache hands it,
                              // not the caller's, and starts from an empty route.
                              Engine tracked{h.world, engine.library, engine.introspector, engine.traced, h.sink,
                                             Route()};
                              return glyph_fragment_compute(tracked, styles, features, text, math_class, math_size);
                          });
}

std::optional<GlyphFragment> glyph_fragment_from_char(Engine& engine, const StyleChain& styles, char32_t c, Span span) {
    char bytes[4];
    const std::size_t len = encode_utf8(c, bytes);
    const FeatureSettings features = resolve_text_props_full(styles);
    std::optional<GlyphFragment> f =
        glyph_fragment_new(engine, styles, std::span<const FeatureSetting>(features.data(), features.size()),
                           std::string_view(bytes, len), math_class(c).value_or(MathClass::Normal),
                           equation_size_in(styles));
    if (f) {
        // make_mut gives this fragment its own glyph storage before writing, so the span does not
        // leak into the cached fragment that other callers receive.
        for (Glyph& g : f->item.glyphs.make_mut()) {
            g.span = span;
            g.span_offset = 0;
        }
    }
    return f;
}

// The width sums the advances of all glyphs, while height, italics correction and accent positions
// come from the first glyph alone. The first advance is enlarged in place, so a second call on the
// same glyphs would add the italics correction again; set fresh advances before calling.
void glyph_update_metrics(GlyphFragment& f) {
    GLV_ASSERT(!f.item.glyphs.empty(), "a glyph fragment always holds a glyph");
    if (f.item.glyphs.empty()) return;
    const Font& font = f.item.font;
    const double s = f.item.size.to_raw();
    const double u = font.units_per_em();
    Glyph& g = f.item.glyphs.mut_at(0);
    double advances = 0;
    for (const Glyph& x : f.item.glyphs) advances += x.x_advance.get();
    // This width is taken before the italics correction is added, since the accent positions below
    // start from the uncorrected width.
    const double w0 = math_finite(s * advances);

    double italics = 0;
    bool extended = false;
    const MathGlyphInfo* info = font_math_glyph_info(font, g.id);
    if (info) {
        extended = info->extended_shape;
        italics = math_finite(info->italics_correction / u);
    }
    // An extended shape keeps its advance and only reports the correction; any other glyph gets it
    // built into its width.
    if (!extended) {
        g.x_advance = Em::of(g.x_advance.get() + italics);
        advances += italics;
    }
    double a = 0;
    double d = 0;
    if (const std::optional<GlyphBox> box = math_glyph_box(font, g.id)) {
        a = math_finite(box->y_max / u);
        // y_min is negative below the baseline, so the sign is turned: -200 of 1000 units is a
        // descent of 0.2 em. A glyph without a box keeps zero height.
        d = math_finite(-box->y_min / u);
    }
    // The font's own top accent position wins. Otherwise, with size 10, advance 0.5 em and italics
    // 0.1 em, w0 is 5, so the top is (5 + 1) / 2 = 3 and the bottom (5 - 1) / 2 = 2, following the
    // slant.
    const double top = info && info->top_accent ? math_finite(s * *info->top_accent / u) : math_finite((w0 + s * italics) / 2);
    const double bottom = math_finite((w0 - s * italics) / 2);
    f.baseline = math_abs(s * a);
    f.size = Size{math_abs(s * advances), math_abs(s * a + s * d)};
    f.italics_correction = math_abs(s * italics);
    f.accent_attach = AccentAttach{Abs::from_raw(top), Abs::from_raw(bottom)};
    f.extended_shape = extended;
}

// Moves the baseline so that the glyph's middle lies on the math axis, and lets align take up the
// difference. Height 8, ascent 6 and axis 2.5 give a baseline of 4 + 2.5 = 6.5 and change align
// from 0 to -0.5, so the sum of the two stays 6.
void center_on_axis(GlyphFragment& f) {
    const double x = math_finite(f.item.font.math_constants().axis_height * f.item.size.to_raw());
    const double h = f.size.height.to_raw();
    // The old ascent has to be read before the baseline is overwritten, because ascent() depends
    // on it.
    double align = f.align.to_raw() + f.ascent().to_raw();
    const double baseline = math_finite((h + 2 * x) / 2);
    f.baseline = Abs::from_raw(baseline);
    align -= baseline;
    f.align = math_abs(align);
}

std::optional<Font> math_font_of_family(Engine& engine, const FontFamily& family, FontVariant variant,
                                        const FontVariations& variations, Abs size) {
    // A restricted family is passed over: this lookup has no text to test the restriction against.
    if (family.covers) return std::nullopt;
    return family_font(engine, family, variant, variations, size);
}

} // namespace glyve
