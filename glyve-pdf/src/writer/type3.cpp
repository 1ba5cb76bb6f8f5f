/*
 * Draws one glyph into its Type 3 procedure's surface by trying its colour sources in turn until
 * one reports success. The layer and bitmap helpers return false only before they touch the
 * surface, so the next source starts with nothing half drawn. Outlines, for colour layers as for
 * the final fallback, are collected by HarfBuzz callbacks into a Path. Bitmaps are decoded here
 * into a raster source that owns its pixels. HarfBuzz works y up and the surface y down, so y is
 * negated wherever coordinates pass between them.
 */
#include "glyve-pdf/src/writer/type3.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <cstdlib>
#include <optional>

#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/surface.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve::pdfw {

namespace {

// --- outlines -------------------------------------------------------------

void type3_move(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float x, float y, void*) {
    // The untyped pointer is the Path that glyph_outline hands to HarfBuzz as draw data.
    static_cast<Path*>(path)->move_to({x, -y});
}
void type3_line(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float x, float y, void*) {
    static_cast<Path*>(path)->line_to({x, -y});
}
void type3_quad(hb_draw_funcs_t*, void* path, hb_draw_state_t* st, float cx, float cy, float x, float y, void*) {
    // The quadratic as the cubic with the same curve.
    const float x0 = st->current_x, y0 = st->current_y;
    // Each cubic control point lies two thirds of the way from an end point to the quadratic's
    // control point. From (0, 0) through (30, 60) to (60, 0) they are (20, 40) and (40, 40),
    // written with y negated.
    static_cast<Path*>(path)->cubic_to({x0 + 2.0f / 3.0f * (cx - x0), -(y0 + 2.0f / 3.0f * (cy - y0))},
                                       {x + 2.0f / 3.0f * (cx - x), -(y + 2.0f / 3.0f * (cy - y))}, {x, -y});
}
void type3_cubic(hb_draw_funcs_t*, void* path, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
                 float y, void*) {
    static_cast<Path*>(path)->cubic_to({c1x, -c1y}, {c2x, -c2y}, {x, -y});
}
void type3_close(hb_draw_funcs_t*, void* path, hb_draw_state_t*, void*) { static_cast<Path*>(path)->close(); }

// Built on first use and kept for the life of the process. The table holds no per-glyph state,
// since the target path travels as draw data, so all outlines can share it.
hb_draw_funcs_t* type3_draw_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, type3_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, type3_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, type3_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, type3_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, type3_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// --- PNG bitmaps ------------------------------------------------------------

// A colour glyph's PNG, decoded once into 8-bit channels. Interlaced images
// and images beyond 4096 pixels a side are refused (the glyph falls back to
// its outline).
class Type3Png final : public RasterSource {
public:
    static Rc<Type3Png> decode(std::string_view png);

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    RasterColor color() const override { return gray_ ? RasterColor::Gray : RasterColor::Rgb; }
    std::span<const uint8_t> color_channel() override { return color_; }
    std::optional<std::span<const uint8_t>> alpha_channel() override {
        if (alpha_.empty()) return std::nullopt;
        return std::span<const uint8_t>(alpha_);
    }
    // The decoder reads no colour profile chunk, so there is none to report.
    std::optional<IccProfile> icc() const override { return std::nullopt; }
    Hash128 hash() const override { return hash_; }

private:
    uint32_t width_ = 0, height_ = 0;
    bool gray_ = false;
    // Row by row without padding: one byte a pixel in color_ for gray, three for RGB, and one in
    // alpha_. An empty alpha_ means fully opaque.
    std::vector<uint8_t> color_, alpha_;
    Hash128 hash_;
};

uint32_t type3_be32(std::string_view d, std::size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint8_t(d[at + 3]);
}

// Returns an empty handle for data it cannot use, which type3_png passes on as false. It walks the
// chunks, inflates the joined image data, undoes the row filters, then widens or narrows the
// samples to 8 bits.
Rc<Type3Png> Type3Png::decode(std::string_view png) {
    if (png.size() < 8 || png.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return {};
    uint32_t w = 0, h = 0, depth = 0, type = 0;
    std::string idat;
    // Views into the input, used only during decoding; the finished image keeps no pointer into
    // it.
    std::string_view palette, trns;
    bool header = false;
    // A chunk takes 12 bytes besides its data: length, kind and checksum. The loop condition also
    // keeps the subtraction in the length check from wrapping below zero.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t len = type3_be32(png, at);
        if (len > png.size() - at - 12) return {};
        const std::string_view kind = png.substr(at + 4, 4), data = png.substr(at + 8, len);
        if (kind == "IHDR" && len >= 13) {
            w = type3_be32(data, 0), h = type3_be32(data, 4);
            depth = uint8_t(data[8]), type = uint8_t(data[9]);
            // Compression method, filter method and interlacing; only 0 is accepted for each.
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) return {};
            header = true;
        } else if (kind == "PLTE") {
            palette = data;
        } else if (kind == "tRNS") {
            trns = data;
        } else if (kind == "IDAT") {
            // The image data is one zlib stream that may be split over several chunks, so the
            // pieces are joined before inflating.
            idat.append(data);
        } else if (kind == "IEND") {
            break;
        }
        at += 12 + std::size_t(len);
    }
    // Checked before any buffer is sized from these dimensions.
    if (!header || w == 0 || h == 0 || w > 4096 || h > 4096) return {};
    const uint32_t channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
    const bool depth_ok = depth == 8 || depth == 16 || ((type == 0 || type == 3) && (depth == 1 || depth == 2 || depth == 4));
    if (channels == 0 || !depth_ok || (type == 3 && palette.size() < 3)) return {};
    // Rows are padded to whole bytes: five 2-bit pixels are 10 bits and take 2 bytes.
    const std::size_t row = (std::size_t(w) * channels * depth + 7) / 8;
    // Distance in bytes to the matching byte of the pixel on the left, which the filters refer to.
    // It is 8 for 16-bit RGBA and at least 1 when several pixels share a byte.
    const std::size_t bpp = std::max<std::size_t>(1, channels * depth / 8);
    auto raw = zlib_decompress(idat, h * (row + 1));
    if (!raw) return {};
    std::vector<uint8_t> pix(row * h);
    // Zeros stand in for the row above the first one, as the filters require.
    std::vector<uint8_t> prev(row, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // Each inflated row is led by one byte that names its filter, hence the stride of row + 1.
        const uint8_t filter = uint8_t((*raw)[y * (row + 1)]);
        const auto* in = reinterpret_cast<const uint8_t*>(raw->data() + y * (row + 1) + 1);
        uint8_t* cur = pix.data() + y * row;
        for (std::size_t i = 0; i < row; ++i) {
            // Left, above and above left, all taken from bytes already unfiltered; those left of
            // the first pixel count as 0.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int v = in[i];
            switch (filter) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Takes the neighbour closest to a + b - c, and on a tie prefers left, then above.
                // For a = 10, b = 20, c = 15 the estimate is 15, so c wins.
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return {};
            }
            // The sum wraps modulo 256, as PNG filtering is defined: 200 + 100 is stored as 44.
            cur[i] = uint8_t(v);
        }
        std::copy(cur, cur + row, prev.begin());
    }
    auto out = make_counted<Type3Png>();
    out->width_ = w, out->height_ = h;
    // Palette images are expanded to RGB.
    out->gray_ = type == 0 || type == 4;
    const std::size_t n = std::size_t(w) * h;
    out->color_.resize(n * (out->gray_ ? 1 : 3));
    out->alpha_.assign(n, 255);
    auto sample = [&](const uint8_t* r, std::size_t x, uint32_t k) -> uint8_t {
        // PNG stores the high byte first, so 0xABCD becomes 0xAB.
        if (depth == 16) return r[(x * channels + k) * 2];
        if (depth == 8) return r[x * channels + k];
        const std::size_t bit = x * depth;
        // Small samples are packed from the high bits down. At depth 2, pixel 1 of byte 0x20 is
        // shifted right by 4 and gives 2: palette index 2, or gray 2 * 255 / 3 = 170.
        const uint32_t v = (r[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        return type == 3 ? uint8_t(v) : uint8_t(v * 255 / ((1u << depth) - 1));
    };
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* r = pix.data() + y * row;
        for (uint32_t x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (type == 3) {
                const uint32_t idx = sample(r, x, 0);
                // An index past the palette's end leaves the pixel black.
                if (idx * 3 + 2 < palette.size()) {
                    for (int k = 0; k < 3; ++k) out->color_[i * 3 + k] = uint8_t(palette[idx * 3 + k]);
                }
                // The transparency table may be shorter than the palette; later entries stay
                // opaque.
                if (idx < trns.size()) out->alpha_[i] = uint8_t(trns[idx]);
            } else if (out->gray_) {
                out->color_[i] = sample(r, x, 0);
                if (type == 4) out->alpha_[i] = sample(r, x, 1);
            } else {
                for (uint32_t k = 0; k < 3; ++k) out->color_[i * 3 + k] = sample(r, x, k);
                if (type == 6) out->alpha_[i] = sample(r, x, 3);
            }
        }
    }
    // A fully opaque image drops its alpha, so alpha_channel reports none.
    if (std::all_of(out->alpha_.begin(), out->alpha_.end(), [](uint8_t a) { return a == 255; })) out->alpha_.clear();
    Sip13Hasher128 hh;
    // Hashes the undecoded file, so identical bitmaps give the same hash.
    hh.write_str(png);
    out->hash_ = hh.finish128();
    return out;
}

