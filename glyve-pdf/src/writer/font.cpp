/*
 * Builds a `FontProgram` from raw font bytes and answers later which glyphs are in colour. `load`
 * wraps the bytes in a HarfBuzz blob, checks the table directory, and then fills the program step
 * by step: outline kind, colour flags, advances, metrics, name and subsetting face. Metrics come
 * partly from HarfBuzz and partly from fixed offsets in the head, post and OS/2 tables, where the
 * big-endian readers return 0 past the end. An error return part way through is cleaned up by the
 * destructors of the program and of `BlobRef`.
 */
#include "glyve-pdf/src/writer/font.hpp"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace glyve::pdfw {

namespace {

// Copies the data into its own string, so the caller's buffer may go away once `FontBytes::copy`
// returns.
class OwnedFontBytes final : public FontBytes {
public:
    explicit OwnedFontBytes(std::string_view data) : data_(data) {}
    std::span<const uint8_t> bytes() const override {
        return {reinterpret_cast<const uint8_t*>(data_.data()), data_.size()};
    }

private:
    std::string data_;
};

// Reads past the end give 0 instead of failing. A font without a post table therefore gets an
// italic angle of 0 and is not fixed pitch.
uint32_t font_be32(std::span<const uint8_t> d, std::size_t at) {
    if (at + 4 > d.size()) return 0;
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

uint16_t font_be16(std::span<const uint8_t> d, std::size_t at) {
    if (at + 2 > d.size()) return 0;
    return static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}

// HarfBuzz reads a table that reaches past the data as empty; a truncated
// file is refused here instead, from the face's table directory.
bool font_directory_fits(std::span<const uint8_t> d, uint32_t index) {
    std::size_t dir = 0;
    if (font_be32(d, 0) == 0x74746366) {  // 'ttcf'
        if (index >= font_be32(d, 8)) return false;
        // The collection header is 12 bytes, followed by one 4-byte offset per face: face 2 has
        // its offset at byte 20.
        dir = font_be32(d, 12 + 4 * std::size_t(index));
    }
    if (dir + 12 > d.size()) return false;
    const uint16_t tables = font_be16(d, dir + 4);
    if (dir + 12 + 16 * std::size_t(tables) > d.size()) return false;
    for (uint16_t i = 0; i < tables; ++i) {
        const std::size_t rec = dir + 12 + 16 * std::size_t(i);
        // 64-bit values keep the sum below from wrapping. Offsets count from the start of the
        // data, also inside a collection, so they are compared with the whole size.
        const uint64_t offset = font_be32(d, rec + 8), length = font_be32(d, rec + 12);
        if (offset + length > d.size()) return false;
    }
    return true;
}

// HarfBuzz returns an empty blob for a missing table, so a table that is present but empty counts
// as missing too.
bool font_has_table(hb_face_t* face, const char* tag) {
    BlobRef t(hb_face_reference_table(face, hb_tag_from_string(tag, 4)));
    return !t.data().empty();
}

} // namespace

BlobRef::~BlobRef() { hb_blob_destroy(blob_); }

// The view is valid only while the blob is referenced, so callers keep the `BlobRef` in a named
// variable as long as they read from it.
std::string_view BlobRef::bytes() const {
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob_, &len);
    return {data, len};
}

Rc<FontBytes> FontBytes::copy(std::string_view data) { return make_counted<OwnedFontBytes>(data); }

// Also runs for programs that `load` gave up on, where some pointers are still null; HarfBuzz's
// destroy functions accept null.
FontProgram::~FontProgram() {
    hb_font_destroy(font_);
    hb_face_destroy(subset_face_);
    hb_face_destroy(face_);
}

