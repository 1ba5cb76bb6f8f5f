// Module evaluation: one source file into a `Module`.
//
// `eval_source` is memoised process-wide. The key is the library's hash
// followed by the source's hash; the host, the traced span and the route
// are tracked handles whose recorded answers validate a cached module, and
// the sink's calls (syntax warnings, evaluation warnings, traced values) are
// replayed on a hit. Evaluation runs against the empty introspector through
// a handle that records nothing, so the result never depends on layout.
//
// A file already on the route is a program fault: imports report cyclic
// imports before they get here.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/path.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

Diagnostics syntax_diagnostics(std::vector<SyntaxDiagnostic> list, Severity severity) {
    Diagnostics out;
    out.reserve(list.size());
    for (SyntaxDiagnostic& d : list) {
        SourceDiagnostic diag = severity == Severity::Error ? SourceDiagnostic::error(d.span, std::move(d.message))
                                                            : SourceDiagnostic::warning(d.span, std::move(d.message));
        diag.detail = SpanDetail::from_sub_range(d.sub_range);
        for (SyntaxDiagnosticHint& hint : d.hints) {
            Hint h;
            h.span = hint.span;
            h.detail = SpanDetail::from_sub_range(hint.sub_range);
            h.text = std::move(hint.text);
            diag.hints.push_back(std::move(h));
        }
        out.push_back(std::move(diag));
    }
    return out;
}

SourceDiagnostic flow_event_error(const FlowEvent& event) {
    switch (event.kind) {
    case FlowEvent::Kind::Break: return SourceDiagnostic::error(event.span, Str("cannot break outside of loop"));
    case FlowEvent::Kind::Continue: return SourceDiagnostic::error(event.span, Str("cannot continue outside of loop"));
    case FlowEvent::Kind::Return: break;
    }
    return SourceDiagnostic::error(event.span, Str("cannot return outside of function"));
}

Vm::Vm(const EngineParts& parts, Tracked<Context> context, Scopes scopes, Span span)
    : scopes(std::move(scopes)),
      engine{parts.world, parts.library, parts.introspector, parts.traced, parts.sink,
             Route(parts.outer, parts.file, 1)},
      context(context) {
    if (!span.is_detached()) {
        if (const std::optional<FileId> file = span.file()) inspected = traced_span_in_file(engine.traced, *file);
    }
}

namespace {


// The last path component without its last extension.
Str module_name(FileId id) {
    const VirtualPath& path = file_id_vpath(id);
    return Str(path.file_stem().value_or(std::string_view()));
}

SourceResult<Module> eval_source_impl(const memo::Handles& h, LibraryRef library, const Source& source) {
    const FileId id = source.id();
    if (route_check_cycle(h.route, id)) {
        glyve_fault("Tried to cyclicly evaluate " + std::string(file_id_vpath(id).text()));
    }

    const Route extended = route_extend(h.route);
    const EngineParts parts{h.world,
                            library,
                            Tracked<Introspector>(empty_introspector()),
                            h.traced,
                            h.sink,
                            Tracked<Route>(extended),
                            id};
    const Context context;
    const SyntaxNode& root = source.root();
    Vm vm(parts, Tracked<Context>(context), Scopes(&library.get()), root.span());

    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(root, errors, warnings);
    Diagnostics syntax_warnings = syntax_diagnostics(std::move(warnings), Severity::Warning);
    for (SourceDiagnostic& w : syntax_warnings.make_mut()) memo::tracked_sink_warn(vm.engine.sink, std::move(w));
    if (!errors.empty() && !vm.inspected) return err(syntax_diagnostics(std::move(errors), Severity::Error));

    Content content = TRY(eval_file_markup(vm, root, parts));
    if (vm.flow) return err(diagnostics_from_one(flow_event_error(*vm.flow)));

    Module module = module_new(module_name(id).view(), std::move(vm.scopes.top));
    return std::move(module).with_content(std::move(content)).with_file_id(id);
}

} // namespace

SourceResult<Module> eval_source(Tracked<World> world, LibraryRef library, Tracked<Traced> traced, TrackedSink sink,
                                 Tracked<Route> route, const Source& source) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<SourceResult<Module>>("eval_source");
    Sip13Hasher128 key;
    key.write_hash128(library.hash());
    key.write_hash128(source.hash());
    memo::Handles handles;
    handles.world = world;
    handles.traced = traced;
    handles.route = route;
    handles.sink = sink;
    return memo::memoized(*cache, key.finish128(), handles,
                          [&](const memo::Handles& h) { return eval_source_impl(h, library, source); });
}

} // namespace glyve
