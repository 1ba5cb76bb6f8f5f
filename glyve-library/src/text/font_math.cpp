/*
 * Answers what math layout asks of a font: italics corrections, accent points, corner kerns,
 * stretched variants and assemblies, glyph boxes and the presence of GSUB features. Two layers of
 * lazy caching hold the answers: `table_of` reads the font-wide facts once per font record, and
 * `glyph_record` fills one record per glyph on first use. HarfBuzz supplies the values, while
 * checks on the raw MATH bytes come first, to tell an absent entry from a zero or made-up one. The
 * returned pointers lead into these caches, which never drop a record, so they hold as long as the
 * font's record does.
 */
#include "glyve-library/src/text/font_math.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <unordered_map>

#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font_bytes.hpp"
#include "glyve-library/src/text/font_face.hpp"

namespace glyve {

// The offsets the raw checks need, found once; 0 is an absent subtable
// (as the table itself writes it).
struct FontMathTable {
    std::span<const uint8_t> math; // the whole MATH table, empty without one
    std::size_t glyph_info = 0;
    std::size_t top_accent = 0;
    std::size_t kern_info = 0;
    std::size_t variants = 0;
    int32_t min_overlap = 0;
    std::vector<uint32_t> gsub_features; // sorted
    bool vertical_metrics = false;

    // The answers for one glyph, computed together. `constructions` is indexed by the value of
    // `MathAxis`, so horizontal must be 0 and vertical 1.
    struct GlyphRecord {
        MathGlyphInfo info;
        std::optional<GlyphBox> box;
        std::array<std::optional<GlyphConstruction>, 2> constructions;
    };
    // Guards `glyphs` alone; the other fields are filled before the table is shared and are read
    // without a lock.
    mutable std::shared_mutex mutex;
    // The records sit behind pointers, so references handed out survive a rehash of the map.
    mutable std::unordered_map<uint16_t, std::unique_ptr<GlyphRecord>> glyphs;
};

namespace {

constexpr uint32_t kMathTag = font_tag("MATH");
constexpr uint32_t kVmtxTag = font_tag("vmtx");

// Subtracts instead of computing `at + len`, which could wrap around. In a table of 10 bytes, 2
// bytes fit at 8 but 4 do not.
bool fits(std::span<const uint8_t> t, std::size_t at, std::size_t len) noexcept {
    return at <= t.size() && len <= t.size() - at;
}

// The subtable at the 16-bit offset stored at `at`, relative to `base`; 0
// when the offset is absent or points outside the table.
std::size_t sub_offset(std::span<const uint8_t> t, std::size_t base, std::size_t at) {
    if (!fits(t, at, 2)) return 0;
    const uint16_t off = be16(t, at);
    // The result counts from the start of the table: base 100 and a stored 20 give 120. Just two
    // bytes at the target are checked, so longer reads need a check of their own.
    if (off == 0 || !fits(t, base + off, 2)) return 0;
    return base + off;
}

// The coverage index of a glyph in the coverage table at `at`.
std::optional<uint16_t> coverage_index(std::span<const uint8_t> t, std::size_t at, uint16_t glyph) {
    if (at == 0 || !fits(t, at, 4)) return std::nullopt;
    const uint16_t format = be16(t, at);
    const uint16_t count = be16(t, at + 2);
    if (format == 1) {
        if (!fits(t, at + 4, std::size_t{count} * 2)) return std::nullopt;
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const uint16_t g = be16(t, at + 4 + mid * 2);
            if (g == glyph) return static_cast<uint16_t>(mid);
            if (g < glyph) lo = mid + 1;
            else hi = mid;
        }
        return std::nullopt;
    }
    // Format 2 holds ranges of start, end and first index: in a range from 40 to 49 whose first
    // index is 5, glyph 43 has index 8.
    if (format == 2) {
        if (!fits(t, at + 4, std::size_t{count} * 6)) return std::nullopt;
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const std::size_t r = at + 4 + mid * 6;
            const uint16_t start = be16(t, r);
            const uint16_t end = be16(t, r + 2);
            if (glyph < start) hi = mid;
            else if (glyph > end) lo = mid + 1;
            else return static_cast<uint16_t>(be16(t, r + 4) + (glyph - start));
        }
    }
    return std::nullopt;
}

std::unique_ptr<FontMathTable> read_table(const Font& font) {
    auto out = std::make_unique<FontMathTable>();
    out->vertical_metrics = !font.table(kVmtxTag).empty();
    hb_font_t* hb = font_face_hb_font(font);
    if (hb) {
        hb_face_t* face = hb_font_get_face(hb);
        // The first call asks just for the number of tags and the second fills the buffer; `count`
        // comes back as the number written, hence the resize.
        unsigned count = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, nullptr, nullptr);
        std::vector<hb_tag_t> tags(count);
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, tags.data());
        tags.resize(count);
        out->gsub_features.assign(tags.begin(), tags.end());
        std::sort(out->gsub_features.begin(), out->gsub_features.end());
        if (hb_ot_math_has_data(face)) out->min_overlap = hb_ot_math_get_min_connector_overlap(hb, HB_DIRECTION_TTB);
    }
    const std::span<const uint8_t> t = font.table(kMathTag);
    // The header is a 4-byte version and three 16-bit offsets, with glyph info at 6 and variants
    // at 8. In a shorter table the offsets stay 0 and the math queries find nothing, while the
    // feature tags and the vertical flag read above still count.
    if (t.size() < 10) return out;
    out->math = t;
    out->glyph_info = sub_offset(t, 0, 6);
    if (out->glyph_info) {
        out->top_accent = sub_offset(t, out->glyph_info, out->glyph_info + 2);
        out->kern_info = sub_offset(t, out->glyph_info, out->glyph_info + 6);
    }
    out->variants = sub_offset(t, 0, 8);
    return out;
}

