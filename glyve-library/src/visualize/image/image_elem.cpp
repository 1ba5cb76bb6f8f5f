/*
 * Implements the image element: it casts the arguments, loads the sources, stores the fields and
 * describes the element to the rest of the library. The constructor and the set rule share one
 * reader for named arguments; the first puts the results into an element, the second pushes the
 * given ones as styles. The getters later join the two, taking the element's own field before the
 * style chain. Style entries are addressed by numeric field ids, so the ids pushed, declared and
 * read must agree. Hashing and equality cover the loaded bytes as well as the source they came
 * from.
 */
#include "glyve-library/src/visualize/image/image_elem.hpp"

#include <array>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

uint32_t pixel_encoding_channels(PixelEncoding e) noexcept {
    switch (e) {
    case PixelEncoding::Rgb8: return 3;
    case PixelEncoding::Rgba8: return 4;
    case PixelEncoding::Luma8: return 1;
    case PixelEncoding::Lumaa8: return 2;
    }
    // Reached only by a value outside the four enumerators, which a cast from an integer could
    // produce.
    return 1;
}

// The variant index is written before the payload, so an exchange format and a pixel format cannot
// feed the same bytes merely because their enum values agree. Pixel formats also write width and
// height, as the same raw data means a different picture at other dimensions.
void raster_format_hash(Sip13Hasher128& h, const RasterFormat& f) {
    h.write_u8(static_cast<uint8_t>(f.index()));
    if (const auto* x = std::get_if<ExchangeFormat>(&f)) {
        h.write_u8(static_cast<uint8_t>(*x));
        return;
    }
    const PixelFormat& p = std::get<PixelFormat>(f);
    h.write_u8(static_cast<uint8_t>(p.encoding));
    h.write_u32(p.width);
    h.write_u32(p.height);
}

// Adds one more index byte in front for raster or vector, for the same reason: both payloads may
// begin with small enum values.
void image_format_hash(Sip13Hasher128& h, const ImageFormat& f) {
    h.write_u8(static_cast<uint8_t>(f.index()));
    if (const auto* r = std::get_if<RasterFormat>(&f)) raster_format_hash(h, *r);
    else h.write_u8(static_cast<uint8_t>(std::get<VectorFormat>(f)));
}

