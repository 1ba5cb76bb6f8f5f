#pragma once
// What an SVG's parse asks the engine: the bytes of an image it references
// by path, and faces for its text. One resolver of each kind exists for one
// parse; each is guarded by its own lock, held for one hook call, because
// the front end may call the hooks from several threads. Files and fonts
// are read only through the tracked host, so the memoised SVG load records
// every read with its answer.
//
// The image resolver keeps the first failure and then answers nothing; the
// SVG load turns that message into its error. The font resolver adds each
// font of the book to the parse's face list at most once, and feeds each
// added font's hash, in order, into `font_hash`.

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/text/font.hpp"
#include "glyve-svg/src/svg.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/tracked.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

struct SvgImageResolver {
    std::mutex mutex;
    std::optional<Str> error;
    Tracked<World> world;
    std::optional<FileId> svg_file;
};

struct SvgFontResolver {
    std::mutex mutex;
    const FontBook* book = nullptr;
    Tracked<World> world;
    std::vector<Str> families;
    std::map<uint64_t, uint32_t> to_face;
    std::map<uint32_t, Font> from_face;
    Sip13Hasher128 font_hash;
};

std::optional<svg::SvgEmbeddedImage> svg_resolve_image(SvgImageResolver& r, std::string_view href);
std::optional<uint32_t> svg_select_font(SvgFontResolver& r, const svg::SvgFontRequest& request, svg::SvgFontDb& db);
std::optional<uint32_t> svg_font_fallback(SvgFontResolver& r, char32_t c, std::span<const uint32_t> tried,
                                          svg::SvgFontDb& db);
// Called with the lock held.
std::optional<uint32_t> svg_register_font(SvgFontResolver& r, uint64_t index, svg::SvgFontDb& db);
// The stretch keyword nearest to a stretch in thousandths.
svg::SvgStretch svg_stretch_keyword(uint16_t stretch) noexcept;

} // namespace glyve
