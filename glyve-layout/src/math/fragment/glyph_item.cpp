/*
 * Turns one glyph item into a fragment at the end of the context's list, in a cached half and a
 * half run on each call. `stretch_glyph_memoized` first settles the style chain and the text,
 * since both go into the cache key. On a miss `glyph_step` shapes the text, asks for a stretch
 * decision and, if the glyph is too small, walks the ladder of `retry_script_forms`. What depends
 * on the item's place, its span and final class, is written afterwards, so equal glyphs elsewhere
 * share one entry. Whatever the cached step reads must be in the key or come through the memo
 * handles.
 */
#include "glyve-layout/src/math/fragment/glyph_item.hpp"

#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/text/font_math.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-notation/src/alphabet.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

constexpr uint32_t kFlac = font_tag("flac");
constexpr uint32_t kSsty = font_tag("ssty");
constexpr uint32_t kDtls = font_tag("dtls");

// The array holds four letters and the closing null, so a literal of another length does not
// compile.
FontTag tag_of(const char (&s)[5]) { return FontTag{{s[0], s[1], s[2], s[3]}}; }

StyleEntry features_entry(const char (&tag)[5]) {
    FontFeatures features;
    features.items.push_back(FontFeature{tag_of(tag), 1});
    return StyleEntry(Property{&TextElem::kElement, kTextFeaturesField, PropertyValue::of(std::move(features)),
                               Span::detached()});
}

// Dotless i and j, each as the plain letter and as the mathematical italic one.
bool is_dotless(char32_t c) noexcept { return c == 0x0131 || c == 0x0237 || c == 0x1D6A4 || c == 0x1D6A5; }

bool has_dotless(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (is_dotless(decode_utf8(text, pos))) return true;
    return false;
}

// The text with every dotless letter as its dotted one, each character in
// the chain's math alphabet.
std::string dotted_styled(std::string_view text, const StyleChain& styles) {
    // Style settings come from the chain, while the letters are first reduced to plain i and j:
    // U+0131 becomes "i" and, in the default italic, U+1D456. The dotless shape is then left to
    // "dtls".
    const std::optional<MathVariant> variant = equation_variant_in(styles);
    const bool bold = equation_bold_in(styles);
    const Smart<bool> italic_setting = equation_italic_in(styles);
    // An automatic setting is passed on as no value, which leaves the slant to `math_variant_of`.
    const std::optional<bool> italic = italic_setting.is_custom() ? std::optional<bool>(italic_setting.get()) : std::nullopt;
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = decode_utf8(text, pos);
        if (c == 0x0131 || c == 0x1D6A4) c = U'i';
        if (c == 0x0237 || c == 0x1D6A5) c = U'j';
        const StyledChars styled = to_math_alphanumeric(c, math_variant_of(c, variant, bold, italic));
        for (uint8_t k = 0; k < styled.len; ++k) {
            char bytes[4];
            out.append(bytes, encode_utf8(styled.cp[k], bytes));
        }
    }
    return out;
}

// Each optional part is preceded by its presence flag, so an absent value and a present zero hash
// differently. A field added to the request that affects the decision must be written here too, or
// requests differing only in it would share a result.
void hash_request(Sip13Hasher128& h, const std::optional<StretchRequest>& r) {
    h.write_bool(r.has_value());
    if (!r) return;
    h.write_bool(r->size_written.has_value());
    if (r->size_written) {
        h.write_f64(r->size_written->rel.get());
        h.write_f64(r->size_written->abs.abs.to_raw());
        h.write_f64(r->size_written->abs.em.get());
    }
    for (const std::optional<Length>* l : {&r->length_a, &r->length_b}) {
        h.write_bool(l->has_value());
        if (*l) {
            h.write_f64((*l)->abs.to_raw());
            h.write_f64((*l)->em.get());
        }
    }
    h.write_f64(r->target_ratio);
    h.write_f64(r->target_abs.to_raw());
    h.write_f64(r->short_fall.get());
    h.write_bool(r->relative);
    h.write_bool(r->scale.has_value());
    if (r->scale) {
        h.write_f64(r->scale->ratio);
        h.write_f64(r->scale->abs.to_raw());
    }
}

GlyphAttempt make_attempt(Engine& engine, const StyleChain& styles, std::span<const FeatureSetting> features,
                          std::string_view text, const GlyphPayload& glyph, MathSize size) {
    // The class given here is the payload's, not the item's; the caller still needs it to decide
    // on centring.
    std::optional<GlyphFragment> g = glyph_fragment_new(engine, styles, features, text, glyph.math_class, size);
    if (!g) return std::nullopt;
    const StretchDecision d = stretch_decision(*g, glyph.horizontal, glyph.vertical);
    return std::make_pair(std::move(*g), d);
}

GlyphAttempt glyph_step(Engine& engine, const StyleChain& styles, std::string_view text, const GlyphPayload& glyph,
                        MathSize size) {
    const FeatureSettings features = resolve_text_props_full(styles);
    const std::span<const FeatureSetting> list(features.data(), features.size());
    GlyphAttempt first = make_attempt(engine, styles, list, text, glyph, size);
    // Only a too small glyph is retried. If no rung of the ladder helps, the first attempt is
    // returned, so the glyph is still set, at its natural size.
    if (!first || first->second.kind != StretchKind::TooSmall) return first;
    GlyphAttempt retry = retry_script_forms(list, [&](std::span<const FeatureSetting> f) {
        return make_attempt(engine, styles, f, text, glyph, size);
    });
    return retry ? std::move(retry) : std::move(first);
}

} // namespace

