// Unary and binary expressions.
//
// Binary operands evaluate left to right; `and` and `or` skip the right
// side when the left one decides. Assignments evaluate the right side
// first, so a failing right side leaves the target untouched, then move the
// old value out of its slot, combine and store: `+=` on an unshared array
// or string extends it in place. No slot pointer is held across an
// evaluation. Operation errors lie at the whole expression.

#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/ops.hpp"

namespace glyve {

namespace {

std::string type_name(const Value& v) { return std::string(value_type(v).long_name); }

// The error carries no span here; `eval_unary` adds the one of the whole expression.
OpResult unary_fail(std::string message) { return err(hinted_from_message(Str(message))); }

// There is no truthiness: `not 1` is an error, not false.
OpResult apply_not(Value v) {
    if (v.is(ValueKind::Bool)) return Value::boolean(!v.as_bool());
    return unary_fail("cannot apply 'not' to " + type_name(v));
}

OpResult apply_neg(Value v) {
    switch (v.kind()) {
    case ValueKind::Int:
        // The smallest int64 has no positive counterpart, so negating it would overflow, which is
        // undefined in C++. It is refused before the minus is applied.
        if (v.as_int() == INT64_MIN) return unary_fail("value is too large");
        return Value::integer(-v.as_int());
    case ValueKind::Float: return Value::float64(-v.as_float());
    case ValueKind::Decimal: return Value(decimal_neg(v.decimal()));
    case ValueKind::Length: {
        // The absolute and the em part are negated separately, so `-(2pt + 1em)` becomes -2pt -
        // 1em.
        const Length l = v.length();
        return Value(Length{Abs::from_raw(-l.abs.to_raw()), Em::of(-l.em.get())});
    }
    case ValueKind::Angle: return Value(Angle::from_rad(-v.angle().to_rad()));
    case ValueKind::Ratio: return Value(Ratio::of(-v.ratio().value.get()));
    case ValueKind::Relative: {
        // Three parts change sign: the ratio, and both halves of the length.
        const Rel r = v.relative();
        return Value(Rel{Ratio::of(-r.rel.value.get()), Length{Abs::from_raw(-r.abs.abs.to_raw()), Em::of(-r.abs.em.get())}});
    }
    case ValueKind::Fraction: return Value(Fraction::of(-v.fraction().value.get()));
    case ValueKind::Duration: {
        const Duration d = v.duration();
        // The seconds are tested before they are negated, for the same overflow reason as
        // integers. The nanoseconds are widened to 64 bits first, and `from_parts` can still
        // refuse the pair, which gives the same message.
        if (d.seconds() == INT64_MIN) return unary_fail("value is too large");
        const std::optional<Duration> neg = Duration::from_parts(-d.seconds(), -int64_t{d.nanoseconds()});
        if (!neg) return unary_fail("value is too large");
        return Value(*neg);
    }
    case ValueKind::Datetime: return unary_fail("cannot apply unary '-' to " + type_name(v));
    default: return unary_fail("cannot apply '-' to " + type_name(v));
    }
}

// Plus never changes a value: the numeric kinds come back as they are and everything else is an
// error. The cases below differ only in the wording of that error.
OpResult apply_pos(Value v) {
    switch (v.kind()) {
    case ValueKind::Int:
    case ValueKind::Float:
    case ValueKind::Decimal:
    case ValueKind::Length:
    case ValueKind::Angle:
    case ValueKind::Ratio:
    case ValueKind::Relative:
    case ValueKind::Fraction: return v;
    case ValueKind::Symbol:
    case ValueKind::Str:
    case ValueKind::Bytes:
    case ValueKind::Datetime:
    case ValueKind::Content:
    case ValueKind::Array:
    case ValueKind::Dict: return unary_fail("cannot apply unary '+' to " + type_name(v));
    default:
        // Alignment has no case of its own in the switch, so it is recognised by its type's short
        // name, and the message uses that fixed word instead of `type_name`.
        if (value_type(v).short_name == "alignment") return unary_fail("cannot apply unary '+' to alignment");
        return unary_fail("cannot apply '+' to " + type_name(v));
    }
}

using BinaryOp = OpResult (*)(Value, Value);

// This and the next wrapper have the exact `BinaryOp` signature, so `operation_of` can return
// their addresses.
OpResult op_eq(Value a, Value b) { return ops_eq(std::move(a), std::move(b)); }
OpResult op_neq(Value a, Value b) { return ops_neq(std::move(a), std::move(b)); }
// Drops the old value and yields the new one. Its address also serves as a marker:
// `apply_assignment` compares against it to tell `=` from `+=` and the like.
OpResult op_assign(Value, Value b) { return b; }

SourceResult<Value> apply_binary(Vm& vm, const SyntaxNode& node, BinOp op, BinaryOp apply) {
    Value lhs = TRY(eval_expr(vm, ast_first_child(node)));
    // Only an exact boolean decides early. Any other left operand, such as the 1 in `1 and x`,
    // still has its right side evaluated, and `ops_and` or `ops_or` then judges both.
    if (op == BinOp::And && value_eq(lhs, Value::boolean(false))) return Value::boolean(false);
    if (op == BinOp::Or && value_eq(lhs, Value::boolean(true))) return Value::boolean(true);
    Value rhs = TRY(eval_expr(vm, ast_last_expr(node)));
    OpResult result = apply(std::move(lhs), std::move(rhs));
    if (!result) return err(error_at(node.span(), std::move(result).error()));
    return std::move(result).value();
}

SourceResult<Value> apply_assignment(Vm& vm, const SyntaxNode& node, BinaryOp apply) {
    Value rhs = TRY(eval_expr(vm, ast_last_expr(node)));
    const SyntaxNode& target = ast_first_child(node);
    // A plain assignment to a dictionary field adds the key when missing.
    if (apply == &op_assign && target.kind() == SyntaxKind::FieldAccess) {
        Dict* dict = TRY(access_dict(vm, target));
        dict_map_insert(dict->make_mut(), Str(ast_last_ident(target).text()), std::move(rhs));
        return Value::none();
    }
    Value* slot = TRY(access(vm, target));
    Value old = std::exchange(*slot, Value::none());
    OpResult result = apply(std::move(old), std::move(rhs));
    if (!result) return err(error_at(node.span(), std::move(result).error()));
    // `access` ran no evaluation after finding the slot, so it still holds.
    *slot = std::move(result).value();
    // An assignment has no value of its own, so the expression evaluates to none.
    return Value::none();
}

} // namespace

SourceResult<Value> eval_unary(Vm& vm, const SyntaxNode& node) {
    Value operand = TRY(eval_expr(vm, ast_last_expr(node)));
    // Plus is the fallback when no operator token is found among the children. The scan stops at
    // the first one and does not descend into the operand, so in `-(+x)` the outer node sees its
    // own minus.
    SyntaxKind op = SyntaxKind::Plus;
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() == SyntaxKind::Plus || child.kind() == SyntaxKind::Minus || child.kind() == SyntaxKind::Not) {
            op = child.kind();
            break;
        }
    }
    OpResult result = op == SyntaxKind::Not     ? apply_not(std::move(operand))
                      : op == SyntaxKind::Minus ? apply_neg(std::move(operand))
                                                : apply_pos(std::move(operand));
    if (!result) return err(error_at(node.span(), std::move(result).error()));
    return std::move(result).value();
}

