#pragma once
// The first element of a content tree that a selector matches, depth-first
// in document order: a content before its fields, the fields in field order,
// an array's items before later ones. Only content and arrays are looked
// into; dictionaries and every other value hold nothing findable.
//
// Arrays built in loops nest deeper than the call stack, so they are walked
// with an explicit stack; each content level runs under `grow_stack`.

#include <optional>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

std::optional<Content> content_find_first_match(const Content& content, const Selector& selector);
// Takes the value: an unshared array's items are moved out as they are
// searched, a shared one's cloned.
std::optional<Content> value_find_first_match(Value value, const Selector& selector);

} // namespace glyve
