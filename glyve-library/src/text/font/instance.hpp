#pragma once
// Variable-font instances: the font that text is really set with. From a
// host font, the requested variant, the text's explicit variations and the
// text size come variation coordinates (style, width, weight and optical
// size on the axes the font has, each clamped to its axis; explicit
// settings appended, sorted by tag, the last of a tag kept, not clamped),
// and from them an instance: a record that shares the base font's data,
// face index and info, keeps the base alive, and carries the coordinates, a
// face with them applied (advances, outlines) and the metrics read under
// them.
//
// No coordinates means the host's font itself, so a static font compares
// equal to what the host gave and nothing is allocated. Two memo caches,
// process-wide, bounded and evicted with the others (entries are counted, so
// eviction never frees an instance in use): one keyed by the four inputs,
// one by the base identity and the coordinates, so requests that reach equal
// coordinates share one instance.

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/text/font/variant.hpp"

namespace glyve {

Font font_instance_for(const Font& font, FontVariant variant, const FontVariations& variations, Abs size);

// The coordinates `font_instance_for` sets for a font with these axes.
VariationCoords font_instance_coords(std::span<const FontAxis> axes, FontVariant variant,
                                     const FontVariations& variations, Abs size);

// A new instance of `base` with sorted, distinct coordinates (uncached); the
// base itself when it has no parsed face or the list is empty.
Font font_instance_make(const Font& base, VariationCoords coords);

} // namespace glyve
