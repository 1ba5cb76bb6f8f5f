/*
 * Builds PDF name trees bottom-up. Names are cut into even leaves, and levels of kids are stacked
 * on them until one root can hold what is left. Nodes carry index ranges into the sorted name
 * list, from which their Limits are written. Children are written before their parents, because a
 * parent needs their references.
 */
#include "glyve-pdf/src/writer/names.hpp"

#include <vector>

#include "glyve-pdf/src/writer/document.hpp"

namespace glyve::pdfw {

namespace {

// A node below the root: its object and the range of names beneath it.
struct NameNode {
    Ref ref;
    // Both indexes are inclusive positions in the sorted names.
    std::size_t first = 0;
    std::size_t last = 0;
};

// `count` items in the fewest parts of at most `kNameTreeFanout`, sizes
// differing by one at most: part i starts at the returned offset i.
std::vector<std::size_t> name_chunks(std::size_t count) {
    // Rounds up, so 1000 names give 16 parts with offsets 0, 62, 125, 187 and so on to 1000. There
    // is one more offset than parts, the last being count. count must not be zero, or the division
    // below fails.
    const std::size_t parts = (count + kNameTreeFanout - 1) / kNameTreeFanout;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i <= parts; ++i) starts.push_back(i * count / parts);
    return starts;
}

} // namespace

void Document::add_named_destination(std::string name, XyzDestination dest) {
    // A duplicate leaves the first destination in place and records an error on the document
    // state; nothing is reported to the caller here.
    if (!dests_.emplace(std::move(name), dest).second) state_->fail(DuplicateDestinationError{});
}

Ref write_name_tree(DocState& d, std::span<const std::string_view> names,
                    const std::function<void(ObjWriter&, std::size_t)>& value) {
    if (names.empty()) return {};
    const bool pretty = d.settings().pretty;
    const bool check = d.check_limits();

    // first and last are inclusive, unlike the half-open ranges that leaf and kids take, hence
    // their end - 1.
    auto write_node = [&](std::size_t first, std::size_t last, bool root, auto&& body) {
        std::string out;
        ObjWriter w(out, pretty, check);
        w.dict_begin();
        if (!root) {
            w.key("Limits");
            w.array_begin();
            w.literal(names[first]);
            w.literal(names[last]);
            w.array_end();
        }
        body(w);
        w.dict_end();
        d.note(w.limit_hit());
        const Ref ref = d.reserve_ref();
        d.fill_reserved(ref, std::move(out));
        return ref;
    };
    auto leaf = [&](std::size_t begin, std::size_t end, bool root) {
        return write_node(begin, end - 1, root, [&](ObjWriter& w) {
            w.key("Names");
            w.array_begin();
            // Names and values alternate in the array, so a full leaf of 64 names holds 128 items.
            for (std::size_t i = begin; i < end; ++i) {
                w.literal(names[i]);
                value(w, i);
            }
            w.array_end();
        });
    };
    auto kids = [&](const std::vector<NameNode>& nodes, std::size_t begin, std::size_t end, bool root) {
        return write_node(nodes[begin].first, nodes[end - 1].last, root, [&](ObjWriter& w) {
            w.key("Kids");
            w.array_begin();
            for (std::size_t i = begin; i < end; ++i) w.ref(nodes[i].ref);
            w.array_end();
        });
    };

    if (names.size() <= kNameTreeFanout) return leaf(0, names.size(), true);
    std::vector<NameNode> level;
    const std::vector<std::size_t> leaves = name_chunks(names.size());
    for (std::size_t i = 0; i + 1 < leaves.size(); ++i) {
        level.push_back(NameNode{leaf(leaves[i], leaves[i + 1], false), leaves[i], leaves[i + 1] - 1});
    }
    // 4097 names make 65 leaves, one too many for a root, so a pass groups them into nodes of 32
    // and 33 kids and the root then holds two.
    while (level.size() > kNameTreeFanout) {
        std::vector<NameNode> up;
        const std::vector<std::size_t> parts = name_chunks(level.size());
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            up.push_back(NameNode{kids(level, parts[i], parts[i + 1], false), level[parts[i]].first,
                                  level[parts[i + 1] - 1].last});
        }
        level = std::move(up);
    }
    return kids(level, 0, level.size(), true);
}

Ref write_dests_tree(DocState& d, const NamedDestinations& dests) {
    // The views and pointers refer into the map, which must stay unchanged until the tree is
    // written. Its iteration order supplies the sorted, distinct names the tree needs, and index i
    // means the same entry in both vectors.
    std::vector<std::string_view> names;
    std::vector<const XyzDestination*> values;
    names.reserve(dests.size());
    values.reserve(dests.size());
    for (const auto& [name, dest] : dests) {
        names.push_back(name);
        values.push_back(&dest);
    }
    return write_name_tree(d, names, [&](ObjWriter& w, std::size_t i) { write_xyz_destination(w, d, *values[i]); });
}

} // namespace glyve::pdfw
