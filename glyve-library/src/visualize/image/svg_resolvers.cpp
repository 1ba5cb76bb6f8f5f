/*
 * Answers the front end's requests for linked images and fonts during one SVG parse. An image
 * reference is checked, resolved against the SVG's own file, read through the world and labelled
 * with its format. A font request becomes a variant lookup in the font book, first by the SVG's
 * families and then by the engine's. Whatever font is chosen, there or by fallback, passes through
 * svg_register_font, which gives it one face id for the whole parse. The three hook entry points
 * take their resolver's lock, and the helpers rely on it being held.
 */
#include "glyve-library/src/visualize/image/svg_resolvers.hpp"

#include <algorithm>
#include <memory>

#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/text/font_select.hpp"
#include "glyve-library/src/visualize/image/format.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/file_error.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

svg::SvgBlob svg_blob_of(const Bytes& bytes) {
    // The view is taken from the copy inside the shared owner, not from the argument, so it stays
    // valid for as long as the blob is kept.
    auto owner = std::make_shared<const Bytes>(bytes);
    const std::span<const uint8_t> view = owner->data();
    return svg::SvgBlob{std::shared_ptr<const void>(owner), view};
}

std::string svg_host_error_message(const FileError& e) {
    switch (e.kind()) {
    case FileError::Kind::NotFound: return "file not found, searched at " + e.detail().to_string();
    case FileError::Kind::AccessDenied: return "access denied";
    case FileError::Kind::IsDirectory: return "is a directory";
    case FileError::Kind::Other: return e.has_message() ? e.detail().to_string() : "unspecified error";
    default: return "unexpected error: " + e.message();
    }
}

// An empty string passes, since all_of holds on an empty range; a reference starting with :// is
// thus treated as a URL.
bool svg_is_scheme(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
}

// The failure's message for a reference, or the image.
Result<svg::SvgEmbeddedImage, std::string> svg_read_linked(SvgImageResolver& r, std::string_view href) {
    std::string_view path = href;
    if (path.substr(0, 7) == "file://") path.remove_prefix(7);
    if (!path.empty() && path.front() == '/') return err(std::string("absolute paths are not allowed"));
    if (const std::size_t at = path.find("://"); at != std::string_view::npos && svg_is_scheme(path.substr(0, at)))
        return err(std::string("URLs are not allowed"));
    // Without a file for the SVG there is nothing to resolve a relative path against.
    if (!r.svg_file) return err(file_system_unavailable()[0].to_string());
    HintedResult<RootedPath> resolved = rooted_path_resolve(PathOrStr(Str(path)), *r.svg_file);
    if (!resolved) return err(resolved.error()[0].to_string());
    const RootedPath& rooted = resolved.value();
    Result<FileId, Str> id = file_id_new(rooted.package, rooted.path);
    if (!id) return err(id.error().to_string());
    BytesResult bytes = world_file(r.world, id.value());
    if (!bytes) return err(svg_host_error_message(bytes.error()));
    const Bytes& data = bytes.value();
    // The bytes decide first, the extension when they tell nothing: linked
    // images saved from the web are as often misnamed as placed ones.
    std::optional<ImageFormat> format = image_format_detect(data.data());
    if (!format) format = image_format_from_extension(rooted.path);
    if (!format) return err(std::string("unknown image format"));
    if (const auto* vector = std::get_if<VectorFormat>(&*format))
        return err(std::string(*vector == VectorFormat::Svg ? "SVG images are not supported yet"
                                                            : "PDF documents are not supported"));
    const RasterFormat& raster = std::get<RasterFormat>(*format);
    const auto* exchange = std::get_if<ExchangeFormat>(&raster);
    if (!exchange) return err(std::string("unknown image format"));
    static constexpr svg::SvgImageKind kKinds[] = {svg::SvgImageKind::Png, svg::SvgImageKind::Jpeg,
                                                   svg::SvgImageKind::Gif, svg::SvgImageKind::Webp};
    svg::SvgEmbeddedImage image;
    // The table is indexed by the enum's number, so its entries must follow the order of
    // ExchangeFormat.
    image.kind = kKinds[static_cast<int>(*exchange)];
    image.data = svg_blob_of(data);
    return image;
}

} // namespace

std::optional<svg::SvgEmbeddedImage> svg_resolve_image(SvgImageResolver& r, std::string_view href) {
    std::lock_guard lock(r.mutex);
    // Once one link has failed the whole load fails, so further files are not read and the first
    // message is not overwritten.
    if (r.error) return std::nullopt;
    Result<svg::SvgEmbeddedImage, std::string> image = svg_read_linked(r, href);
    if (!image) {
        // For /a.png the text reads: failed to load linked image /a.png in SVG (absolute paths are
        // not allowed).
        r.error = Str("failed to load linked image " + std::string(href) + " in SVG (" + image.error() + ")");
        return std::nullopt;
    }
    return std::move(image).value();
}

