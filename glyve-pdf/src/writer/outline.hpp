#pragma once
// The document outline (`/Outlines`): the bookmarks a reader shows beside
// the pages.
//
// Callers hand the entries flat, in the order a reader lists them (every
// entry before its children), each with its depth: the first at depth 0,
// and each at most one deeper than the entry before it. Outlines can nest
// as deep as a document's headings do (tens of thousands of levels), so the
// writer links them with one pass and a stack of open entries, never
// recursing per level; a flat list also frees without recursion.
//
// A closed entry with children has the negative count of its children; an
// open one the number of entries that show beneath it; the root counts the
// entries shown at first. An empty outline writes nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/annot.hpp"

namespace glyve::pdfw {

struct OutlineItem {
    std::string title;
    XyzDestination dest;
    uint32_t depth = 0;
    // Whether its children show until the reader collapses it.
    bool open = false;
};

// The `/Outlines` dictionary; none for no entries. Depths that break the
// rule above are a fault of the caller.
Ref write_outline(DocState& d, const std::vector<OutlineItem>& items);

} // namespace glyve::pdfw
