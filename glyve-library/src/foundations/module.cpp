/*
 * Creates named modules without a file and casts values to modules by their kind.
 */
#include "glyve-library/src/foundations/module.hpp"

#include "glyve-library/src/foundations/cast.hpp"

namespace glyve {

Module module_new(std::string_view name, Scope scope) {
    // Each call makes a fresh body, so modules built from equal scopes still count as different.
    auto body = make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt);
    return Module(Str(name), std::move(body));
}

bool Cast<Module>::castable(const Value& v) { return v.is(ValueKind::Module); }
CastInfo Cast<Module>::info() { return CastInfo::of_kind(ValueKind::Module); }
HintedResult<Module> Cast<Module>::from_value(Value v) {
    if (v.is(ValueKind::Module)) return v.module();
    return err(cast_info_error(info(), v));
}

} // namespace glyve
