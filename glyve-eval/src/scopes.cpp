#include "glyve-eval/src/scopes.hpp"

#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

void Scopes::enter() {
    stack.push_back(std::move(top));
    top = Scope();
}

void Scopes::exit() {
    if (stack.empty()) glyve_fault("no pushed scope");
    top = std::move(stack.back());
    stack.pop_back();
}

namespace {

const Binding* find_own(const Scopes& scopes, std::string_view name) {
    if (const Binding* b = scopes.top.get(name)) return b;
    for (auto it = scopes.stack.rbegin(); it != scopes.stack.rend(); ++it) {
        if (const Binding* b = it->get(name)) return b;
    }
    return nullptr;
}

} // namespace

HintedResult<const Binding*> scopes_get(const Scopes& scopes, std::string_view name) {
    if (const Binding* b = find_own(scopes, name)) return b;
    if (scopes.base) {
        if (const Binding* b = scopes.base->global.body().scope.get(name)) return b;
        if (name == "std") return &scopes.base->std;
    }
    return err(unknown_variable_error(name));
}

HintedResult<const Binding*> scopes_get_in_math(const Scopes& scopes, std::string_view name) {
    if (const Binding* b = find_own(scopes, name)) return b;
    if (scopes.base) {
        if (const Binding* b = scopes.base->math.body().scope.get(name)) return b;
        if (name == "std") return &scopes.base->std;
    }
    const bool in_global = scopes.base && scopes.base->global.body().scope.contains(name);
    return err(unknown_variable_error_hinted(name, in_global));
}

HintedResult<Binding*> scopes_get_mut(Scopes& scopes, std::string_view name) {
    if (Binding* b = scopes.top.get_mut(name)) return b;
    for (auto it = scopes.stack.rbegin(); it != scopes.stack.rend(); ++it) {
        if (Binding* b = it->get_mut(name)) return b;
    }
    if (name == "std" || (scopes.base && scopes.base->global.body().scope.contains(name))) {
        return err(cannot_mutate_constant_error(name));
    }
    return err(unknown_variable_error(name));
}

const Value& binding_read_checked(const Binding& binding, TrackedSink sink, Span span) {
    if (binding.deprecation) {
        SourceDiagnostic warning = SourceDiagnostic::warning(span, binding.deprecation->message);
        if (binding.deprecation->until) {
            diag_add_hint(warning, Str("it will be removed in Glyve " + binding.deprecation->until->to_string()));
        }
        memo::tracked_sink_warn(sink, std::move(warning));
    }
    return binding.value;
}

HintedResult<Value*> binding_write(Binding& binding) {
    switch (binding.kind) {
    case BindingKind::Normal: return &binding.value;
    case BindingKind::CapturedByFunction:
        return err(hinted_from_message("variables from outside the function are read-only and cannot be modified"));
    case BindingKind::CapturedByContext:
        return err(hinted_from_message(
            "variables from outside the context expression are read-only and cannot be modified"));
    }
    return err(hinted_from_message("variables are read-only"));
}

Binding binding_capture(const Binding& binding, Capturer capturer) {
    return value_entry_clone(binding, capturer == Capturer::Function ? BindingKind::CapturedByFunction
                                                                     : BindingKind::CapturedByContext);
}

} // namespace glyve
