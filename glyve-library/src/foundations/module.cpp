#include "glyve-library/src/foundations/module.hpp"

namespace glyve {

Module module_new(std::string_view name, Scope scope) {
    auto body = make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt);
    return Module(Str(name), std::move(body));
}

} // namespace glyve
