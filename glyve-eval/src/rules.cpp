// Set, show and context rules.
//
// A set rule evaluates into the style entries of one element; a show rule
// into a recipe; the body evaluators style the rest of their body with
// either. A context expression is a closure over its bare body, called
// later where its content is placed.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"

namespace glyve {

// In `set text(red) if cond` the target is remembered first, but the condition is evaluated before
// it. When it is false, neither the target nor the arguments are evaluated, and the empty styles
// change nothing.
SourceResult<Styles> eval_set_rule(Vm& vm, const SyntaxNode& node) {
    bool after_if = false;
    const SyntaxNode* target = nullptr;
    for (const SyntaxNode& c : node.children()) {
        if (c.kind() == SyntaxKind::If) {
            after_if = true;
        } else if (after_if && is_expr(c)) {
            Value cond = TRY(eval_expr(vm, c));
            // The condition has to be a boolean; other values are a cast error at the condition,
            // not treated as true or false.
            if (!cond.is(ValueKind::Bool)) {
                return err(error_at(c.span(), cast_info_error(CastInfo::of_kind(ValueKind::Bool), cond)));
            }
            if (!cond.as_bool()) return Styles();
            break;
        } else if (!target && !after_if && is_expr(c)) {
            target = &c;
        }
    }
    const SyntaxNode& target_expr = target ? *target : ast_default_expr();
    Value value = TRY(eval_expr(vm, target_expr));
    HintedResult<Func> func = func_from_value(std::move(value));
    if (!func) {
        HintedString message = std::move(func).error();
        hint_if_shadowed_std(vm, target_expr, message);
        return err(error_at(target_expr.span(), std::move(message)));
    }
    // `as_element` below relies on this check: other kinds of function have no element to set.
    if (func.value().kind() != FuncKind::Element) {
        return err(error_at(target_expr.span(), "only element functions can be used in set rules"));
    }
    Args args = TRY(eval_args(vm, last_child_of_kind(node, SyntaxKind::Args)));
    // Gives detached arguments the span of the whole rule, so that errors about them have a place
    // in the source.
    if (args.span.is_detached()) args.span = node.span();
    Styles styles = TRY(func.value().as_element().set(vm.engine, args));
    // Has to come after `set`, which gets the same `args` first; an error from this final check
    // ends the rule.
    TRY(args_finish(args));
    // Marks the finished entries with the rule's span, so each can be tied back to the rule it
    // came from.
    styles_stamp_set_rule(styles, node.span());
    return styles;
}

// `nested` is true for the items of an or/and list. A regex is accepted by itself but refused
// inside such a list. The first refused item ends the walk with its error, and an empty list
// passes.
Result<void, HintedString> validate_show_selector(const Selector& s, bool nested) {
    switch (s.kind()) {
    case SelectorKind::Elem:
    case SelectorKind::Label: return {};
    case SelectorKind::Regex:
        if (!nested) return {};
        return err(hinted_from_message("this selector cannot be used with show"));
    case SelectorKind::Or:
    case SelectorKind::And:
        for (const Selector& item : s.list()) TRY(validate_show_selector(item, true));
        return {};
    case SelectorKind::Within: {
        // The first string is the message and the one pushed after it is a hint.
        HintedString message = hinted_from_message("this selector cannot currently be used with show");
        message.push_back(Str("support for this is planned for the future"));
        return err(std::move(message));
    }
    case SelectorKind::Location:
    case SelectorKind::Can:
    case SelectorKind::Before:
    case SelectorKind::After: break;
    }
    return err(hinted_from_message("this selector cannot be used with show"));
}

namespace {

bool is_show_selector_value(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Symbol:
    case ValueKind::Str:
    case ValueKind::Label:
    case ValueKind::Func:
    case ValueKind::Type: return true;
    case ValueKind::Dynamic: {
        const Type& t = value_type(v);
        // Types are compared by address, as each is a single global object. Locations pass this
        // first gate, although a show rule cannot use them, so that `validate_show_selector` can
        // answer with its own message.
        return &t == &kRegexType || &t == &kSelectorType || &t == &kLocationType;
    }
    default: return false;
    }
}

// Lists what a cast error names as expected. It leaves out locations, which
// `is_show_selector_value` lets through but validation refuses.
CastInfo show_selector_info() {
    return CastInfo::of_union(CowVec<CastInfo>{
        CastInfo::of_kind(ValueKind::Symbol), CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Label),
        CastInfo::of_kind(ValueKind::Func), CastInfo::of_type(kRegexType), CastInfo::of_type(kSelectorType)});
}

// Whether the list sets a block's spacing before or after it.
bool sets_block_spacing(const Styles& styles) {
    // Both field ids are looked up once, on the first call, and reused. The dereference requires
    // that the block element has fields with these names.
    static const uint8_t above = *BlockElem::kElement.field_id("above");
    static const uint8_t below = *BlockElem::kElement.field_id("below");
    for (const StyleEntry& entry : styles) {
        // Entries of other kinds hold no property, so they must be skipped before `property()` is
        // read.
        if (entry.style.kind() != StyleKind::Property) continue;
        const Property& p = entry.style.property();
        if (p.element == &BlockElem::kElement && (p.field_id == above || p.field_id == below)) return true;
    }
    return false;
}

