#pragma once
// Which group an element opens when the tag walk meets its start tag, and
// the two repairs of elements that do not nest properly.
//
// `open_element_group` pushes exactly one entry on the builder's `parents`:
// the new group, or the current group again for an element that opens
// none. Table and grid cells, footnotes and floating placements register
// their location, so that the groups laid out for them elsewhere find
// them. A heading with an empty title under PDF/UA-1 adds an error to the
// builder's diagnostics and still opens its group.
//
// The repairs, for an element at stack index i when n elements are open:
//   reopen_above        i is removed; every group above it continues in a
//                       split copy under the new parent (break record:
//                       close n - i, enter n - i - 1);
//   close_out_of_order  i ends early; every element above it gets a split
//                       copy of i's group that takes over what it held of
//                       i (break record: close 1, enter 2, or both raised).
// Both return the innermost group afterwards. Anything else that goes wrong
// here (no location, an index past the stack) is a program fault.

#include <cstddef>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

void open_element_group(TagBuilder& builder, const Content& elem);

GroupId reopen_above(TagBuilder& builder, GroupId parent, std::size_t index);
GroupId close_out_of_order(TagBuilder& builder, GroupId parent, std::size_t index);

} // namespace glyve::tags