namespace {

// A position in these name tables is the numeric value of the matching enumerator: the casts turn
// an index into the enum and the conversions back index by the enum. Reordering a table without
// its enum would silently change what a name means. Each docs table runs parallel to its names.
constexpr std::array<std::string_view, 4> kImageExchangeNames = {"png", "jpg", "gif", "webp"};
constexpr std::array<std::string_view, 4> kImageExchangeDocs = {
    "Raster format for illustrations and transparent graphics.",
    "Lossy raster format suitable for photos.",
    "Raster format that is typically used for short animated clips. An animated GIF becomes a "
    "still image of its first frame.",
    "Raster format that supports both lossy and lossless compression."};
constexpr std::array<std::string_view, 2> kImageVectorNames = {"svg", "pdf"};
constexpr std::array<std::string_view, 2> kImageVectorDocs = {
    "The vector graphics format of the web.",
    "High-fidelity document and graphics format, with focus on exact reproduction in print."};
constexpr std::array<std::string_view, 4> kImageEncodingNames = {"rgb8", "rgba8", "luma8", "lumaa8"};
constexpr std::array<std::string_view, 4> kImageEncodingDocs = {
    "Three 8-bit channels: Red, green, blue.", "Four 8-bit channels: Red, green, blue, alpha.",
    "One 8-bit channel.", "Two 8-bit channels: Luma and alpha."};
// The debug spelling is kept apart from the user-facing one: `cover` is what a document writes,
// `Cover` what debug output shows. Both use the same index.
constexpr std::array<std::string_view, 3> kImageFitNames = {"cover", "contain", "stretch"};
constexpr std::array<std::string_view, 3> kImageFitDebug = {"Cover", "Contain", "Stretch"};
constexpr std::array<std::string_view, 3> kImageFitDocs = {
    "The image should completely cover the area (preserves aspect ratio by cropping the image only "
    "horizontally or vertically). This is the default.",
    "The image should be fully contained in the area (preserves aspect ratio; doesn't crop the "
    "image; one dimension can be narrower than specified).",
    "The image should be stretched so that it exactly fills the area, even if this means that the "
    "image will be distorted (doesn't preserve aspect ratio and doesn't crop the image)."};
// There is no entry for Auto, so these tables are shifted by one against the enum: index 0,
// `smooth`, is enumerator value 1. Code that goes between the two adds or subtracts 1.
constexpr std::array<std::string_view, 2> kImageScalingNames = {"smooth", "pixelated"};
constexpr std::array<std::string_view, 2> kImageScalingDebug = {"Smooth", "Pixelated"};
constexpr std::array<std::string_view, 2> kImageScalingDocs = {
    "Scale with a smoothing algorithm such as bilinear interpolation.",
    "Scale with nearest neighbor or a similar algorithm to preserve the pixelated look of the image."};

// Lists what `cast_image_format` accepts: the exchange names, a dictionary, the vector names and
// auto. It serves both as the field's input description and as the content of the cast error, so a
// newly accepted form has to be added here as well. The first name seeds the info, which is why
// the first loop starts at 1.
CastInfo image_format_cast_info() {
    CastInfo info = CastInfo::of_value(Value(kImageExchangeNames[0]), kImageExchangeDocs[0]);
    for (std::size_t i = 1; i < kImageExchangeNames.size(); ++i)
        info = cast_info_add(std::move(info), CastInfo::of_value(Value(kImageExchangeNames[i]), kImageExchangeDocs[i]));
    info = cast_info_add(std::move(info), CastInfo::of_kind(ValueKind::Dict));
    for (std::size_t i = 0; i < kImageVectorNames.size(); ++i)
        info = cast_info_add(std::move(info), CastInfo::of_value(Value(kImageVectorNames[i]), kImageVectorDocs[i]));
    return cast_info_add(std::move(info), CastInfo::of_kind(ValueKind::Auto));
}

// Both arrays share N, so a names table cannot be paired with a docs table of another length. N
// must be at least 1, since entry 0 seeds the info.
template <std::size_t N>
CastInfo image_choice_info(const std::array<std::string_view, N>& names, const std::array<std::string_view, N>& docs) {
    CastInfo info = CastInfo::of_value(Value(names[0]), docs[0]);
    for (std::size_t i = 1; i < N; ++i) info = cast_info_add(std::move(info), CastInfo::of_value(Value(names[i]), docs[i]));
    return info;
}

// The match is exact and case-sensitive. A value that is not a string gives no index instead of an
// error, which lets a caller try several tables in turn and build its own error at the end.
template <std::size_t N>
std::optional<std::size_t> image_choice_index(const Value& v, const std::array<std::string_view, N>& names) {
    if (!v.is(ValueKind::Str)) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        if (v.str().view() == names[i]) return i;
    }
    return std::nullopt;
}

CastInfo image_scaling_cast_info() {
    return cast_info_add(image_choice_info(kImageScalingNames, kImageScalingDocs), CastInfo::of_kind(ValueKind::Auto));
}
CastInfo image_icc_cast_info() { return cast_info_add(Cast<DataSource>::info(), CastInfo::of_kind(ValueKind::Auto)); }

// The dictionary is taken by value because it is consumed key by key; whatever is left after the
// three takes is an unexpected key. With encoding, width, height and an extra `depth`, the cast
// fails on `depth`. The encoding is checked before the dimensions, so it is reported first when
// several entries are wrong.
HintedResult<PixelFormat> cast_pixel_format(Dict dict) {
    PixelFormat out;
    const Value encoding = TRY(dict_take(dict, "encoding"));
    const std::optional<std::size_t> e = image_choice_index(encoding, kImageEncodingNames);
    if (!e) return err(cast_info_error(image_choice_info(kImageEncodingNames, kImageEncodingDocs), encoding));
    out.encoding = static_cast<PixelEncoding>(*e);
    out.width = TRY(cast_u32(TRY(dict_take(dict, "width"))));
    out.height = TRY(cast_u32(TRY(dict_take(dict, "height"))));
    static constexpr std::string_view kKeys[] = {"encoding", "width", "height"};
    auto done = dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kKeys));
    if (!done) return err(std::move(done).error());
    return out;
}

