#include "glyve-library/src/visualize/image/raster.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve {

namespace raster_detail {

namespace {

std::atomic<std::size_t> g_raster_peak_alloc{0};

// Keeps the payload aligned for any codec structure.
constexpr std::size_t kBudgetHeader = 16;

} // namespace

bool fits_limit(uint64_t a, uint64_t b, uint64_t c, uint64_t d) noexcept {
    unsigned __int128 n = static_cast<unsigned __int128>(a) * b;
    n *= c;
    n *= d;
    return n <= kRasterDecodeLimit;
}

void* budget_alloc(AllocBudget& budget, std::size_t size) noexcept {
    std::size_t seen = g_raster_peak_alloc.load(std::memory_order_relaxed);
    while (size > seen && !g_raster_peak_alloc.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (size > kRasterDecodeLimit || budget.used + size > kRasterDecodeLimit) {
        budget.exceeded = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBudgetHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget.used += size;
    return block + kBudgetHeader;
}

void budget_free(AllocBudget& budget, void* payload) noexcept {
    if (!payload) return;
    unsigned char* block = static_cast<unsigned char*>(payload) - kBudgetHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    budget.used -= std::min(size, budget.used);
    std::free(block);
}

// ---------------------------------------------------------------------------
// Containers

namespace {

uint32_t raster_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t raster_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t raster_le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

constexpr uint8_t kRasterPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kRasterExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

bool raster_starts_with(std::span<const uint8_t> data, std::span<const uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

std::vector<uint8_t> raster_with_exif_header(std::span<const uint8_t> block) {
    if (raster_starts_with(block, kRasterExifHeader)) return {block.begin(), block.end()};
    std::vector<uint8_t> out(std::begin(kRasterExifHeader), std::end(kRasterExifHeader));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Calls `visit(type, body)` for each PNG chunk until it answers false or
// the chunks end; a chunk running past the data ends the walk.
template <class F>
void raster_png_chunks(std::span<const uint8_t> data, F&& visit) {
    if (!raster_starts_with(data, kRasterPngSignature)) return;
    std::size_t at = 8;
    while (data.size() - at >= 12) {
        const uint32_t length = raster_be32(data.data() + at);
        const std::string_view type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
        if (length > data.size() - at - 12) return;
        if (!visit(type, data.subspan(at + 8, length))) return;
        at += 12 + std::size_t{length};
    }
}

std::vector<uint8_t> raster_jpeg_exif(std::span<const uint8_t> data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return {};
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xFF) return {};
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const uint16_t length = raster_be16(data.data() + at + 2);
        if (length < 2 || at + 2 + length > data.size()) return {};
        const std::span<const uint8_t> body = data.subspan(at + 4, length - 2u);
        if (marker == 0xE1 && raster_starts_with(body, kRasterExifHeader)) return {body.begin(), body.end()};
        at += 2 + std::size_t{length};
    }
    return {};
}

std::vector<uint8_t> raster_webp_exif(std::span<const uint8_t> data) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WEBP", 4) != 0)
        return {};
    std::size_t at = 12;
    while (data.size() - at >= 8) {
        const uint32_t length = raster_le32(data.data() + at + 4);
        if (length > data.size() - at - 8) return {};
        if (std::memcmp(data.data() + at, "EXIF", 4) == 0) return raster_with_exif_header(data.subspan(at + 8, length));
        at += 8 + std::size_t{length} + (length & 1u);
    }
    return {};
}

} // namespace

std::vector<uint8_t> exif_block(std::span<const uint8_t> data, ExchangeFormat format) {
    switch (format) {
    case ExchangeFormat::Jpg: return raster_jpeg_exif(data);
    case ExchangeFormat::Webp: return raster_webp_exif(data);
    case ExchangeFormat::Png: {
        std::vector<uint8_t> out;
        raster_png_chunks(data, [&](std::string_view type, std::span<const uint8_t> body) {
            if (type == "eXIf") {
                out = raster_with_exif_header(body);
                return false;
            }
            return type != "IDAT";
        });
        return out;
    }
    case ExchangeFormat::Gif: return {};
    }
    return {};
}

std::optional<double> jfif_density(std::span<const uint8_t> data) {
    static constexpr uint8_t kStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
    if (data.size() <= 17 || !raster_starts_with(data, kStart)) return std::nullopt;
    if (!std::equal(std::begin(kJfif), std::end(kJfif), data.begin() + 6) || data[11] != 0x01) return std::nullopt;
    if (raster_be16(data.data() + 4) < 16) return std::nullopt;
    const double d = std::max(raster_be16(data.data() + 14), raster_be16(data.data() + 16));
    switch (data[13]) {
    case 1: return d;
    case 2: return d * 2.54;
    default: return std::nullopt;
    }
}

std::optional<double> png_phys_density(std::span<const uint8_t> data) {
    std::optional<double> out;
    raster_png_chunks(data, [&](std::string_view type, std::span<const uint8_t> body) {
        if (type == "IDAT") return false;
        if (type != "pHYs" || body.size() < 9) return true;
        if (body[8] == 1) out = std::max(raster_be32(body.data()), raster_be32(body.data() + 4)) * 0.0254;
        return false;
    });
    return out;
}

void apply_orientation(RasterPixels& pixels, uint32_t orientation) {
    if (orientation < 2 || orientation > 8) return;
    const std::size_t w = pixels.width;
    const std::size_t h = pixels.height;
    const std::size_t bpp = pixels.bytes_per_pixel();
    const bool swap = orientation >= 5;
    const std::size_t out_w = swap ? h : w;
    const std::size_t out_h = swap ? w : h;
    std::vector<uint8_t> out(pixels.data.size());
    for (std::size_t y = 0; y < out_h; ++y) {
        for (std::size_t x = 0; x < out_w; ++x) {
            std::size_t sx = x;
            std::size_t sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            std::memcpy(out.data() + (y * out_w + x) * bpp, pixels.data.data() + (sy * w + sx) * bpp, bpp);
        }
    }
    pixels.data = std::move(out);
    pixels.width = static_cast<uint32_t>(out_w);
    pixels.height = static_cast<uint32_t>(out_h);
}

} // namespace raster_detail

std::size_t raster_codec_peak_allocation_for_testing(bool reset) {
    if (reset) return raster_detail::g_raster_peak_alloc.exchange(0);
    return raster_detail::g_raster_peak_alloc.load();
}

Hash128 RasterImageData::hash128() const {
    if (std::optional<Hash128> kept = hash_.get()) return *kept;
    Sip13Hasher128 h;
    h.write_hash128(data_.hash128());
    raster_format_hash(h, format_);
    h.write_u8(icc_ ? 1 : 0);
    if (icc_) h.write_hash128(icc_->hash128());
    const Hash128 out = h.finish128();
    hash_.set(out);
    return out;
}

namespace {

using namespace raster_detail;

Result<RasterImage, Str> raster_decode_pixels(const Bytes& data, const PixelFormat& format,
                                              const std::optional<Bytes>& icc) {
    if (format.width == 0 || format.height == 0) return err(Str("zero-sized images are not allowed"));
    const uint64_t count = uint64_t{format.width} * format.height;
    const uint64_t bytes = count * pixel_encoding_channels(format.encoding);
    if (count > UINT32_MAX || bytes > UINT32_MAX) return err(Str("pixel dimensions are too large"));
    if (data.size() != bytes) return err(Str("pixel dimensions and pixel data do not match"));
    RasterPixels pixels;
    pixels.width = format.width;
    pixels.height = format.height;
    pixels.color = format.encoding == PixelEncoding::Rgb8 || format.encoding == PixelEncoding::Rgba8 ? PixelColor::Rgb
                                                                                                    : PixelColor::Luma;
    pixels.alpha = format.encoding == PixelEncoding::Rgba8 || format.encoding == PixelEncoding::Lumaa8;
    pixels.data.assign(data.data().begin(), data.data().end());
    return RasterImage(make_counted<RasterImageData>(data, RasterFormat(format), std::move(pixels), icc,
                                                     std::nullopt, std::nullopt));
}

Result<RasterImage, Str> raster_decode_file(const Bytes& data, ExchangeFormat format, const std::optional<Bytes>& icc) {
    const std::span<const uint8_t> bytes = data.data();
    Decoded decoded;
    CodecOutcome outcome;
    switch (format) {
    case ExchangeFormat::Png: outcome = decode_png(bytes, decoded); break;
    case ExchangeFormat::Jpg: outcome = decode_jpeg(bytes, decoded); break;
    case ExchangeFormat::Gif: outcome = decode_gif(bytes, decoded); break;
    case ExchangeFormat::Webp: outcome = decode_webp(bytes, decoded); break;
    }
    if (outcome.status == CodecStatus::TooLarge) return err(Str("file is too large"));
    if (outcome.status == CodecStatus::Failed) return err(Str("failed to decode image (" + outcome.message + ")"));

    std::optional<Bytes> profile = icc;
    if (!profile && !decoded.icc.empty()) profile = Bytes::from_vector(std::move(decoded.icc));

    const std::vector<uint8_t> exif = exif_block(bytes, format);
    const ExifFacts facts = exif.empty() ? ExifFacts{} : exif_read(exif);
    if (facts.orientation) apply_orientation(decoded.pixels, *facts.orientation);

    std::optional<double> dpi = facts.density;
    if (!dpi) dpi = jfif_density(bytes);
    if (!dpi) dpi = png_phys_density(bytes);
    if (dpi && !(*dpi > 0.0)) dpi.reset();

    return RasterImage(make_counted<RasterImageData>(data, RasterFormat(format), std::move(decoded.pixels),
                                                     std::move(profile), dpi, facts.orientation));
}

} // namespace

Result<RasterImage, Str> decode_raster_image(const Bytes& data, const RasterFormat& format,
                                              const std::optional<Bytes>& icc) {
    static auto* cache = new memo::Cache<Result<RasterImage, Str>>("decode_raster_image");
    Sip13Hasher128 key;
    key.write_hash128(data.hash128());
    raster_format_hash(key, format);
    key.write_u8(icc ? 1 : 0);
    if (icc) key.write_hash128(icc->hash128());
    return memo::memoized(*cache, key.finish128(), memo::Handles{},
                          [&](const memo::Handles&) -> Result<RasterImage, Str> {
                              if (const auto* pixel = std::get_if<PixelFormat>(&format))
                                  return raster_decode_pixels(data, *pixel, icc);
                              return raster_decode_file(data, std::get<ExchangeFormat>(format), icc);
                          });
}

SourceResult<RasterImage> raster_load_image(const Content& elem, Span span, const StyleChain& styles,
                                            const RasterFormat& format) {
    const IccSetting icc = image_get_icc(elem, styles);
    const std::optional<Bytes> profile = icc.is_auto() ? std::nullopt : std::optional<Bytes>(icc.get().derived);
    Result<RasterImage, Str> out = decode_raster_image(content_fields<ImageElem>(elem).source.derived.data, format, profile);
    if (!out) return err(hinted_error_at(span, hinted_from_message(std::move(out).error())));
    return std::move(out).value();
}

} // namespace glyve
