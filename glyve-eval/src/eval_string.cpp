// String evaluation (entry 2 of the routines table) and the markup function
// `eval` that reaches it.
//
// A string is parsed in its mode, its spans are pointed at where the text
// came from, and it is evaluated in a fresh machine whose scopes are an
// empty top, the caller's names and the library. Unlike a file, a string
// with a syntax error is never evaluated, even when it holds the traced
// span: it has no file of its own to trace in.
//
// The machine nests under the caller's route, like a closure call: a string
// that includes the file evaluating it is a cyclic import, and a function
// that recurses through `eval` meets the call-depth limit, instead of each
// string starting a chain of its own that only the stack would end.
//
// Memoised process-wide on the library, the text, the span information,
// the mode and the scope; the host, introspector, route and context are
// tracked, and the sink's calls are replayed on a hit.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve/src/eval_span.hpp"

namespace glyve {

namespace {

SyntaxNode parse_in(EvalMode mode, std::string_view text) {
    switch (mode) {
    case EvalMode::Markup: return parse(text);
    case EvalMode::Math: return parse_math(text);
    case EvalMode::Code: break;
    }
    return parse_code(text);
}

void hash_eval_span(const EvalSpan& span, Sip13Hasher128& h) {
    h.write_u64(span.form.index());
    if (const Span* single = std::get_if<Span>(&span.form)) {
        single->hash(h);
        return;
    }
    const EvalSpan::Mapping& mapping = std::get<EvalSpan::Mapping>(span.form);
    h.write_u16(mapping.file.raw());
    h.write_len(mapping.mapper->anchors.size());
    for (const SpanMapping& anchor : mapping.mapper->anchors) {
        h.write_u64(anchor.from);
        h.write_u64(anchor.to);
    }
    h.write_u64(mapping.mapper->length);
    mapping.error_span.hash(h);
}


SourceResult<Value> eval_string_impl(const memo::Handles& h, LibraryRef library, const Str& text,
                                     const EvalSpan& span, EvalMode mode, const Scope& scope) {
    SyntaxNode root = parse_in(mode, text.view());
    if (const EvalSpan::Mapping* mapping = std::get_if<EvalSpan::Mapping>(&span.form)) {
        const uint64_t length = root.len();
        if (mapping->mapper->length < length) {
            return err(error_at(mapping->error_span, "text length (" + std::to_string(length) +
                                                         ") is greater than mapper length (" +
                                                         std::to_string(mapping->mapper->length) + ")"));
        }
        syntax_synthesize_span_b(root, mapping->file, mapping->mapper->anchors, 0);
    } else if (const Span single = std::get<Span>(span.form); !single.is_detached()) {
        syntax_synthesize_span(root, single);
    }

    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(root, errors, warnings);
    Diagnostics syntax_warnings = syntax_diagnostics(std::move(warnings), Severity::Warning);
    for (SourceDiagnostic& w : syntax_warnings.make_mut()) memo::tracked_sink_warn(h.sink, std::move(w));
    if (!errors.empty()) return err(syntax_diagnostics(std::move(errors), Severity::Error));

    const Traced untraced;
    const EngineParts parts{h.world, library, h.introspector, Tracked<Traced>(untraced), h.sink, h.route,
                            std::nullopt};
    Scopes scopes(&library.get());
    scopes.stack.push_back(scope);
    Vm vm(parts, h.context, std::move(scopes), root.span());

    Value value;
    switch (mode) {
    case EvalMode::Markup: {
        ExprCursor exprs = ExprCursor::markup(root);
        value = Value(TRY(eval_markup(vm, exprs)));
        break;
    }
    case EvalMode::Math: {
        Content body = TRY(eval_math(vm, root));
        value = Value(content_new<EquationElem>({.body = std::move(body)}, root.span()));
        break;
    }
    case EvalMode::Code: {
        ExprCursor exprs = ExprCursor::code(root);
        value = TRY(eval_code(vm, exprs));
        break;
    }
    }
    if (vm.flow) return err(diagnostics_from_one(flow_event_error(*vm.flow)));
    return value;
}

// ------------------------------------------------------------ `eval`

struct EvalModeArg {
    EvalMode mode;
};

CastInfo eval_mode_info() {
    return cast_info_union({CastInfo::of_value(Value(Str("markup")), "Evaluate as markup, as in a Glyve file."),
                            CastInfo::of_value(Value(Str("math")), "Evaluate as math, as in an equation."),
                            CastInfo::of_value(Value(Str("code")), "Evaluate as code, as after a hash.")});
}

} // namespace

template <>
struct Cast<EvalModeArg> {
    static CastInfo info() { return eval_mode_info(); }
    static HintedResult<EvalModeArg> from_value(Value v) {
        if (v.is(ValueKind::Str)) {
            const std::string_view text = v.str().view();
            if (text == "markup") return EvalModeArg{EvalMode::Markup};
            if (text == "math") return EvalModeArg{EvalMode::Math};
            if (text == "code") return EvalModeArg{EvalMode::Code};
        }
        return err(cast_info_error(info(), v));
    }
};

namespace {

SourceResult<Value> eval_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    Spanned<Str> source = TRY(args_expect_spanned<Str>(args, "source"));
    const std::optional<EvalModeArg> mode = TRY(args_named<EvalModeArg>(args, "mode"));
    const std::optional<Dict> dict = TRY(args_named<Dict>(args, "scope"));
    TRY(args_finish(args));

