// Control flow: conditionals, `while` and `for` loops, `return`.
//
// Loops take the pending flow event out when they start and put it back
// when they end, consuming break and continue raised by their bodies; a
// return stays pending and is marked conditional, as is a return that
// passes a conditional. A `while` loop runs its body at most 10,000 times
// and refuses a condition that can never change up front; `for` loops have
// no limit (their iterables are finite).

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

constexpr int64_t kMaxWhileIterations = 10000;

SourceResult<bool> eval_condition(Vm& vm, const SyntaxNode& condition) {
    Value v = TRY(eval_expr(vm, condition));
    if (!v.is(ValueKind::Bool)) return err(error_at(condition.span(), cast_info_error(CastInfo::of_kind(ValueKind::Bool), v)));
    return v.as_bool();
}

void mark_return_conditional(Vm& vm) {
    if (vm.flow && vm.flow->kind == FlowEvent::Kind::Return) vm.flow->conditional = true;
}

// The expression children in order (the condition, the bodies).
const SyntaxNode& nth_expr(const SyntaxNode& node, std::size_t n) {
    for (const SyntaxNode& child : node.children()) {
        if (!is_expr(child)) continue;
        if (n == 0) return child;
        --n;
    }
    return ast_default_expr();
}

// Joins a body's value into the loop's output; a failed join is an error
// at the body.
SourceResult<std::monostate> join_into(Value& output, Value value, const SyntaxNode& body) {
    Result<Value, Str> joined = ops_join(std::move(output), std::move(value));
    if (!joined) return err(error_at(body.span(), std::move(joined).error().view()));
    output = std::move(joined).value();
    return std::monostate{};
}

// What the loop does with the event its body left: true to stop.
bool consume_loop_event(Vm& vm) {
    if (!vm.flow) return false;
    switch (vm.flow->kind) {
    case FlowEvent::Kind::Break: vm.flow.reset(); return true;
    case FlowEvent::Kind::Continue: vm.flow.reset(); return false;
    case FlowEvent::Kind::Return: return true;
    }
    return true;
}

void restore_after_loop(Vm& vm, std::optional<FlowEvent> taken) {
    if (taken) vm.flow = std::move(taken);
    mark_return_conditional(vm);
}

} // namespace

SourceResult<Value> eval_conditional(Vm& vm, const SyntaxNode& node) {
    const bool condition = TRY(eval_condition(vm, nth_expr(node, 0)));
    Value out;
    if (condition) {
        out = TRY(eval_expr(vm, nth_expr(node, 1)));
    } else {
        const SyntaxNode& else_body = nth_expr(node, 2);
        if (&else_body != &ast_default_expr()) out = TRY(eval_expr(vm, else_body));
    }
    mark_return_conditional(vm);
    return out;
}

bool is_invariant(const SyntaxNode& node) {
    switch (node.kind()) {
    case SyntaxKind::Ident:
    case SyntaxKind::MathIdent: return false;
    case SyntaxKind::FieldAccess: return is_invariant(ast_first_child(node));
    case SyntaxKind::FuncCall:
        return is_invariant(ast_first_child(node)) && is_invariant(ast_find_last_child_by_kind(node));
    default:
        for (const SyntaxNode& child : node.children()) {
            if (!is_invariant(child)) return false;
        }
        return true;
    }
}

bool can_diverge(const SyntaxNode& node) {
    if (node.kind() == SyntaxKind::Break || node.kind() == SyntaxKind::Return) return true;
    for (const SyntaxNode& child : node.children()) {
        if (can_diverge(child)) return true;
    }
    return false;
}

SourceResult<Value> eval_while(Vm& vm, const SyntaxNode& node) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    const SyntaxNode& condition = nth_expr(node, 0);
    const SyntaxNode& body = ast_last_expr(node);
    Value output;
    for (int64_t i = 0;; ++i) {
        if (!TRY(eval_condition(vm, condition))) break;
        if (i == 0 && is_invariant(condition) && !can_diverge(body)) {
            return err(error_at(condition.span(), "condition is always true"));
        }
        if (i >= kMaxWhileIterations) return err(error_at(node.span(), "loop seems to be infinite"));
        Value value = TRY(eval_expr(vm, body));
        TRY(join_into(output, std::move(value), body));
        if (consume_loop_event(vm)) break;
    }
    restore_after_loop(vm, std::move(taken));
    return output;
}