const FontMathTable& table_of(const Font& font) {
    const FontRecord& record = *font.record();
    // Threads that ask at the same time wait here for the one that reads the table. Afterwards
    // just the glyph map changes, under its own mutex.
    std::call_once(record.math_table_once, [&] { record.math_table = read_table(font); });
    return *record.math_table;
}

std::optional<int32_t> top_accent_of(const FontMathTable& table, hb_font_t* hb, uint16_t glyph) {
    if (!table.top_accent) return std::nullopt;
    const std::span<const uint8_t> t = table.math;
    // HarfBuzz makes up half the advance width for a glyph without an accent point, so coverage
    // decides first whether there is one. An index at or beyond the stored count is treated as not
    // covered.
    const std::optional<uint16_t> index = coverage_index(t, sub_offset(t, table.top_accent, table.top_accent), glyph);
    if (!index || !fits(t, table.top_accent + 2, 2) || *index >= be16(t, table.top_accent + 2)) return std::nullopt;
    if (!hb) return be16s(t, table.top_accent + 4 + std::size_t{*index} * 4);
    return hb_ot_math_get_glyph_top_accent_attachment(hb, glyph);
}

std::optional<MathKernRecord> kerns_of(const FontMathTable& table, hb_font_t* hb, uint16_t glyph) {
    if (!table.kern_info || !hb) return std::nullopt;
    const std::span<const uint8_t> t = table.math;
    const std::size_t base = table.kern_info;
    const std::optional<uint16_t> index = coverage_index(t, sub_offset(t, base, base), glyph);
    if (!index || !fits(t, base + 2, 2) || *index >= be16(t, base + 2)) return std::nullopt;
    const std::size_t record = base + 4 + std::size_t{*index} * 8;
    if (!fits(t, record, 8)) return std::nullopt;
    // The record stores top-right, top-left, bottom-right, bottom-left, as
    // HarfBuzz numbers its kinds.
    constexpr MathCorner kOrder[4] = {MathCorner::TopRight, MathCorner::TopLeft, MathCorner::BottomRight,
                                      MathCorner::BottomLeft};
    MathKernRecord out;
    for (unsigned k = 0; k < 4; ++k) {
        // A zero offset leaves this corner untouched, which is not the same as a kern of 0.
        if (!sub_offset(t, base, record + k * 2)) continue;
        const auto kind = static_cast<hb_ot_math_kern_t>(k);
        unsigned n = hb_ot_math_get_glyph_kernings(hb, glyph, kind, 0, nullptr, nullptr);
        std::vector<hb_ot_math_kern_entry_t> entries(n);
        hb_ot_math_get_glyph_kernings(hb, glyph, kind, 0, &n, entries.data());
        entries.resize(n);
        MathKernTable table_out;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The last value applies above the last height and has none of its own: three entries
            // give two heights and three values.
            if (i + 1 < entries.size()) table_out.heights.push_back(entries[i].max_correction_height);
            table_out.values.push_back(entries[i].kern_value);
        }
        out.corners[static_cast<uint8_t>(kOrder[k])] = std::move(table_out);
    }
    return out;
}

