// Imports and includes: `import` binds what another module defines, `include`
// inserts the content of another file.
//
// A source is a path string, a package specification ("@ns/name:1.0.0",
// found through the package's "glyve.toml"), a path value or a module;
// `import` also takes the scope of a library function or type. Paths
// resolve against the file of the source expression and never leave their
// root; the imported file is evaluated by `eval_source` under the importing
// file's route segment, so a file already on the route is a cyclic import
// reported here, before evaluation would recurse into it.
//
// Errors raised while a file is imported or included through a path gain a
// trace entry at the whole statement, unless they lie inside the statement
// itself (a bad path, a missing file): so an error deep in an imported file
// carries one entry per level of imports that led to it. Item lists report
// every unresolved item together, after binding the ones that resolved.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/manifest.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

std::string import_type_name(const Value& v) { return std::string(value_type(v).long_name); }

Diagnostics file_error_at(Span span, const FileError& error) { return error_at(span, file_error_display(error)); }

// The innermost function of a partial application.
const Func& innermost(const Func& f) {
    const Func* inner = &f;
    while (inner->kind() == FuncKind::With) inner = &func_as_with(*inner).inner;
    return *inner;
}

// The scope a module, type or library function carries; null for any other
// value (closures and plugin functions have none).
const Scope* scope_of(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Module: return &v.module().body().scope;
    case ValueKind::Type: return &type_scope(v.type());
    case ValueKind::Func: {
        const Func& f = innermost(v.func());
        if (f.kind() == FuncKind::Native) return &native_func_data(f.as_native()).scope;
        if (f.kind() == FuncKind::Element) return &element_scope(f.as_element());
        return nullptr;
    }
    default: return nullptr;
    }
}

bool is_user_function(const Value& v) {
    if (!v.is(ValueKind::Func)) return false;
    const FuncKind kind = innermost(v.func()).kind();
    return kind == FuncKind::Closure || kind == FuncKind::Plugin;
}

// The last path component without its final extension; a component whose
// only dot is its first character keeps it. None when nothing is left.
std::optional<std::string_view> path_stem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
    if (last.empty()) return std::nullopt;
    return last;
}

SourceResult<Module> import_path_value(Engine& engine, const RootedPath& path, Span span) {
    Result<FileId, FileError> id = path.file_id();
    if (!id) return err(file_error_at(span, id.error()));
    return import_file(engine, id.value(), span);
}

SourceResult<Module> import_package(Engine& engine, std::string_view text, Span span) {
    Result<PackageSpec, Str> spec = package_spec_from_str(text);
    if (!spec) return err(error_at(span, spec.error().view()));
    Result<FileId, Str> manifest_id = file_id_new(spec.value(), virtual_path_new("/glyve.toml").value());
    if (!manifest_id) return err(error_at(span, manifest_id.error().view()));

    BytesResult bytes = world_file(engine.world, manifest_id.value());
    if (!bytes) return err(file_error_at(span, bytes.error()));
    const std::span<const uint8_t> data = bytes.value().data();
    if (utf8_check(data)) return err(file_error_at(span, FileError::invalid_utf8()));
    const std::string_view toml(reinterpret_cast<const char*>(data.data()), data.size());

    Result<PackageManifest, Str> manifest = package_manifest_from_toml(toml);
    if (!manifest) return err(error_at(span, "package manifest is malformed (" + manifest.error().to_string() + ")"));
    if (Result<void, Str> valid = package_manifest_validate(manifest.value(), spec.value()); !valid) {
        return err(error_at(span, valid.error().view()));
    }

    HintedResult<RootedPath> entry = rooted_path_resolve(manifest.value().package.entrypoint, manifest_id.value());
    if (!entry) return err(error_at(span, std::move(entry).error()));
    Module module = TRY(import_path_value(engine, entry.value(), span));
    return std::move(module).with_name(manifest.value().package.name);
}

// The source of an import or include resolved to a module (or, for an
// import, kept as the type or function whose scope is imported).
struct Resolved {
    Value value;
    bool dynamic = false; // came from a string or path value
};