// The kind is checked before the conversion, and the result is validated as a top-level selector.
// Errors leave without a span; `eval_show_rule` places them at the selector expression.
HintedResult<Selector> show_selector(Value value) {
    if (!is_show_selector_value(value)) return err(cast_info_error(show_selector_info(), value));
    Selector selector = TRY(selector_from_value(std::move(value)));
    TRY(validate_show_selector(selector, false));
    return selector;
}

} // namespace

SourceResult<Recipe> eval_show_rule(Vm& vm, const SyntaxNode& node) {
    const auto children = node.children();
    const SyntaxNode* selector_expr = nullptr;
    // Finds the last colon among the direct children, then the nearest expression before it. In
    // `show heading: set text(red)` that is `heading`. In `show: f` nothing precedes the colon, so
    // the recipe gets no selector.
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i].kind() != SyntaxKind::Colon) continue;
        for (std::size_t j = i; j-- > 0;) {
            if (is_expr(children[j])) {
                selector_expr = &children[j];
                break;
            }
        }
        break;
    }
    std::optional<Selector> selector;
    if (selector_expr) {
        Value value = TRY(eval_expr(vm, *selector_expr));
        HintedResult<Selector> s = show_selector(std::move(value));
        if (!s) {
            HintedString message = std::move(s).error();
            hint_if_shadowed_std(vm, *selector_expr, message);
            return err(error_at(selector_expr->span(), std::move(message)));
        }
        selector = std::move(s).value();
    }
    const SyntaxNode& transform = ast_last_expr(node);
    std::optional<Transformation> transformation;
    // A set rule is evaluated directly because its styles are needed, not a value. If its
    // condition is false, the recipe is still built, with empty styles.
    if (transform.kind() == SyntaxKind::SetRule) {
        transformation.emplace(TRY(eval_set_rule(vm, transform)));
    } else {
        Value value = TRY(eval_expr(vm, transform));
        // Displayable values become a fixed replacement, while functions and types become a
        // function to call. The value is moved from only inside these cases, so the default branch
        // can still use it in its error.
        switch (value.kind()) {
        case ValueKind::None:
        case ValueKind::Symbol:
        case ValueKind::Str:
        case ValueKind::Content: {
            HintedResult<Content> c = content_from_value(std::move(value));
            if (!c) return err(error_at(transform.span(), std::move(c).error()));
            transformation.emplace(std::move(c).value());
            break;
        }
        case ValueKind::Func:
        case ValueKind::Type: {
            HintedResult<Func> f = func_from_value(std::move(value));
            if (!f) return err(error_at(transform.span(), std::move(f).error()));
            transformation.emplace(std::move(f).value());
            break;
        }
        default:
            return err(error_at(transform.span(),
                                cast_info_error(CastInfo::of_union(CowVec<CastInfo>{CastInfo::of_kind(ValueKind::Content),
                                                                                    CastInfo::of_kind(ValueKind::Func)}),
                                                value)));
        }
    }
    // Every path that gets here has filled `transformation`, so the dereference holds. The
    // selector may still be unset.
    Recipe recipe{std::move(selector), std::move(*transformation), node.span(), false};
    // Null unless the selector is a plain element selector, so a selector such as `page.or(..)`
    // triggers neither warning below. Both warnings leave the recipe as it is, and it is still
    // returned.
    const Element* shown =
        recipe.selector && recipe.selector->kind() == SelectorKind::Elem ? &recipe.selector->element() : nullptr;
    if (shown == &PageElem::kElement) {
        SourceDiagnostic warning = SourceDiagnostic::warning(node.span(), Str("`show page` is not supported and has no effect"));
        diag_add_hint(warning, Str("customize pages with `set page(..)` instead"));
        memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
    } else if (shown == &ParElem::kElement && recipe.transformation.kind() == TransformationKind::Styles &&
               sets_block_spacing(recipe.transformation.styles())) {
        SourceDiagnostic warning =
            SourceDiagnostic::warning(node.span(), Str("`show par: set block(spacing: ..)` has no effect anymore"));
        diag_add_hint(warning, Str("write `set par(spacing: ..)` instead"));
        diag_add_hint(warning, Str("this is specific to paragraphs as they are not considered blocks anymore"));
        memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
    }
    return recipe;
}

SourceResult<Value> eval_contextual(Vm& vm, const SyntaxNode& node) {
    // The body is only located here, not evaluated. The default expression stands in when there is
    // none.
    const SyntaxNode* body = &ast_default_expr();
    for (const SyntaxNode& c : node.children()) {
        if (is_expr(c)) {
            body = &c;
            break;
        }
    }
    // Copies what the body needs from the current scopes now, since they may be gone when the
    // closure is called. The context capturer also selects the read-only message that
    // `binding_write` gives for these variables.
    CapturesVisitor visitor(&vm.scopes, Capturer::Context);
    visitor.visit(*body);
    IntrusivePtr<Closure> closure = IntrusivePtr<Closure>::adopt(new Closure());
    closure->origin = ClosureOrigin::Context;
    closure->node = *body;
    closure->captured = std::move(visitor).finish();
    // The closure takes no positional arguments.
    closure->num_pos_params = 0;
    return Value(content_new<ContextElem>({func_closure(std::move(closure), body->span())}, body->span()));
}

} // namespace glyve