std::optional<GlyphConstruction> construction_of(const FontMathTable& table, hb_font_t* hb, uint16_t glyph,
                                                 MathAxis axis) {
    if (!table.variants || !hb) return std::nullopt;
    const std::span<const uint8_t> t = table.math;
    const std::size_t base = table.variants;
    if (!fits(t, base, 10)) return std::nullopt;
    const bool vertical = axis == MathAxis::Vertical;
    const std::optional<uint16_t> index = coverage_index(t, sub_offset(t, base, base + (vertical ? 2 : 4)), glyph);
    if (!index) return std::nullopt;
    const uint16_t vert_count = be16(t, base + 6);
    const uint16_t count = vertical ? vert_count : be16(t, base + 8);
    if (*index >= count) return std::nullopt;
    // One offset array serves both axes, vertical glyphs first. With 3 vertical glyphs, horizontal
    // index 2 is slot 5 and lies at `base` + 20.
    const std::size_t slot = base + 10 + (std::size_t{vertical ? 0u : vert_count} + *index) * 2;
    const std::size_t construction = sub_offset(t, base, slot);
    if (!construction || !fits(t, construction, 4)) return std::nullopt;

    const hb_direction_t dir = vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR;
    GlyphConstruction out;
    unsigned n = hb_ot_math_get_glyph_variants(hb, glyph, dir, 0, nullptr, nullptr);
    std::vector<hb_ot_math_glyph_variant_t> variants(n);
    hb_ot_math_get_glyph_variants(hb, glyph, dir, 0, &n, variants.data());
    for (unsigned i = 0; i < n; ++i)
        out.variants.push_back(GlyphVariant{static_cast<uint16_t>(variants[i].glyph),
                                            static_cast<uint16_t>(std::clamp<hb_position_t>(variants[i].advance, 0, 0xFFFF))});
    // The construction starts with the offset of its assembly; 0 means that the glyph has no
    // assembly, just variants.
    if (be16(t, construction) != 0) {
        GlyphAssembly assembly;
        hb_position_t italics = 0;
        unsigned m = hb_ot_math_get_glyph_assembly(hb, glyph, dir, 0, nullptr, nullptr, &italics);
        std::vector<hb_ot_math_glyph_part_t> parts(m);
        hb_ot_math_get_glyph_assembly(hb, glyph, dir, 0, &m, parts.data(), &italics);
        assembly.italics_correction = italics;
        // Connector lengths and advances are kept in 16 bits: -3 becomes 0 and 70000 becomes
        // 65535.
        auto u16 = [](hb_position_t v) { return static_cast<uint16_t>(std::clamp<hb_position_t>(v, 0, 0xFFFF)); };
        for (unsigned i = 0; i < m; ++i)
            assembly.parts.push_back(GlyphPart{static_cast<uint16_t>(parts[i].glyph), u16(parts[i].start_connector_length),
                                               u16(parts[i].end_connector_length), u16(parts[i].full_advance),
                                               static_cast<uint16_t>(parts[i].flags)});
        out.assembly = std::move(assembly);
    }
    return out;
}

const FontMathTable::GlyphRecord& glyph_record(const Font& font, const FontMathTable& table, uint16_t glyph) {
    {
        // This lock ends with the block, before the record is computed; taking the exclusive lock
        // below while still holding it would deadlock.
        std::shared_lock lock(table.mutex);
        auto it = table.glyphs.find(glyph);
        if (it != table.glyphs.end()) return *it->second;
    }
    hb_font_t* hb = font_face_hb_font(font);
    auto record = std::make_unique<FontMathTable::GlyphRecord>();
    if (hb) {
        record->info.italics_correction = hb_ot_math_get_glyph_italics_correction(hb, glyph);
        record->info.extended_shape = hb_ot_math_is_glyph_extended_shape(hb_font_get_face(hb), glyph);
    }
    record->box = font.glyph_box(glyph);
    record->info.top_accent = top_accent_of(table, hb, glyph);
    record->info.kerns = kerns_of(table, hb, glyph);
    record->constructions[0] = construction_of(table, hb, glyph, MathAxis::Horizontal);
    record->constructions[1] = construction_of(table, hb, glyph, MathAxis::Vertical);
    std::unique_lock lock(table.mutex);
    // If another thread stored this glyph in the meantime, `emplace` keeps that record and this
    // one is dropped, so callers share one object.
    auto [it, inserted] = table.glyphs.emplace(glyph, std::move(record));
    return *it->second;
}

} // namespace

// Null when the font has no glyph info. A glyph without entries of its own still gets a record,
// with its optional parts empty.
const MathGlyphInfo* font_math_glyph_info(const Font& font, uint16_t glyph) {
    const FontMathTable& table = table_of(font);
    if (!table.glyph_info) return nullptr;
    return &glyph_record(font, table, glyph).info;
}

const GlyphConstruction* font_glyph_construction(const Font& font, uint16_t glyph, MathAxis axis) {
    const FontMathTable& table = table_of(font);
    if (!table.variants) return nullptr;
    const std::optional<GlyphConstruction>& c = glyph_record(font, table, glyph).constructions[static_cast<uint8_t>(axis)];
    return c ? &*c : nullptr;
}

// Needs no MATH data. The first call for a glyph computes its math answers too, as the record is
// filled as a whole.
std::optional<GlyphBox> font_glyph_box_cached(const Font& font, uint16_t glyph) {
    return glyph_record(font, table_of(font), glyph).box;
}

int32_t font_min_connector_overlap(const Font& font) { return table_of(font).min_overlap; }

bool font_gsub_has_feature(const Font& font, uint32_t tag) {
    const std::vector<uint32_t>& tags = table_of(font).gsub_features;
    return std::binary_search(tags.begin(), tags.end(), tag);
}

std::optional<int32_t> font_glyph_v_advance_units(const Font& font, uint32_t glyph) {
    // Without a `vmtx` table HarfBuzz would make up an advance, so the answer is left empty
    // instead.
    if (!table_of(font).vertical_metrics) return std::nullopt;
    hb_font_t* hb = font_face_hb_font(font);
    if (!hb) return std::nullopt;
    // HarfBuzz counts downwards as negative.
    return -hb_font_get_glyph_v_advance(hb, glyph);
}

} // namespace glyve
