// Mutable access: the slot an assignment writes to.
//
// Identifiers resolve to a writable binding of the evaluation's own scopes
// (library names are constants, captured names read-only); parenthesized
// expressions to their inner expression. Field access and accessor methods
// join with mutable access proper; until then they, like every other
// expression, are evaluated and refused as temporary values.

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"

namespace glyve {

SourceResult<Value*> access(Vm& vm, const SyntaxNode& expr) {
    switch (expr.kind()) {
    case SyntaxKind::Ident: {
        if (vm.inspected && *vm.inspected == expr.span()) {
            if (HintedResult<const Binding*> b = scopes_get(vm.scopes, expr.text())) trace_value(vm, b.value()->value);
        }
        HintedResult<Binding*> binding = scopes_get_mut(vm.scopes, expr.text());
        if (!binding) return err(error_at(expr.span(), std::move(binding).error()));
        HintedResult<Value*> slot = binding_write(*binding.value());
        if (!slot) return err(error_at(expr.span(), std::move(slot).error()));
        return slot.value();
    }
    case SyntaxKind::Parenthesized: return access(vm, ast_first_child(expr));
    default: {
        // FIXME: field access and accessor-method calls become places with
        // mutable access proper.
        SourceResult<Value> value = eval_expr(vm, expr);
        if (!value) return err(std::move(value).error());
        return err(error_at(expr.span(), "cannot mutate a temporary value"));
    }
    }
}

} // namespace glyve