// The name tables are tried one after the other, exchange before vector; no name occurs in both,
// so the order does not affect the result. Only when both fail is the error built, and it then
// lists every accepted form.
HintedResult<ImageFormatSetting> cast_image_format(Value v) {
    if (v.is(ValueKind::Auto)) return ImageFormatSetting::auto_();
    if (v.is(ValueKind::Dict)) {
        Dict dict = v.dict();
        return ImageFormatSetting::custom(ImageFormat(RasterFormat(TRY(cast_pixel_format(std::move(dict))))));
    }
    if (const std::optional<std::size_t> i = image_choice_index(v, kImageExchangeNames))
        return ImageFormatSetting::custom(ImageFormat(RasterFormat(static_cast<ExchangeFormat>(*i))));
    if (const std::optional<std::size_t> i = image_choice_index(v, kImageVectorNames))
        return ImageFormatSetting::custom(ImageFormat(static_cast<VectorFormat>(*i)));
    return err(cast_info_error(image_format_cast_info(), v));
}

HintedResult<ImageFit> cast_image_fit(Value v) {
    // The index is the enumerator value: `contain` is found at 1 and becomes the enumerator
    // numbered 1.
    if (const std::optional<std::size_t> i = image_choice_index(v, kImageFitNames)) return static_cast<ImageFit>(*i);
    return err(cast_info_error(image_choice_info(kImageFitNames, kImageFitDocs), v));
}

HintedResult<ImageScaling> cast_image_scaling(Value v) {
    if (v.is(ValueKind::Auto)) return ImageScaling::Auto;
    // The added 1 steps over Auto: `pixelated` is found at 1 and becomes enumerator value 2.
    if (const std::optional<std::size_t> i = image_choice_index(v, kImageScalingNames))
        return static_cast<ImageScaling>(*i + 1);
    return err(cast_info_error(image_scaling_cast_info(), v));
}

HintedResult<Smart<DataSource>> cast_image_icc(Value v) {
    if (v.is(ValueKind::Auto)) return Smart<DataSource>::auto_();
    // Checked before casting so that the error mentions auto too; the error of the data source
    // cast alone would describe only sources.
    if (!Cast<DataSource>::castable(v)) return err(cast_info_error(image_icc_cast_info(), v));
    return Smart<DataSource>::custom(TRY(data_source_cast(std::move(v))));
}

// Created on the first call and never freed, so the reference stays valid even while other static
// objects are being destroyed at exit. The same holds for the ICC default below.
const ImageAlt& image_default_alt() {
    static const ImageAlt* value = new ImageAlt();
    return *value;
}
const IccSetting& image_default_icc() {
    static const IccSetting* value = new IccSetting(IccSetting::auto_());
    return *value;
}

} // namespace

// The reverse of the custom branches of `cast_image_format`. A pixel format becomes a dictionary
// with the three keys that `cast_pixel_format` takes, so the result can be cast again: rgb8 at 4
// by 2 gives encoding "rgb8", width 4, height 2.
Value image_format_into_value(const ImageFormat& f) {
    if (const auto* v = std::get_if<VectorFormat>(&f)) return Value(kImageVectorNames[static_cast<int>(*v)]);
    const RasterFormat& r = std::get<RasterFormat>(f);
    if (const auto* x = std::get_if<ExchangeFormat>(&r)) return Value(kImageExchangeNames[static_cast<int>(*x)]);
    const PixelFormat& p = std::get<PixelFormat>(r);
    Dict out;
    OrderedMap<Value>& map = out.make_mut();
    dict_map_insert(map, Str("encoding"), Value(kImageEncodingNames[static_cast<int>(p.encoding)]));
    dict_map_insert(map, Str("width"), Value::integer(p.width));
    dict_map_insert(map, Str("height"), Value::integer(p.height));
    return Value(std::move(out));
}

// ---------------------------------------------------------------------------
// Field and property glue

