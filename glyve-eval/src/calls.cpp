// Function calls in code and math: callee resolution, argument lists with
// spreads (and, in math, rows closed by semicolons), the depth check, and
// the call itself with its trace entry.
//
// Order is callee, then arguments, then the call; the depth check comes
// before any of them so that runaway recursion stops without evaluating
// the callee again. A method call on a place (`x.push(..)`) evaluates its
// arguments before it takes the slot: no evaluation runs while a slot into
// a binding is held.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/span_byte_range.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// The depth check walks the route outwards, one native frame pair per
// level; near the end of a stack it runs on a fresh segment.
SourceResult<std::monostate> check_call_depth(Vm& vm, Span span) {
    // Stack that must remain for the route walk to run in place. The test below is inclusive, so
    // with exactly 131072 bytes left the direct path is still taken; one byte less moves the walk
    // through grow_stack_run.
    constexpr std::size_t kRouteWalkStack = 128 * 1024;
    if (stack_remaining() >= kRouteWalkStack) return route_check_call_depth(route_track(vm.engine.route), span);
    // The callback handed to grow_stack_run is a lambda without captures that gets one void
    // pointer, so its inputs and its result both travel through this struct. `out` is optional
    // because there is no result to hold until the walk has run.
    struct Frame {
        Vm* vm;
        Span span;
        std::optional<SourceResult<std::monostate>> out;
    } frame{&vm, span, std::nullopt};
    grow_stack_run(
        [](void* c) {
            auto* f = static_cast<Frame*>(c);
            f->out.emplace(route_check_call_depth(route_track(f->vm->engine.route), f->span));
        },
        &frame);
    // Dereferencing relies on the callback having filled `out` by the time grow_stack_run returns.
    // The frame is local, so the result is moved out of it and not referred to.
    return std::move(*frame.out);
}

} // namespace

// Matches on the name alone, whatever the receiver is. In eval_func_call a match switches the
// order to arguments first and then the slot; in eval_math_call it leads to a refusal for arrays
// and dictionaries. A name added here therefore changes evaluation order for receivers of every
// kind.
bool is_mutating_method(std::string_view name) noexcept {
    return name == "push" || name == "pop" || name == "insert" || name == "remove";
}

namespace {

// Points at the whole spread, dots included: `f(..1pt)` reports "cannot spread length" at `..1pt`.
Diagnostics cannot_spread(const SyntaxNode& spread, const Value& v) {
    return error_at(spread.span(), "cannot spread " + std::string(value_type(v).long_name));
}

// The items a spread adds, or false for a value that cannot be spread.
template <class Positional, class Named>
bool spread_into(Value v, Span span, Positional&& positional, Named&& named) {
    // Two callbacks let the caller choose where the items go. eval_args passes the same one twice
    // and so keeps source order, while eval_math_args collects named and positional items in
    // separate lists.
    switch (v.kind()) {
    case ValueKind::None: return true;
    case ValueKind::Array:
        // An array item has no source text of its own here, so both of its spans are the spread's;
        // a later complaint about such an item points at the `..expr` it came from. Dictionary
        // entries below are treated the same way, with the key as the argument name.
        for (const Value& item : v.array()) positional(Arg{std::nullopt, item, span, span});
        return true;
    case ValueKind::Dict:
        for (const auto& entry : v.dict().map()) named(Arg{entry.key, entry.value, span, span});
        return true;
    case ValueKind::Args:
        // Items of an argument list are passed on as they are, with the names and spans they
        // already carry, and not with the span of this spread.
        for (const Arg& item : v.args().items) {
            if (item.is_named()) named(item);
            else positional(item);
        }
        return true;
    // No callback has run when this is reached, so the caller's lists are unchanged when it builds
    // its error.
    default: return false;
    }
}

} // namespace

