/*
 * Turns a flat, depth-marked list of bookmarks into linked PDF dictionaries. A forward pass sets
 * parent, sibling and child links by index, a backward pass sums the counts, and only then are the
 * objects written. Every reference is reserved before the first body, because entries point both
 * forward and back. An entry's index ties together its item, links and reference.
 */
#include "glyve-pdf/src/writer/outline.hpp"

#include <limits>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::pdfw {

namespace {

constexpr std::size_t kNoOutlineEntry = std::numeric_limits<std::size_t>::max();

struct OutlineLinks {
    std::size_t parent = kNoOutlineEntry; // kNoOutlineEntry: the root
    std::size_t prev = kNoOutlineEntry;
    std::size_t next = kNoOutlineEntry;
    std::size_t first = kNoOutlineEntry;
    std::size_t last = kNoOutlineEntry;
    // Entries that show beneath it while it is open.
    int64_t visible = 0;
};

} // namespace

Ref write_outline(DocState& d, const std::vector<OutlineItem>& items) {
    if (items.empty()) return {};
    const std::size_t n = items.size();
    std::vector<OutlineLinks> links(n);
    OutlineLinks root;
    // The last entry and its ancestors, one index per depth. With depths 0, 1, 1 the third entry
    // cuts it to [0], so entry 0 is its parent and entry 1 its previous sibling.
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t depth = items[i].depth;
        // Must precede the resize, which would otherwise pad the path with zeros and hang the
        // entry under entry 0.
        if (depth > path.size()) glyve_fault("outline entry deeper than below the entry before it");
        path.resize(depth);
        OutlineLinks& parent = path.empty() ? root : links[path.back()];
        links[i].parent = path.empty() ? kNoOutlineEntry : path.back();
        if (parent.last == kNoOutlineEntry) {
            parent.first = i;
        } else {
            links[parent.last].next = i;
            links[i].prev = parent.last;
        }
        parent.last = i;
        path.push_back(i);
    }
    // Children follow their parent, so walking backwards sums every child's
    // count before its parent is reached.
    for (std::size_t i = n; i-- > 0;) {
        // A closed entry adds only itself: with two childless children it keeps `visible` at 2,
        // written later as Count -2, but passes 1 upward.
        const int64_t shown = 1 + (items[i].open ? links[i].visible : 0);
        (links[i].parent == kNoOutlineEntry ? root : links[links[i].parent]).visible += shown;
    }

    const Ref root_ref = d.reserve_ref();
    std::vector<Ref> refs(n);
    for (Ref& ref : refs) ref = d.reserve_ref();
    const bool pretty = d.settings().pretty;
    const bool check = d.check_limits();
    {
        std::string body;
        ObjWriter w(body, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Outlines");
        // The first entry has to be at depth 0, so the root has a first and a last child here.
        w.entry_ref("First", refs[root.first]);
        w.entry_ref("Last", refs[root.last]);
        w.entry_int("Count", root.visible);
        w.dict_end();
        d.note(w.limit_hit());
        d.fill_reserved(root_ref, std::move(body));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const OutlineLinks& l = links[i];
        std::string body;
        ObjWriter w(body, pretty, check);
        w.dict_begin();
        w.key("Title");
        w.text(items[i].title);
        w.entry_ref("Parent", l.parent == kNoOutlineEntry ? root_ref : refs[l.parent]);
        if (l.prev != kNoOutlineEntry) w.entry_ref("Prev", refs[l.prev]);
        if (l.next != kNoOutlineEntry) w.entry_ref("Next", refs[l.next]);
        if (l.first != kNoOutlineEntry) {
            w.entry_ref("First", refs[l.first]);
            w.entry_ref("Last", refs[l.last]);
            w.entry_int("Count", items[i].open ? l.visible : -l.visible);
        }
        w.key("Dest");
        write_xyz_destination(w, d, items[i].dest);
        w.dict_end();
        d.note(w.limit_hit());
        d.fill_reserved(refs[i], std::move(body));
    }
    return root_ref;
}

} // namespace glyve::pdfw
