// Closures: the closure expression, the free-variable walker and the
// memoised call routine.
//
// A closure captures by value when it is made: each free name the body
// reads is copied once, at its first position, into the closure's captured
// scope, marked read-only. A call sees only those copies, its parameters and
// its own bindings, and opens a route segment of depth 1, which is what the
// call-depth limit counts.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

// ------------------------------------------------------------ captures

CapturesVisitor::CapturesVisitor(const Scopes* external, Capturer capturer)
    : external_(external), internal_(nullptr), capturer_(capturer) {}

// Stores a none value because the walker asks only whether a name is bound inside the body, never
// what it holds.
void CapturesVisitor::bind_internal(const SyntaxNode& ident) {
    internal_.top.bind(Str(ident.text()), Binding(Value::none(), Span::detached()));
}

// Settles one name, and the order of tests matters: names bound inside the body are skipped first,
// then names already captured, and only then is the surrounding scope asked. With no surrounding
// scope, each free name is still recorded, with a none value. A name the outside does not know is
// left out without an error here.
void CapturesVisitor::capture(const SyntaxNode& ident, bool math) {
    const std::string_view name = ident.text();
    if (scopes_get(internal_, name)) return;
    if (captures_.get(name)) return;
    if (!external_) {
        captures_.bind(Str(name), Binding(Value::none(), Span::detached()));
        return;
    }
    HintedResult<const Binding*> found = math ? scopes_get_in_math(*external_, name) : scopes_get(*external_, name);
    if (!found) return;
    captures_.bind(Str(name), binding_capture(*found.value(), capturer_));
}

void CapturesVisitor::visit_children(const SyntaxNode& node) {
    for (const SyntaxNode& child : node.children()) visit(child);
}

// visit_children comes back through here for each child, so every level of a deeply nested tree
// passes through grow_stack before it recurses further.
void CapturesVisitor::visit(const SyntaxNode& node) {
    grow_stack([&] { visit_inner(node); });
}

