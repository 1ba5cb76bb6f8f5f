/*
 * Walks the realized children from the front and cuts them at page breaks into runs, tag groups
 * and parity requests. scan_page_items does the cutting and keeps its progress in the caller's
 * PageScanState, so it can be called again as children arrive; collect_page_items drives it once
 * over everything and assigns the locators. Before a stretch is cut off, migrate_unterminated_tags
 * reorders the tags and breaks at its end in place, which decides where the stretch stops.
 */
#include "glyve-layout/src/pages/collect.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/child_frames.hpp"

namespace glyve {

namespace {

bool pair_is_break(const Pair& p) { return content_is<PagebreakElem>(*p.content); }
bool pair_is_tag(const Pair& p) { return content_is<TagElem>(*p.content); }

// A value on the break itself wins over the style chain; with neither, the break is strong.
bool break_weak(const Pair& p) {
    const PagebreakElem::Fields& f = content_fields<PagebreakElem>(*p.content);
    if (f.weak) return *f.weak;
    return style_get(p.styles, PagebreakElem::kElement, 0, false);
}
std::optional<Parity> break_to(const Pair& p) {
    const PagebreakElem::Fields& f = content_fields<PagebreakElem>(*p.content);
    if (f.to) return *f.to;
    return style_get(p.styles, PagebreakElem::kElement, 1, std::optional<Parity>{});
}
bool break_boundary(const Pair& p) { return content_fields<PagebreakElem>(*p.content).boundary.value_or(false); }

// A start tag has its location in its element, an end tag in itself; reading both here lets the
// two be matched.
Location collect_tag_location(const Tag& tag) {
    return tag.kind == Tag::Kind::Start ? tag.element->header().location : tag.location;
}

} // namespace

std::size_t migrate_unterminated_tags(std::span<Pair> children, std::size_t mid) {
    std::size_t start = mid;
    while (start > 0 && pair_is_tag(children[start - 1])) --start;
    std::size_t end = mid;
    while (end < children.size() && pair_is_break(children[end])) ++end;
    // Without a break after the tags there is nothing to move them behind.
    if (end == mid) return mid;

    LocationSet ended;
    for (std::size_t i = start; i < mid; ++i) {
        const Tag& tag = content_fields<TagElem>(*children[i].content).tag;
        if (tag.kind == Tag::Kind::End) ended.insert(tag.location);
    }
    // Key -1 stays before the breaks, 0 is a break, 1 moves behind them. In A +1 +2 -2 | B -1 the
    // range +1 +2 -2 | has keys 1 -1 -1 0 and becomes +2 -2 | +1, so the function returns 1 + 2 =
    // 3.
    auto key_of = [&](const Pair& p) -> int {
        if (!pair_is_tag(p)) return 0;
        return ended.contains(collect_tag_location(content_fields<TagElem>(*p.content).tag)) ? -1 : 1;
    };
    std::span<Pair> range = children.subspan(start, end - start);
    if (range.size() >= 2) {
        // Both branches keep equal keys in their order; in the insertion sort the strict > does
        // that.
        if (range.size() <= 20) {
            for (std::size_t i = 1; i < range.size(); ++i) {
                Pair moving = range[i];
                const int k = key_of(moving);
                std::size_t j = i;
                while (j > 0 && key_of(range[j - 1]) > k) {
                    range[j] = range[j - 1];
                    --j;
                }
                range[j] = moving;
            }
        } else {
            std::stable_sort(range.begin(), range.end(),
                             [&](const Pair& a, const Pair& b) { return key_of(a) < key_of(b); });
        }
    }
    std::size_t leading = 0;
    while (leading < range.size() && key_of(range[leading]) == -1) ++leading;
    return start + leading;
}

void scan_page_items(PageScanState& state, std::span<Pair>& rest, bool complete,
                     const std::function<void(const ScannedPageItem&)>& out) {
    while (!rest.empty()) {
        const Pair& first = rest.front();
        if (pair_is_break(first)) {
            const bool strong = !break_weak(first);
            const Hash128 key = child_span_key(first.content->span());
            // In A | | B the first break stages an empty page and the second emits it as a run.
            // This comes before the parity item, so a leading break to even gives [] and then
            // even.
            if (strong && state.staged_empty) out(ScannedPageItem{ScannedPageItem::Kind::Run, {}, state.initial, key});
            if (const std::optional<Parity> to = break_to(first)) {
                out(ScannedPageItem{ScannedPageItem::Kind::Parity, {}, first.styles, key, *to});
            }
            // Weak breaks also hand their styles to the next run; boundary breaks do not.
            if (!break_boundary(first)) state.initial = first.styles;
            if (strong) state.staged_empty = true;
            rest = rest.subspan(1);
            continue;
        }
        std::size_t mid = 0;
        while (mid < rest.size() && !pair_is_break(rest[mid])) ++mid;
        if (!complete) {
            // The migration reaches over every break after the stretch, and
            // a group of tags alone looks at the rest: both are known once
            // something other than a break follows the breaks.
            std::size_t after = mid;
            while (after < rest.size() && pair_is_break(rest[after])) ++after;
            if (mid == rest.size() || after == rest.size()) return;
        }
        // Keyed by the child that stands first before the migration moves it.
        const Hash128 key = child_span_key(rest.front().content->span());
        const std::size_t end = migrate_unterminated_tags(rest, mid);
        // Only unmatched start tags stood before the break, as in +1 | A. The break is now in
        // front, so the next round consumes it.
        if (end == 0) continue;
        std::span<Pair> group = rest.first(end);
        rest = rest.subspan(end);
        if (std::all_of(group.begin(), group.end(), pair_is_tag)) {
            // True for an empty rest too. With a page staged, the tags then become its run: A | +1
            // -1 # # ends in [+1 -1], while A , +1 -1 # # gives a tags item.
            const bool only_boundaries = std::all_of(rest.begin(), rest.end(), [](const Pair& p) {
                return pair_is_break(p) && break_boundary(p);
            });
            if (!(state.staged_empty && only_boundaries)) {
                out(ScannedPageItem{ScannedPageItem::Kind::Tags, group, {}, {}});
                continue;
            }
        }
        out(ScannedPageItem{ScannedPageItem::Kind::Run, group, state.initial, key});
        state.staged_empty = false;
    }
}

std::vector<PageItem> collect_page_items(std::vector<Pair>& children, SplitLocator& locator, StyleChain initial) {
    std::vector<PageItem> items;
    PageScanState state{true, initial};
    std::span<Pair> rest(children);
    scan_page_items(state, rest, true, [&](const ScannedPageItem& item) {
        switch (item.kind) {
        case ScannedPageItem::Kind::Run:
            items.push_back(PageRunItem{item.children, item.styles, locator.child(item.key)});
            break;
        case ScannedPageItem::Kind::Parity:
            items.push_back(PageParityItem{item.parity, item.styles, locator.child(item.key)});
            break;
        case ScannedPageItem::Kind::Tags: items.push_back(PageTagsItem{item.children}); break;
        }
    });
    // No child is left to take a key from, so the locator comes from the digest of no input.
    if (state.staged_empty)
        items.push_back(PageRunItem{{}, state.initial, locator.child(Sip13Hasher128().finish128())});
    return items;
}

} // namespace glyve
