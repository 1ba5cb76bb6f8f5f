#pragma once
// Which pages of a document become PDF pages and under which index, and how
// each is set up: its size with the bleed, its trim box and its label.
//
// The index map is a vector by document page (a sentinel for pages left
// out): every later step that points at a page looks it up there.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/writer/page.hpp"

namespace glyve {

struct Page;

struct PageSelection {
    static constexpr uint32_t kLeftOut = std::numeric_limits<uint32_t>::max();
    // The PDF index of every document page, or `kLeftOut`.
    std::vector<uint32_t> pdf_index;
    std::size_t left_out = 0;

    std::optional<uint32_t> index_of(std::size_t page) const noexcept {
        if (page >= pdf_index.size() || pdf_index[page] == kLeftOut) return std::nullopt;
        return pdf_index[page];
    }
};

// Every page when there are no ranges; else the pages whose number (from 1)
// some range contains.
PageSelection select_pages(std::size_t page_count, std::span<const PageRange> ranges);

// The page's size in points (frame plus bleed, at least 3 by 3), its trim
// box (with a bleed that leaves a finite, upright box) and its label. A
// size that is not finite is the internal error "invalid page size".
SourceResult<pdfw::PageSettings> page_settings(const Page& page, std::size_t index, const PageSelection& selection);

// The label viewers show for the page at document index `index`: from its
// numbering pattern, or its position in the document when pages were left
// out; none otherwise, and none when the pattern cannot write the number.
std::optional<pdfw::PageLabel> page_label(const Page& page, std::size_t index, const PageSelection& selection);

} // namespace glyve
