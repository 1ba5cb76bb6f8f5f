/*
 * Turns the child list of a table or grid into an array value, hashes it and compares it, reaching
 * into each child's content.
 */
#include "glyve-library/src/layout/grid_fields.hpp"

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

// Copying the list shares its storage, so this costs no copy of the children.
GridChildren clone_grid_children(const GridChildren& children) { return children; }

Value grid_children_into_value(GridChildren children) {
    Array items;
    items.reserve(children.size());
    for (const GridChild& child : children) items.push_back(Value(child.content));
    return Value::from_array(std::move(items));
}

void field_hash(Sip13Hasher128& h, const GridChildren& v) {
    h.write_len(v.size());
    for (const GridChild& child : v) {
        h.write_u8(static_cast<uint8_t>(child.kind));
        h.write_u8(static_cast<uint8_t>(child.item));
        content_hash(child.content, h);
    }
}

// Sizes are compared first, which keeps the indexing of `b` in range.
bool grid_children_eq(const GridChildren& a, const GridChildren& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind) return false;
        // The item kind has meaning for items only, so a difference there between two headers or
        // two footers is ignored.
        if (a[i].kind == GridChild::Kind::Item && a[i].item != b[i].item) return false;
        if (!content_eq(a[i].content, b[i].content)) return false;
    }
    return true;
}

} // namespace glyve