bool type3_layers(const FontProgram& program, uint16_t glyph, Surface& proc) {
    hb_face_t* face = program.face();
    // Without a buffer the call only returns the number of layers; the second call fills the
    // array, with got as its capacity going in and the count written coming out.
    const unsigned count = hb_ot_color_glyph_get_layers(face, glyph, 0, nullptr, nullptr);
    if (count == 0) return false;
    std::vector<hb_ot_color_layer_t> layers(count);
    unsigned got = count;
    hb_ot_color_glyph_get_layers(face, glyph, 0, &got, layers.data());
    // A face without a palette gives 0 colours, and then every layer below takes the text's fill.
    unsigned colors = hb_ot_color_palette_get_colors(face, 0, 0, nullptr, nullptr);
    std::vector<hb_color_t> palette(colors);
    hb_ot_color_palette_get_colors(face, 0, 0, &colors, palette.data());
    for (unsigned i = 0; i < got; ++i) {
        // Layers come bottom first, so this order must be kept for later ones to cover earlier
        // ones.
        const Path path = glyph_outline(program, static_cast<uint16_t>(layers[i].glyph));
        if (path.is_empty()) continue;
        if (layers[i].color_index == 0xFFFF || layers[i].color_index >= colors) {
            proc.fill_inherited(path);
            continue;
        }
        // Saved and restored, so that a later foreground layer still
        // inherits the text's colour.
        const hb_color_t c = palette[layers[i].color_index];
        proc.push_transform(Transform{});
        proc.set_fill(Fill{Paint(Color(Rgb{hb_color_get_red(c), hb_color_get_green(c), hb_color_get_blue(c)})),
                           byte_unit(hb_color_get_alpha(c)), FillRule::NonZero});
        proc.draw_path(path);
        proc.pop();
    }
    return true;
}

