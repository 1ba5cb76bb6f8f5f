#pragma once
// The name trees of the catalog's `/Names`: the document's named
// destinations (`/Dests`) and its embedded files (`/EmbeddedFiles`).
//
// Keys are sorted bytewise, as PDF readers search them. A tree of up to 64
// names is a single root holding them all; a larger one has leaves of at
// most 64 names, spread evenly, under levels of at most 64 kids each, every
// leaf at the same depth, and every node but the root carries its
// `/Limits`. So no array of the tree comes near PDF 1.4's limit of 8191
// items, however many headings a document labels.

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "glyve-pdf/src/writer/annot.hpp"

namespace glyve::pdfw {

inline constexpr std::size_t kNameTreeFanout = 64;

// By name; `std::string` orders bytes as unsigned, which is PDF's order.
using NamedDestinations = std::map<std::string, XyzDestination>;

// One tree over `keys`, the bytes of each key's string, distinct and
// sorted bytewise; `value` writes the value of key i. None without keys.
Ref write_name_tree(DocState& d, std::span<const std::string_view> keys,
                    const std::function<void(ObjWriter&, std::size_t)>& value);

// The root of the tree; none when there are no names.
Ref write_dests_tree(DocState& d, const NamedDestinations& dests);

} // namespace glyve::pdfw