void property_debug(DebugFormatter& f, const ImageFormatSetting& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    // The output mirrors the nesting of the variants: a PNG prints as Custom around Raster around
    // Exchange around Png, a pixel format as a struct inside Pixel.
    f.tuple("Custom").entry([&] {
        const ImageFormat& x = v.get();
        if (const auto* vec = std::get_if<VectorFormat>(&x)) {
            f.tuple("Vector").entry([&] { f.write(*vec == VectorFormat::Svg ? "Svg" : "Pdf"); }).finish();
            return;
        }
        f.tuple("Raster").entry([&] {
            const RasterFormat& r = std::get<RasterFormat>(x);
            if (const auto* e = std::get_if<ExchangeFormat>(&r)) {
                static constexpr std::string_view kNames[] = {"Png", "Jpg", "Gif", "Webp"};
                f.tuple("Exchange").entry([&] { f.write(kNames[static_cast<int>(*e)]); }).finish();
                return;
            }
            const PixelFormat& p = std::get<PixelFormat>(r);
            static constexpr std::string_view kEnc[] = {"Rgb8", "Rgba8", "Luma8", "Lumaa8"};
            f.tuple("Pixel").entry([&] {
                auto s = f.struct_("PixelFormat");
                s.field("encoding", [&] { f.write(kEnc[static_cast<int>(p.encoding)]); });
                s.field("width", [&] { f.write(std::to_string(p.width)); });
                s.field("height", [&] { f.write(std::to_string(p.height)); });
                s.finish();
            }).finish();
        }).finish();
    }).finish();
}
// A leading 0 or 1 separates auto from a custom value; auto has no value to read, so nothing
// follows its byte.
void property_hash(Sip13Hasher128& h, const ImageFormatSetting& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) image_format_hash(h, v.get());
}
void property_debug(DebugFormatter& f, ImageFit v) { f.write(kImageFitDebug[static_cast<int>(v)]); }
void property_hash(Sip13Hasher128& h, ImageFit v) { h.write_u8(static_cast<uint8_t>(v)); }
void property_debug(DebugFormatter& f, ImageScaling v) {
    // Auto must return here, because the table has no entry for it and the subtraction below
    // assumes a later enumerator.
    if (v == ImageScaling::Auto) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { f.write(kImageScalingDebug[static_cast<int>(v) - 1]); }).finish();
}
void property_hash(Sip13Hasher128& h, ImageScaling v) { h.write_u8(static_cast<uint8_t>(v)); }
void property_debug(DebugFormatter& f, const IccSetting& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] {
        // The profile's bytes are left out of the output and shown as a fixed placeholder; only
        // the source is printed.
        f.write("Derived { source: ");
        data_source_debug(f, v.get().source);
        f.write(", derived: Bytes(..) }");
    }).finish();
}
// Both the source and the digest of the loaded bytes go in, so the same path with a changed
// profile gives another hash. `field_eq` for this type compares the same two parts, and the two
// must stay in step.
void property_hash(Sip13Hasher128& h, const IccSetting& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_auto()) return;
    data_source_hash(h, v.get().source);
    h.write_hash128(v.get().derived.hash128());
}

// Covers the loaded data as well as the source: two images naming one path but holding different
// file contents must not be taken for the same element.
static void field_hash(Sip13Hasher128& h, const ImageSource& v) {
    data_source_hash(h, v.source);
    hash_loaded(v.derived, h);
}
static bool field_eq(const ImageSource& a, const ImageSource& b) {
    return data_source_eq(a.source, b.source) && loaded_eq(a.derived, b.derived);
}
// Only the source is handed back to the document; the loaded data stays internal. That is also why
// the input info below is that of a plain data source.
static Value field_into_value(const ImageSource& v) { return data_source_into_value(v.source); }
template <>
struct FieldInput<ImageSource> {
    static CastInfo input() { return Cast<DataSource>::info(); }
};

// Forwarding to `property_hash` makes a format hash alike as an element field and as a style
// property.
static void field_hash(Sip13Hasher128& h, const ImageFormatSetting& v) { property_hash(h, v); }
static bool field_eq(const ImageFormatSetting& a, const ImageFormatSetting& b) { return a == b; }
static Value field_into_value(const ImageFormatSetting& v) {
    return v.is_auto() ? Value::auto_() : image_format_into_value(v.get());
}
template <>
struct FieldInput<ImageFormatSetting> {
    static CastInfo input() { return image_format_cast_info(); }
};

static void field_hash(Sip13Hasher128& h, ImageFit v) { property_hash(h, v); }
static bool field_eq(ImageFit a, ImageFit b) { return a == b; }
static Value field_into_value(ImageFit v) { return Value(kImageFitNames[static_cast<int>(v)]); }
template <>
struct FieldInput<ImageFit> {
    static CastInfo input() { return image_choice_info(kImageFitNames, kImageFitDocs); }
};

static void field_hash(Sip13Hasher128& h, ImageScaling v) { property_hash(h, v); }
static bool field_eq(ImageScaling a, ImageScaling b) { return a == b; }
static Value field_into_value(ImageScaling v) {
    // Auto is answered before the table is indexed, since the names begin with the enumerator
    // after it.
    return v == ImageScaling::Auto ? Value::auto_() : Value(kImageScalingNames[static_cast<int>(v) - 1]);
}
template <>
struct FieldInput<ImageScaling> {
    static CastInfo input() { return image_scaling_cast_info(); }
};

