#include "glyve-library/src/foundations/dict.hpp"

#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

const OrderedMap<Value>& Dict::empty_map() noexcept {
    static const OrderedMap<Value> empty;
    return empty;
}

Str dict_missing_key_error(std::string_view key) {
    Str message("dictionary does not contain key ");
    message.append(repr_string_literal(key).view());
    return message;
}

} // namespace glyve
