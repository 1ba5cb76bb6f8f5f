#pragma once
// Internal to glyve-eval: the node evaluators and helpers the evaluator's
// source files share. Not for other folders; eval.hpp is the public face.

#include <optional>

#include "glyve-eval/src/eval.hpp"

namespace glyve {

// Shared prebuilt elements, cloned by reference.
const Content& shared_space();
const Content& shared_linebreak();
const Content& shared_parbreak();
const Content& shared_align_point();

// The first / last child of a kind, or an empty node of that kind
// (`Markup`, `Code`, `Math`; the default `None` expression otherwise).
const SyntaxNode& child_of_kind(const SyntaxNode& node, SyntaxKind kind);
const SyntaxNode& last_child_of_kind(const SyntaxNode& node, SyntaxKind kind);
const SyntaxNode& empty_node(SyntaxKind kind);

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

// Bindings.
SourceResult<Value> eval_let(Vm& vm, const SyntaxNode& node);
SourceResult<Value> eval_destruct_assign(Vm& vm, const SyntaxNode& node);
// The pattern of a node: its first child that is one.
Pattern find_pattern(const SyntaxNode& node);

} // namespace glyve