static void field_hash(Sip13Hasher128& h, const IccSetting& v) { property_hash(h, v); }
static bool field_eq(const IccSetting& a, const IccSetting& b) {
    // With at least one side auto, the values are equal only if both are; `get` is not called on
    // an auto value.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    const Bytes& x = a.get().derived;
    const Bytes& y = b.get().derived;
    // The same-body test comes first, so values sharing one buffer need no digest. Otherwise equal
    // digests count as equal contents.
    return data_source_eq(a.get().source, b.get().source) && (x.same_body(y) || x.hash128() == y.hash128());
}
static Value field_into_value(const IccSetting& v) {
    return v.is_auto() ? Value::auto_() : data_source_into_value(v.get().source);
}
template <>
struct FieldInput<IccSetting> {
    static CastInfo input() { return image_icc_cast_info(); }
};

// An empty alt is a real value and reads back as none. Whether alt was given at all is recorded by
// the outer optional of the field, not here.
static Value field_into_value(const ImageAlt& v) { return v ? Value(*v) : Value::none(); }
template <>
struct FieldInput<ImageAlt> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str)});
    }
};

static void field_hash(Sip13Hasher128& h, PositiveUsize v) { h.write_u64(v.value); }
static bool field_eq(PositiveUsize a, PositiveUsize b) { return a.value == b.value; }
static Value field_into_value(PositiveUsize v) { return Value::integer(static_cast<int64_t>(v.value)); }
template <>
struct FieldInput<PositiveUsize> {
    // The info names the integer kind alone and carries no lower bound.
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};