// The bounds are the midpoints between neighbouring entries of kStretch in svg_select_font,
// rounded up: 500 and 625 give 563. A stretch of 700 is not below 563 or 688 but is below 813, so
// it yields index 2, the keyword for 750. The index is cast directly, so the enum must run from
// narrowest to widest, starting at 0.
svg::SvgStretch svg_stretch_keyword(uint16_t s) noexcept {
    static constexpr uint16_t kBelow[] = {563, 688, 813, 938, 1063, 1188, 1375, 1750};
    for (std::size_t i = 0; i < std::size(kBelow); ++i)
        if (s < kBelow[i]) return static_cast<svg::SvgStretch>(i);
    return svg::SvgStretch::UltraExpanded;
}

std::optional<uint32_t> svg_register_font(SvgFontResolver& r, uint64_t index, svg::SvgFontDb& db) {
    // A font already registered keeps its id and is not hashed again.
    if (auto it = r.to_face.find(index); it != r.to_face.end()) return it->second;
    // If the world cannot supply the font, nothing is recorded, and a later request for the same
    // index asks again.
    std::optional<Font> font = world_font(r.world, index);
    if (!font) return std::nullopt;
    const FontInfo& info = font->info();
    svg::SvgFace face;
    face.source = svg_blob_of(font->data());
    face.index = font->index();
    face.family = info.family;
    face.style = static_cast<svg::SvgFontStyle>(info.variant.style);
    face.weight = info.variant.weight.value;
    face.stretch = svg_stretch_keyword(info.variant.stretch.value);
    face.monospaced = (info.flags & kFontMonospace) != 0;
    // The callback lives on in the database after the local font is gone, so it owns a copy of the
    // info; the shared pointer lets copies of the callback share it.
    face.covers = [info = std::make_shared<const FontInfo>(info)](char32_t c) { return info->covers(c); };
    const uint32_t id = db.push(std::move(face));
    // The hash depends on the order of registration. The two maps mirror each other and must be
    // filled together: to_face finds ids to reuse, from_face leads back to the font for fallback
    // and for the finished image.
    r.font_hash.write_hash128(font->hash128());
    r.to_face.emplace(index, id);
    r.from_face.emplace(id, *font);
    return id;
}

std::optional<uint32_t> svg_select_font(SvgFontResolver& r, const svg::SvgFontRequest& request, svg::SvgFontDb& db) {
    std::lock_guard lock(r.mutex);
    static constexpr uint16_t kStretch[] = {500, 625, 750, 875, 1000, 1125, 1250, 1500, 2000};
    FontVariant variant;
    // Clamped before narrowing, so a weight of 950 becomes 900 and a negative one becomes 100.
    variant.weight.value = static_cast<uint16_t>(std::clamp(request.weight, 100, 900));
    // Undoes svg_stretch_keyword: index 2 gives 750, which maps back to index 2.
    variant.stretch.value = kStretch[static_cast<int>(request.stretch)];
    variant.style = static_cast<FontStyle>(request.style);
    const auto try_family = [&](std::string_view name) -> std::optional<uint32_t> {
        std::optional<uint32_t> index = font_book_select_variant(*r.book, name, variant);
        // Empty both when the book has no match and when the matching font cannot be loaded;
        // either way the caller moves on to the next family.
        if (!index) return std::nullopt;
        return svg_register_font(r, *index, db);
    };
    for (const svg::SvgFontFamily& family : request.families) {
        // Generic names are not looked up; they are left to the engine's own families below.
        if (family.generic) continue;
        const std::optional<Str> lower = case_map(family.name, LetterCase::Lower, 4 * family.name.size() + 16);
        if (!lower) continue;
        if (std::optional<uint32_t> face = try_family(lower->view())) return face;
    }
    for (const Str& name : r.families)
        if (std::optional<uint32_t> face = try_family(name.view())) return face;
    return std::nullopt;
}

std::optional<uint32_t> svg_font_fallback(SvgFontResolver& r, char32_t c, std::span<const uint32_t> tried,
                                          svg::SvgFontDb& db) {
    std::lock_guard lock(r.mutex);
    // The first face tried serves as the model for the fallback's variant. If none was tried, or
    // its id is unknown, the default variant is used.
    const FontInfo* like = nullptr;
    if (!tried.empty())
        if (auto it = r.from_face.find(tried.front()); it != r.from_face.end()) like = &it->second.info();
    const FontVariant variant = like ? like->variant : FontVariant{};
    char utf8[4];
    const std::string_view text(utf8, encode_utf8(c, utf8));
    std::optional<uint32_t> index = font_book_select_fallback(*r.book, like, variant, text);
    if (!index) return std::nullopt;
    std::optional<uint32_t> face = svg_register_font(r, *index, db);
    // A face that was already tried is refused, so the front end is not offered the same one again
    // for this character.
    if (!face || std::find(tried.begin(), tried.end(), *face) != tried.end()) return std::nullopt;
    return face;
}

} // namespace glyve
