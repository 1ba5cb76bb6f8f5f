#pragma once
// `ImageElem` ("image"): a raster graphic, an SVG drawing or one page of a
// PDF document, placed as a block. The element only gathers and checks its
// arguments and reads the bytes of its source, and of an ICC profile when
// one is given, while the call (or the set rule with `icc`) is evaluated;
// the host is never asked again at layout. Turning the bytes into an image
// is the loaders' work (raster.hpp, pdf.hpp), sizing and placing it image
// layout's.
//
// Fields 0 to 8 are the markup ones; the locale of the surrounding text is
// an internal field besides them (no id, no markup name), filled by
// synthesis so that figures and tagging read the language in force.

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/image_format.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/visualize/image/loaded.hpp"

namespace glyve {

// 3, 4, 1, 2.
uint32_t pixel_encoding_channels(PixelEncoding e) noexcept;
// The variant, then the format's value (a pixel format's encoding, width
// and height).
void raster_format_hash(Sip13Hasher128& h, const RasterFormat& f);
void image_format_hash(Sip13Hasher128& h, const ImageFormat& f);

enum class ImageFit : uint8_t { Cover, Contain, Stretch };

using ImageSource = Derived<DataSource, Loaded>;
using IccSource = Derived<DataSource, Bytes>;
using ImageFormatSetting = Smart<ImageFormat>;
using IccSetting = Smart<IccSource>;
using ImageAlt = std::optional<Str>;

#define GLYVE_IMAGE_FIELDS(F)                                                                      \
    F(ImageElem, source, ImageSource, kFieldPositional | kFieldRequired,                           \
      "A path to an image file or raw bytes making up an image in one of the supported formats.")  \
    F(ImageElem, format, std::optional<ImageFormatSetting>, kFieldSettable,                        \
      "The image's format. By default, the format is detected automatically.")                     \
    F(ImageElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The width of the image.")     \
    F(ImageElem, height, std::optional<Sizing>, kFieldSettable, "The height of the image.")       \
    F(ImageElem, alt, std::optional<ImageAlt>, kFieldSettable,                                     \
      "A text describing the image, for assistive technology.")                                   \
    F(ImageElem, page, std::optional<PositiveUsize>, kFieldSettable,                               \
      "The page number that should be embedded as an image. Only has an effect for PDF files.")    \
    F(ImageElem, fit, std::optional<ImageFit>, kFieldSettable,                                     \
      "How the image should adjust itself to a given area (the area is defined by the `width` and " \
      "`height` fields).")                                                                         \
    F(ImageElem, scaling, std::optional<ImageScaling>, kFieldSettable,                      \
      "A hint to viewers how they should scale the image. When auto, the viewer decides.")         \
    F(ImageElem, icc, std::optional<IccSetting>, kFieldSettable,                                   \
      "An ICC profile for the image. By default, a profile embedded in the image is used.")
struct ImageElem {
    struct Fields {
        GLYVE_IMAGE_FIELDS(GLYVE_FIELD_MEMBER)
        // Internal: filled by synthesis, unset until then.
        std::optional<Locale> locale;
    };
    static const Element kElement;
};

inline constexpr uint8_t kImageFormatField = 1;
inline constexpr uint8_t kImageAltField = 4;
inline constexpr uint8_t kImagePageField = 5;
inline constexpr uint8_t kImageScalingField = 7;
inline constexpr uint8_t kImageIccField = 8;

// The element's own value, else the innermost property, else the default.
ImageFormatSetting image_get_format(const Content& elem, const StyleChain& styles);
ImageAlt image_get_alt(const Content& elem, const StyleChain& styles);
std::size_t image_get_page(const Content& elem, const StyleChain& styles);
ImageScaling image_get_scaling(const Content& elem, const StyleChain& styles);
IccSetting image_get_icc(const Content& elem, const StyleChain& styles);
// The innermost property alone (`alt`: none; `icc`: auto).
ImageAlt style_get_image_alt(const StyleChain& styles);
IccSetting style_get_image_icc(const StyleChain& styles);

// The markup form of a format: its string, or for raw pixels a new
// dictionary with "encoding", "width" and "height" in this order.
Value image_format_into_value(const ImageFormat& f);

void property_debug(DebugFormatter& f, const ImageFormatSetting& v);
void property_hash(Sip13Hasher128& h, const ImageFormatSetting& v);
void property_debug(DebugFormatter& f, ImageFit v);
void property_hash(Sip13Hasher128& h, ImageFit v);
void property_debug(DebugFormatter& f, ImageScaling v);
void property_hash(Sip13Hasher128& h, ImageScaling v);
void property_debug(DebugFormatter& f, const IccSetting& v);
void property_hash(Sip13Hasher128& h, const IccSetting& v);

} // namespace glyve
