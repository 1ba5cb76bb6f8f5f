// Mutable access: the slot an assignment or a mutating method writes to,
// and the mutating methods of arrays and dictionaries.
//
// Identifiers resolve to a writable binding of the evaluation's own scopes
// (library names are constants, captured names read-only); field accesses
// to a dictionary entry; `at`, `first` and `last` calls to an element.
// Containers are made unique before a slot into them is taken, so earlier
// copies keep their contents. Any argument evaluation happens before the
// slot is taken: no evaluation runs while a slot is held.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/stroke.hpp"

namespace glyve {

namespace {

// Turns an expression into a pointer to the value a write should change, and applies in-place
// methods to a value already found that way. `access` recurses down the left side of the
// expression to an identifier; on the way back, `access_dict` and `call_method_access` each step
// one level into the container found. The pointer is borrowed from that container's storage, so it
// must be used before the container changes again. `call_method_mut` is the counterpart for
// methods such as `push`: it receives the slot by reference and evaluated arguments.
Str missing_method(const Value& v, std::string_view name) {
    return Str("type " + std::string(value_type(v).long_name) + " has no method `" + std::string(name) + "`");
}

// Shared by field access and `at`. The hint is there because a slot can only point at an entry
// that exists: writing through `d.at("x")` fails when `x` is absent instead of adding it.
Diagnostics missing_key(Span span, std::string_view key) {
    HintedString message = hinted_from_message(dict_missing_key_error(key));
    message.push_back(Str("use `insert` to add or update values"));
    return error_at(span, std::move(message));
}

// These names must match the ones `call_method_access` handles. A name added only here would find
// no slot there and end in an error.
bool is_accessor(std::string_view name) { return name == "at" || name == "first" || name == "last"; }

// Leaves `slot` null when the type and name don't pair up, for instance `first` on a dictionary,
// and sorts out the error message at the end.
SourceResult<Value*> call_method_access(Value& target, std::string_view name, Args args, Span span) {
    Value* slot = nullptr;
    if (target.is(ValueKind::Array)) {
        std::span<Value> items = target.array_mut().make_mut();
        if (name == "first" || name == "last") {
            // `front` and `back` are undefined on an empty span, so this test must come first.
            if (items.empty()) return err(error_at(span, "array is empty"));
            slot = name == "first" ? &items.front() : &items.back();
        } else if (name == "at") {
            const int64_t index = TRY(args_expect<int64_t>(args, "index"));
            const std::optional<std::size_t> i = array_locate(items.size(), index, ArrayPlace::Item);
            if (!i) return err(error_at(span, std::string_view(array_index_error(index, items.size()).view())));
            slot = &items[*i];
        }
    } else if (target.is(ValueKind::Dict) && name == "at") {
        // The dictionary is made unique only after the key has been read, so a bad argument
        // returns before any copy is made.
        const Str key = TRY(args_expect<Str>(args, "key"));
        Value* v = target.dict_mut().make_mut().get_mut(key.view());
        if (!v) return err(missing_key(span, key.view()));
        slot = v;
    }
    // Two different errors: a method that exists on the type but yields no slot gives a temporary
    // value, while an unknown name is reported as missing.
    if (!slot) {
        if (type_scope(value_type(target)).get(name)) return err(error_at(span, "cannot mutate a temporary value"));
        return err(error_at(span, std::string_view(missing_method(target, name).view())));
    }
    // Checked last, so a missing element or method is reported ahead of leftover arguments.
    TRY(args_finish(args));
    return slot;
}

} // namespace

// Answers the dictionary that holds the field, not the field's value, so the caller decides what
// an absent key means; `access` makes it an error.
SourceResult<Dict*> access_dict(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode* target_expr = &ast_default_expr();
    for (const SyntaxNode& c : node.children()) {
        if (is_expr(c)) {
            target_expr = &c;
            break;
        }
    }
    // For `a.b.c` this asks `access` for `a.b`, which comes back here for `a`, looks up `b`, and
    // so hands back the dictionary in which `c` is then sought.
    Value* target = TRY(access(vm, *target_expr));
    if (target->is(ValueKind::Dict)) return &target->dict_mut();
    const std::string type(value_type(*target).long_name);
    switch (target->kind()) {
    case ValueKind::Content:
    case ValueKind::Func:
    case ValueKind::Args:
    case ValueKind::Module: return err(error_at(target_expr->span(), "cannot mutate fields on " + type));
    default: break;
    }
    // These types have fields that can be read but not written, so they get a hint to build a new
    // value. Strokes and alignments are recognised by helpers instead of by kind, which keeps them
    // out of the switch above.
    const bool readable = target->is(ValueKind::Length) || target->is(ValueKind::Relative) ||
                          target->is(ValueKind::Version) || stroke_of(*target) || alignment_of(*target);
    if (readable) {
        HintedString message = hinted_from_message("fields on " + type + " are not yet mutable");
        message.push_back(Str("try creating a new " + type + " with the updated field value instead"));
        return err(error_at(target_expr->span(), std::move(message)));
    }
    return err(error_at(target_expr->span(), type + " does not have accessible fields"));
}

SourceResult<Value*> access(Vm& vm, const SyntaxNode& expr) {
    switch (expr.kind()) {
    case SyntaxKind::Ident: {
        // Records the value held before the write. A failed lookup is ignored here because the
        // mutable lookup below reports it.
        if (vm.inspected && *vm.inspected == expr.span()) {
            if (HintedResult<const Binding*> b = scopes_get(vm.scopes, expr.text())) trace_value(vm, b.value()->value);
        }
        HintedResult<Binding*> binding = scopes_get_mut(vm.scopes, expr.text());
        if (!binding) return err(error_at(expr.span(), std::move(binding).error()));
        // Finding the binding is not enough: `binding_write` can still refuse it, and that error
        // is placed at the identifier too.
        HintedResult<Value*> slot = binding_write(*binding.value());
        if (!slot) return err(error_at(expr.span(), std::move(slot).error()));
        return slot.value();
    }
    case SyntaxKind::Parenthesized: return access(vm, ast_first_child(expr));
    case SyntaxKind::FieldAccess: {
        Dict* dict = TRY(access_dict(vm, expr));
        const std::string_view key = ast_last_ident(expr).text();
        // `make_mut` has to come before `get_mut`; a pointer taken first could lead into storage
        // shared with another copy of the dictionary.
        Value* v = dict->make_mut().get_mut(key);
        if (!v) return err(missing_key(expr.span(), key));
        return v;
    }
    case SyntaxKind::FuncCall: {
        const SyntaxNode* callee = nullptr;
        for (const SyntaxNode& c : expr.children()) {
            if (is_expr(c)) {
                callee = &c;
                break;
            }
        }
        // Only accessor calls on a field callee can give a slot. Other calls fall through and are
        // evaluated as ordinary expressions.
        if (callee && callee->kind() == SyntaxKind::FieldAccess && is_accessor(ast_last_ident(*callee).text())) {
            const std::string_view name = ast_last_ident(*callee).text();
            // Arguments come before the target because they may change it: in `a.at(a.pop())` the
            // index expression shrinks `a`, which could leave an earlier pointer dangling.
            Args args = TRY(eval_args(vm, last_child_of_kind(expr, SyntaxKind::Args)));
            if (args.span.is_detached()) args.span = expr.span();
            SourceResult<Value*> target = access(vm, ast_first_child(*callee));
            // A failed target is passed on as the failed slot, so both kinds of failure get the
            // call trace below.
            SourceResult<Value*> slot =
                target ? call_method_access(*target.value(), name, std::move(args), expr.span()) : std::move(target);
            if (!slot) {
                Diagnostics errors = std::move(slot).error();
                add_call_trace(vm, errors, TracepointKind::NamedCall, Str(name), expr.span());
                return err(std::move(errors));
            }
            return slot;
        }
        [[fallthrough]];
    }
    default: {
        // Evaluated although no slot can result, so that an error inside the expression is
        // reported in preference to the general one.
        SourceResult<Value> value = eval_expr(vm, expr);
        if (!value) return err(std::move(value).error());
        return err(error_at(expr.span(), "cannot mutate a temporary value"));
    }
    }
}

namespace {

// Any name other than `push`, `pop` and `insert` is treated as a removal, so the caller must
// filter names first. A new mutating method needs its own branch here.
SourceResult<Value> array_method_mut(Array& array, std::string_view name, Args& args, Span span) {
    if (name == "push") {
        Value v = TRY(args_expect<Value>(args, "value"));
        array.push_back(std::move(v));
        return Value::none();
    }
    if (name == "pop") {
        if (array.empty()) return err(error_at(span, "array is empty"));
        return array.pop_back();
    }
    if (name == "insert") {
        // The reading order is the parameter order: index first, then value.
        const int64_t index = TRY(args_expect<int64_t>(args, "index"));
        Value v = TRY(args_expect<Value>(args, "value"));
        Result<void, Str> r = array_insert_value(array, index, std::move(v));
        if (!r) return err(error_at(span, std::string_view(r.error().view())));
        return Value::none();
    }
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    std::optional<Value> fallback = TRY(args_named<Value>(args, "default"));
    Result<Value, Str> r = array_remove_or_default(array, index, std::move(fallback));
    if (!r) return err(error_at(span, std::string_view(r.error().view())));
    return std::move(r).value();
}

SourceResult<Value> dict_method_mut(Dict& dict, std::string_view name, Args& args, Span span) {
    // Taken as a plain value instead of a string so that a symbol can serve as a key through its
    // display text.
    const Value key_value = TRY(args_expect<Value>(args, "key"));
    Str key;
    if (key_value.is(ValueKind::Str)) key = key_value.str();
    else if (key_value.is(ValueKind::Symbol)) key = symbol_display(key_value.symbol());
    else return err(error_at(span, cast_info_error(CastInfo::of_kind(ValueKind::Str), key_value)));
    if (name == "insert") {
        Value v = TRY(args_expect<Value>(args, "value"));
        dict_map_insert(dict.make_mut(), std::move(key), std::move(v));
        return Value::none();
    }
    // Reached for every name but `insert`; the caller admits only `insert` and `remove`.
    std::optional<Value> fallback = TRY(args_named<Value>(args, "default"));
    Result<Value, Str> r = dict_remove(dict, key.view(), std::move(fallback));
    if (!r) return err(error_at(span, std::string_view(r.error().view())));
    return std::move(r).value();
}

} // namespace

SourceResult<Value> call_method_mut(Vm& vm, Value& target, std::string_view name, Args args, Span span) {
    // The lambda gives the early returns inside `TRY` a single exit, so each failure passes
    // through the trace code below once.
    SourceResult<Value> out = [&]() -> SourceResult<Value> {
        Value result;
        if (target.is(ValueKind::Array) && is_mutating_method(name)) {
            result = TRY(array_method_mut(target.array_mut(), name, args, span));
        } else if (target.is(ValueKind::Dict) && (name == "insert" || name == "remove")) {
            result = TRY(dict_method_mut(target.dict_mut(), name, args, span));
        } else {
            return err(error_at(span, std::string_view(missing_method(target, name).view())));
        }
        // Leftovers are known only after the method has taken its arguments, so the target has
        // already been changed when this fails.
        TRY(args_finish(args));
        return result;
    }();
    if (!out) {
        Diagnostics errors = std::move(out).error();
        add_call_trace(vm, errors, TracepointKind::NamedCall, Str(name), span);
        return err(std::move(errors));
    }
    return out;
}

} // namespace glyve
