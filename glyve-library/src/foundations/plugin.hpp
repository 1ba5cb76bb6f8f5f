#pragma once
// Plugins: a shared body around a WebAssembly module's bytes (their cached
// 128-bit hash is the plugin's identity), and plugin functions, each a
// shared body holding a share of its plugin and the exported function's
// name. The interpreter, its instances and the loading cache come with the
// plugin runtime; until then calling a plugin function fails with the
// ordinary message "plugins are not supported yet".

#include <span>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

struct PluginBody : Counted {
    Bytes module;

    explicit PluginBody(Bytes bytes) noexcept : module(std::move(bytes)) {}
};

struct PluginFuncBody : Counted {
    IntrusivePtr<PluginBody> plugin;
    Str name;

    PluginFuncBody(IntrusivePtr<PluginBody> p, Str n) noexcept : plugin(std::move(p)), name(std::move(n)) {}
};

inline Func func_plugin(IntrusivePtr<PluginFuncBody> body, Span span) noexcept {
    return Func::shared(FuncKind::Plugin, body.leak(), span);
}
inline const PluginFuncBody& func_as_plugin(const Func& f) noexcept {
    return *static_cast<const PluginFuncBody*>(f.body());
}

// Calls a plugin function with byte arguments: the result bytes, or the
// plugin's error message.
Result<Bytes, Str> plugin_call(const PluginFuncBody& func, std::span<const Bytes> args);

} // namespace glyve