// Evaluates the arguments from left to right into one list. The first failure returns at once
// through TRY, so later arguments are not evaluated. The list's own span is not set here;
// call_args falls back to the span of the call when it finds it detached.
SourceResult<Args> eval_args(Vm& vm, const SyntaxNode& node) {
    Args args;
    std::size_t count = 0;
    for (const SyntaxNode& child : node.children()) {
        // An estimate used just for the reservation: a spread counts as one item but may add none
        // or many. `f(1, ..(2, 3))` counts 2 and ends with 3 items.
        if (child.kind() == SyntaxKind::Named || child.kind() == SyntaxKind::Spread || is_expr(child)) ++count;
    }
    args.items.reserve(count);
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() == SyntaxKind::Named) {
            // The last expression is the value: in `x: 1` that is `1`. Taking the first could pick
            // up the name, which is an identifier.
            const SyntaxNode& expr = ast_last_expr(child);
            Value v = TRY(eval_expr(vm, expr));
            // A repeated name is appended and not merged, so `f(x: 2, ..(x: 3))` passes two
            // entries for `x` in source order. The later one wins when the function binds its
            // parameters, so this order has to be kept.
            args.items.push_back(Arg{Str(child_of_kind(child, SyntaxKind::Ident).text()), std::move(v), expr.span(),
                                     child.span()});
        } else if (child.kind() == SyntaxKind::Spread) {
            Value v = TRY(eval_expr(vm, ast_first_child(child)));
            auto push = [&](Arg a) { args.items.push_back(std::move(a)); };
            // `v` is passed as a copy, not moved, because the error branch still needs it to name
            // the type that could not be spread.
            if (!spread_into(v, child.span(), push, push)) return err(cannot_spread(child, v));
        } else if (is_expr(child)) {
            Value v = TRY(eval_expr(vm, child));
            args.items.push_back(Arg{std::nullopt, std::move(v), child.span(), child.span()});
        }
    }
    return args;
}

// ------------------------------------------------------------ calling

void add_call_trace(Vm& vm, Diagnostics& errors, TracepointKind kind, Str text, Span call) {
    // A failing call does not have to gain an entry. In runaway recursion the error lies within
    // the range of the nested `f(n + 1)` calls, which add nothing, and the outermost `f(0)` adds
    // one.
    diagnostics_trace_tracked(errors, vm.engine.world, kind, text, call);
}

// The shared last step of code and math calls. Errors raised while the callee or the arguments are
// evaluated return before this point, so this call adds no trace entry to them; errors from the
// function body or from binding its parameters do pass through here.
SourceResult<Value> call_with_trace(Vm& vm, Func func, Args args, Span span) {
    // A function without a span takes that of the call, which gives it a place in the source; one
    // that already has a span keeps it.
    if (func.span().is_detached()) func = func.spanned(span);
    // Each call continues on a fresh segment when the stack runs low, so
    // nested closure calls cannot exhaust the native stack.
    SourceResult<Value> result = grow_stack([&] { return func_call(func, vm.engine, vm.context, std::move(args)); });
    // The arguments were moved into the call and are gone by now, but `func` was left in place
    // because its name is read here. Without a name the entry is of kind Call and its text stays
    // empty.
    if (!result) {
        Diagnostics errors = std::move(result).error();
        const std::optional<std::string_view> name = func_name(func);
        add_call_trace(vm, errors, name ? TracepointKind::NamedCall : TracepointKind::Call, Str(name.value_or("")),
                       span);
        return err(std::move(errors));
    }
    return result;
}

// ------------------------------------------------------------ field callees

namespace {

// For these four kinds a stored function may be called straight through the field. For others,
// such as dictionaries, the same syntax ends in an error that asks for parentheses around the
// field access.
bool is_field_callable_kind(const Value& v) {
    return v.is(ValueKind::Symbol) || v.is(ValueKind::Func) || v.is(ValueKind::Type) || v.is(ValueKind::Module);
}

// "type {name}" or "element {name}".
std::pair<std::string, std::string> owner_of(const Value& target) {
    // Content is tested first so that messages name the element itself and not the general content
    // type.
    if (target.is(ValueKind::Content)) return {"element", std::string(target.content().elem().name)};
    return {"type", std::string(value_type(target).long_name)};
}

} // namespace

