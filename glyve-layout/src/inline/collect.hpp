#pragma once
// Inline collection: the realized children of one paragraph become its one
// text, its segments and its span map.
//
// Text, spaces, line breaks and smart quotes become text; spacing, boxes,
// inline elements and tags become items standing for fixed pieces of that
// text, and anything else is dropped with a warning. Boxes of a fixed or
// automatic width and inline elements are laid out here, so their frames
// are known before line breaking; fractional boxes wait for line commit.
//
// Consecutive text under the same chain (the same links, compared by
// identity) joins one segment and is shaped together; two weak spacings in
// a row collapse into the larger. The quote state is a kind mask and a
// depth, so a collection allocates only the text, segments and runs it
// hands on.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct Engine;

struct ParCollection {
    std::string text;
    std::vector<ParSegment> segments;
    SpanMap spans;
};

// The open smart quotes: bit i holds the kind of the quote opened at depth
// i (set: double), the innermost is bit `depth` − 1. Quotes deeper than 32
// are printed but not recorded.
struct QuoteState {
    static constexpr uint8_t kMaxDepth = 32;
    uint32_t kinds = 0;
    uint8_t depth = 0;

    // The innermost open quote's kind, if any.
    std::optional<bool> top_double() const noexcept {
        if (depth == 0) return std::nullopt;
        return ((kinds >> (depth - 1)) & 1u) != 0;
    }
    void push(bool double_) noexcept {
        if (depth >= kMaxDepth) return;
        if (double_) kinds |= 1u << depth;
        else kinds &= ~(1u << depth);
        ++depth;
    }
    void pop() noexcept {
        if (depth > 0) --depth;
    }
};

// The text of a smart quote after `before` (the last character that is not
// default-ignorable, a space when there is none) from the four quote
// strings (single open, single close, double open, double close); the
// state follows it.
std::string_view smart_quote_resolve(QuoteState& state, bool double_, char32_t before,
                                     const std::array<std::string_view, 4>& quotes) noexcept;

// Collects `children` for a paragraph of `config` in a region of `region`;
// child locations are drawn from `locator`. The errors of a box or an inline
// element's layout, with nothing collected.
SourceResult<ParCollection> collect_paragraph(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                              Size region, const ParConfig& config);

// Whether `children` are only text, spaces, line breaks, smart quotes,
// spacing and tags: their collection lays nothing out and draws no
// location, so the lines depend on the region's width alone, never on its
// height or on the locator.
bool inline_children_plain(std::span<const Pair> children) noexcept;

} // namespace glyve