void CapturesVisitor::visit_inner(const SyntaxNode& node) {
    switch (node.kind()) {
    case SyntaxKind::Ident: capture(node, false); return;
    case SyntaxKind::MathIdent: capture(node, true); return;
    // Only the leftmost part of an access chain is a variable: in a.b.c the walk descends to a and
    // stops, so b and c are not captured as if they were names in scope.
    case SyntaxKind::MathFieldAccess:
        for (const SyntaxNode& c : node.children()) {
            if (c.kind() == SyntaxKind::MathIdent || c.kind() == SyntaxKind::MathFieldAccess) {
                visit(c);
                return;
            }
        }
        return;
    case SyntaxKind::FieldAccess:
        // Stops after the first expression, the target. The field name that follows must not reach
        // the Ident case, or an unrelated outer variable of the same name would be captured.
        for (const SyntaxNode& c : node.children()) {
            if (is_expr(c)) {
                visit(c);
                return;
            }
        }
        return;
    case SyntaxKind::CodeBlock:
    case SyntaxKind::ContentBlock:
        // Names bound inside the block vanish at exit, so the same name read after the block
        // counts as free again and is captured from outside.
        internal_.enter();
        visit_children(node);
        internal_.exit();
        return;
    case SyntaxKind::Closure: {
        const SyntaxNode& params = child_of_kind(node, SyntaxKind::Params);
        // Defaults are walked before the parameter scope opens, since they are evaluated where the
        // closure is made. In (a, b: a) the default reads the outer a, not the parameter.
        for (const SyntaxNode& p : params.children()) {
            if (p.kind() == SyntaxKind::Named) visit(ast_last_expr(p));
        }
        internal_.enter();
        // A named closure may call itself, so its own name counts as bound here. call_closure_impl
        // supplies the value at each call.
        if (!node.children().empty() && node.children()[0].kind() == SyntaxKind::Ident) bind_internal(node.children()[0]);
        for (const SyntaxNode& p : params.children()) {
            if (p.kind() == SyntaxKind::Named) {
                bind_internal(child_of_kind(p, SyntaxKind::Ident));
            } else if (p.kind() == SyntaxKind::Spread) {
                const SyntaxNode& sink = child_of_kind(p, SyntaxKind::Ident);
                // An unnamed sink has an ident with empty text and binds nothing.
                if (!sink.text().empty()) bind_internal(sink);
            } else if (std::optional<Pattern> pattern = Pattern::cast(p)) {
                for (const SyntaxNode* ident : pattern_bindings_collect(*pattern)) bind_internal(*ident);
            }
        }
        visit(ast_last_expr(node));
        internal_.exit();
        return;
    }
    case SyntaxKind::LetBinding: {
        // The initialiser is walked before the new names are bound, so in let x = x + 1 the
        // right-hand x is still free and gets captured. The names then stay bound for the later
        // siblings in the same scope.
        if (const std::optional<Expr> init = let_binding_init(node)) visit(*init->node);
        const LetBindingKind kind = let_binding_kind(node);
        if (kind.kind == LetBindingKind::Kind::Closure) {
            bind_internal(*kind.name);
        } else {
            for (const SyntaxNode* ident : pattern_bindings_collect(kind.pattern)) bind_internal(*ident);
        }
        return;
    }
    case SyntaxKind::ForLoop: {
        // The loop pattern can itself look like an expression, so the iterable is taken as the
        // first expression after the in keyword. It is walked outside the loop scope: in a loop
        // over x that also binds x, the iterable is the outer x.
        bool after_in = false;
        for (const SyntaxNode& c : node.children()) {
            if (c.kind() == SyntaxKind::In) after_in = true;
            else if (after_in && is_expr(c)) {
                visit(c);
                break;
            }
        }
        internal_.enter();
        for (const SyntaxNode* ident : pattern_bindings_collect(find_pattern(node))) bind_internal(*ident);
        visit(ast_last_expr(node));
        internal_.exit();
        return;
    }
    case SyntaxKind::ModuleImport: {
        for (const SyntaxNode& c : node.children()) {
            if (is_expr(c)) {
                visit(c);
                break;
            }
        }
        bool wildcard = false;
        for (const SyntaxNode& c : node.children()) {
            if (c.kind() == SyntaxKind::Star) {
                wildcard = true;
                break;
            }
            if (c.kind() == SyntaxKind::ImportItems) break;
        }
        // The syntax does not tell which names a star brings in, so none are bound. A later use of
        // one is treated as free and is captured if the surrounding scope has that name.
        if (wildcard) return;
        const SyntaxNode& items = child_of_kind(node, SyntaxKind::ImportItems);
        for (const SyntaxNode& item : items.children()) {
            if (item.kind() == SyntaxKind::ImportItemPath || item.kind() == SyntaxKind::RenamedImportItem) {
                // The last ident is the name the import introduces: a path a.b binds b, and a item
                // renamed to c binds c.
                bind_internal(ast_last_ident(item));
            }
        }
        return;
    }
    // Walks the value only. The key is a label, and the default case would have captured it as a
    // variable.
    case SyntaxKind::Named: visit(ast_last_expr(node)); return;
    default: visit_children(node); return;
    }
}

// ------------------------------------------------------------ creation

SourceResult<Value> eval_closure_expr(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode& params = child_of_kind(node, SyntaxKind::Params);
    // Defaults are evaluated once, at creation, and kept in source order, because a call finds
    // them by index. For (a, b: 1, ..rest, c) this gives one default and num_pos 2.
    CowVec<Value> defaults;
    std::size_t num_pos = 0;
    for (const SyntaxNode& p : params.children()) {
        if (p.kind() == SyntaxKind::Named) {
            defaults.push_back(TRY(eval_expr(vm, ast_last_expr(p))));
        } else if (p.kind() != SyntaxKind::Spread && Pattern::cast(p)) {
            ++num_pos;
        }
    }
    CapturesVisitor visitor(&vm.scopes, Capturer::Function);
    // Walking the whole closure node rather than just its body sends it through the Closure case,
    // which keeps the parameters and the closure's own name out of the captures.
    visitor.visit(node);
    IntrusivePtr<Closure> closure = IntrusivePtr<Closure>::adopt(new Closure());
    closure->origin = ClosureOrigin::Expression;
    closure->node = node;
    closure->defaults = std::move(defaults);
    closure->captured = visitor.finish();
    closure->num_pos_params = num_pos;
    return Value(func_closure(std::move(closure), params.span()));
}