namespace {

// The loop's pattern: the first child that is an underscore, a
// parenthesized or destructuring pattern, or an expression.
std::optional<Pattern> for_pattern(const SyntaxNode& node) {
    for (const SyntaxNode& child : node.children()) {
        if (std::optional<Pattern> p = Pattern::cast(child)) return p;
    }
    return std::nullopt;
}

const SyntaxNode& for_iterable(const SyntaxNode& node) {
    bool after_in = false;
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() == SyntaxKind::In) after_in = true;
        else if (after_in && is_expr(child)) return child;
    }
    return ast_default_expr();
}

} // namespace

SourceResult<Value> eval_for(Vm& vm, const SyntaxNode& node) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    const Pattern pattern = for_pattern(node).value_or(Pattern{&ast_default_expr(), PatternKind::Normal});
    const SyntaxNode& iterable_node = for_iterable(node);
    const SyntaxNode& body = ast_last_expr(node);
    Value iterable = TRY(eval_expr(vm, iterable_node));
    const std::string type(value_type(iterable).long_name);

    const bool plain_pattern = pattern.kind == PatternKind::Normal || pattern.kind == PatternKind::Placeholder;
    const bool text_like = iterable.is(ValueKind::Str) || iterable.is(ValueKind::Bytes);
    if (text_like && pattern.kind == PatternKind::Destructuring) {
        return err(error_at(pattern.node->span(), "cannot destructure values of " + type));
    }
    if (!iterable.is(ValueKind::Array) && !iterable.is(ValueKind::Dict) && !(text_like && plain_pattern)) {
        return err(error_at(iterable_node.span(), "cannot loop over " + type));
    }

    Value output;
    vm.scopes.enter();
    // One item: bind, run the body, join; true to stop the loop.
    auto step = [&](Value item) -> SourceResult<bool> {
        TRY(destructure(vm, pattern, std::move(item)));
        Value value = TRY(eval_expr(vm, body));
        TRY(join_into(output, std::move(value), body));
        return consume_loop_event(vm);
    };

    switch (iterable.kind()) {
    case ValueKind::Array: {
        const Array items = iterable.array();
        for (const Value& item : items) {
            if (TRY(step(item))) break;
        }
        break;
    }
    case ValueKind::Dict: {
        const Dict dict = iterable.dict();
        for (const auto& entry : dict.map()) {
            Array pair;
            pair.push_back(Value(entry.key));
            pair.push_back(entry.value);
            if (TRY(step(Value::from_array(std::move(pair))))) break;
        }
        break;
    }
    case ValueKind::Str: {
        const Str text = iterable.str();
        const std::string_view view = text.view();
        std::size_t pos = 0;
        while (pos < view.size()) {
            const std::size_t end = grapheme_end(view, pos);
            Str cluster(view.substr(pos, end - pos));
            pos = end;
            if (TRY(step(Value(std::move(cluster))))) break;
        }
        break;
    }
    case ValueKind::Bytes: {
        const Bytes bytes = iterable.bytes();
        for (uint8_t b : bytes.data()) {
            if (TRY(step(Value::integer(b)))) break;
        }
        break;
    }
    default: break;
    }
    vm.scopes.exit();
    restore_after_loop(vm, std::move(taken));
    return output;
}

SourceResult<Value> eval_return(Vm& vm, const SyntaxNode& node) {
    std::optional<Value> value;
    const SyntaxNode& body = ast_last_expr(node);
    if (&body != &ast_default_expr()) value = TRY(eval_expr(vm, body));
    if (!vm.flow) vm.flow = FlowEvent::return_(node.span(), std::move(value));
    return Value::none();
}

} // namespace glyve