bool type3_png(const FontProgram& program, uint16_t glyph, Surface& proc) {
    BlobRef blob(hb_ot_color_glyph_reference_png(program.font(), glyph));
    if (blob.bytes().empty()) return false;
    hb_glyph_extents_t ext{};
    if (!hb_font_get_glyph_extents(program.font(), glyph, &ext) || ext.width == 0 || ext.height == 0) return false;
    Rc<Type3Png> png = Type3Png::decode(blob.bytes());
    if (!png) return false;
    // Extents are y up from the baseline: the box's top is the y bearing.
    proc.push_transform(Transform::translate(float(ext.x_bearing), -float(ext.y_bearing)));
    // HarfBuzz gives a height that is negative downwards. A y bearing of 800 and a height of -1000
    // put the top at -800 and make the image 1000 high, ending 200 below the baseline.
    proc.draw_image(ImageData::raster(std::move(png), true), float(ext.width), float(-ext.height));
    proc.pop();
    return true;
}

} // namespace

// A glyph without contours gives an empty path, which the callers here test for before filling.
Path glyph_outline(const FontProgram& program, uint16_t glyph) {
    Path path;
    hb_font_get_glyph_shape(program.font(), glyph, type3_draw_funcs(), &path);
    return path;
}

void draw_type3_glyph(const FontProgram& program, uint16_t glyph, Surface& proc, const SvgGlyphDrawer* svg) {
    // The drawer may be absent either as a null pointer or as an empty function.
    if (svg && *svg) {
        BlobRef doc(hb_ot_color_glyph_reference_svg(program.face(), glyph));
        if (!doc.bytes().empty() && (*svg)(doc.bytes(), glyph, proc)) return;
    }
    if (type3_layers(program, glyph, proc)) return;
    if (type3_png(program, glyph, proc)) return;
    const Path outline = glyph_outline(program, glyph);
    // Sets no colour, so the outline takes the text's fill. With no outline either, nothing is
    // drawn.
    if (!outline.is_empty()) proc.fill_inherited(outline);
}

} // namespace glyve::pdfw