// Looks in the scope of the target's type, then for content in the scope of its element, then
// among the fields of the kinds that allow it. A hit in a scope yields Method, which tells the
// caller to pass the receiver as first argument; a field yields Plain, called without it. `(1,
// 2).len()` is a Method call and receives the array.
SourceResult<CalleeResolution> resolve_field_callee(Vm& vm, const SyntaxNode& callee, std::string_view field,
                                                    Span field_span, const Value& target, bool in_math) {
    std::optional<Value> found;
    bool method = false;
    if (const Binding* b = type_scope(value_type(target)).get(field)) {
        found = binding_read_checked(*b, vm.engine.sink, field_span);
        method = true;
    } else if (target.is(ValueKind::Content)) {
        // Reached when the type scope has no such name, so a method of the content type hides one
        // of the same name in the element's scope.
        if (const Binding* eb = element_scope(target.content().elem()).get(field)) {
            found = binding_read_checked(*eb, vm.engine.sink, field_span);
            method = true;
        }
    }
    // Fields come after both scopes: a method wins over a field with the same name.
    if (!found && is_field_callable_kind(target)) {
        Result<Value, Str> v = value_field(target, field, vm.engine.sink, field_span);
        if (!v) return err(error_at(field_span, std::string_view(v.error().view())));
        found = std::move(v).value();
    }
    // Nothing can be called, and both ways through this block return an error. The field is looked
    // up here to tell a name that does not exist from one that exists but cannot be called as a
    // method.
    if (!found) {
        const std::string source = callee.full_text().to_string();
        const auto [word, owner] = owner_of(target);
        Result<Value, Str> v = value_field(target, field, vm.engine.sink, field_span);
        if (!v) {
            // The text of the failed field lookup is dropped in favour of one about methods:
            // `(1pt).foo()` gives "type length has no method `foo`", whereas `(1pt).foo` without
            // the call speaks of a missing field.
            return err(error_at(callee.span(), word + " " + owner + " has no method `" + std::string(field) + "`"));
        }
        const bool is_dict = target.is(ValueKind::Dict);
        const bool is_args = target.is(ValueKind::Args);
        HintedString message;
        if (is_dict) message = hinted_from_message("cannot directly call dictionary keys as functions");
        else if (is_args) message = hinted_from_message("cannot directly call named argument fields as functions");
        else message = hinted_from_message("`" + std::string(field) + "` is not a valid method for " + word + " `" + owner + "`");
        // The hint depends on what the field holds. With `d = (a: x => x)`, `d.a(1)` suggests
        // `(d.a)(..)`, and in math `#(d.a)(..)`. With `d = (a: 1)` there is nothing to call, so in
        // code the advice is to remove the arguments.
        if (func_from_value(v.value())) {
            message.push_back(Str("to call the stored function, " + std::string(in_math ? "use code mode and " : "") +
                                  "wrap the field access in parentheses: `" + (in_math ? "#" : "") + "(" + source + ")(..)`"));
        } else if (in_math) {
            message.push_back(Str("try adding a space before the parentheses"));
        } else {
            const char* noun = is_dict ? "key" : is_args ? "argument" : "field";
            message.push_back(Str("to access the `" + std::string(field) + "` " + noun +
                                  ", remove the function arguments: `" + source + "`"));
        }
        // Pushed last so that the reason follows the advice. The first part of the string is the
        // message and the later ones are shown as hints in this order.
        if (is_dict) {
            message.push_back(
                Str("dictionary keys cannot be used with method syntax as keys could conflict with built-in method names"));
        } else if (is_args) {
            message.push_back(Str(
                "named arguments cannot be used with method syntax as argument names could conflict with built-in method names"));
        }
        return err(error_at(callee.span(), std::move(message)));
    }
    // Recorded before the test for a function, so inspecting a callee also shows a value that
    // turns out not to be callable.
    if (vm.inspected && *vm.inspected == callee.span()) trace_value(vm, *found);
    HintedResult<Func> func = func_from_value(*found);
    // Not an error at this point, because the callers differ: eval_func_call raises the stored
    // error, while eval_math_call drops it and displays the stored value as content.
    // `func_from_value` was given a copy above so that the value is still here to be moved.
    if (!func) return CalleeResolution{CalleeResolution::Kind::NotCallable, std::nullopt, std::move(*found), std::move(func).error()};
    return CalleeResolution{method ? CalleeResolution::Kind::Method : CalleeResolution::Kind::Plain,
                            std::move(func).value(), std::nullopt, {}};
}