// Ties a field member to its style id and default. The id must be the one used by `image_set` and
// the getters; with a different one, a set rule would write to one field while the reader looks at
// another. The variadic tail lets a default contain commas, and the `auto` return type makes the
// shared defaults come back as copies.
#define GLYVE_IMAGE_FIELD_STYLE(member, id, ...)                                                   \
    template <>                                                                                    \
    struct FieldStyle<&ImageElem::Fields::member> {                                                \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = false;                                                     \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// These specialisations must stand before the element macro below, as a specialisation has to be
// declared before its first use. Width, height and fit use the bare ids 2, 3 and 6, which
// `image_set` repeats.
GLYVE_IMAGE_FIELD_STYLE(format, kImageFormatField, ImageFormatSetting::auto_())
GLYVE_IMAGE_FIELD_STYLE(width, 2, Smart<Rel>::auto_())
GLYVE_IMAGE_FIELD_STYLE(height, 3, Sizing::auto_())
GLYVE_IMAGE_FIELD_STYLE(alt, kImageAltField, image_default_alt())
GLYVE_IMAGE_FIELD_STYLE(page, kImagePageField, PositiveUsize{1})
GLYVE_IMAGE_FIELD_STYLE(fit, 6, ImageFit::Cover)
GLYVE_IMAGE_FIELD_STYLE(scaling, kImageScalingField, ImageScaling::Auto)
GLYVE_IMAGE_FIELD_STYLE(icc, kImageIccField, image_default_icc())
#undef GLYVE_IMAGE_FIELD_STYLE

GLYVE_ELEMENT_IMPL(ImageElem, GLYVE_IMAGE_FIELDS)

// ---------------------------------------------------------------------------
// Reads

namespace {

// The element's own field wins, then the style chain, then the fallback. With `page: 3` on the
// element inside a set rule for page 2 the result is 3; without the argument it is 2, and with
// neither it is the fallback 1. Fallbacks must match the defaults declared in the field styles
// above.
template <class T>
T image_read(const std::optional<T>& own, const StyleChain& styles, uint8_t id, const T& fallback) {
    if (own) return *own;
    return style_get<T>(styles, ImageElem::kElement, id, fallback);
}

} // namespace

ImageFormatSetting image_get_format(const Content& elem, const StyleChain& styles) {
    return image_read(content_fields<ImageElem>(elem).format, styles, kImageFormatField, ImageFormatSetting::auto_());
}
ImageAlt image_get_alt(const Content& elem, const StyleChain& styles) {
    const std::optional<ImageAlt>& own = content_fields<ImageElem>(elem).alt;
    // The outer optional alone decides. An image written with `alt: none` has its field set to an
    // empty alt, so it stops here and hides any text from a set rule.
    return own ? *own : style_get_image_alt(styles);
}
std::size_t image_get_page(const Content& elem, const StyleChain& styles) {
    // Unwrapped to a plain number. The page counts from 1, so code that indexes from 0 has to
    // subtract.
    return image_read(content_fields<ImageElem>(elem).page, styles, kImagePageField, PositiveUsize{1}).value;
}
ImageScaling image_get_scaling(const Content& elem, const StyleChain& styles) {
    return image_read(content_fields<ImageElem>(elem).scaling, styles, kImageScalingField, ImageScaling::Auto);
}
IccSetting image_get_icc(const Content& elem, const StyleChain& styles) {
    const std::optional<IccSetting>& own = content_fields<ImageElem>(elem).icc;
    return own ? *own : style_get_image_icc(styles);
}
// Looks at the styles alone, for use where no element is at hand. `image_get_alt` ends here as
// well, which keeps the default in one place; the ICC pair works the same way.
ImageAlt style_get_image_alt(const StyleChain& styles) {
    return style_get<ImageAlt>(styles, ImageElem::kElement, kImageAltField, image_default_alt());
}
IccSetting style_get_image_icc(const StyleChain& styles) {
    return style_get<IccSetting>(styles, ImageElem::kElement, kImageIccField, image_default_icc());
}

// ---------------------------------------------------------------------------
// Construction and the set rule

namespace {

// The named arguments in field order; an `icc` source is read at once, at
// the span of its argument.
SourceResult<ImageElem::Fields> image_read_named(Engine& engine, Args& args, ImageElem::Fields f) {
    // Fields arrive by value and come back filled, so a source set by the constructor passes
    // through untouched. An argument that was not given leaves its optional empty. The first
    // failing argument ends the reading, so this order decides which error the user sees.
    f.format = TRY(args_named_with<ImageFormatSetting>(args, "format", cast_image_format));
    f.width = TRY(args_named_smart_rel(args, "width"));
    f.height = TRY(args_named_sizing(args, "height"));
    const OptionStrArg alt = TRY(args_named_option_str(args, "alt"));
    // Three cases: not given leaves the field empty, none sets it to an empty alt, and text sets
    // it to that text. Folding the first two together would keep `alt: none` from overriding a set
    // rule.
    if (alt.given == ArgGiven::None) f.alt = ImageAlt();
    else if (alt.given == ArgGiven::Value) f.alt = ImageAlt(alt.text);
    f.page = TRY(args_named<PositiveUsize>(args, "page"));
    f.fit = TRY(args_named_with<ImageFit>(args, "fit", cast_image_fit));
    f.scaling = TRY(args_named_with<ImageScaling>(args, "scaling", cast_image_scaling));
    const std::optional<Spanned<Smart<DataSource>>> icc =
        TRY(args_named_spanned_with<Smart<DataSource>>(args, "icc", cast_image_icc));
    // Auto needs no file. A given source is loaded here so that a failure points at the argument,
    // and so that the bytes sit beside the source for hashing and comparison.
    if (icc) {
        if (icc->value.is_auto()) {
            f.icc = IccSetting::auto_();
        } else {
            HintedResult<LoadedSource> loaded = datasource_load(icc->value.get(), icc->span, engine.world);
            if (!loaded) return err(hinted_error_at(icc->span, std::move(loaded).error()));
            f.icc = IccSetting::custom(IccSource{icc->value.get(), std::move(loaded).value().data});
        }
    }
    return f;
}

// The source is expected and loaded before the named arguments are read, so a bad path is reported
// ahead of a bad `fit`. The load must also come before the fields are built, because building them
// moves the source value away.
SourceResult<Content> image_construct(Engine& engine, Args& args) {
    Spanned<DataSource> source = TRY(args_expect_source(args));
    HintedResult<LoadedSource> loaded = datasource_load(source.value, source.span, engine.world);
    if (!loaded) return err(hinted_error_at(source.span, std::move(loaded).error()));
    ImageElem::Fields f{.source = ImageSource{std::move(source.value), std::move(loaded).value()}};
    return content_new<ImageElem>(TRY(image_read_named(engine, args, std::move(f))));
}

// Starts from empty fields and reads only the named arguments, so a set rule cannot supply a
// source. Just the given fields are pushed, leaving the others to outer rules. An explicit
// `format: auto` is still pushed, which lets an inner rule undo an outer `format: "png"`.
SourceResult<Styles> image_set(Engine& engine, Args& args) {
    ImageElem::Fields f = TRY(image_read_named(engine, args, ImageElem::Fields{}));
    Styles out;
    if (f.format) style_push(out, ImageElem::kElement, kImageFormatField, std::move(*f.format));
    if (f.width) style_push(out, ImageElem::kElement, 2, std::move(*f.width));
    if (f.height) style_push(out, ImageElem::kElement, 3, std::move(*f.height));
    if (f.alt) style_push(out, ImageElem::kElement, kImageAltField, std::move(*f.alt));
    if (f.page) style_push(out, ImageElem::kElement, kImagePageField, *f.page);
    if (f.fit) style_push(out, ImageElem::kElement, 6, *f.fit);
    if (f.scaling) style_push(out, ImageElem::kElement, kImageScalingField, *f.scaling);
    if (f.icc) style_push(out, ImageElem::kElement, kImageIccField, std::move(*f.icc));
    return out;
}

// ---------------------------------------------------------------------------
// Element operations

// The fields in order, then the locale.
Hash128 image_hash(const Content& c) {
    // Including the locale keeps apart two images that agree in their fields but were synthesised
    // under different languages.
    return hash_with_locale(ElementImpl<ImageElem>::hash(c), content_fields<ImageElem>(c).locale);
}

void image_debug(const Content& c, DebugFormatter& f) {
    const ImageElem::Fields& x = content_fields<ImageElem>(c);
    auto s = f.struct_("ImageElem");
    s.field("source", [&] {
        auto d = f.struct_("Derived");
        d.field("source", [&] { data_source_debug(f, x.source.source); });
        d.field("derived", [&] { loaded_debug(f, x.source.derived); });
        d.finish();
    });
    // A generic lambda, so overload resolution picks the `property_debug` for each field's type.
    // The locale is not a style property and has its own printer.
    const auto prop = [&](const auto& v) { property_debug(f, v); };
    debug_option_field(s, f, "format", x.format, prop);
    debug_option_field(s, f, "width", x.width, prop);
    debug_option_field(s, f, "height", x.height, prop);
    debug_option_field(s, f, "alt", x.alt, prop);
    debug_option_field(s, f, "page", x.page, prop);
    debug_option_field(s, f, "fit", x.fit, prop);
    debug_option_field(s, f, "scaling", x.scaling, prop);
    debug_option_field(s, f, "icc", x.icc, prop);
    debug_option_field(s, f, "locale", x.locale, [&](const Locale& l) { locale_debug(f, l); });
    s.finish();
}

// The name is looked up under "figure", not "image", so a localised label for an image reads as
// the word for a figure.
std::string_view image_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "figure");
}

