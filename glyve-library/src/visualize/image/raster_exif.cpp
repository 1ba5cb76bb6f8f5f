// EXIF through libexif. The library is told not to "follow the
// specification": that option invents the mandatory tags with default
// values (72 dots per inch among them), which would read as a density the
// file never gave.

#include <libexif/exif-data.h>

#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve::raster_detail {

namespace {

// Looks a rational tag up in IFD0 and divides it out, so 300/1 gives 300.0. The entry's bytes stay
// in the file's own byte order, which is why that order is asked of `data`.
std::optional<double> exif_rational(ExifData* data, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    // A rational is two four-byte integers, hence the 8 bytes; a tag stored in another format
    // counts as absent.
    if (!e || !e->data || e->components == 0 || e->format != EXIF_FORMAT_RATIONAL || e->size < 8) return std::nullopt;
    const ExifRational r = exif_get_rational(e->data, exif_data_get_byte_order(data));
    if (r.denominator == 0) return std::nullopt;
    return static_cast<double>(r.numerator) / static_cast<double>(r.denominator);
}

std::optional<uint32_t> exif_orientation(ExifData* data) {
    ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!e || !e->data || e->components == 0) return std::nullopt;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    // The value goes out without a range check: a stored 9 comes back as 9, which
    // `apply_orientation` ignores.
    switch (e->format) {
    case EXIF_FORMAT_BYTE: return e->size >= 1 ? std::optional<uint32_t>(e->data[0]) : std::nullopt;
    case EXIF_FORMAT_SHORT:
        return e->size >= 2 ? std::optional<uint32_t>(exif_get_short(e->data, order)) : std::nullopt;
    case EXIF_FORMAT_LONG: return e->size >= 4 ? std::optional<uint32_t>(exif_get_long(e->data, order)) : std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace

ExifFacts exif_read(std::span<const uint8_t> block) {
    ExifFacts out;
    ExifData* data = exif_data_new();
    if (!data) return out;
    // Has to precede the load, since libexif consults the option while loading.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, block.data(), static_cast<unsigned int>(block.size()));
    out.orientation = exif_orientation(data);
    const std::optional<double> x = exif_rational(data, EXIF_TAG_X_RESOLUTION);
    const std::optional<double> y = exif_rational(data, EXIF_TAG_Y_RESOLUTION);
    // With both axes the larger wins, so 300 and 72 give 300; with one, that one is used, and with
    // neither the density stays empty.
    if (x && y) out.density = std::max(*x, *y);
    else out.density = x ? x : y;
    exif_data_unref(data);
    return out;
}

} // namespace glyve::raster_detail