// ------------------------------------------------------------ code calls

namespace {

// Takes the first expression among the children. If there is none it returns a shared default
// node, so the reference is valid either way.
const SyntaxNode& callee_of(const SyntaxNode& call) {
    for (const SyntaxNode& child : call.children()) {
        if (is_expr(child)) return child;
    }
    return ast_default_expr();
}

// Also known as `args_prepend_positional`: a method's receiver becomes the
// first positional argument, unnamed, with the whole list's span as its own.
void insert_target(Args& args, Value target, Span target_span) {
    // The list is rebuilt with room for one more item, and the arguments keep their order behind
    // the receiver. The new item reads `args.span`, so call_args must have settled that span
    // before this runs.
    CowVec<Arg> items;
    items.reserve(args.items.size() + 1);
    items.push_back(Arg{std::nullopt, std::move(target), target_span, args.span});
    for (const Arg& a : args.items) items.push_back(a);
    args.items = std::move(items);
}

// "use `std.{}` ..." when `name` is a library function the document shadows.
void hint_if_shadowed_std_at(Vm& vm, const SyntaxNode& callee, HintedString& message) {
    // The hint applies to a plain identifier, since a name reached through a field is not looked
    // up in these scopes. Without a base there is no library to compare with.
    if (callee.kind() != SyntaxKind::Ident || !vm.scopes.base) return;
    const std::string_view name = callee.text();
    if (!vm.scopes.base->global.body().scope.get(name)) return;
    // Being a library name is not enough: one of the document's own scopes must define it too.
    // After `#let text = 1`, `text("a")` gets the hint because `text` is in both places.
    bool shadowed = vm.scopes.top.get(name) != nullptr;
    for (const Scope& s : vm.scopes.stack) shadowed = shadowed || s.get(name) != nullptr;
    if (shadowed) message.push_back(Str("use `std." + std::string(name) + "` to access the shadowed standard library function"));
}

SourceResult<Args> call_args(Vm& vm, const SyntaxNode& call, bool math) {
    const SyntaxNode& list = last_child_of_kind(call, math ? SyntaxKind::MathArgs : SyntaxKind::Args);
    Args args = TRY(math ? eval_math_args(vm, list) : eval_args(vm, list));
    if (args.span.is_detached()) args.span = call.span();
    return args;
}

} // namespace

// The helper above sits in an unnamed namespace and cannot be linked from another source file;
// this function has the external name.
void hint_if_shadowed_std(Vm& vm, const SyntaxNode& callee, HintedString& message) {
    hint_if_shadowed_std_at(vm, callee, message);
}

// Three orders are possible. A callee that is no field access is evaluated, checked and then given
// its arguments. A mutating method name evaluates the arguments before the receiver. Another field
// callee evaluates the receiver, resolves the method and takes the arguments last.
SourceResult<Value> eval_func_call(Vm& vm, const SyntaxNode& call) {
    const SyntaxNode& callee = callee_of(call);
    TRY(check_call_depth(vm, call.span()));
    if (callee.kind() != SyntaxKind::FieldAccess) {
        Value value = TRY(eval_expr(vm, callee));
        HintedResult<Func> func = func_from_value(std::move(value));
        // Checked before the arguments are touched, so calling an integer fails without running
        // the side effects of its argument list.
        if (!func) {
            HintedString message = std::move(func).error();
            hint_if_shadowed_std(vm, callee, message);
            return err(error_at(callee.span(), std::move(message)));
        }
        Args args = TRY(call_args(vm, call, false));
        return call_with_trace(vm, std::move(func).value(), std::move(args), call.span());
    }

    const SyntaxNode& target_expr = ast_first_child(callee);
    const SyntaxNode& field = ast_last_ident(callee);
    // Empty until the argument list has been evaluated. The mutating branch may fill it and still
    // fall through to the general path, which must not evaluate the list a second time.
    std::optional<Args> args;
    Value target;
    if (is_mutating_method(field.text())) {
        args = TRY(call_args(vm, call, false));
        // Fails for a receiver that is no place: `(1, 2, 3).push(4)` reports that a temporary
        // value cannot be mutated. The arguments have been evaluated by then.
        Value* slot = TRY(access(vm, target_expr));
        // Arrays take all four names, dictionaries `insert` and `remove`. `x.push(4)` on a
        // dictionary goes on to the ordinary lookup and ends as "type dictionary has no method
        // `push`".
        if (slot->is(ValueKind::Array) ||
            (slot->is(ValueKind::Dict) && (field.text() == "insert" || field.text() == "remove"))) {
            return call_method_mut(vm, *slot, field.text(), std::move(*args), call.span());
        }
        // Copies the value out, so that the slot pointer is no longer used once the resolution and
        // the call below begin.
        target = *slot;
    } else {
        target = TRY(eval_expr(vm, target_expr));
    }
    CalleeResolution resolved = TRY(resolve_field_callee(vm, callee, field.text(), field.span(), target, false));
    if (resolved.kind == CalleeResolution::Kind::NotCallable) return err(error_at(callee.span(), std::move(resolved.error)));
    if (!args) args = TRY(call_args(vm, call, false));
    // Done after the arguments are evaluated, since there is no list to put the receiver into
    // before. Plain callees, such as functions in a module, do not get the receiver.
    if (resolved.kind == CalleeResolution::Kind::Method) insert_target(*args, std::move(target), target_expr.span());
    return call_with_trace(vm, std::move(*resolved.func), std::move(*args), call.span());
}

