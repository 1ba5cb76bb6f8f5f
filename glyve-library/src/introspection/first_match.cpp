/*
 * Two mutually recursive searches stop at the first hit. The content search tests a node, then
 * hands each field value it can get to the value search, which unpacks arrays and passes content
 * items back. Call depth therefore grows with content nesting but not with array nesting.
 */
#include "glyve-library/src/introspection/first_match.hpp"

#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/introspection/selector_matches.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

std::optional<Content> content_find_first_match(const Content& content, const Selector& selector) {
    return grow_stack([&]() -> std::optional<Content> {
        if (selector_matches(selector, content)) return content;
        for (const ElementField& field : content.elem().fields) {
            if (!field.get) continue;
            std::optional<Value> value = field.get(content);
            // A getter may yield nothing for this content; the next field is then tried.
            if (!value) continue;
            if (auto found = value_find_first_match(std::move(*value), selector)) return found;
        }
        return std::nullopt;
    });
}

std::optional<Content> value_find_first_match(Value value, const Selector& selector) {
    if (value.is(ValueKind::Content)) return content_find_first_match(value.content(), selector);
    if (!value.is(ValueKind::Array)) return std::nullopt;
    // The arrays being walked, innermost last; leaving the function releases
    // whatever was not searched.
    std::vector<ArrayIntoIter> open;
    open.emplace_back(std::move(value.array_mut()));
    while (!open.empty()) {
        std::optional<Value> item = open.back().next();
        if (!item) {
            open.pop_back();
            continue;
        }
        if (item->is(ValueKind::Array)) {
            // Pushing the inner array suspends the outer one at its current position. For [[a],
            // b], a is tested, the inner iterator runs dry and is popped, then b is tested.
            open.emplace_back(std::move(item->array_mut()));
        } else if (item->is(ValueKind::Content)) {
            if (auto found = content_find_first_match(item->content(), selector)) return found;
        }
    }
    return std::nullopt;
}

} // namespace glyve
