/*
 * Turns the bytes of an image element into a shared SVG image. svg_load_image collects the text
 * font families and the file that links are relative to, then calls load_svg_image, which answers
 * from a cache keyed on those inputs. On a miss svg_parse_with_host runs the front end, whose
 * hooks call back into an image and a font resolver that live just for that parse. The fonts the
 * parse picked are stored in the image, and their hash becomes part of its identity. Errors travel
 * back as LoadError and become diagnostics in svg_load_image.
 */
#include "glyve-library/src/visualize/image/svg.hpp"

#include <atomic>
#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/image/svg_resolvers.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// Relaxed increments are enough, since this is a bare tally and no other data is published through
// it.
std::atomic<std::size_t> g_svg_parses{0};

// The three hooks over the two resolvers of one parse.
class SvgEngineHooks final : public svg::SvgHooks {
public:
    // Holds references only, so both resolvers must outlive the hooks; svg_parse_with_host
    // declares them first for that reason.
    SvgEngineHooks(SvgImageResolver& images, SvgFontResolver& fonts) : images_(images), fonts_(fonts) {}
    std::optional<svg::SvgEmbeddedImage> image(std::string_view href) override {
        return svg_resolve_image(images_, href);
    }
    std::optional<uint32_t> select_font(const svg::SvgFontRequest& request, svg::SvgFontDb& db) override {
        return svg_select_font(fonts_, request, db);
    }
    std::optional<uint32_t> font_fallback(char32_t c, std::span<const uint32_t> tried, svg::SvgFontDb& db) override {
        return svg_font_fallback(fonts_, c, tried, db);
    }

private:
    SvgImageResolver& images_;
    SvgFontResolver& fonts_;
};

// Only XML errors carry a position. The other kinds return from the switch with an empty one.
LoadError svg_load_error(const svg::SvgError& e) {
    const auto plain = [](std::string_view detail) {
        return LoadError{std::monostate{}, "failed to parse SVG (" + std::string(detail) + ")"};
    };
    switch (e.kind) {
    case svg::SvgError::Kind::NotUtf8: return plain("file is not valid UTF-8");
    case svg::SvgError::Kind::MalformedGzip: return plain("file is not compressed correctly");
    case svg::SvgError::Kind::TooLarge: return plain("file is too large");
    case svg::SvgError::Kind::InvalidSize: return plain("width, height, or viewbox is invalid");
    case svg::SvgError::Kind::Xml: break;
    }
    XmlError x;
    // The kind crosses by number, so the two enums must list their values in the same order.
    x.kind = static_cast<XmlError::Kind>(e.xml);
    x.description = e.description;
    x.name = e.name;
    x.expected = e.expected;
    // The front end reports a single offset, which becomes an empty range: offset 40 gives 40 to
    // 40.
    x.position = DataByteRange{e.offset, e.offset};
    return xml_parse_error_message("SVG", x);
}

Result<SvgImage, LoadError> svg_parse_with_host(const Bytes& data, Tracked<World> world,
                                                const std::vector<Str>& families, std::optional<FileId> svg_file) {
    g_svg_parses.fetch_add(1, std::memory_order_relaxed);
    SvgFontResolver fonts;
    fonts.book = &world_book(world);
    fonts.world = world;
    fonts.families = families;
    SvgImageResolver images;
    images.world = world;
    images.svg_file = svg_file;
    SvgEngineHooks hooks(images, fonts);
    svg::SvgFontDb db;
    svg::SvgOptions options;
    options.hooks = &hooks;
    options.fonts = &db;
    svg::SvgParsed parsed = svg::svg_parse(data.data(), options);
    if (parsed.error) return err(svg_load_error(*parsed.error));
    // A link that fails does not stop the parser, as its hook just answers nothing. A parse
    // without an error of its own must therefore still be checked here before the tree is used.
    if (images.error) return err(LoadError{std::monostate{}, images.error->to_string()});
    // Face ids are the database's indices, handed out densely.
    std::vector<Font> faces;
    faces.reserve(fonts.from_face.size());
    // The map runs in ascending id order, and an entry is taken only when it lands at its own
    // index, so faces[id] is the font of that id. Ids 0, 1 and 3 would keep the first two.
    for (const auto& [id, font] : fonts.from_face)
        if (id == faces.size()) faces.push_back(font);
    return SvgImage(
        make_counted<SvgImageData>(std::move(*parsed.tree), data, fonts.font_hash.finish128(), std::move(faces)));
}

} // namespace

// The font hash takes part because the same bytes set in other fonts look different. The result is
// kept in hash_ after the first call.
Hash128 SvgImageData::hash128() const {
    return hash_.get_or_compute([&] {
        Sip13Hasher128 h;
        h.write_hash128(data_.hash128());
        h.write_hash128(font_hash_);
        return h.finish128();
    });
}

Result<SvgImage, LoadError> load_svg_image(const Bytes& data, Tracked<World> world, const std::vector<Str>& families,
                                           std::optional<FileId> svg_file) {
    // Allocated once and never deleted, so the cache stays usable while other statics are being
    // destroyed.
    static auto* cache = new memo::Cache<Result<SvgImage, LoadError>>("load_svg_image");
    Sip13Hasher128 key;
    key.write_hash128(data.hash128());
    // The count goes in ahead of the names, and a flag byte ahead of the file id, so a different
    // number of families or a missing file changes the key's layout as well.
    key.write_len(families.size());
    for (const Str& f : families) key.write_str(f.view());
    key.write_u8(svg_file ? 1 : 0);
    if (svg_file) key.write_u16(svg_file->raw());
    memo::Handles handles;
    handles.world = world;
    // The parse takes its world from the handles it is given, not from the parameter, so that its
    // reads go through what the memo passes in.
    return memo::memoized(*cache, key.finish128(), handles,
                          [&](const memo::Handles& h) { return svg_parse_with_host(data, h.world, families, svg_file); });
}

SourceResult<SvgImage> svg_load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles) {
    const LoadedSource& loaded = content_fields<ImageElem>(elem).source.derived;
    const std::string_view bytes(reinterpret_cast<const char*>(loaded.data.data().data()), loaded.data.size());
    // This scan stays outside the memoised load, so the warning is raised each time this function
    // runs, even if the parse comes from the cache. It does not stop the load.
    if (bytes.find("<foreignObject") != std::string_view::npos) {
        SourceDiagnostic warning = SourceDiagnostic::warning(span, Str("image contains foreign object"));
        diag_add_hint(warning, Str("SVG images with foreign objects might render incorrectly in Glyve"));
        diag_add_hint(warning, Str("see " + std::string(kForeignObjectHintUrl) + " for more information"));
        memo::tracked_sink_warn(engine.sink, std::move(warning));
    }
    // A path was resolved against the span's file when the element read it.
    const std::optional<FileId> svg_file = loaded.file ? loaded.file : span.file();
    // The order is kept: it is the order in which the font resolver tries the families, and it is
    // part of the cache key.
    std::vector<Str> families;
    style_get_text_fonts(styles).for_each([&](const FontFamily& f) { families.push_back(f.name); });
    Result<SvgImage, LoadError> image = load_svg_image(loaded.data, engine.world, families, svg_file);
    if (!image)
        return err(diagnostics_from_one(
            format_data_error_location(loaded, image.error().position, image.error().message)));
    return std::move(image).value();
}

std::size_t svg_parse_count_for_testing() { return g_svg_parses.load(); }

} // namespace glyve
