// Bindings and destructuring: `let`, destructuring assignment and the one
// procedure that splits a value along a pattern, shared by `let`, `for`
// loops and (later) closure parameters.
//
// `destructure` and `destructure_assign` differ only at a leaf: the first
// binds an identifier in the top scope, the second writes through `access`.
// Bindings are made item by item; when a later item fails, the earlier ones
// stay (the error ends evaluation anyway).

#include <string>
#include <unordered_set>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

// Evaluates the right side of a `let` or destructuring assignment, then walks the pattern and the
// value down together until each leaf has its part. `destructure_impl` picks the step for a
// pattern; the array and dictionary helpers split the value and come back to it for nested
// patterns. The `Leaf` mode travels unchanged through that recursion and is read only in `leaf`.
// New names end in `bind`, which traces an inspected identifier, warns about `is` and then stores
// the binding regardless of the warning.
void bind(Vm& vm, const SyntaxNode& ident, Binding binding) {
    if (vm.inspected && *vm.inspected == ident.span()) trace_value(vm, binding.value);
    if (ident.text() == "is") {
        SourceDiagnostic warning = SourceDiagnostic::warning(
            ident.span(), Str("`is` will likely become a keyword in future versions and will not be allowed as an identifier"));
        diag_add_hint(warning, Str("rename this variable to avoid future errors"));
        diag_add_hint(warning, Str("try `is_` instead"));
        memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
    }
    vm.scopes.top.bind(Str(ident.text()), std::move(binding));
}

// Takes the first direct child that is a pattern, which in a destructuring assignment is the left
// side. The fallback wraps the default expression, so callers always get a usable node.
Pattern find_pattern(const SyntaxNode& node) {
    for (const SyntaxNode& child : node.children()) {
        if (std::optional<Pattern> p = Pattern::cast(child)) return *p;
    }
    return Pattern{&ast_default_expr(), PatternKind::Normal};
}

SourceResult<Value> eval_let(Vm& vm, const SyntaxNode& node) {
    Value value;
    // Without an initialiser the default-constructed `Value` is what gets bound.
    if (const std::optional<Expr> init = let_binding_init(node)) value = TRY(eval_expr(vm, *init->node));
    // If the initialiser left control flow pending, nothing is bound and the caller sees
    // `vm.flow`.
    if (vm.flow) return Value::none();
    const LetBindingKind binding = let_binding_kind(node);
    // The closure form carries a name instead of a pattern, so it is bound directly.
    if (binding.kind == LetBindingKind::Kind::Closure) {
        bind(vm, *binding.name, Binding(std::move(value), binding.name->span()));
    } else {
        TRY(destructure(vm, binding.pattern, std::move(value)));
    }
    return Value::none();
}

SourceResult<Value> eval_destruct_assign(Vm& vm, const SyntaxNode& node) {
    // The whole right side is evaluated before any write, which makes swaps work: with `a` 1 and
    // `b` 2, `(a, b) = (b, a)` first builds `(2, 1)`, then writes 2 to `a` and 1 to `b`.
    Value value = TRY(eval_expr(vm, ast_last_expr(node)));
    TRY(destructure_assign(vm, find_pattern(node), std::move(value)));
    return Value::none();
}

namespace {

enum class Leaf : uint8_t { Bind, Assign };

// Takes the value by copy or move, so storing it never ties the target to the container being
// split.
SourceResult<std::monostate> leaf(Vm& vm, Leaf mode, const SyntaxNode& expr, Value value) {
    if (mode == Leaf::Bind) {
        // A new binding needs a plain name. Assignment has no such test, since `access` itself
        // rejects what can't be written.
        if (expr.kind() != SyntaxKind::Ident) return err(error_at(expr.span(), "cannot assign to this expression"));
        bind(vm, expr, Binding(std::move(value), expr.span()));
        return std::monostate{};
    }
    // The slot is written at once; nothing may be evaluated between these two steps.
    Value* slot = TRY(access(vm, expr));
    *slot = std::move(value);
    return std::monostate{};
}

std::optional<Pattern> first_pattern(const SyntaxNode& node) {
    for (const SyntaxNode& child : node.children()) {
        if (std::optional<Pattern> p = Pattern::cast(child)) return p;
    }
    return std::nullopt;
}

// Searches from the back because in a named item such as `x: y` the key is an identifier too, and
// a search from the front would find `x` instead of `y`.
std::optional<Pattern> last_pattern(const SyntaxNode& node) {
    const auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (std::optional<Pattern> p = Pattern::cast(*it)) return p;
    }
    return std::nullopt;
}