// ------------------------------------------------------------ math calls

namespace {

// The children of a math argument list as arguments and separators; a
// semicolon right after an embedded `#expr` ends that expression and is no
// separator.
class MathArgsCursor {
public:
    // Holds a view of the node's children and hands out pointers to them, so the node has to
    // outlive the cursor and what it returns.
    explicit MathArgsCursor(const SyntaxNode& node) : children_(node.children()) {}

    // The next argument or separator, or null at the end.
    const SyntaxNode* next() {
        while (pos_ < children_.size()) {
            const SyntaxNode& c = children_[pos_++];
            // Both flags are cleared before the child is examined, so each affects just the child
            // that follows. In `#x;` the hash marks `x` as embedded and `x` in turn causes the
            // semicolon to be skipped. With a space between `x` and the semicolon the flag is
            // gone, and the semicolon closes a row.
            const bool after_hash = std::exchange(after_hash_, false);
            const bool after_embedded = std::exchange(after_embedded_, false);
            switch (c.kind()) {
            case SyntaxKind::Hash: after_hash_ = true; continue;
            case SyntaxKind::Semicolon:
                if (after_embedded) continue;
                return &c;
            case SyntaxKind::Space:
            case SyntaxKind::Comma:
            case SyntaxKind::LeftParen:
            case SyntaxKind::RightParen: return &c;
            case SyntaxKind::Named:
            case SyntaxKind::Spread: return &c;
            default:
                if (is_expr(c)) {
                    after_embedded_ = after_hash;
                    return &c;
                }
                continue;
            }
        }
        return nullptr;
    }

private:
    std::span<const SyntaxNode> children_;
    std::size_t pos_ = 0;
    bool after_hash_ = false;
    bool after_embedded_ = false;
};

// Includes the semicolon, so a caller for which it has a meaning must test for it first, as
// eval_math_args does.
bool is_separator(SyntaxKind k) {
    return k == SyntaxKind::Space || k == SyntaxKind::Comma || k == SyntaxKind::LeftParen ||
           k == SyntaxKind::RightParen || k == SyntaxKind::Semicolon;
}

} // namespace

