/*
 * Builds variable-font instances for a requested style, weight, stretch and size. The request is
 * first resolved to a sorted list of axis coordinates, in which explicit variations override the
 * automatic ones, and a HarfBuzz font is then created with those coordinates over the root font's
 * data. Two caches sit in front: one keyed by the request, the other by the root font and the
 * resolved coordinates. Fonts for which no coordinates result are returned unchanged.
 */
#include "glyve-library/src/text/font/instance.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font/variations.hpp"
#include "glyve-library/src/text/font_face.hpp"

namespace glyve {

namespace {

// A bound that is NaN, or a minimum above the maximum, cannot clamp: such an
// axis gets no automatic coordinate.
bool clampable(const FontAxis& axis) noexcept { return axis.min <= axis.max; }

// Adds nothing when the axis is missing or its bounds cannot clamp, so callers may pass lookup
// results unchecked.
void push_clamped(VariationCoords& out, const FontAxis* axis, double value) {
    if (!axis || !clampable(*axis)) return;
    float v = static_cast<float>(value);
    if (!(v >= axis->min)) v = axis->min; // NaN takes the minimum
    if (v > axis->max) v = axis->max;
    out.push_back(VariationCoord{axis->tag, v});
}

// Must cover every input that font_instance_for uses; one left out would let different requests
// share a cached font.
Hash128 request_key(const Font& font, FontVariant variant, const FontVariations& variations, Abs size) {
    Sip13Hasher128 h;
    h.write_hash128(font.hash128());
    h.write_u8(static_cast<uint8_t>(variant.style));
    h.write_u16(variant.weight.value);
    h.write_u16(variant.stretch.value);
    h.write_f64(size.to_raw());
    font_variations_hash(variations, h);
    return h.finish128();
}

// Depends on the order of the coordinates, which font_instance_coords has sorted by tag. It serves
// both as cache key and as the new record's hash.
Hash128 instance_hash(Hash128 base, const VariationCoords& coords) {
    Sip13Hasher128 h;
    h.write_hash128(base);
    h.write_len(coords.size());
    for (const VariationCoord& c : coords) {
        h.write_u32(c.tag);
        h.write_f32(c.value);
    }
    return h.finish128();
}

} // namespace

VariationCoords font_instance_coords(std::span<const FontAxis> axes, FontVariant variant,
                                     const FontVariations& variations, Abs size) {
    const RegisteredAxes found = variation_axes_find(axes);
    VariationCoords coords;
    if (variant.style != FontStyle::Normal) {
        // Italic prefers the ital axis and falls back to slnt; any other slanted style prefers
        // slnt and falls back to ital.
        if (found.ital && (variant.style == FontStyle::Italic || !found.slnt)) {
            push_clamped(coords, found.ital, 1.0);
        } else if (found.slnt) {
            if (found.slnt->min < 0) push_clamped(coords, found.slnt, found.slnt->min);
            else if (found.slnt->max > 0) push_clamped(coords, found.slnt, found.slnt->max);
        }
    }
    // Stretch is stored in tenths of a percent, so 1000 becomes 100 on the axis.
    push_clamped(coords, found.wdth, variant.stretch.value / 10.0);
    push_clamped(coords, found.wght, variant.weight.value);
    push_clamped(coords, found.opsz, size.to_pt());
    // Explicit values are added last and without clamping. The stable sort keeps them behind
    // automatic ones of the same tag, so with an automatic wght of 700 and an explicit 650, 650
    // stays.
    for (const FontVariation& v : variations.items) coords.push_back(VariationCoord{v.tag.be(), v.value});
    std::stable_sort(coords.begin(), coords.end(),
                     [](const VariationCoord& a, const VariationCoord& b) { return a.tag < b.tag; });
    // Of equal tags the last one stays.
    VariationCoords out;
    for (std::size_t i = 0; i < coords.size(); ++i) {
        if (i + 1 < coords.size() && coords[i + 1].tag == coords[i].tag) continue;
        out.push_back(coords[i]);
    }
    return out;
}

Font font_instance_make(const Font& base, VariationCoords coords) {
    // Starts from the root record, so an instance of an instance replaces the earlier coordinates
    // instead of stacking on them.
    const FontRecord& root = base.record()->root();
    if (!root.face || coords.empty()) return base;
    const FontFace& source = *root.face;
    auto face = std::make_shared<FontFace>();
    // Takes its own references to the shared blob and face; the font data is not copied.
    face->blob = hb_blob_reference(source.blob);
    face->face = hb_face_reference(source.face);
    face->glyph_count = source.glyph_count;
    face->font = hb_font_create(face->face);
    const int upem = static_cast<int>(root.units_per_em);
    // With the scale set to the units per em, HarfBuzz reports positions in font units.
    hb_font_set_scale(face->font, upem, upem);
    std::vector<hb_variation_t> settings;
    settings.reserve(coords.size());
    for (const VariationCoord& c : coords) settings.push_back(hb_variation_t{c.tag, c.value});
    // HarfBuzz normalises the values and applies the font's axis mapping.
    hb_font_set_variations(face->font, settings.data(), static_cast<unsigned>(settings.size()));
    // Has to follow the scale and variation calls, since HarfBuzz ignores changes to an immutable
    // font.
    hb_font_make_immutable(face->font);

    auto record = make_counted<FontRecord>(instance_hash(root.hash, coords));
    record->units_per_em = root.units_per_em;
    // Read after the variations are set, so the metrics belong to this instance, and before face
    // is moved away below.
    record->metrics = font_face_read_metrics(face->font, font_face_has_table(*face, font_tag("OS/2")),
                                             root.units_per_em);
    record->face = std::move(face);
    record->base = IntrusivePtr<const FontRecord>::share(&root);
    record->coords = std::move(coords);
    return Font(std::move(record));
}

Font font_instance_for(const Font& font, FontVariant variant, const FontVariations& variations, Abs size) {
    // Heap-allocated and never deleted, so no destructor runs on the caches at exit.
    static auto* requests = new memo::Cache<Font>("font_instance_for");
    static auto* instances = new memo::Cache<Font>("font_instance");
    return memo::memoized_pure(*requests, request_key(font, variant, variations, size), [&] {
        VariationCoords coords = font_instance_coords(font.info().axes, variant, variations, size);
        if (coords.empty()) return font;
        // Computed before the lambda moves coords away. Requests that resolve alike share one
        // font: on an axis ending at 900, weights 900 and 950 both give 900.
        const Hash128 key = instance_hash(font.record()->root().hash, coords);
        return memo::memoized_pure(*instances, key, [&] { return font_instance_make(font, std::move(coords)); });
    });
}

} // namespace glyve