GlyphAttempt retry_script_forms(std::span<const FeatureSetting> features, const GlyphMaker& make) {
    bool flac = false;
    uint32_t ssty = 0;
    FeatureSettings rest;
    // A tag that occurs twice counts with its last value, and any non-zero "flac" counts as 1.
    for (const FeatureSetting& f : features) {
        if (f.tag == kFlac) flac = f.value != 0;
        else if (f.tag == kSsty) ssty = f.value;
        else rest.push_back(f);
    }
    constexpr std::pair<uint32_t, uint32_t> kLadder[] = {{1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}};
    const uint32_t own_flac = flac ? 1 : 0;
    for (const auto& [f, s] : kLadder) {
        // With "flac" off and "ssty" 1 only (0, 0) is left to try; with both off nothing is, and
        // the result is none without a call to `make`.
        if (f > own_flac || s > ssty || (f == own_flac && s == ssty)) continue;
        FeatureSettings attempt = rest;
        if (f == 1) attempt.push_back(FeatureSetting{kFlac, 1, 0, 0xFFFFFFFFu});
        // Zero is expressed by leaving the feature out, so (0, 0) shapes with `rest` alone.
        if (s != 0) attempt.push_back(FeatureSetting{kSsty, s, 0, 0xFFFFFFFFu});
        GlyphAttempt out = make(std::span<const FeatureSetting>(attempt.data(), attempt.size()));
        if (out && out->second.kind != StretchKind::TooSmall) return out;
    }
    return std::nullopt;
}

void stretch_glyph_memoized(MathContext& ctx, const GlyphPayload& glyph, const StyleChain& styles,
                            const MathComponent& item) {
    Engine& engine = ctx.engine;
    // These live outside the branches because `dtls_chain` may link to the address of
    // `flac_chain`, and `text` may view `rebuilt`, until the cached step has run.
    Styles flac_list;
    StyleChain chain = styles;
    StyleChain flac_chain;
    if (glyph.flattened_accent) {
        flac_list.push_back(features_entry("flac"));
        flac_chain = StyleChain(flac_list, &styles);
        chain = flac_chain;
    }
    std::string_view text = glyph.text.view();
    std::string rebuilt;
    Styles dtls_list;
    StyleChain dtls_chain;
    // The check for an empty font stack must come before `ctx.font()`. If any condition fails, the
    // dotless letter is shaped as written.
    if (!ctx.fonts.empty() && has_dotless(text) && font_gsub_has_feature(ctx.font(), kDtls)) {
        dtls_list.push_back(features_entry("dtls"));
        // Linking to `flac_chain` keeps both features on. The address of `chain` would not do as
        // parent, since the next statement overwrites it.
        dtls_chain = StyleChain(dtls_list, glyph.flattened_accent ? &flac_chain : &styles);
        chain = dtls_chain;
        rebuilt = dotted_styled(text, chain);
        text = rebuilt;
    }

    static auto* cache = new memo::Cache<GlyphAttempt>("math_glyph_item");
    // `flattened_accent` needs no entry of its own, as it acts through the chain's hash. The
    // item's span and class are left out because they are applied after the lookup.
    Sip13Hasher128 key;
    style_chain_hash(chain, key);
    key.write_str(text);
    key.write_u8(static_cast<uint8_t>(glyph.math_class));
    key.write_u8(static_cast<uint8_t>(item.header.size));
    hash_request(key, glyph.horizontal);
    hash_request(key, glyph.vertical);
    memo::Handles handles;
    handles.world = engine.world;
    handles.sink = engine.sink;
    GlyphAttempt step = memo::memoized(*cache, key.finish128(), handles, [&](const memo::Handles& h) {
        Engine tracked{h.world, engine.library, engine.introspector, engine.traced, h.sink, Route()};
        return glyph_step(tracked, chain, text, glyph, item.header.size);
    });
    if (!step) return;
    GlyphFragment& g = step->first;
    const StretchDecision& d = step->second;
    // A cached fragment knows nothing of this item's span, so it is written on hits and misses
    // alike.
    for (Glyph& x : g.item.glyphs.make_mut()) {
        x.span = item.header.span;
        x.span_offset = 0;
    }
    switch (d.kind) {
    case StretchKind::Both: memo::tracked_sink_warn(engine.sink, both_constructions_warning(item.header.span)); break;
    case StretchKind::Stretch: stretch_fragment(g, engine.sink, d.axis, d.target, d.short_fall); break;
    case StretchKind::None:
    case StretchKind::TooSmall: break;
    }
    // The order matters: centring follows stretching, which changes the height, and comes before
    // the class is replaced. A Large sum whose item has no class becomes Normal just below and
    // would otherwise not be centred.
    if (g.math_class == MathClass::Large) center_on_axis(g);
    g.math_class = item.header.math_class == kMathClassNone ? MathClass::Normal
                                                            : static_cast<MathClass>(item.header.math_class);
    ctx.fragments.emplace_back(std::in_place_index<0>, std::move(g));
}

} // namespace glyve
