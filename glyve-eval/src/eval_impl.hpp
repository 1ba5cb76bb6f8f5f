#pragma once
// Internal to glyve-eval: the node evaluators and helpers the evaluator's
// source files share. Not for other folders; eval.hpp is the public face.

#include <optional>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve {

// Shared prebuilt elements, cloned by reference (the space is the text
// library's `shared_space`).
const Content& shared_linebreak();
const Content& shared_parbreak();
const Content& shared_align_point();

// The first / last child of a kind, or an empty node of that kind
// (`Markup`, `Code`, `Math`; the default `None` expression otherwise).
const SyntaxNode& child_of_kind(const SyntaxNode& node, SyntaxKind kind);
const SyntaxNode& last_child_of_kind(const SyntaxNode& node, SyntaxKind kind);
const SyntaxNode& empty_node(SyntaxKind kind);

// Syntax errors or warnings of a parsed tree as diagnostics of that severity,
// with their sub-ranges and hints.
Diagnostics syntax_diagnostics(std::vector<SyntaxDiagnostic> list, Severity severity);

// "{kind}: not available yet" at the node, for what later work builds.
SourceResult<Value> not_available(const SyntaxNode& node);

// An error at a span from a hinted message.
inline Diagnostics error_at(Span span, HintedString message) { return hinted_error_at(span, std::move(message)); }
inline Diagnostics error_at(Span span, std::string_view message) {
    return diagnostics_from_one(SourceDiagnostic::error(span, Str(message)));
}

// Markup nodes.
Content eval_text(const SyntaxNode& node);
Content eval_smart_quote(const SyntaxNode& node);
SourceResult<Content> eval_strong(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_emph(Vm& vm, const SyntaxNode& node);
Content eval_raw(const SyntaxNode& node);
SourceResult<Content> eval_link(const SyntaxNode& node);
Label eval_label(const SyntaxNode& node);
SourceResult<Content> eval_ref(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_heading(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_list_item(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_enum_item(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_term_item(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_equation(Vm& vm, const SyntaxNode& node);
std::optional<uint64_t> enum_marker_number(std::string_view text);

// Code.
SourceResult<Value> eval_ident(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_math_ident(Vm& vm, const SyntaxNode& node);
Value eval_numeric(const SyntaxNode& node);
SourceResult<Array> eval_array(Vm& vm, const SyntaxNode& node);
SourceResult<Dict> eval_dict(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_conditional(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_while(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_for(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_return(Vm& vm, const SyntaxNode& node);
bool is_invariant(const SyntaxNode& node);
bool can_diverge(const SyntaxNode& node);

// Operators.
SourceResult<Value> eval_unary(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_binary(Vm& vm, const SyntaxNode& node);

// Calls.
bool is_mutating_method(std::string_view name) noexcept;
SourceResult<Args> eval_args(Vm& vm, const SyntaxNode& node);
SourceResult<Args> eval_math_args(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_func_call(Vm& vm, const SyntaxNode& call);
SourceResult<Value> eval_math_call(Vm& vm, const SyntaxNode& call);
// Calls `func` (a detached function takes the call's span), on a fresh stack
// segment when this one runs low; errors outside the call's range gain a
// call entry.
SourceResult<Value> call_with_trace(Vm& vm, Func func, Args args, Span span);

// Adds a trace entry at `call` to each error outside the call's byte range
// in the same file; a call without a range adds none.
void add_call_trace(Vm& vm, Diagnostics& errors, TracepointKind kind, Str text, Span call);

// What a `target.name(..)` callee reaches.
struct CalleeResolution {
    enum class Kind : uint8_t { Method, Plain, NotCallable };
    Kind kind;
    std::optional<Func> func;  // Method, Plain
    std::optional<Value> value; // NotCallable: the field's value
    HintedString error;        // NotCallable: the failed cast
};
SourceResult<CalleeResolution> resolve_field_callee(Vm& vm, const SyntaxNode& callee, std::string_view field,
                                                    Span field_span, const Value& target, bool in_math);
// Adds "use `std.{}` to access the shadowed standard library function" when
// the identifier names a library entry that the evaluation's scopes rebind.
void hint_if_shadowed_std(Vm& vm, const SyntaxNode& callee, HintedString& message);

// Field access.
// Whether show rules can match the selector: elements and labels anywhere,
// a regular expression only at the top level (`nested` is false); a
// location, capability, `before` or `after` selector never, and `within`
// not yet (with a hint saying so).
Result<void, HintedString> validate_show_selector(const Selector& s, bool nested);

Result<Value, Str> value_field(const Value& target, std::string_view field, TrackedSink sink, Span span);
SourceResult<Value> access_field(Vm& vm, const Value& target, std::string_view field, Span span);
SourceResult<Value> eval_field_access(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_math_field_access(Vm& vm, const SyntaxNode& node);

// Mutating methods on a held slot: array push/pop/insert/remove and
// dictionary insert/remove, with the call's trace entry.
SourceResult<Value> call_method_mut(Vm& vm, Value& target, std::string_view name, Args args, Span span);

// The dictionary a field assignment writes into: the target of the field
// access, made writable.
SourceResult<Dict*> access_dict(Vm& vm, const SyntaxNode& node);

// Math.
// ASCII digits, and above U+007F the number categories Nd, Nl and No.
bool is_math_numeric(char32_t c) noexcept;
SourceResult<Content> eval_display(Vm& vm, const SyntaxNode& expr);
SourceResult<ContentList> eval_math_exprs(Vm& vm, const SyntaxNode& math);
SourceResult<Content> eval_math(Vm& vm, const SyntaxNode& math);
// `Math`, `MathText`, `MathDelimited`, `MathAttach`, `MathPrimes`,
// `MathFrac` and `MathRoot` nodes.
SourceResult<Value> eval_math_node(Vm& vm, const SyntaxNode& node);

// Rules.
SourceResult<Styles> eval_set_rule(Vm& vm, const SyntaxNode& node);
SourceResult<Recipe> eval_show_rule(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_contextual(Vm& vm, const SyntaxNode& node);

// Closures.
SourceResult<Value> eval_closure_expr(Vm& vm, const SyntaxNode& node);

// Imports and includes.
SourceResult<Value> eval_import(Vm& vm, const SyntaxNode& node);
SourceResult<Content> eval_include(Vm& vm, const SyntaxNode& node);
// A package specification ("@ns/name:version") or a path relative to the
// file of `span`, evaluated into a module; errors lie at `span`.
SourceResult<Module> import_path(Engine& engine, std::string_view text, Span span);
// The file's module, unless the file is already being evaluated on the
// engine's route ("cyclic import").
SourceResult<Module> import_file(Engine& engine, FileId id, Span span);

// The free variables of a piece of syntax: names read before anything in
// the visited code binds them, each captured once at its first position.
// Without external scopes every such name is captured with value none.
class CapturesVisitor {
public:
    CapturesVisitor(const Scopes* external, Capturer capturer);
    void visit(const SyntaxNode& node);
    Scope finish() && { return std::move(captures_); }
    Scope finish() & { return captures_; }

private:
    void visit_inner(const SyntaxNode& node);
    void visit_children(const SyntaxNode& node);
    void bind_internal(const SyntaxNode& ident);
    void capture(const SyntaxNode& ident, bool math);

    const Scopes* external_;
    Scopes internal_;
    Scope captures_;
    Capturer capturer_;
};

// Bindings.
SourceResult<Value> eval_let(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_destruct_assign(Vm& vm, const SyntaxNode& node);
// The pattern of a node: its first child that is one.
Pattern find_pattern(const SyntaxNode& node);

} // namespace glyve
