#pragma once
// Collection of page runs: the realized children of a document cut into
// page items. A run is a stretch of children between explicit page breaks
// laid out as consecutive pages under one page configuration; a parity
// item asks for an even or odd next page; a tags item holds introspection
// tags that get no page of their own and go to the top of the next page.
//
// Collection stages an empty page at the start and after every strong
// break, which real content clears, so a document always has a run and a
// strong break at the end leaves an empty last page. Start tags standing
// right before page breaks whose end tags come after them move behind the
// breaks (the migration), so an element is recorded on the page that holds
// its content.
//
// The items borrow slices of the children, which the migration permutes in
// place first: the caller keeps the vector alive until every item is done.

#include <cstddef>
#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct PageRunItem {
    std::span<Pair> children;
    StyleChain initial;
    Locator locator;
};
struct PageTagsItem {
    std::span<Pair> children;
};
struct PageParityItem {
    Parity parity = Parity::Odd;
    StyleChain styles;
    Locator locator;
};
using PageItem = std::variant<PageRunItem, PageTagsItem, PageParityItem>;

std::vector<PageItem> collect_page_items(std::vector<Pair>& children, SplitLocator& locator, StyleChain initial);

// The same cut one item at a time, for a caller that sees the children as
// they are realized. An item's locator is the collection's split locator's
// child for `key`, taken in item order (runs and parity items only).
struct ScannedPageItem {
    enum class Kind : uint8_t { Run, Tags, Parity };
    Kind kind = Kind::Run;
    std::span<Pair> children;
    StyleChain styles; // a run's initial styles, a parity item's own
    Hash128 key;
    Parity parity = Parity::Odd;
};
struct PageScanState {
    bool staged_empty = true;
    StyleChain initial;
};
// Hands `out` the items at the front of `rest` and drops them from it: all
// of them when `complete`, else only those that no child after `rest` can
// change. `collect_page_items` is this over all children, then the staged
// empty run when one is left.
void scan_page_items(PageScanState& state, std::span<Pair>& rest, bool complete,
                     const std::function<void(const ScannedPageItem&)>& out);

// The migration around position `mid` of `children` (the first page break
// after a stretch of content, or the end); the new end of the group.
std::size_t migrate_unterminated_tags(std::span<Pair> children, std::size_t mid);

} // namespace glyve
