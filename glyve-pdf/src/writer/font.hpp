#pragma once
// A font program: one face of font data, ready to be drawn with and subset.
//
// `FontProgram::load` reads the face once and keeps what every document
// needs of it: the HarfBuzz face over the caller's bytes (never copied), the
// face prepared for repeated subsetting, an instance at the given variation
// coordinates for advances and drawing, the advance of every glyph, the
// outline kind and the descriptor's metrics. A program is immutable after
// loading, so any number of documents on any number of threads may share it
// (HarfBuzz faces and immutable fonts are safe to read concurrently).
//
// Loading refuses, as an error text: data that is no OpenType font, a face
// index beyond the collection, tables that reach past the data, a face with
// neither outlines nor colour glyphs, and CFF2 outlines, which PDF cannot
// embed portably.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/result.hpp"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace glyve::pdfw {

// The caller's font data, kept alive for as long as a program reads it.
class FontBytes : public Counted {
public:
    virtual ~FontBytes() = default;
    // The same bytes for the object's whole life.
    virtual std::span<const uint8_t> bytes() const = 0;
    // Bytes owned by the object itself.
    static Rc<FontBytes> copy(std::string_view data);
};

// One variation axis setting: a 4-byte tag and its user-space value.
struct Variation {
    uint32_t tag = 0;
    float value = 0;
};

enum class OutlineKind : uint8_t { TrueType, Cff, Cff2, None };

// What the font descriptor says, in font units except the angle (degrees).
struct FontMetrics {
    Rect bbox;
    float ascent = 0;
    float descent = 0;
    float cap_height = 0;
    float italic_angle = 0;
    bool fixed_pitch = false;
    bool serif = false;
    bool italic = false;
};

class FontProgram final : public Counted {
public:
    static Result<Rc<FontProgram>, std::string> load(Rc<FontBytes> data, uint32_t index,
                                                    std::vector<Variation> coords);
    ~FontProgram();
    FontProgram(const FontProgram&) = delete;
    FontProgram& operator=(const FontProgram&) = delete;

    OutlineKind outline() const { return outline_; }
    uint32_t units_per_em() const { return upem_; }
    uint32_t glyph_count() const { return static_cast<uint32_t>(advances_.size()); }
    const FontMetrics& metrics() const { return metrics_; }
    // OS/2 fsType says "Restricted License embedding".
    bool restricted_license() const { return restricted_; }
    const std::string& postscript_name() const { return ps_name_; }
    const std::vector<Variation>& coords() const { return coords_; }
    // In font units, at the program's coordinates; 0 past the glyph count.
    float advance(uint32_t glyph) const { return glyph < advances_.size() ? advances_[glyph] : 0.0f; }
    // The glyph is painted in colour (COLR layers, a PNG bitmap or an SVG
    // document) rather than from its outline alone.
    bool is_color(uint32_t glyph) const;
    // Both answer "has some" once, at load.
    bool has_color() const { return has_color_; }

    hb_face_t* face() const { return face_; }
    hb_face_t* subset_face() const { return subset_face_; }
    // At the program's coordinates, scaled to units per em.
    hb_font_t* font() const { return font_; }

private:
    FontProgram() = default;

    Rc<FontBytes> data_;
    hb_face_t* face_ = nullptr;
    hb_face_t* subset_face_ = nullptr;
    hb_font_t* font_ = nullptr;
    OutlineKind outline_ = OutlineKind::None;
    uint32_t upem_ = 1000;
    FontMetrics metrics_;
    bool restricted_ = false;
    bool has_color_ = false;
    bool has_layers_ = false;
    bool has_png_ = false;
    bool has_svg_ = false;
    std::string ps_name_;
    std::vector<Variation> coords_;
    std::vector<float> advances_;
};

using FontHandle = Rc<FontProgram>;

// One reference to a HarfBuzz blob, for the writer's font files.
class BlobRef {
public:
    explicit BlobRef(hb_blob_t* blob) : blob_(blob) {}
    ~BlobRef();
    BlobRef(const BlobRef&) = delete;
    BlobRef& operator=(const BlobRef&) = delete;
    std::string_view bytes() const;
    std::span<const uint8_t> data() const {
        const std::string_view b = bytes();
        return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
    }

private:
    hb_blob_t* blob_;
};

} // namespace glyve::pdfw