// Named arguments are set apart because rows group positional ones. `pending` holds the rows
// closed so far, one array each, and from `row_start` on the items of the row still open.
SourceResult<Args> eval_math_args(Vm& vm, const SyntaxNode& node) {
    CowVec<Arg> named;
    CowVec<Arg> pending;
    std::size_t row_start = 0;
    bool any_row = false;
    // For `ff(a, b; c, d)` the semicolon finds a and b, cuts the list back to 0 items and appends
    // the array (a, b), so `row_start` becomes 1. The end of the list does the same to c and d,
    // leaving two arrays. A semicolon with nothing before it in its row appends an empty array.
    auto close_row = [&] {
        Array row;
        for (std::size_t i = row_start; i < pending.size(); ++i) row.push_back(pending[i].value);
        // The values must be copied into the row before this cut, and the row appended after it;
        // otherwise the items are lost or the new row is cut off again.
        args_items_truncate(pending, row_start);
        pending.push_back(Arg{std::nullopt, Value::from_array(std::move(row)), node.span(), node.span()});
        row_start = pending.size();
        any_row = true;
    };
    MathArgsCursor cursor(node);
    while (const SyntaxNode* c = cursor.next()) {
        if (c->kind() == SyntaxKind::Semicolon) {
            close_row();
            continue;
        }
        if (is_separator(c->kind())) continue;
        if (c->kind() == SyntaxKind::Named) {
            const SyntaxNode& expr = ast_last_expr(*c);
            Value v = TRY(eval_expr(vm, expr));
            named.push_back(Arg{Str(ast_first_child(*c).text()), std::move(v), expr.span(), c->span()});
        } else if (c->kind() == SyntaxKind::Spread) {
            Value v = TRY(eval_expr(vm, ast_first_child(*c)));
            // Positional items from a spread join the row that is open, so a later semicolon
            // groups them with their neighbours. Named ones stay outside the rows.
            if (!spread_into(v, c->span(), [&](Arg a) { pending.push_back(std::move(a)); },
                             [&](Arg a) { named.push_back(std::move(a)); })) {
                return err(cannot_spread(*c, v));
            }
        } else {
            Value v = TRY(eval_expr(vm, *c));
            pending.push_back(Arg{std::nullopt, std::move(v), c->span(), c->span()});
        }
    }
    // The last row needs no semicolon, but it becomes an array just when an earlier one was
    // closed: `ff(a, b)` keeps two plain arguments. `ff(a, b;)` leaves nothing open and gets no
    // empty second row.
    if (any_row && row_start < pending.size()) close_row();
    Args args;
    args.items = std::move(named);
    // Named arguments go first, then the positional ones. The order within each group is that of
    // the source; the order between the groups is not kept.
    for (const Arg& a : pending) args.items.push_back(a);
    return args;
}

namespace {

// A math call whose callee is no function: the callee, then its argument
// list as delimited content.
SourceResult<Value> math_call_as_content(Vm& vm, const SyntaxNode& callee, Value value, const SyntaxNode& list) {
    // Kept as source text for the messages below, since `value` says nothing about how the callee
    // was written.
    const std::string callee_text = callee.full_text().to_string();
    ContentList pieces;
    for (const SyntaxNode& c : list.children()) {
        switch (c.kind()) {
        case SyntaxKind::LeftParen:
        case SyntaxKind::RightParen:
        case SyntaxKind::Comma:
        case SyntaxKind::Semicolon:
            pieces.push_back(content_new<SymbolElem>({Str(c.text())}, c.span()));
            break;
        case SyntaxKind::Space: pieces.push_back(shared_space().spanned_copy(c.span())); break;
        case SyntaxKind::Named: {
            std::string text = c.full_text().to_string();
            // Escapes the first colon, which is the one after the name: `x: 1` becomes `x\: 1`.
            // Colons inside the value are left as they are.
            if (const std::size_t p = text.find(':'); p != std::string::npos) text.replace(p, 1, "\\:");
            HintedString message = hinted_from_message("named-argument syntax can only be used with functions");
            message.push_back(Str("`" + callee_text + "` is not a function"));
            message.push_back(Str("to render the colon as text, escape it: `" + text + "`"));
            return err(error_at(c.span(), std::move(message)));
        }
        case SyntaxKind::Spread: {
            std::string text = c.full_text().to_string();
            if (const std::size_t p = text.find(".."); p != std::string::npos) text.replace(p, 2, ".. ");
            HintedString message = hinted_from_message("spread-argument syntax can only be used with functions");
            message.push_back(Str("`" + callee_text + "` is not a function"));
            message.push_back(Str("to render the dots as text, add a space: `" + text + "`"));
            return err(error_at(c.span(), std::move(message)));
        }
        default:
            if (is_expr(c)) {
                Value v = TRY(eval_expr(vm, c));
                Content piece = value_display(std::move(v));
                // Content that has a span keeps it; content made from a bare value takes that of
                // the expression it came from. The head below follows the same rule with the
                // callee's span.
                if (piece.span().is_detached()) piece.set_span(c.span());
                pieces.push_back(std::move(piece));
            }
            break;
        }
    }
    Content head = value_display(std::move(value));
    if (head.span().is_detached()) head.set_span(callee.span());
    // Parentheses and commas were kept as symbols, so `gg(a, b)` with `gg = 1` shows `1` followed
    // by the delimited `(a, b)`.
    Content delimited = content_new<LrElem>({std::nullopt, content_sequence(std::move(pieces))}, list.span());
    return Value(content_concat(std::move(head), std::move(delimited)));
}

const SyntaxNode& math_callee_of(const SyntaxNode& call) {
    for (const SyntaxNode& child : call.children()) {
        if (child.kind() == SyntaxKind::MathIdent || child.kind() == SyntaxKind::MathFieldAccess) return child;
    }
    return ast_default_expr();
}

SourceResult<Value> eval_math_target(Vm& vm, const SyntaxNode& node) {
    if (node.kind() == SyntaxKind::MathFieldAccess) return eval_math_field_access(vm, node);
    if (node.kind() == SyntaxKind::MathIdent) return eval_math_ident(vm, node);
    return eval_expr(vm, node);
}

} // namespace