SourceResult<Resolved> resolve_source(Vm& vm, const SyntaxNode& statement, const SyntaxNode& source, Value value,
                                      TracepointKind kind) {
    const Span span = source.span();
    const bool include = kind == TracepointKind::Include;
    std::optional<Str> path_text;
    SourceResult<Module> module = err(Diagnostics());
    if (value.is(ValueKind::Str)) {
        path_text = value.str();
        module = import_path(vm.engine, value.str().view(), span);
    } else if (Cast<RootedPath>::castable(value)) {
        RootedPath path = path_from_value(value).value();
        path_text = Str(path.path.text());
        module = import_path_value(vm.engine, path, span);
    }
    if (path_text) {
        if (!module) {
            Diagnostics errors = std::move(module).error();
            add_call_trace(vm, errors, kind, std::move(*path_text), statement.span());
            return err(std::move(errors));
        }
        return Resolved{Value(std::move(module).value()), true};
    }

    switch (value.kind()) {
    case ValueKind::Module: return Resolved{std::move(value), false};
    case ValueKind::Type:
        if (!include) return Resolved{std::move(value), false};
        break;
    case ValueKind::Func:
        if (include) break;
        if (is_user_function(value)) return err(error_at(span, "cannot import from user-defined functions"));
        return Resolved{Value(innermost(value.func())), false};
    default: break;
    }
    if (include) return err(error_at(span, "expected path or module, found " + import_type_name(value)));
    return err(error_at(span, "expected path, module, function, or type, found " + import_type_name(value)));
}

// The name a bare import binds, from the source expression.
SourceResult<Str> bare_import_name(const SyntaxNode& source, bool dynamic) {
    const Span span = source.span();
    auto dynamic_error = [&] {
        HintedString h = hinted_from_message("dynamic import requires an explicit name");
        h.push_back(Str("you can name the import with `as`"));
        return err(error_at(span, std::move(h)));
    };
    switch (source.kind()) {
    case SyntaxKind::Ident:
        if (dynamic) return dynamic_error();
        return Str(source.text());
    case SyntaxKind::FieldAccess:
        if (dynamic) return dynamic_error();
        return Str(ast_last_ident(source).text());
    case SyntaxKind::Str: {
        const Str text = str_literal_get(source);
        std::optional<std::string> name;
        if (!text.view().empty() && text.view().front() == '@') {
            // The import itself has parsed the package name and version already.
            if (Result<PackageSpec, Str> spec = package_spec_from_str(text.view())) {
                name = spec.value().name.to_string();
            }
        } else if (const std::optional<std::string_view> stem = path_stem(text.view())) {
            name = std::string(*stem);
        }
        if (!name || !is_ident(*name)) {
            HintedString h = hinted_from_message("module name would not be a valid identifier");
            h.push_back(Str("you can rename the import with `as`"));
            return err(error_at(span, std::move(h)));
        }
        return Str(*name);
    }
    default: return dynamic_error();
    }
}

void warn(Vm& vm, Span span, std::string_view message) {
    memo::tracked_sink_warn(vm.engine.sink, SourceDiagnostic::warning(span, Str(message)));
}

