#pragma once
// The evaluator's entry points: module evaluation, the body evaluators,
// expression dispatch, bindings and mutable access.
//
// Every function takes the `Vm` of its evaluation by reference. Errors are
// values: the first error returns, and nothing evaluates in a machine after
// an error (its scopes and pending event are then left as they were).

#include <cstddef>
#include <span>
#include <vector>

#include "glyve-eval/src/vm.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-syntax/src/ast.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve/src/eval_span.hpp"

namespace glyve {

struct NativeFunc;

// ------------------------------------------------------------ modules

// One file into a module, memoised process-wide: keyed by the library's and
// the source's hashes, validated against the host, the traced span and the
// route, with the sink's calls replayed on a hit.
SourceResult<Module> eval_source(Tracked<World> world, LibraryRef library, Tracked<Traced> traced, TrackedSink sink,
                                 Tracked<Route> route, const Source& source);

// ------------------------------------------------------------ strings

// The string-evaluation routine of the engine's routines table: the text
// parsed in `mode`, its spans pointed by `span`, evaluated with `scope`
// between an empty top scope and the library. The evaluation nests under
// `route` (a caller without one passes a root), so depth limits and the
// cyclic-import check count across strings. Memoised process-wide.
SourceResult<Value> eval_string(Tracked<World> world, LibraryRef library, TrackedSink sink,
                                Tracked<Introspector> introspector, Tracked<Context> context, Tracked<Route> route,
                                Str text, const EvalSpan& span, EvalMode mode, const Scope& scope);

// The markup function `eval` (source text; `mode`: "markup", "math" or
// "code"; `scope`: a dictionary of names), for the library to bind.
const NativeFunc& eval_native();

// ------------------------------------------------------------ bodies

// A cursor over the expressions of one `Markup` or `Code` node. Set and
// show rules hand the same cursor on to the evaluation of the rest of the
// body.
class ExprCursor {
public:
    static ExprCursor markup(const SyntaxNode& node) noexcept { return ExprCursor(node.children(), true); }
    static ExprCursor code(const SyntaxNode& node) noexcept { return ExprCursor(node.children(), false); }
    // Markup over a stretch of a body's children.
    static ExprCursor markup_of(std::span<const SyntaxNode> children) noexcept { return ExprCursor(children, true); }

    // The next expression (a space counts in markup, except right after a
    // statement), or null at the end.
    const SyntaxNode* next() noexcept;
    std::size_t remaining() const noexcept { return children_.size() - pos_; }
    // The index of the next child looked at, and a move there.
    std::size_t position() const noexcept { return pos_; }
    void seek(std::size_t pos) noexcept { pos_ = pos; }
    std::span<const SyntaxNode> children() const noexcept { return children_; }

private:
    ExprCursor(std::span<const SyntaxNode> children, bool markup) noexcept : children_(children), markup_(markup) {}

    std::span<const SyntaxNode> children_;
    std::size_t pos_ = 0;
    bool markup_;
};

SourceResult<Content> eval_markup(Vm& vm, ExprCursor& exprs);
// A file's top level: `eval_markup` over the root, with what follows its
// last statement evaluated in pieces that are memoised apart and run side
// by side (markup.cpp says when a piece keeps to the order instead).
SourceResult<Content> eval_file_markup(Vm& vm, const SyntaxNode& root, const EngineParts& parts);
// The children a piece of a file's top level takes at least; 0 restores
// the default.
void set_file_piece_children_for_testing(std::size_t children);
SourceResult<Value> eval_code(Vm& vm, ExprCursor& exprs);

// None: the shared empty sequence; one piece: that piece; more: a sequence.
inline Content content_sequence(ContentList pieces) { return content_sequence_from_vec(std::move(pieces)); }

// ------------------------------------------------------------ expressions

SourceResult<Value> eval_expr(Vm& vm, const SyntaxNode& expr);
SourceResult<Value> eval_code_block(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_content_block(Vm& vm, const SyntaxNode& node);

// Hands a value to the sink's traced values, with the context's styles.
void trace_value(Vm& vm, Value value);

// ------------------------------------------------------------ closures

// The closure-call routine of the engine's routines table: binds the
// arguments to the parameters and evaluates the body in a fresh machine,
// memoised process-wide on the function, the closure's hash, the library's
// hash and the arguments.
SourceResult<Value> call_closure(const Func& func, const Closure& closure, LibraryRef library, Tracked<World> world,
                                 Tracked<Introspector> introspector, Tracked<Traced> traced, TrackedSink sink,
                                 Tracked<Route> route, Tracked<Context> context, Args args);

// ------------------------------------------------------------ bindings

// Defines the identifier's name in the top scope.
void bind(Vm& vm, const SyntaxNode& ident, Binding binding);
// Binds the names of a pattern to the parts of a value.
SourceResult<std::monostate> destructure(Vm& vm, const Pattern& pattern, Value value);
// Assigns the parts of a value to the places a pattern names.
SourceResult<std::monostate> destructure_assign(Vm& vm, const Pattern& pattern, Value value);

// The slot an expression names, for writing. Only identifiers and
// parenthesized expressions so far; anything else is evaluated and refused
// as a temporary value.
SourceResult<Value*> access(Vm& vm, const SyntaxNode& expr);

} // namespace glyve
