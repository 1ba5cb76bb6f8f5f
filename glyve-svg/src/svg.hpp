#pragma once
// Our SVG front end: plain or gzip-compressed SVG into an immutable tree,
// with its size in user units, the images it references and the font faces
// of its text. It knows no engine type; the engine answers through
// `SvgHooks` and adds faces to an `SvgFontDb`.
//
// Outside input, so everything is bounded before it is kept: inflated text
// at most 64 MiB, at most 1,000,000 elements and 1,024 levels of nesting,
// SVGs in data URLs at most 8 levels deep, sharing the element budget and
// the nesting depth (the tree is built recursively, so the depth bounds the
// stack on any worker). The
// XML is read without document types: entities declared in a DOCTYPE are
// not expanded and fail as unknown entities, so no external or recursive
// entity is ever followed. Positions of XML errors are byte offsets into
// the (inflated) text.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-utils/src/counted.hpp"

namespace glyve::svg {

inline constexpr std::size_t kSvgMaxTextBytes = 64u * 1024u * 1024u;
inline constexpr std::size_t kSvgMaxElements = 1'000'000;
inline constexpr std::size_t kSvgMaxDepth = 1'024;
inline constexpr std::size_t kSvgMaxNestedImages = 8;

// Bytes held by whoever made them: `owner` keeps `bytes` alive.
struct SvgBlob {
    std::shared_ptr<const void> owner;
    std::span<const uint8_t> bytes;
};

enum class SvgImageKind : uint8_t { Png, Jpeg, Gif, Webp, Svg };

struct SvgTree;

// An image an `<image>` element shows: raster bytes, or a nested tree.
struct SvgEmbeddedImage {
    SvgImageKind kind = SvgImageKind::Png;
    SvgBlob data;
    Rc<const SvgTree> tree; // kind svg
};

struct SvgAttr {
    std::string name;
    std::string value;
};

// One element, shared and never changed once built. A name in the SVG
// namespace is bare; any other element keeps its namespace URI. The
// `style` attribute is split into declarations, kept after the attributes.
struct SvgNode final : Counted {
    std::string name;
    std::string ns; // empty: the SVG namespace
    std::vector<SvgAttr> attrs;
    std::vector<SvgAttr> style;
    std::vector<Rc<const SvgNode>> children;
    std::string text;
    // Where each child element stands in `text` (its byte offset), so that
    // mixed content keeps its order.
    std::vector<uint32_t> child_at;
    std::optional<SvgEmbeddedImage> image; // `<image>` whose reference resolved
    std::vector<uint32_t> faces;           // text runs: the faces chosen, in order of use

    // The declaration of `style`, else the attribute; none when neither.
    const std::string* property(std::string_view key) const;
    const std::string* attr(std::string_view key) const;
};

struct SvgSize {
    float width = 0;
    float height = 0;
};

struct SvgTree final : Counted {
    Rc<const SvgNode> root;
    SvgSize size;
};

enum class SvgFontStyle : uint8_t { Normal, Italic, Oblique };
enum class SvgStretch : uint8_t {
    UltraCondensed, ExtraCondensed, Condensed, SemiCondensed, Normal,
    SemiExpanded, Expanded, ExtraExpanded, UltraExpanded
};

struct SvgFace {
    SvgBlob source;
    uint32_t index = 0;
    std::string family;
    std::string family_lang = "en-US";
    std::string postscript_name;
    SvgFontStyle style = SvgFontStyle::Normal;
    uint16_t weight = 400;
    SvgStretch stretch = SvgStretch::Normal;
    bool monospaced = false;
    // Whether the face has a glyph for a character.
    std::function<bool(char32_t)> covers;
};

// A copy-on-write list of faces; a face's id is its index.
class SvgFontDb {
public:
    SvgFontDb();
    std::size_t size() const noexcept { return faces_->size(); }
    const SvgFace& face(uint32_t id) const { return (*faces_)[id]; }
    bool is_shared() const noexcept { return faces_.use_count() > 1; }
    // Copies the list first when another holder shares it.
    uint32_t push(SvgFace face);

private:
    std::shared_ptr<std::vector<SvgFace>> faces_;
};

struct SvgFontFamily {
    std::string name;
    bool generic = false; // serif, sans-serif, monospace, cursive, fantasy, system-ui, ...
    friend bool operator==(const SvgFontFamily&, const SvgFontFamily&) = default;
};

struct SvgFontRequest {
    std::vector<SvgFontFamily> families;
    int weight = 400;
    SvgFontStyle style = SvgFontStyle::Normal;
    SvgStretch stretch = SvgStretch::Normal;
    friend bool operator==(const SvgFontRequest&, const SvgFontRequest&) = default;
};

class SvgHooks {
public:
    virtual ~SvgHooks() = default;
    // A reference that is not a data URL.
    virtual std::optional<SvgEmbeddedImage> image(std::string_view href) = 0;
    virtual std::optional<uint32_t> select_font(const SvgFontRequest& request, SvgFontDb& db) = 0;
    virtual std::optional<uint32_t> font_fallback(char32_t c, std::span<const uint32_t> tried, SvgFontDb& db) = 0;
};

struct SvgOptions {
    SvgHooks* hooks = nullptr;
    double dpi = 96;
    double font_size = 12;
    SvgSize default_size{100, 100};
    // Added to every text's families when not empty.
    std::string font_family;
    SvgFontDb* fonts = nullptr;
};

enum class SvgXmlErrorKind : uint8_t { Other, UnknownEntity, NoRootNode, UnexpectedCloseTag, DuplicatedAttribute };

struct SvgError {
    enum class Kind : uint8_t { NotUtf8, MalformedGzip, TooLarge, InvalidSize, Xml };
    Kind kind = Kind::Xml;
    SvgXmlErrorKind xml = SvgXmlErrorKind::Other;
    std::string description; // Other
    std::string name;        // entity, closing tag found, attribute
    std::string expected;    // tag that should have closed
    std::size_t offset = 0;  // into the text, for XML errors
};

struct SvgParsed {
    std::optional<Rc<const SvgTree>> tree;
    std::optional<SvgError> error;
};

SvgParsed svg_parse(std::span<const uint8_t> data, const SvgOptions& options);

// "1F 8B" data inflated, else the data itself; capped at the text limit.
struct SvgText {
    bool compressed = false;
    std::vector<uint8_t> inflated; // compressed data only
    std::optional<SvgError> error;
};
SvgText svg_inflate(std::span<const uint8_t> data, std::size_t cap = kSvgMaxTextBytes);
// The largest inflate buffer since the last reset.
std::size_t svg_inflate_peak_for_testing(bool reset);

// A style sheet without its comments (an unclosed one ends the sheet).
std::string svg_css_without_comments(std::string_view css);

// A length in user units at 96 per inch; `percent_of` is what 100% is.
std::optional<double> svg_parse_length(std::string_view text, double percent_of);

} // namespace glyve::svg
