#pragma once
// SVG images: the data parsed once per distinct (data, text font families,
// SVG file) into our front end's tree, with the engine's fonts for its text
// and its linked images read through the tracked host (svg_resolvers.hpp).
// The cached parse is reused while the font book, every font and every file
// it read answer the same. A linked image that fails makes the whole load
// fail with that message; the tree is dropped.

#include <optional>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/data_error.hpp"
#include "glyve-library/src/foundations/image_kind.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-svg/src/svg.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/tracked.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

struct Engine;

class SvgImageData final : public ImageKindData {
public:
    SvgImageData(Rc<const svg::SvgTree> tree, Bytes data, Hash128 font_hash, std::vector<Font> fonts = {})
        : tree_(std::move(tree)), data_(std::move(data)), font_hash_(font_hash), fonts_(std::move(fonts)) {}

    const Rc<const svg::SvgTree>& tree() const noexcept { return tree_; }
    const Bytes& data() const noexcept { return data_; }
    Hash128 font_hash() const noexcept { return font_hash_; }
    // The engine's font of each face id the tree's text runs name (nested
    // SVGs share the ids), for drawing.
    const std::vector<Font>& fonts() const noexcept { return fonts_; }
    ImageKind kind() const noexcept override { return ImageKind::Svg; }
    // In user units, 96 to the inch.
    double width() const noexcept override { return tree_->size.width; }
    double height() const noexcept override { return tree_->size.height; }
    std::optional<double> dpi() const noexcept override { return 96.0; }
    // The data's hash, then the font hash; the tree is not hashed.
    Hash128 hash128() const override;

private:
    Rc<const svg::SvgTree> tree_;
    Bytes data_;
    Hash128 font_hash_;
    std::vector<Font> fonts_;
    HashSlot128 hash_;
};

using SvgImage = Rc<const SvgImageData>;

inline constexpr std::string_view kForeignObjectHintUrl = "https://www.w3.org/TR/SVG2/embedded.html#ForeignObjectElement";

// Memoised on the data (by content), `families` and `svg_file`; every host
// read is recorded with the entry.
Result<SvgImage, LoadError> load_svg_image(const Bytes& data, Tracked<World> world, const std::vector<Str>& families,
                                           std::optional<FileId> svg_file);

// The SVG path of image loading: the foreign-object warning, the SVG's file
// and the text font families, then `load_svg_image`; an error at the data
// source's span, naming the file.
SourceResult<SvgImage> svg_load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles);

// How many SVG parses have run so far (cache misses).
std::size_t svg_parse_count_for_testing();

} // namespace glyve
