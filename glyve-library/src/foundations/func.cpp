#include "glyve-library/src/foundations/func.hpp"

#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/element.hpp"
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

std::optional<std::string_view> closure_name(const Closure& closure) {
    if (closure.origin != ClosureOrigin::Expression) return std::nullopt;
    const SyntaxNode& node = closure.node;
    if (node.kind() != SyntaxKind::Closure) return std::nullopt;
    const auto children = node.children();
    // A warning around the identifier reports the identifier's kind.
    if (children.empty() || children[0].kind() != SyntaxKind::Ident) return std::nullopt;
    return children[0].text();
}

std::optional<std::string_view> func_name(const Func& f) {
    const Func* inner = &f;
    while (inner->kind() == FuncKind::With) inner = &func_as_with(*inner).inner;
    switch (inner->kind()) {
    case FuncKind::Native: return inner->as_native().name;
    case FuncKind::Element: return inner->as_element().name;
    case FuncKind::Closure: return closure_name(func_as_closure(*inner));
    case FuncKind::Plugin: return func_as_plugin(*inner).name.view();
    case FuncKind::With: break;
    }
    return std::nullopt;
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