    Scope scope;
    if (dict) {
        for (const auto& entry : dict->map()) scope.bind(entry.key, Binding(entry.value, source.span));
    }
    const Routines& routines = engine.routines();
    if (!routines.eval_string) return native_not_available("eval", args);
    // The text sees no document: an empty context and the empty introspector.
    const Context context;
    return routines.eval_string(engine.world, engine.library, engine.sink,
                                Tracked<Introspector>(empty_introspector()), Tracked<Context>(context),
                                route_track(engine.route), std::move(source.value), EvalSpan::single(source.span),
                                mode ? mode->mode : EvalMode::Code, scope);
}

Value empty_dict() { return Value(Dict()); }
Value code_mode() { return Value(Str("code")); }

std::vector<ParamInfo> eval_params() {
    return {param_positional("source", "A string of markup, math or code to evaluate.", CastInfo::of_kind(ValueKind::Str)),
            param_named("mode", "The syntactical mode in which the string is parsed.", eval_mode_info(), &code_mode),
            param_named("scope", "A scope of definitions that are made available.", CastInfo::of_kind(ValueKind::Dict),
                        &empty_dict)};
}

constinit const NativeFunc kEval{
    .name = "eval",
    .title = "Evaluate",
    .docs = "Evaluates a string as Glyve markup, math or code.",
    .definition_path = "glyve-eval/src/eval_string.cpp",
    .wrapper = &eval_wrapper,
    .build_params = &eval_params,
};

} // namespace

SourceResult<Value> eval_string(Tracked<World> world, LibraryRef library, TrackedSink sink,
                                Tracked<Introspector> introspector, Tracked<Context> context, Tracked<Route> route,
                                Str text, const EvalSpan& span, EvalMode mode, const Scope& scope) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<SourceResult<Value>>("eval_string");
    Sip13Hasher128 key;
    key.write_hash128(library.hash());
    key.write_str(text.view());
    hash_eval_span(span, key);
    key.write_u8(static_cast<uint8_t>(mode));
    scope_hash(scope, key);
    memo::Handles handles;
    handles.world = world;
    handles.introspector = introspector;
    handles.route = route;
    handles.context = context;
    handles.sink = sink;
    return memo::memoized(*cache, key.finish128(), handles, [&](const memo::Handles& h) {
        return eval_string_impl(h, library, text, span, mode, scope);
    });
}

const NativeFunc& eval_native() { return kEval; }

} // namespace glyve