// Copies the language and region of the current styles into the element. The hash and the debug
// output read only the stored locale, having no style chain of their own, so they reflect the
// language only after this has run. It cannot fail.
SourceResult<std::monostate> image_synthesize(Content& elem, Engine&, StyleChain styles) {
    content_fields_mut<ImageElem>(elem).locale = style_get_lang_region(styles);
    return std::monostate{};
}

// Constant-initialised, so it is usable before any dynamic initialisation runs. The capability
// lookup hands out its address, which therefore needs static lifetime.
constinit const Synthesize kImageSynthesize{&image_synthesize};

// A null result means the element lacks the capability. Synthesize returns a table holding the
// function to call; the other three have no functions, so they share one marker whose only meaning
// is that it is not null.
const void* image_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kImageSynthesize;
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>() || id == capability_id<Figurable>())
        return &kCapabilityMarker;
    return nullptr;
}

} // namespace

// Joins the functions above into the descriptor whose identity also keys the image's style
// entries. The designated initialisers must follow the declaration order of the members, and
// `constinit` makes the build fail if any of them stops being a constant expression.
constinit const Element ImageElem::kElement = element_descriptor<ImageElem>({
    .name = "image",
    .title = "Image",
    .docs = "A raster or vector graphic.\n\nYou can wrap the image in a figure to give it a number and caption.",
    .definition_path = __FILE__,
    .type_name = "ImageElem",
    .construct = &image_construct,
    .set = &image_set,
    .local_name = &image_local_name,
    .capability = &image_capability,
    .hash = &image_hash,
    .debug = &image_debug,
});

} // namespace glyve
