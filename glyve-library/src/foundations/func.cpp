#include "glyve-library/src/foundations/func.hpp"

#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/plugin.hpp"

namespace glyve {

void Func::free_body(FuncKind kind, const void* body) noexcept {
    const auto* counted = static_cast<const Counted*>(body);
    switch (kind) {
    case FuncKind::Closure: delete static_cast<const Closure*>(counted); break;
    case FuncKind::Plugin: delete static_cast<const PluginFuncBody*>(counted); break;
    case FuncKind::With: delete static_cast<const WithBody*>(counted); break;
    case FuncKind::Native:
    case FuncKind::Element: break;
    }
}

const NativeFuncData& native_func_data(const NativeFunc& f) {
    std::call_once(f.data_once, [&f] {
        // Built once and kept for the run, like the description itself.
        auto* data = new NativeFuncData();
        if (f.build_params) data->params = f.build_params();
        if (f.build_returns) data->returns = f.build_returns();
        if (f.build_scope) f.build_scope(data->scope);
        f.data = data;
    });
    return *f.data;
}

Result<Bytes, Str> plugin_call(const PluginFuncBody&, std::span<const Bytes>) {
    return err(Str("plugins are not supported yet"));
}

} // namespace glyve