// ------------------------------------------------------------ calls

namespace {

// Runs one uncached call: it builds a fresh scope, binds the parameters in source order while
// consuming args, then evaluates the body. It reaches the engine through the handles in h, which
// the memo layer passes in.
SourceResult<Value> call_closure_impl(const memo::Handles& h, const Func& func, const Closure& closure,
                                      LibraryRef library, Args args) {
    // These starting values serve closures that did not come from a closure expression: no name,
    // no parameters, and the whole node as the body.
    const SyntaxNode* name = nullptr;
    const SyntaxNode* params = &empty_node(SyntaxKind::Params);
    const SyntaxNode* body = &closure.node;
    if (closure.origin == ClosureOrigin::Expression) {
        if (closure.node.kind() != SyntaxKind::Closure) glyve_fault("closure record does not hold a closure expression");
        const auto children = closure.node.children();
        if (!children.empty() && children[0].kind() == SyntaxKind::Ident) name = &children[0];
        params = &child_of_kind(closure.node, SyntaxKind::Params);
        body = &ast_last_expr(closure.node);
    }

    Scopes scopes(nullptr);
    scopes.top = closure.captured;
    const EngineParts parts{h.world, library, h.introspector, h.traced, h.sink, h.route, std::nullopt};
    Vm vm(parts, h.context, std::move(scopes), body->span());

    // The visitor left this name out of the captures, so without this binding a recursive call in
    // the body would not find it.
    if (name) bind(vm, *name, Binding(Value(func), name->span()));

    std::size_t positional = 0;
    // Counted before any parameter consumes an argument, since the sink may stand between
    // positional parameters. For (a, ..rest, b) with five positional arguments the sink gets 5 - 2
    // = 3, leaving the last for b. With one argument, sink_sized is false and the unsigned
    // subtraction, which would wrap, is skipped.
    for (const Arg& a : args.items) positional += a.is_named() ? 0 : 1;
    // The sink takes what the positional parameters leave; with too few
    // arguments it takes nothing and the parameters report what is missing.
    const bool sink_sized = positional >= closure.num_pos_params;
    const std::size_t sink_size = sink_sized ? positional - closure.num_pos_params : 0;
    const Args passed = args;
    std::size_t next_default = 0;
    bool has_sink = false;
    const SyntaxNode* sink_ident = nullptr;
    CowVec<Arg> sink_positional;
    for (const SyntaxNode& p : params->children()) {
        if (p.kind() == SyntaxKind::Ident) {
            Value v = TRY(args_expect<Value>(args, p.text()));
            bind(vm, p, Binding(std::move(v), p.span()));
        } else if (p.kind() == SyntaxKind::Named) {
            const SyntaxNode& ident = child_of_kind(p, SyntaxKind::Ident);
            std::optional<Value> v = TRY(args_named<Value>(args, ident.text()));
            Value value = v ? std::move(*v) : closure.defaults[next_default];
            // Advances even when the caller passed a value, to stay in step with the named
            // parameters. For (b: 1, c: 2) called with only b, c must read index 1; otherwise it
            // would get b's default.
            ++next_default;
            bind(vm, ident, Binding(std::move(value), ident.span()));
        } else if (p.kind() == SyntaxKind::Spread) {
            has_sink = true;
            const SyntaxNode& ident = child_of_kind(p, SyntaxKind::Ident);
            if (!ident.text().empty()) sink_ident = &ident;
            if (sink_sized) {
                CowVec<Arg> rest;
                std::size_t taken = 0;
                for (const Arg& a : args.items) {
                    // Named arguments stay in args, so a named parameter written after the sink
                    // can still claim its own.
                    if (!a.is_named() && taken < sink_size) {
                        sink_positional.push_back(a);
                        ++taken;
                    } else {
                        rest.push_back(a);
                    }
                }
                if (taken < sink_size) return err(error_at(args.span, "not enough arguments"));
                args.items = std::move(rest);
            }
        } else if (std::optional<Pattern> pattern = Pattern::cast(p)) {
            Value v = TRY(args_expect<Value>(args, "pattern parameter"));
            TRY(destructure(vm, *pattern, std::move(v)));
        }
    }
    // Runs after all parameters so that only unclaimed arguments remain. For (a, ..rest, k: 1)
    // called with 1, 2, z: 3, k: 5, rest receives z: 3 and then 2. Emptying args.items leaves
    // nothing over for args_finish, and an unnamed sink drops what it collected.
    if (has_sink) {
        Args collected;
        collected.span = passed.span;
        collected.items = std::move(args.items);
        args.items = CowVec<Arg>();
        for (const Arg& a : sink_positional) collected.items.push_back(a);
        if (sink_ident) bind(vm, *sink_ident, Binding(Value::from_args(std::move(collected)), sink_ident->span()));
    }
    TRY(args_finish(args));

    Value output = TRY(eval_expr(vm, *body));
    // A return with a value replaces the body's result, while a bare return keeps the output
    // evaluated so far. A break or continue still pending here had no loop in the body to take it,
    // so it becomes an error.
    if (vm.flow) {
        switch (vm.flow->kind) {
        case FlowEvent::Kind::Return:
            if (vm.flow->value) return std::move(*vm.flow->value);
            return output;
        case FlowEvent::Kind::Break:
        case FlowEvent::Kind::Continue: return err(diagnostics_from_one(flow_event_error(*vm.flow)));
        }
    }
    return output;
}

// Spans are hashed along with the values because they end up in errors and in the collected sink
// arguments. Equal values passed from different places therefore get different keys.
void hash_args(const Args& args, Sip13Hasher128& h) {
    args.span.hash(h);
    h.write_len(args.items.size());
    for (const Arg& a : args.items) {
        a.span.hash(h);
        // The flag and the length keep the encoding unambiguous: an argument without a name
        // differs from one with an empty name.
        h.write_u64(a.name ? 1 : 0);
        if (a.name) h.write_str(a.name->view());
        hash_value(a.value, h);
        a.value_span.hash(h);
    }
}

} // namespace

