#pragma once
// The packed hyphenation pattern sets, as the packer (../tools/hyph_pack.cpp)
// lays them out at build time and the hyphenator reads them in place.
//
// A set holds two tries over UTF-8 bytes: the patterns and the exception
// words. Its bytes are split into chunks of at most 65,535 bytes (each one
// string literal); a node never straddles two chunks, and a 32-bit offset
// names a node as (chunk << 16) | byte within the chunk. A node is:
//   u8 edge count E, u8 value count V,
//   E edge bytes in ascending order,
//   E child offsets (u32, little-endian, unaligned),
//   V values, each u8 position and u8 digit.
// A pattern's values sit on the node its letters lead to: the position is a
// byte offset from where the match started, the digit Liang's level there.
// An exception word's node carries the value (0, 0) as its mark, then
// (position, 1) at the byte offset of each hyphen in the word. Every match
// starts at the pattern root, so its children also have a table of 256
// offsets (u32 each, 0xffffffff for none), one per first byte.

#include <cstdint>
#include <span>

namespace glyve {

struct HyphPatternSet {
    const char* const* chunks;
    uint32_t patterns;   // root of the pattern trie
    uint32_t exceptions; // root of the exception trie
    uint32_t first;      // the table of the pattern root's children
    uint8_t left_min;    // characters kept before the first point
    uint8_t right_min;   // characters kept after the last point
};

// One two-letter code of the language table; a code without patterns
// (none in the source packages, or a licence that keeps them out) has none.
struct HyphLanguageEntry {
    char code[2];
    const HyphPatternSet* set; // null: no patterns
};

// The whole table, sorted by code.
std::span<const HyphLanguageEntry> hyph_languages() noexcept;

} // namespace glyve