Result<Rc<FontProgram>, std::string> FontProgram::load(Rc<FontBytes> data, uint32_t index,
                                                       std::vector<Variation> coords) {
    const std::span<const uint8_t> bytes = data->bytes();
    // Keeps the size well inside the unsigned length that HarfBuzz takes, so the cast below loses
    // nothing.
    if (bytes.size() > UINT32_MAX / 2) return err(std::string("the font data is too large"));
    // The blob keeps the bytes' owner alive for as long as HarfBuzz holds it.
    data->retain();
    hb_blob_t* raw = hb_blob_create_or_fail(
        reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
        data.get(), [](void* owner) {
            // Balances the `retain` above. A true result from `release` means this callback has to
            // delete the object.
            if (static_cast<FontBytes*>(owner)->release()) delete static_cast<FontBytes*>(owner);
        });
    // On failure HarfBuzz has called the release already.
    if (!raw) return err(std::string("the font data could not be read"));
    // Drops this function's own reference on every return path; the face created below holds
    // another one.
    BlobRef blob(raw);
    const unsigned faces = hb_face_count(raw);
    if (faces == 0) return err(std::string("the data is not an OpenType font"));
    if (index >= faces)
        return err("face index " + std::to_string(index) + " is beyond the " + std::to_string(faces) +
                   (faces == 1 ? " face" : " faces") + " of the font data");
    if (!font_directory_fits(bytes, index)) return err(std::string("the font data is truncated"));

    auto p = Rc<FontProgram>::adopt(new FontProgram());
    p->data_ = std::move(data);
    p->coords_ = std::move(coords);
    p->face_ = hb_face_create(raw, index);
    hb_face_make_immutable(p->face_);
    hb_face_t* face = p->face_;
    const unsigned glyphs = hb_face_get_glyph_count(face);
    if (glyphs == 0 || !font_has_table(face, "head")) return err(std::string("the font has no glyphs"));
    // Tested before the outline kind is chosen, so a font with CFF2 is refused even if it also has
    // glyf outlines.
    if (font_has_table(face, "CFF2")) return err(std::string("CFF2 outlines are not supported"));
    // TrueType needs both tables and wins over CFF when a font has both. With neither, the kind
    // stays `None` and only colour glyphs can save the font.
    if (font_has_table(face, "glyf") && font_has_table(face, "loca")) p->outline_ = OutlineKind::TrueType;
    else if (font_has_table(face, "CFF ")) p->outline_ = OutlineKind::Cff;
    p->has_layers_ = hb_ot_color_has_layers(face);
    p->has_png_ = hb_ot_color_has_png(face);
    p->has_svg_ = hb_ot_color_has_svg(face);
    p->has_color_ = p->has_layers_ || p->has_png_ || p->has_svg_;
    if (p->outline_ == OutlineKind::None && !p->has_color_)
        return err(std::string("the font has no outlines and no colour glyphs"));
    p->upem_ = std::max(16u, hb_face_get_upem(face));

    p->font_ = hb_font_create(face);
    // With the scale equal to units per em, HarfBuzz positions come out in font units: an advance
    // of 500 reads as 500.
    hb_font_set_scale(p->font_, int(p->upem_), int(p->upem_));
    if (!p->coords_.empty()) {
        std::vector<hb_variation_t> vars;
        for (const Variation& v : p->coords_) vars.push_back({v.tag, v.value});
        // Has to come before the font is made immutable, since HarfBuzz ignores changes after
        // that, and before the advances are read, since they depend on the coordinates.
        hb_font_set_variations(p->font_, vars.data(), static_cast<unsigned>(vars.size()));
    }
    hb_font_make_immutable(p->font_);
    p->advances_.resize(glyphs);
    {
        std::vector<hb_codepoint_t> ids(glyphs);
        std::vector<hb_position_t> adv(glyphs);
        for (unsigned g = 0; g < glyphs; ++g) ids[g] = g;
        hb_font_get_glyph_h_advances(p->font_, glyphs, ids.data(), sizeof(hb_codepoint_t), adv.data(),
                                     sizeof(hb_position_t));
        for (unsigned g = 0; g < glyphs; ++g) p->advances_[g] = float(adv[g]);
    }

    BlobRef head(hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd')));
    const auto h = head.data();
    // The cast to `int16_t` restores the sign: 0xFF38 becomes -200.
    auto s16 = [](std::span<const uint8_t> d, std::size_t at) { return float(int16_t(font_be16(d, at))); };
    FontMetrics& m = p->metrics_;
    m.bbox = {s16(h, 36), s16(h, 38), s16(h, 40), s16(h, 42)};
    const uint16_t mac_style = font_be16(h, 44);
    BlobRef post(hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't')));
    const auto pt = post.data();
    // A signed 16.16 fixed-point number: 0xFFF40000 gives -12 degrees.
    m.italic_angle = float(int32_t(font_be32(pt, 4))) / 65536.0f;
    m.fixed_pitch = font_be32(pt, 12) != 0;
    BlobRef os2(hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2')));
    const auto o = os2.data();
    // Restricted only if that is the sole permission bit set: 0x0002 counts, while 0x0006 also
    // allows another use and does not.
    p->restricted_ = (font_be16(o, 8) & 0x000F) == 0x0002;
    // The high byte is the family class. Classes 1 to 5 and 7 are the serif ones; 0x0802 has class
    // 8 and is sans serif, and a missing table gives 0, also not serif.
    const int family_class = int16_t(font_be16(o, 30)) >> 8;
    m.serif = (family_class >= 1 && family_class <= 5) || family_class == 7;
    // Any one sign is enough: the head style bit, the OS/2 selection bit or a slanted angle.
    m.italic = (mac_style & 2) != 0 || (font_be16(o, 62) & 1) != 0 || m.italic_angle != 0;
    hb_position_t pos = 0;
    // Ascent and descent fall back to the top and bottom of the font's bounding box.
    m.ascent = hb_ot_metrics_get_position(p->font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &pos) ? float(pos)
                                                                                                : m.bbox.y1;
    m.descent = hb_ot_metrics_get_position(p->font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &pos) ? float(pos)
                                                                                                  : m.bbox.y0;
    // A missing, zero or negative cap height becomes 0.7 em, which is 700 at 1000 units per em.
    m.cap_height = hb_ot_metrics_get_position(p->font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &pos) && pos > 0
                       ? float(pos)
                       : 0.7f * float(p->upem_);

    char name[256];
    // `len` goes in as the buffer size and comes back as the length written, so a longer name is
    // cut to fit. Without a name the string stays empty.
    unsigned len = sizeof name;
    if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, name) > 0)
        p->ps_name_.assign(name, len);

    // Subsetting the same face again and again gets much cheaper from a face
    // whose tables HarfBuzz has prepared once.
    if (p->outline_ != OutlineKind::None) p->subset_face_ = hb_subset_preprocess(face);
    return p;
}

// The flags from loading skip lookups for formats the font does not have. PNG images are asked of
// the sized font, layers and SVG documents of the face.
bool FontProgram::is_color(uint32_t glyph) const {
    if (!has_color_) return false;
    if (has_layers_ && hb_ot_color_glyph_get_layers(face_, glyph, 0, nullptr, nullptr) > 0) return true;
    if (has_svg_) {
        BlobRef svg(hb_ot_color_glyph_reference_svg(face_, glyph));
        if (!svg.bytes().empty()) return true;
    }
    if (has_png_) {
        BlobRef png(hb_ot_color_glyph_reference_png(font_, glyph));
        if (!png.bytes().empty()) return true;
    }
    return false;
}

} // namespace glyve::pdfw
