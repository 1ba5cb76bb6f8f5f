#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

Binding& Scope::bind(Str name, Binding binding) {
    OrderedMap<Binding>& map = map_;
    // The map keeps a rebound name's position and first stored key and
    // hands back the old binding, released here.
    const std::size_t index = map.insert(std::move(name), std::move(binding)).index;
    return map.value_mut(index);
}

Binding& scope_define(Scope& scope, std::string_view name, Value value) {
    return scope_insert(scope, Str(name), Binding(std::move(value), Span::detached()));
}

} // namespace glyve
