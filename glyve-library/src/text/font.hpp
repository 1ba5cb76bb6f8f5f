#pragma once
// `Font` and `FontBook` as the host hands them out.
//
// A `Font` is one face of shared font data: the bytes, the face index, its
// `FontInfo`, units per em and metrics, read once when it is loaded
// (`font_load`, font.cpp, the only user of HarfBuzz beside the book). The
// parsed face stays behind an opaque pointer, read-only after creation, so
// layout threads share a font freely. Fonts compare (record first) and key
// memoised work by a 128-bit hash of the data's hash and the face index,
// followed for a variable-font instance by its coordinates. A font made from a
// bare hash carries only that identity (frames in tests use it).
//
// The `FontBook` lists the infos in font-index order and maps lower-cased
// family names to the indices of their fonts; its hash covers the infos,
// then the family map.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/math/math_constants.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/small_vec.hpp"

// HarfBuzz's font, named only for the accessor in font_face.hpp.
struct hb_font_t;

namespace glyve {

inline constexpr uint32_t kFontMonospace = 1u << 0;
inline constexpr uint32_t kFontSerif = 1u << 1;
inline constexpr uint32_t kFontMath = 1u << 2;
inline constexpr uint32_t kFontVariable = 1u << 3;

struct FontAxis {
    uint32_t tag = 0; // four letters, big-endian
    float min = 0;
    float max = 0;
    friend bool operator==(const FontAxis&, const FontAxis&) = default;
};

constexpr uint32_t font_tag(const char (&s)[5]) noexcept {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

struct FontInfo {
    std::string family; // as the font spells it
    FontVariant variant;
    uint32_t flags = 0;
    // Run lengths alternating not covered / covered, from code point 0.
    std::vector<uint32_t> coverage;
    std::vector<FontAxis> axes;

    bool covers(char32_t c) const noexcept;
    bool has_axis(uint32_t tag) const noexcept;
    void hash(Sip13Hasher128& h) const;
    friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// Run lengths from sorted, distinct code points.
std::vector<uint32_t> font_coverage_from_sorted(std::span<const char32_t> code_points);

struct FontScriptMetrics {
    double width = 0;
    double height = 0;
    double horizontal_offset = 0;
    double vertical_offset = 0; // positive is up
};

// In em.
struct FontMetrics {
    double ascender = 0;
    double descender = 0;
    double cap_height = 0;
    double x_height = 0;
    double underline_position = 0;
    double underline_thickness = 0;
    double strikethrough_position = 0;
    double strikethrough_thickness = 0;
    double overline_position = 0;
    double overline_thickness = 0;
    std::optional<FontScriptMetrics> subscript;
    std::optional<FontScriptMetrics> superscript;
};

// A glyph's bounding box in font units, y up, as the font's outline gives it.
struct GlyphBox {
    int32_t x_min = 0;
    int32_t y_min = 0;
    int32_t x_max = 0;
    int32_t y_max = 0;
};

struct FontFace; // font.cpp
struct FontMathTable; // font_math.cpp

// One variation coordinate of an instance: an axis tag and its user-space
// value. An instance keeps them sorted by tag, one per tag.
struct VariationCoord {
    uint32_t tag = 0;
    float value = 0;
    friend bool operator==(const VariationCoord&, const VariationCoord&) = default;
};
using VariationCoords = SmallVec<VariationCoord, 4>;

// The counted record behind a `Font`. A variable-font instance
// (text/font/instance.hpp) is a record of its own that keeps its base record
// alive and shares its data, face index and info; it adds the coordinates,
// a face with them applied and the metrics read under them. Shaped glyphs
// hold a bare pointer to it; the glyph buffer keeps the font alive.
struct FontRecord : Counted {
    explicit FontRecord(Hash128 h) noexcept : hash(h) {}
    // Data, index and info are the base's for an instance (see below). The
    // fields start a cache line of their own: every text item made or
    // copied on any layout thread changes the count, and the fields beside
    // it, read by all of them, would move between their caches with it.
    alignas(64) Hash128 hash;
    Bytes data;
    uint32_t index = 0;
    FontInfo info;
    double units_per_em = 0;
    FontMetrics metrics;
    std::shared_ptr<const FontFace> face;
    IntrusivePtr<const FontRecord> base; // set for an instance
    VariationCoords coords;
    mutable std::once_flag math_once;
    mutable FontMathConstants math;
    // The MATH table's glyph records and constructions (font_math.hpp),
    // read on first use.
    mutable std::once_flag math_table_once;
    mutable std::shared_ptr<FontMathTable> math_table;
    // The glyphs the GSUB lookups of `subs` [0] and `sups` [1] take as input,
    // sorted, and whether the table lists the feature at all: filled on
    // first use by shaping's test for the font's own script glyphs.
    mutable std::once_flag script_glyphs_once[2];
    mutable std::vector<uint32_t> script_glyphs[2];
    mutable bool script_feature[2] = {false, false};

    const FontRecord& root() const noexcept { return base ? *base : *this; }
};

class Font {
public:
    explicit Font(Hash128 hash) : record_(make_counted<FontRecord>(hash)) {}
    // Another handle on a record that is alive (counted up).
    static Font from_record(const FontRecord* record) noexcept {
        return Font(IntrusivePtr<FontRecord>::share(const_cast<FontRecord*>(record)));
    }
    // The identity: the data's hash and the face index, followed for an
    // instance by its coordinates.
    Hash128 hash128() const noexcept { return record_->hash; }
    // The same record, else the same identity: same data (by content hash),
    // face index and coordinates.
    friend bool operator==(const Font& a, const Font& b) noexcept {
        return a.record_.get() == b.record_.get() || a.hash128() == b.hash128();
    }
    const FontRecord* record() const noexcept { return record_.get(); }

    const Bytes& data() const noexcept { return record_->root().data; }
    uint32_t index() const noexcept { return record_->root().index; }
    const FontInfo& info() const noexcept { return record_->root().info; }
    double units_per_em() const noexcept { return record_->units_per_em; }
    const FontMetrics& metrics() const noexcept { return record_->metrics; }
    // Empty for a font as the host hands it out.
    std::span<const VariationCoord> coords() const noexcept {
        return {record_->coords.data(), record_->coords.size()};
    }

    // A raw table, a slice of `data()`; empty when absent.
    std::span<const uint8_t> table(uint32_t tag) const;
    // The glyph of a character through the Unicode character maps.
    std::optional<uint32_t> glyph(char32_t c) const;
    // Horizontal advance in font units, none when the font gives none.
    std::optional<int32_t> glyph_advance_units(uint32_t glyph) const;
    // The glyph's outline box in font units; none when it has no outline.
    std::optional<GlyphBox> glyph_box(uint32_t glyph) const;
    // Computed on first use, then shared.
    const FontMathConstants& math_constants() const;

private:
    explicit Font(IntrusivePtr<FontRecord> record) noexcept : record_(std::move(record)) {}
    friend Result<Font, std::string> font_load(Bytes data, uint32_t index);
    friend Font font_instance_make(const Font& base, VariationCoords coords);
    friend hb_font_t* font_face_hb_font(const Font& font) noexcept;
    IntrusivePtr<FontRecord> record_;
};

// One face of the data; an error value when it cannot be parsed or has no
// character map.
Result<Font, std::string> font_load(Bytes data, uint32_t index);
// Every usable face of the data (a collection holds several).
std::vector<Font> font_load_all(const Bytes& data);

// The glyph's advance in font units, with an instance's variation deltas
// applied.
inline std::optional<int32_t> glyph_advance_units(const Font& font, uint32_t glyph) {
    return font.glyph_advance_units(glyph);
}

class FontBook {
public:
    using Families = std::map<std::string, std::vector<uint32_t>, std::less<>>;

    FontBook() = default;
    // Fonts are filed under their lower-cased family and the book's aliases.
    static FontBook from_infos(std::vector<FontInfo> infos);
    static FontBook from_fonts(std::span<const Font> fonts);

    Hash128 hash128() const noexcept { return hash_; }
    const std::vector<FontInfo>& infos() const noexcept { return infos_; }
    const Families& families() const noexcept { return families_; }
    // The indices of a lower-case family name, in the order they were added.
    // Inline: the text setter checks families from the foundations, which
    // do not link the font code.
    const std::vector<uint32_t>* family(std::string_view key) const {
        auto it = families_.find(key);
        return it == families_.end() ? nullptr : &it->second;
    }

private:
    std::vector<FontInfo> infos_;
    Families families_;
    Hash128 hash_;
};

} // namespace glyve
