#include "glyve-eval/src/scopes.hpp"

#include <algorithm>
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

// FIXME: unknown-variable messages: these three builders move to the
// foundations' `unknown_variable_error` family once it lands.
HintedString unknown_variable(std::string_view name) {
    HintedString h = hinted_from_message(Str("unknown variable: " + std::string(name)));
    const std::size_t hyphens = static_cast<std::size_t>(std::count(name.begin(), name.end(), '-'));
    if (hyphens > 0) {
        std::string spaced;
        for (char c : name) {
            if (c == '-') spaced += " - ";
            else spaced += c;
        }
        h.push_back(Str("if you meant to use subtraction, try adding spaces around the minus sign" +
                        std::string(hyphens > 1 ? "s" : "") + ": `" + spaced + "`"));
    }
    return h;
}

HintedString unknown_variable_in_math(const Scopes& scopes, std::string_view name) {
    HintedString h = hinted_from_message(Str("unknown variable: " + std::string(name)));
    const std::string n(name);
    if (name == "none" || name == "auto" || name == "true" || name == "false") {
        h.push_back(Str("if you meant to use a literal, try adding a hash before it: `#" + n + "`"));
    } else if (scopes.base && scopes.base->global.body().scope.contains(name)) {
        h.push_back(Str("`" + n + "` is not available directly in math, but is in the standard library"));
        h.push_back(Str("to access `" + n + "` in code mode you can add a hash: `#" + n + "`"));
        h.push_back(Str("or access `" + n + "` in math mode by using the `std` module: `std." + n + "`"));
    } else {
        std::string spaced;
        std::size_t i = 0;
        while (i < name.size()) {
            std::size_t len = 1;
            const auto lead = static_cast<unsigned char>(name[i]);
            if (lead >= 0xf0) len = 4;
            else if (lead >= 0xe0) len = 3;
            else if (lead >= 0xc0) len = 2;
            if (!spaced.empty()) spaced += ' ';
            spaced += name.substr(i, len);
            i += len;
        }
        h.push_back(Str("if you meant to display multiple letters as is, try adding spaces between each letter: `" +
                        spaced + "`"));
        h.push_back(Str("or if you meant to display this as text, try placing it in quotes: `\"" + n + "\"`"));
    }
    return h;
}

HintedString cannot_mutate_constant(std::string_view name) {
    return hinted_from_message(Str("cannot mutate a constant: " + std::string(name)));
}

} // namespace

HintedResult<const Binding*> scopes_get(const Scopes& scopes, std::string_view name) {
    if (const Binding* b = find_own(scopes, name)) return b;
    if (scopes.base) {
        if (const Binding* b = scopes.base->global.body().scope.get(name)) return b;
        if (name == "std") return &scopes.base->std;
    }
    return err(unknown_variable(name));
}

HintedResult<const Binding*> scopes_get_in_math(const Scopes& scopes, std::string_view name) {
    if (const Binding* b = find_own(scopes, name)) return b;
    if (scopes.base) {
        if (const Binding* b = scopes.base->math.body().scope.get(name)) return b;
        if (name == "std") return &scopes.base->std;
    }
    return err(unknown_variable_in_math(scopes, name));
}

HintedResult<Binding*> scopes_get_mut(Scopes& scopes, std::string_view name) {
    if (Binding* b = scopes.top.get_mut(name)) return b;
    for (auto it = scopes.stack.rbegin(); it != scopes.stack.rend(); ++it) {
        if (Binding* b = it->get_mut(name)) return b;
    }
    if (name == "std" || (scopes.base && scopes.base->global.body().scope.contains(name))) {
        return err(cannot_mutate_constant(name));
    }
    return err(unknown_variable(name));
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
    Binding copy(binding);
    copy.kind = capturer == Capturer::Function ? BindingKind::CapturedByFunction : BindingKind::CapturedByContext;
    return copy;
}

} // namespace glyve