// The spread's sink expression, or null for a bare `..`.
const SyntaxNode* spread_sink(const SyntaxNode& spread) {
    // The test compares addresses: the shared default node stands for "no expression", so a copy
    // of it would not be recognised.
    const SyntaxNode& e = ast_first_child(spread);
    return &e == &ast_default_expr() ? nullptr : &e;
}

// Counts only plain patterns, since a spread can take zero elements. For `(a, b, ..c)` and one
// element, the count is 2 and the message says "not enough" and "at least 2 elements".
Diagnostics wrong_number_of_elements(const SyntaxNode& destructuring, std::size_t len) {
    std::size_t count = 0;
    bool spread = false;
    for (const SyntaxNode& child : destructuring.children()) {
        const std::optional<DestructuringItem> item = DestructuringItem::cast(child);
        if (!item) continue;
        if (item->kind == DestructuringItemKind::Pattern) ++count;
        if (item->kind == DestructuringItemKind::Spread) spread = true;
    }
    const std::string quantifier = len > count ? "too many" : "not enough";
    std::string expected;
    if (spread) {
        expected = count == 1 ? "at least 1 element" : "at least " + std::to_string(count) + " elements";
    } else if (count == 0) {
        expected = "an empty array";
    } else if (count == 1) {
        expected = "a single element";
    } else {
        expected = std::to_string(count) + " elements";
    }
    HintedString message = hinted_from_message(Str(quantifier + " elements to destructure"));
    message.push_back(Str("the provided array has a length of " + std::to_string(len) + ", but the pattern expects " +
                          expected));
    return error_at(destructuring.span(), std::move(message));
}

SourceResult<std::monostate> destructure_impl(Vm& vm, Leaf mode, const Pattern& pattern, Value value);

SourceResult<std::monostate> destructure_array(Vm& vm, Leaf mode, const SyntaxNode& node, const Array& array) {
    const std::size_t len = array.size();
    std::size_t n = 0;
    // Counted in advance, spread included, because the spread's share depends on the items that
    // follow it.
    for (const SyntaxNode& child : node.children()) {
        if (DestructuringItem::cast(child)) ++n;
    }
    std::size_t i = 0;
    for (const SyntaxNode& child : node.children()) {
        const std::optional<DestructuringItem> item = DestructuringItem::cast(child);
        if (!item) continue;
        switch (item->kind) {
        case DestructuringItemKind::Pattern:
            if (i >= len) return err(wrong_number_of_elements(node, len));
            TRY(destructure_impl(vm, mode, *Pattern::cast(child), array[i]));
            ++i;
            break;
        case DestructuringItemKind::Named:
            return err(error_at(child.span(), "cannot destructure named pattern from an array"));
        case DestructuringItemKind::Spread: {
            // The first test keeps the unsigned `len + 1 - n` from wrapping. With five elements
            // and `(a, ..r, b)`, `n` is 3 and the spread takes 5 + 1 - 3 = 3 elements from index
            // 1, leaving index 4 for `b`. With two elements it takes none; with one, 2 < 3 is an
            // error.
            if (len + 1 < n || i + (len + 1 - n) > len) return err(wrong_number_of_elements(node, len));
            const std::size_t size = len + 1 - n;
            // A bare `..` stores nothing, but its elements are still skipped below.
            if (const SyntaxNode* sink = spread_sink(child)) {
                Array rest;
                rest.reserve(size);
                for (const Value& item : array.as_span().subspan(i, size)) rest.push_back(item);
                TRY(leaf(vm, mode, *sink, Value::from_array(std::move(rest))));
            }
            i += size;
            break;
        }
        }
    }
    // Without a spread, elements may be left over. This shows only after the walk, when the leaves
    // have already been written.
    if (i < len) return err(wrong_number_of_elements(node, len));
    return std::monostate{};
}

