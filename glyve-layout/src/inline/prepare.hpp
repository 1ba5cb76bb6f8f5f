#pragma once
// Paragraph preparation: the collected segments of one paragraph become the
// items that line breaking, line building and commit read.
//
// The bidirectional algorithm runs once over the whole paragraph text with
// the paragraph's base level imposed; prose without right-to-left letters,
// Arabic numbers or explicit controls takes an exact shortcut to level 0 and
// never reaches ICU. Each text segment is cut into shaping runs where the
// level changes or two scripts clash (Common, Inherited and Unknown join any
// run and take the script of its first letter) and each run is shaped once;
// the other segments keep their piece of text. A table with one entry per
// byte then finds the item holding any offset in constant time, and with the
// flag on, CJK glyphs next to Latin-like ones get their quarter-em spaces.
//
// The prepared paragraph borrows its configuration and text from the
// paragraph layout, which keeps both alive for the whole call; text items
// point into that text. The bidi analysis is kept only when the text really
// mixes directions, so one-directional paragraphs skip reordering later.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

struct Engine;

// What line building keeps for one paragraph (line.cpp).
struct LineCache;
struct LineCacheDeleter {
    void operator()(LineCache* cache) const noexcept;
};

struct PreparedParagraph {
    const ParConfig* config = nullptr; // borrowed, never null
    std::string_view text;             // borrowed
    std::optional<BidiInfo> bidi;      // only for text of mixed directions
    std::vector<ParItemEntry> items;   // consecutive ranges covering the text
    std::vector<uint32_t> item_index;  // per byte, the index of its item
    SpanMap spans;
    // Each span run's first byte, for the text frames' span lookups.
    std::vector<uint32_t> span_starts;
    // Reshaped pieces and hyphens, made by the first line built; the
    // paragraph belongs to one thread.
    mutable std::unique_ptr<LineCache, LineCacheDeleter> line_cache;

    // The index of the item holding byte `offset`; 0 at or past the end.
    // There must be an item.
    std::size_t item_at(std::size_t offset) const noexcept {
        return offset < item_index.size() ? item_index[offset] : 0;
    }
    // The items of the line [a, b): from the one holding a (the first when
    // a is 0 or not inside the text) while an item starts before b or ends
    // at or before it, so an empty item at a line boundary belongs to the
    // line that ends there.
    std::span<const ParItemEntry> items_of(std::size_t a, std::size_t b) const noexcept;
};

// Prepares the paragraph `text` of `config` from its segments, whose lengths
// add up to the text's; the segments are consumed and `spans` moved in.
PreparedParagraph prepare_paragraph(Engine& engine, const ParConfig& config, std::string_view text,
                                    std::vector<ParSegment> segments, SpanMap spans);

} // namespace glyve