// Whatever call_closure_impl reads must be either hashed into the key or passed through the
// handles. An input in neither could let a cached result be returned for a call that differs in
// it.
SourceResult<Value> call_closure(const Func& func, const Closure& closure, LibraryRef library, Tracked<World> world,
                                 Tracked<Introspector> introspector, Tracked<Traced> traced, TrackedSink sink,
                                 Tracked<Route> route, Tracked<Context> context, Args args) {
    // Created on the first call and shared by all later ones. It is never deleted, so no
    // destructor runs at program exit.
    static auto* cache = new memo::Cache<SourceResult<Value>>("call_closure");
    Sip13Hasher128 key;
    hash_value(Value(func), key);
    key.write_hash128(closure_hash128(closure));
    key.write_hash128(library.hash());
    hash_args(args, key);
    memo::Handles handles;
    handles.world = world;
    handles.introspector = introspector;
    handles.traced = traced;
    handles.route = route;
    handles.context = context;
    handles.sink = sink;
    return memo::memoized(*cache, key.finish128(), handles, [&](const memo::Handles& h) {
        // The arguments are moved out when this lambda runs, so it can serve one run only. The key
        // is built from args beforehand, while they are still intact.
        return call_closure_impl(h, func, closure, library, std::move(args));
    });
}

} // namespace glyve