// Binds each item of the list, walking nested paths; every failure is kept
// and returned together once all items are done.
SourceResult<std::monostate> import_items(Vm& vm, const SyntaxNode& items, const Scope& source_scope) {
    Diagnostics errors;
    for (const SyntaxNode& item : items.children()) {
        const bool renamed = item.kind() == SyntaxKind::RenamedImportItem;
        if (!renamed && item.kind() != SyntaxKind::ImportItemPath) continue;
        const SyntaxNode& path = renamed ? child_of_kind(item, SyntaxKind::ImportItemPath) : item;

        std::vector<const SyntaxNode*> components;
        for (const SyntaxNode& c : path.children()) {
            if (c.kind() == SyntaxKind::Ident) components.push_back(&c);
        }
        const Scope* scope = &source_scope;
        for (std::size_t i = 0; i < components.size(); ++i) {
            const SyntaxNode& component = *components[i];
            const Binding* found = scope->get(component.text());
            if (!found) {
                diagnostics_extend(errors, error_at(component.span(), "unresolved import"));
                break;
            }
            if (i + 1 < components.size()) {
                scope = scope_of(found->value);
                if (scope) continue;
                if (found->value.is(ValueKind::Func)) {
                    diagnostics_extend(errors, error_at(component.span(), "cannot import from user-defined functions"));
                } else {
                    diagnostics_extend(errors, error_at(component.span(), "expected module, function, or type, found " +
                                                                                 import_type_name(found->value)));
                }
                break;
            }
            const SyntaxNode& bound = renamed ? ast_last_ident(item) : component;
            if (renamed && bound.text() == component.text()) {
                warn(vm, bound.span(), "unnecessary import rename to same name");
            }
            bind(vm, bound, *found);
        }
    }
    if (!errors.empty()) return err(std::move(errors));
    return std::monostate{};
}

} // namespace

SourceResult<Module> import_file(Engine& engine, FileId id, Span span) {
    FileResult source = world_source(engine.world, id);
    if (!source) return err(file_error_at(span, source.error()));
    const Tracked<Route> route = route_track(engine.route);
    if (route_check_cycle(route, source.value().id())) return err(error_at(span, "cyclic import"));
    return eval_source(engine.world, engine.library, engine.traced, engine.sink, route, source.value());
}

SourceResult<Module> import_path(Engine& engine, std::string_view text, Span span) {
    if (!text.empty() && text.front() == '@') return import_package(engine, text, span);
    const std::optional<FileId> current = span.file();
    if (!current) return err(error_at(span, file_system_unavailable()));
    HintedResult<RootedPath> path = rooted_path_resolve(Str(text), *current);
    if (!path) return err(error_at(span, std::move(path).error()));
    return import_path_value(engine, path.value(), span);
}

SourceResult<Value> eval_import(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode& source = ast_first_child(node);
    Value value = TRY(eval_expr(vm, source));
    Resolved resolved = TRY(resolve_source(vm, node, source, std::move(value), TracepointKind::Import));

    const SyntaxNode* new_name = nullptr;
    const SyntaxNode* items = nullptr;
    bool wildcard = false;
    bool after_as = false;
    for (const SyntaxNode& c : node.children()) {
        if (c.kind() == SyntaxKind::As) after_as = true;
        else if (after_as && !new_name && c.kind() == SyntaxKind::Ident) new_name = &c;
        else if (!wildcard && !items && c.kind() == SyntaxKind::Star) wildcard = true;
        else if (!wildcard && !items && c.kind() == SyntaxKind::ImportItems) items = &c;
    }

    if (new_name) {
        if (source.kind() == SyntaxKind::Ident && source.text() == new_name->text()) {
            warn(vm, new_name->span(), "unnecessary import rename to same name");
        }
        bind(vm, *new_name, Binding(resolved.value, new_name->span()));
    }

    const Scope* scope = scope_of(resolved.value);
    if (!scope) glyve_fault("import source without a scope");
    if (wildcard) {
        for (const auto& entry : *scope) vm.scopes.top.bind(entry.key, entry.value);
    } else if (items) {
        TRY(import_items(vm, *items, *scope));
    } else if (!new_name) {
        Str name = TRY(bare_import_name(source, resolved.dynamic));
        if (source.kind() == SyntaxKind::Ident) warn(vm, source.span(), "this import has no effect");
        vm.scopes.top.bind(std::move(name), Binding(std::move(resolved.value), source.span()));
    }
    return Value::none();
}

SourceResult<Content> eval_include(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode& source = ast_last_expr(node);
    Value value = TRY(eval_expr(vm, source));
    Resolved resolved = TRY(resolve_source(vm, node, source, std::move(value), TracepointKind::Include));
    // Dropping the value first leaves a module nobody else holds unique, so
    // its content moves out instead of being shared.
    Module module = resolved.value.module();
    resolved.value = Value::none();
    return std::move(module).into_content();
}

} // namespace glyve
