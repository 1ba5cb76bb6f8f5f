/*
 * Loads font bytes through HarfBuzz into shared records and answers questions about them: tables,
 * glyph ids, advances, boxes and math constants. `font_load` does the checking and builds a record
 * from the face, its info and its metrics; `font_load_all` and `font_load_files` loop over it and
 * leave out what fails. HarfBuzz borrows the bytes instead of copying them, so a record keeps the
 * data next to the face. The font's scale equals its units per em, so HarfBuzz positions arrive in
 * font units and become em fractions after one division.
 */
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font_bytes.hpp"
#include "glyve-library/src/text/font_face.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "glyve-library/src/text/font_names.hpp"
#include "glyve-library/src/text/stored_fonts.hpp"

namespace glyve {

namespace {


std::span<const uint8_t> face_table(const FontFace& face, uint32_t tag) {
    // The blob is a sub-blob of the face's data, which outlives it: the
    // slice stays valid for the face's life.
    hb_blob_t* blob = hb_face_reference_table(face.face, tag);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // Gives back the reference taken above. An absent table and an empty one both come out as an
    // empty span, so callers test only the size.
    hb_blob_destroy(blob);
    if (!data || length == 0) return {};
    return {reinterpret_cast<const uint8_t*>(data), length};
}

// Only `text` is lowered, so `word` must be given in lower case. This is a substring search:
// "Semibold Italic" contains "italic", and so would a longer word around it.
bool contains_word(std::string_view text, std::string_view word) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Stretch in thousandths of the normal width, indexed by the OS/2 width class minus one: class 5
// is 1000, class 2 is 625 for 62.5%.
constexpr uint16_t kWidthStretch[9] = {500, 625, 750, 875, 1000, 1125, 1250, 1500, 2000};

// Gathers what font selection needs. The typographic names are preferred to the older family and
// subfamily names, and a face with neither gets an empty string.
FontInfo read_info(const FontFace& face, std::span<const uint8_t> name) {
    FontInfo info;
    info.family = mac_roman_decode(name, kNameTypographicFamily)
                      .value_or(mac_roman_decode(name, kNameFamily).value_or(std::string()));
    const std::string subfamily = mac_roman_decode(name, kNameTypographicSubfamily)
                                      .value_or(mac_roman_decode(name, kNameSubfamily).value_or(std::string()));

    const std::span<const uint8_t> os2 = face_table(face, font_tag("OS/2"));
    const std::span<const uint8_t> head = face_table(face, font_tag("head"));
    const std::span<const uint8_t> post = face_table(face, font_tag("post"));
    // These stand when the OS/2 table is missing or too short: regular weight, normal width and no
    // style bits.
    uint16_t weight = 400;
    uint16_t width = 5;
    uint16_t selection = 0;
    // The last field read starts at byte 62 and takes two bytes, so 64 bytes cover every read in
    // this block.
    if (os2.size() >= 64) {
        weight = be16(os2, 4);
        width = be16(os2, 6);
        selection = be16(os2, 62);
        // The class is the high byte and the subclass the low one: 0x0805 gives class 8, outside
        // the range that sets the serif flag.
        const uint8_t family_class = uint8_t(be16(os2, 30) >> 8);
        if (family_class >= 1 && family_class <= 7) info.flags |= kFontSerif;
    }
    const uint16_t mac_style = head.size() >= 46 ? be16(head, 44) : 0;
    // A weight outside the range is pulled to the nearest end, so 950 becomes 900, while a width
    // class outside 1 to 9 falls back to the normal 1000.
    info.variant.weight.value = std::clamp<uint16_t>(weight, 100, 900);
    info.variant.stretch.value = (width >= 1 && width <= 9) ? kWidthStretch[width - 1] : 1000;
    // The DejaVu Oblique faces set the italic bit too, so oblique is asked
    // first; some faces (Libertinus Serif Semibold Italic) set neither bit
    // and only their subfamily name tells.
    if ((selection & (1u << 9)) != 0 || contains_word(subfamily, "oblique")) {
        info.variant.style = FontStyle::Oblique;
    } else if ((selection & 1u) != 0 || (mac_style & 2u) != 0 || contains_word(subfamily, "italic")) {
        info.variant.style = FontStyle::Italic;
    }
    // The fixed pitch field is four bytes at offset 12, and any value but zero means monospaced.
    if (post.size() >= 16 && be32(post, 12) != 0) info.flags |= kFontMonospace;
    if (hb_ot_math_has_data(face.face)) info.flags |= kFontMath;

    unsigned axis_count = hb_ot_var_get_axis_count(face.face);
    if (axis_count > 0) {
        std::vector<hb_ot_var_axis_info_t> axes(axis_count);
        // `axis_count` goes in as the room in `axes` and comes back as the number written, so the
        // loop below must use it and not the vector's size.
        hb_ot_var_get_axis_infos(face.face, 0, &axis_count, axes.data());
        for (unsigned i = 0; i < axis_count; ++i)
            info.axes.push_back(FontAxis{axes[i].tag, axes[i].min_value, axes[i].max_value});
        if (!info.axes.empty()) info.flags |= kFontVariable;
    }

    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(face.face, set);
    std::vector<char32_t> points;
    points.reserve(hb_set_get_population(set));
    // Starting from the invalid value makes `hb_set_next` deliver the smallest member first and
    // then ascend, without repeats, which is the order `font_coverage_from_sorted` depends on.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(set, &c);) points.push_back(c);
    hb_set_destroy(set);
    info.coverage = font_coverage_from_sorted(points);
    return info;
}

// The font's own value, else none (HarfBuzz's synthesised fallbacks are
// not taken: the defaults below are the engine's).
std::optional<double> metric(hb_font_t* font, hb_ot_metrics_tag_t tag, double upem) {
    hb_position_t v = 0;
    if (!hb_ot_metrics_get_position(font, tag, &v)) return std::nullopt;
    return v / upem;
}

} // namespace

// Also runs when `font_load` gives up halfway. The HarfBuzz destroy functions accept null, so
// parts that were never created need no test.
FontFace::~FontFace() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// Reads the line, height and script metrics as fractions of the em. `f` must already be scaled to
// `upem`, or every value would be off by the ratio of the two.
FontMetrics font_face_read_metrics(hb_font_t* f, bool has_os2, double upem) {
    FontMetrics m;
    auto get = [&](hb_ot_metrics_tag_t tag) { return metric(f, tag, upem); };
    m.ascender = get(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER).value_or(0);
    m.descender = get(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER).value_or(0);
    m.cap_height = get(HB_OT_METRICS_TAG_CAP_HEIGHT).value_or(0);
    m.x_height = get(HB_OT_METRICS_TAG_X_HEIGHT).value_or(0);
    // Written as a negation so that zero, negative and NaN values all fall back to the ascender.
    // This must come before the overline below, which builds on the cap height.
    if (!(m.cap_height > 0)) m.cap_height = m.ascender;
    if (!(m.x_height > 0)) m.x_height = m.ascender;
    const auto underline_position = get(HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
    const auto underline_thickness = get(HB_OT_METRICS_TAG_UNDERLINE_SIZE);
    const auto strikethrough_position = get(HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
    const auto strikethrough_thickness = get(HB_OT_METRICS_TAG_STRIKEOUT_SIZE);
    // A line the face leaves out takes both defaults, as one metric.
    const bool underline = underline_position && underline_thickness;
    m.underline_position = underline ? *underline_position : -0.2;
    m.underline_thickness = underline ? *underline_thickness : 0.06;
    const bool strikethrough = strikethrough_position && strikethrough_thickness;
    m.strikethrough_position = strikethrough ? *strikethrough_position : 0.25;
    m.strikethrough_thickness = strikethrough ? *strikethrough_thickness : 0.06;
    // No overline metric is read from the font: a cap height of 0.658 puts the line at 0.758, and
    // its thickness follows the underline's, default included.
    m.overline_position = m.cap_height + 0.1;
    m.overline_thickness = m.underline_thickness;
    if (has_os2) {
        auto script = [&](hb_ot_metrics_tag_t w, hb_ot_metrics_tag_t h, hb_ot_metrics_tag_t x, hb_ot_metrics_tag_t y,
                          bool down) {
            // The subscript offset is stored as a distance downwards, so it is negated to count
            // upwards like the superscript's: 75 units of 1000 become -0.075.
            const double dy = get(y).value_or(0);
            return FontScriptMetrics{get(w).value_or(0), get(h).value_or(0), get(x).value_or(0), down ? -dy : dy};
        };
        m.subscript = script(HB_OT_METRICS_TAG_SUBSCRIPT_EM_X_SIZE, HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_SIZE,
                             HB_OT_METRICS_TAG_SUBSCRIPT_EM_X_OFFSET, HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_OFFSET, true);
        m.superscript = script(HB_OT_METRICS_TAG_SUPERSCRIPT_EM_X_SIZE, HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_SIZE,
                               HB_OT_METRICS_TAG_SUPERSCRIPT_EM_X_OFFSET, HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_OFFSET,
                               false);
    }
    return m;
}

bool font_face_has_table(const FontFace& face, uint32_t tag) { return !face_table(face, tag).empty(); }

// Walks run lengths that alternate between uncovered and covered, beginning with uncovered. With
// runs 65, 3, 29, 1 the letter B (66) passes the first run, which ends at 65, and falls in the
// second, which ends at 68, so it is covered. Anything past the last run is not. The 64-bit sum
// can't wrap.
bool FontInfo::covers(char32_t c) const noexcept {
    uint64_t start = 0;
    bool covered = false;
    for (uint32_t run : coverage) {
        const uint64_t end = start + run;
        if (c < end) return covered;
        start = end;
        covered = !covered;
    }
    return false;
}

bool FontInfo::has_axis(uint32_t tag) const noexcept {
    return std::any_of(axes.begin(), axes.end(), [&](const FontAxis& a) { return a.tag == tag; });
}

void FontInfo::hash(Sip13Hasher128& h) const {
    h.write_str(family);
    h.write_u8(uint8_t(variant.style));
    h.write_u16(variant.weight.value);
    h.write_u16(variant.stretch.value);
    h.write_u32(flags);
    // Writing the count first keeps the coverage runs apart from the axes that follow, as both are
    // fed as 32-bit words.
    h.write_len(coverage.size());
    for (uint32_t run : coverage) h.write_u32(run);
    h.write_len(axes.size());
    for (const FontAxis& a : axes) {
        h.write_u32(a.tag);
        h.write_f32(a.min);
        h.write_f32(a.max);
    }
}

// Packs code points into alternating gap and run lengths, the form `FontInfo::covers` reads. The
// points 65, 66, 67, 97 become 65, 3, 29, 1. Input must strictly ascend, because a repeat would
// make `start - next` wrap. A first point of 0 gives a leading gap of 0, which keeps the
// alternation intact.
std::vector<uint32_t> font_coverage_from_sorted(std::span<const char32_t> points) {
    std::vector<uint32_t> runs;
    uint32_t next = 0; // first code point after the last run
    std::size_t i = 0;
    while (i < points.size()) {
        const uint32_t start = points[i];
        uint32_t end = start + 1;
        ++i;
        while (i < points.size() && points[i] == end) {
            ++end;
            ++i;
        }
        runs.push_back(start - next);
        runs.push_back(end - start);
        next = end;
    }
    return runs;
}

// Builds one face of a font file or collection. Each check runs before the step that relies on it,
// and an early return lets `FontFace` release whatever exists by then.
Result<Font, std::string> font_load(Bytes data, uint32_t index) {
    const std::span<const uint8_t> bytes = data.data();
    // HarfBuzz takes the length as an unsigned int, so a larger size would be cut off by the cast
    // below.
    if (bytes.size() > UINT32_MAX) return err(std::string("font data is too large"));
    auto face = std::make_shared<FontFace>();
    face->blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                        HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!face->blob) return err(std::string("font data could not be read"));
    // The index is checked here because `hb_face_create` reports no error for one that is out of
    // range.
    if (index >= hb_face_count(face->blob)) return err(std::string("font has no face ") + std::to_string(index));
    face->face = hb_face_create(face->blob, index);
    face->glyph_count = hb_face_get_glyph_count(face->face);
    const std::span<const uint8_t> head = face_table(*face, font_tag("head"));
    // Data that isn't a font still yields a face object; it shows itself by having no glyphs or by
    // a `head` table shorter than its full 54 bytes.
    if (face->glyph_count == 0 || head.size() < 54) return err(std::string("font could not be parsed"));
    if (face_table(*face, font_tag("cmap")).empty()) return err(std::string("font has no character map"));
    hb_face_make_immutable(face->face);
    const unsigned upem = hb_face_get_upem(face->face);
    face->font = hb_font_create(face->face);
    // Must precede `hb_font_make_immutable`, since HarfBuzz ignores setters on an immutable font.
    hb_font_set_scale(face->font, int(upem), int(upem));
    hb_font_make_immutable(face->font);

    Sip13Hasher128 h;
    h.write_hash128(data.hash128());
    // The faces of one collection share the same bytes, so the index is needed to give each its
    // own hash.
    h.write_u32(index);
    auto record = make_counted<FontRecord>(h.finish128());
    record->info = read_info(*face, face_table(*face, font_tag("name")));
    // A `cmap` table can be present and still map nothing; such a face could never be chosen for a
    // character.
    if (record->info.coverage.empty()) return err(std::string("font has no character map"));
    record->units_per_em = upem;
    record->metrics = font_face_read_metrics(face->font, font_face_has_table(*face, font_tag("OS/2")), upem);
    // The moves come last because the hash, info and metrics above still use `data` and `face`.
    // From here on the record owns the bytes that the blob points into.
    record->data = std::move(data);
    record->index = index;
    record->face = std::move(face);
    return Font(std::move(record));
}

// Returns one font for each face that loads. Failing faces are skipped, so a position in the
// result need not equal the face's index in the file. Data that is too large gives an empty list.
std::vector<Font> font_load_all(const Bytes& data) {
    std::vector<Font> fonts;
    if (data.size() > UINT32_MAX) return fonts;
    hb_blob_t* blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(data.data().data()),
                                             unsigned(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    // This blob serves only to count the faces; `font_load` makes its own for each one.
    const unsigned count = blob ? hb_face_count(blob) : 0;
    hb_blob_destroy(blob);
    for (unsigned i = 0; i < count; ++i)
        if (auto font = font_load(data, i)) fonts.push_back(std::move(font).value());
    return fonts;
}

std::span<const uint8_t> Font::table(uint32_t tag) const {
    if (!record_->face) return {};
    return face_table(*record_->face, tag);
}

std::optional<uint32_t> Font::glyph(char32_t c) const {
    if (!record_->face) return std::nullopt;
    hb_codepoint_t g = 0;
    // Looks up the plain character mapping, without shaping or substitution. A character the font
    // doesn't map gives none, not glyph 0.
    if (!hb_font_get_nominal_glyph(record_->face->font, c, &g)) return std::nullopt;
    return g;
}

// The advance is in font units thanks to the scale set in `font_load`. The id is checked first so
// that one past the last glyph gives none instead of a made-up width.
std::optional<int32_t> Font::glyph_advance_units(uint32_t glyph) const {
    if (!record_->face || glyph >= record_->face->glyph_count) return std::nullopt;
    return hb_font_get_glyph_h_advance(record_->face->font, glyph);
}

// The pointer is borrowed: the record still owns the font, so callers must keep `font` alive and
// must not destroy the result.
hb_font_t* font_face_hb_font(const Font& font) noexcept {
    return font.record_->face ? font.record_->face->font : nullptr;
}

const FontMathConstants& Font::math_constants() const {
    // The constants are computed on the first request and kept in the record. Threads that ask at
    // the same time wait for that one computation, and copies sharing the record share the result.
    std::call_once(record_->math_once, [&] { record_->math = font_math_constants(*this); });
    return record_->math;
}

} // namespace glyve

namespace glyve {

// Fonts come back in the order of `files`, and within a file in face order. A file that can't be
// opened is skipped silently, so callers who need it must check the count.
std::vector<Font> font_load_files(std::string_view folder, std::span<const std::string_view> files) {
    std::vector<Font> fonts;
    for (std::string_view file : files) {
        std::ifstream in(std::string(folder) + "/" + std::string(file), std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        for (Font& font : font_load_all(Bytes::from_vector(std::move(bytes)))) fonts.push_back(std::move(font));
    }
    return fonts;
}

std::optional<GlyphBox> Font::glyph_box(uint32_t glyph) const {
    if (!record_->face) return std::nullopt;
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(record_->face->font, glyph, &e)) return std::nullopt;
    // A glyph without ink, such as a space, has zero extents and is reported as having no box.
    if (e.width == 0 && e.height == 0) return std::nullopt;
    // HarfBuzz gives the top edge and a height that is negative downwards. A top of 431 with a
    // height of -433 makes the bottom -2.
    return GlyphBox{e.x_bearing, e.y_bearing + e.height, e.x_bearing + e.width, e.y_bearing};
}

} // namespace glyve