// Unlike a code call, one whose callee is no function succeeds and is displayed. Its argument list
// is then read by math_call_as_content and never by eval_math_args, so semicolons build no rows
// there.
SourceResult<Value> eval_math_call(Vm& vm, const SyntaxNode& call) {
    TRY(check_call_depth(vm, call.span()));
    const SyntaxNode& callee = math_callee_of(call);
    const SyntaxNode& list = last_child_of_kind(call, SyntaxKind::MathArgs);
    if (callee.kind() != SyntaxKind::MathFieldAccess) {
        Value value = TRY(eval_math_target(vm, callee));
        if (vm.inspected && *vm.inspected == callee.span()) trace_value(vm, value);
        // Takes a copy, because on failure the original value is still needed for display.
        HintedResult<Func> func = func_from_value(value);
        if (!func) return math_call_as_content(vm, callee, std::move(value), list);
        Args args = TRY(call_args(vm, call, true));
        return call_with_trace(vm, std::move(func).value(), std::move(args), call.span());
    }
    const SyntaxNode* target_expr = &ast_default_expr();
    const SyntaxNode* field = &ast_default_ident();
    for (const SyntaxNode& c : callee.children()) {
        if (c.kind() == SyntaxKind::MathIdent || c.kind() == SyntaxKind::MathFieldAccess) {
            // The address of the shared default node serves as the mark for "not found yet". The
            // first match becomes the target and the last identifier the field: in `a.b.c` the
            // children are the access `a.b` and the identifier `c`.
            if (target_expr == &ast_default_expr()) target_expr = &c;
            if (c.kind() == SyntaxKind::MathIdent) field = &c;
        }
    }
    Value target = TRY(eval_math_target(vm, *target_expr));
    if (vm.inspected && *vm.inspected == target_expr->span()) trace_value(vm, target);
    // The target was evaluated to a value and not accessed as a slot, so there is no binding to
    // mutate here. The refusal comes before the arguments are evaluated.
    if (is_mutating_method(field->text()) && (target.is(ValueKind::Array) || target.is(ValueKind::Dict))) {
        HintedString message = hinted_from_message("cannot call mutating methods in math");
        message.push_back(Str("try using code mode to call the method: `#" + call.full_text().to_string() + "`"));
        return err(error_at(call.span(), std::move(message)));
    }
    CalleeResolution resolved = TRY(resolve_field_callee(vm, callee, field->text(), field->span(), target, true));
    if (resolved.kind == CalleeResolution::Kind::NotCallable) {
        return math_call_as_content(vm, callee, std::move(*resolved.value), list);
    }
    Args args = TRY(call_args(vm, call, true));
    if (resolved.kind == CalleeResolution::Kind::Method) insert_target(args, std::move(target), target_expr->span());
    return call_with_trace(vm, std::move(*resolved.func), std::move(args), call.span());
}

} // namespace glyve
