/*
 * Resolves names through nested scopes, from the innermost one outwards and then into the library,
 * and guards what may be written. `enter` and `exit` must be paired, as they move the current
 * scope onto the stack and back. Lookups return pointers into those scopes, so they must not be
 * kept across a change of the scopes. A write takes two steps: find the binding, then ask
 * `binding_write` for its value slot.
 */
#include "glyve-eval/src/scopes.hpp"

#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

void Scopes::enter() {
    stack.push_back(std::move(top));
    top = Scope();
}

// Drops the inner scope with its bindings. The outermost scope has no parent to restore, so one
// `exit` too many is a program fault.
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
        // Tried last, so a user's own variable named `std` shadows it.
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
    // Math does not search the global scope. The flag tells the error whether the name exists
    // there, so it can hint at that.
    const bool in_global = scopes.base && scopes.base->global.body().scope.contains(name);
    return err(unknown_variable_error_hinted(name, in_global));
}

HintedResult<Binding*> scopes_get_mut(Scopes& scopes, std::string_view name) {
    if (Binding* b = scopes.top.get_mut(name)) return b;
    for (std::size_t i = scopes.stack.size(); i-- > 0;) {
        if (Binding* b = scopes.stack[i].get_mut(name)) {
            // Index 0 is the outermost scope. With `frozen` at 2, scopes 0 and 1 can be read but
            // not written; `top` is not subject to this limit. The flag records that a write was
            // refused.
            if (i < scopes.frozen) {
                scopes.refused_write = true;
                return err(cannot_mutate_constant_error(name));
            }
            return b;
        }
    }
    // Separates library names, which exist but are constant, from names that are unknown
    // altogether.
    if (name == "std" || (scopes.base && scopes.base->global.body().scope.contains(name))) {
        return err(cannot_mutate_constant_error(name));
    }
    return err(unknown_variable_error(name));
}

HintedString deprecation_removal_note(const Deprecation& deprecation) {
    HintedString note = hinted_from_message(deprecation.message);
    if (deprecation.until) note.push_back(Str("it will be removed in Glyve " + deprecation.until->to_string()));
    return note;
}

void deprecation_warning(TrackedSink sink, Span span, HintedString strings) {
    // The first string is the warning and the rest are hints, so the list must not be empty.
    SourceDiagnostic warning = SourceDiagnostic::warning(span, std::move(strings[0]));
    for (std::size_t i = 1; i < strings.size(); ++i) diag_add_hint(warning, std::move(strings[i]));
    memo::tracked_sink_warn(sink, std::move(warning));
}

// A deprecated binding warns but still yields its value.
const Value& binding_read_checked(const Binding& binding, TrackedSink sink, Span span) {
    if (binding.deprecation) deprecation_warning(sink, span, deprecation_removal_note(*binding.deprecation));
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