namespace {

bool is_assignment(BinOp op) noexcept {
    switch (op) {
    case BinOp::Assign:
    case BinOp::AddAssign:
    case BinOp::SubAssign:
    case BinOp::MulAssign:
    case BinOp::DivAssign: return true;
    default: return false;
    }
}

// Compound assignments share the function of their plain operator: `+=` and `+` both map to
// `ops_add`. The storing is done by `apply_assignment`, so these functions only compute.
BinaryOp operation_of(BinOp op) noexcept {
    switch (op) {
    case BinOp::Add:
    case BinOp::AddAssign: return &ops_add;
    case BinOp::Sub:
    case BinOp::SubAssign: return &ops_sub;
    case BinOp::Mul:
    case BinOp::MulAssign: return &ops_mul;
    case BinOp::Div:
    case BinOp::DivAssign: return &ops_div;
    case BinOp::And: return &ops_and;
    case BinOp::Or: return &ops_or;
    case BinOp::Eq: return &op_eq;
    case BinOp::Neq: return &op_neq;
    case BinOp::Lt: return &ops_lt;
    case BinOp::Leq: return &ops_leq;
    case BinOp::Gt: return &ops_gt;
    case BinOp::Geq: return &ops_geq;
    case BinOp::In: return &ops_in;
    case BinOp::NotIn: return &ops_not_in;
    case BinOp::Assign: return &op_assign;
    }
    return &op_assign;
}

// An assignment ends a chain because it evaluates its right side first and writes to a target,
// which the left-to-right loop in `eval_chain` does not do.
bool is_chain_link(const SyntaxNode& node) {
    return node.kind() == SyntaxKind::Binary && !is_assignment(ast_binary_op(node));
}

// A left-nested chain (`1 + 2 + 3 + ...`, as long as a document makes it):
// the innermost left operand first, then each link outwards with its right
// operand, in one frame. Each inner link's result is treated as
// `eval_expr` treats a result (span, tracing).
SourceResult<Value> eval_chain(Vm& vm, const SyntaxNode& node) {
    std::vector<const SyntaxNode*> links;
    // Collects from the outside in. For `1 + 2 + 3` the links are the whole expression, then `1 +
    // 2`. The list is never empty, because `eval_binary` has already ruled out an assignment at
    // `node`.
    for (const SyntaxNode* cur = &node; is_chain_link(*cur); cur = &ast_first_child(*cur)) links.push_back(cur);
    Value acc = TRY(eval_expr(vm, ast_first_child(*links.back())));
    // Walks the links from the inside out: with `1 + 2 + 3`, `acc` starts at 1, becomes 3 and then
    // 6.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        const SyntaxNode& link = **it;
        const BinOp op = ast_binary_op(link);
        // Short-circuiting applies to one link at a time. In `false and a or b`, `a` is skipped
        // and `acc` stays false, but the outer `or` still evaluates `b`.
        if (op == BinOp::And && value_eq(acc, Value::boolean(false))) {
            acc = Value::boolean(false);
        } else if (op == BinOp::Or && value_eq(acc, Value::boolean(true))) {
            acc = Value::boolean(true);
        } else {
            Value rhs = TRY(eval_expr(vm, ast_last_expr(link)));
            OpResult result = operation_of(op)(std::move(acc), std::move(rhs));
            if (!result) return err(error_at(link.span(), std::move(result).error()));
            acc = std::move(result).value();
        }
        // The outermost result goes straight back to the caller. Only the inner links, which never
        // pass through `eval_expr` themselves, need the span and tracing steps below.
        if (&link == &node) break;
        if (acc.is(ValueKind::Content) && acc.content().span().is_detached()) acc.content_mut().set_span(link.span());
        if (vm.inspected && *vm.inspected == link.span()) trace_value(vm, acc);
    }
    return acc;
}

} // namespace

// Assignments must be split off first: neither of the other two paths stores anything. The chain
// path is taken only when the left operand is itself a link, so `1 + 2` goes to `apply_binary`.
SourceResult<Value> eval_binary(Vm& vm, const SyntaxNode& node) {
    const BinOp op = ast_binary_op(node);
    if (is_assignment(op)) return apply_assignment(vm, node, operation_of(op));
    if (is_chain_link(ast_first_child(node))) return eval_chain(vm, node);
    return apply_binary(vm, node, op, operation_of(op));
}

} // namespace glyve
