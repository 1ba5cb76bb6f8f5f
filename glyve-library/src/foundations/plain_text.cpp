/*
 * Gathers text depth first by mutual recursion: content_plain_text_into visits an element's
 * fields, and value_plain_text_into hands nested content and array items back to it, all appending
 * to one string that the caller owns.
 */
#include "glyve-library/src/foundations/plain_text.hpp"

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

void value_plain_text_into(const Value& value, Str& out) {
    if (value.is(ValueKind::Content)) {
        content_plain_text_into(value.content(), out);
    } else if (value.is(ValueKind::Array)) {
        for (const Value& item : value.array()) value_plain_text_into(item, out);
    }
}

} // namespace

void content_plain_text_into(const Content& content, Str& out) {
    // Recursion is as deep as the content nests, so each level runs inside grow_stack; the
    // returned 0 only gives the lambda a result.
    grow_stack([&]() {
        const Element& elem = content.elem();
        if (const auto* own = static_cast<const PlainTextSource*>(elem.capability(capability_id<PlainTextSource>())))
            own->plain_text(content, out);
        for (const ElementField& field : elem.fields) {
            if (!field.get) continue;
            if (const std::optional<Value> value = field.get(content)) value_plain_text_into(*value, out);
        }
        return 0;
    });
}

} // namespace glyve