// Matches by key, so order doesn't matter, and keys the pattern doesn't name are no error: `(a,
// c)` on `(a: 1, b: 2, c: 3)` passes over `b`.
SourceResult<std::monostate> destructure_dict(Vm& vm, Leaf mode, const SyntaxNode& node, const Dict& dict) {
    // Holds views of the identifiers' text in the syntax tree, which must outlive this set.
    std::unordered_set<std::string_view> used;
    const SyntaxNode* sink = nullptr;
    bool has_spread = false;
    for (const SyntaxNode& child : node.children()) {
        const std::optional<DestructuringItem> item = DestructuringItem::cast(child);
        if (!item) continue;
        switch (item->kind) {
        case DestructuringItemKind::Pattern: {
            // An item without a key must be a bare identifier, because it serves as both the key
            // to look up and the target.
            if (child.kind() != SyntaxKind::Ident) {
                return err(error_at(child.span(), "cannot destructure unnamed pattern from dictionary"));
            }
            const Value* v = dict.get(child.text());
            if (!v) return err(error_at(child.span(), dict_missing_key_error(child.text()).view()));
            TRY(leaf(vm, mode, child, *v));
            used.insert(child.text());
            break;
        }
        case DestructuringItemKind::Named: {
            const SyntaxNode& name = child_of_kind(child, SyntaxKind::Ident);
            const Value* v = dict.get(name.text());
            if (!v) return err(error_at(name.span(), dict_missing_key_error(name.text()).view()));
            // The value under the key goes to the pattern after the colon, which may itself be
            // nested, as in `x: (a, b)`.
            const std::optional<Pattern> inner = last_pattern(child);
            TRY(destructure_impl(vm, mode, inner.value_or(Pattern{&ast_default_expr(), PatternKind::Normal}), *v));
            used.insert(name.text());
            break;
        }
        case DestructuringItemKind::Spread:
            // Only noted here and filled after the loop, because later items also remove keys from
            // the rest: `(..r, a)` on `(a: 1, b: 2)` must give `r` just `(b: 2)`.
            has_spread = true;
            sink = spread_sink(child);
            break;
        }
    }
    if (has_spread && sink) {
        // The sink is written even when no keys remain, and then receives an empty dictionary.
        Dict rest;
        for (const auto& entry : dict.map()) {
            if (!used.contains(entry.key.view())) dict_map_insert(rest.make_mut(), entry.key, entry.value);
        }
        TRY(leaf(vm, mode, *sink, Value(std::move(rest))));
    }
    return std::monostate{};
}

SourceResult<std::monostate> destructure_impl(Vm& vm, Leaf mode, const Pattern& pattern, Value value) {
    // The recursion is as deep as the pattern is nested, so each level runs through `grow_stack`.
    return grow_stack([&]() -> SourceResult<std::monostate> {
        switch (pattern.kind) {
        case PatternKind::Normal: return leaf(vm, mode, *pattern.node, std::move(value));
        // The value is dropped, yet in an array the placeholder still uses up one element.
        case PatternKind::Placeholder: return std::monostate{};
        case PatternKind::Parenthesized: {
            const std::optional<Pattern> inner = first_pattern(*pattern.node);
            return destructure_impl(vm, mode, inner.value_or(Pattern{&ast_default_expr(), PatternKind::Normal}),
                                    std::move(value));
        }
        case PatternKind::Destructuring:
            // The helpers get a reference into this frame's own `value`, which stays alive while
            // the leaves overwrite variables, even the one the value came from.
            if (value.is(ValueKind::Array)) return destructure_array(vm, mode, *pattern.node, value.array());
            if (value.is(ValueKind::Dict)) return destructure_dict(vm, mode, *pattern.node, value.dict());
            return err(error_at(pattern.node->span(),
                                "cannot destructure " + std::string(value_type(value).long_name)));
        }
        return std::monostate{};
    });
}

} // namespace

SourceResult<std::monostate> destructure(Vm& vm, const Pattern& pattern, Value value) {
    return destructure_impl(vm, Leaf::Bind, pattern, std::move(value));
}

// Each leaf goes through `access`, so a name must already exist and be writable, and a leaf may
// also be a field or an accessor call.
SourceResult<std::monostate> destructure_assign(Vm& vm, const Pattern& pattern, Value value) {
    return destructure_impl(vm, Leaf::Assign, pattern, std::move(value));
}

} // namespace glyve
