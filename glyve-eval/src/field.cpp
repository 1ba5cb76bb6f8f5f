// Field access: `target.field` in code and math, and the field table every
// evaluator reads (`value_field`), with the get-rule fallback on element
// functions: a style field read through the context's style chain.

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-eval/src/scopes.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/content_methods.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

namespace {

using FieldResult = Result<Value, Str>;

Str quoted(std::string_view text) { return repr_string_literal(text); }

// The empty error only signals a name that is not in the scope. Both callers, for types and for
// modules, put their own message in its place, so the text never reaches the user.
FieldResult scope_field(const Scope& scope, std::string_view field, TrackedSink sink, Span span) {
    if (const Binding* b = scope.get(field)) return binding_read_checked(*b, sink, span);
    return err(Str());
}

// Partial applications have no scope of their own, so the lookup strips each `With` layer first:
// for `assert.with(true).eq`, `eq` is looked up in the scope of `assert`. Error messages still
// take their name from the function as it was given, not from the stripped one.
FieldResult func_field(const Func& outer, std::string_view field, TrackedSink sink, Span span) {
    const Func* f = &outer;
    while (f->kind() == FuncKind::With) f = &func_as_with(*f).inner;
    const Scope* scope = nullptr;
    switch (f->kind()) {
    case FuncKind::Native: scope = &native_func_data(f->as_native()).scope; break;
    case FuncKind::Element: scope = &element_scope(f->as_element()); break;
    case FuncKind::Closure:
    // Closures and plugin functions are refused before any lookup, so their message is the same
    // whichever field was asked for.
    case FuncKind::Plugin: return err(Str("cannot access fields on user-defined functions"));
    // The loop above leaves no `With` behind; the case only keeps the switch complete.
    case FuncKind::With: break;
    }
    if (scope) {
        if (const Binding* b = scope->get(field)) return binding_read_checked(*b, sink, span);
    }
    if (const std::optional<std::string_view> name = func_name(outer)) {
        return err(Str("function `" + std::string(*name) + "` does not contain field `" + std::string(field) + "`"));
    }
    return err(Str("function does not contain field `" + std::string(field) + "`"));
}

// The symbol with one more modifier, when some variant carries them all;
// a deprecated variant selected by it warns.
FieldResult symbol_field(const Symbol& symbol, std::string_view field, TrackedSink sink, Span span) {
    // One text serves both failures: a symbol without variants and a modifier that no variant
    // carries.
    const Str fail("unknown symbol modifier");
    if (symbol.form() == SymbolForm::Single) return err(fail);
    // The new modifier joins those already applied, separated by dots: with `a.b` applied, the
    // field `c` gives `a.b.c`. On a symbol without modifiers no dot is written, so the list never
    // starts with an empty part.
    std::string applied(symbol_applied_modifiers(symbol));
    if (!applied.empty()) applied += '.';
    applied += field;
    bool matched = false;
    const SymbolVariants variants(symbol);
    // The search stops at the first variant that carries every applied modifier. It only proves
    // that one exists; which variant the symbol shows is left to `symbol_selected_variant` below.
    for (std::size_t i = 0; i < variants.size() && !matched; ++i) {
        const std::string_view set = variants[i].modifiers;
        bool all = true;
        std::string_view rest = applied;
        while (all && !rest.empty()) {
            // For the last part `find` returns npos, so `substr(0, dot)` takes all that remains
            // and `rest` becomes empty, which ends the loop. `a.b` is thus tested as `a`, then
            // `b`, and the first part missing from the set ends it early.
            const std::size_t dot = rest.find('.');
            all = modifier_set_contains(set, rest.substr(0, dot));
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        matched = all;
    }
    if (!matched) return err(fail);
    // The target symbol may be shared with other values, so a new record is built instead of
    // changing the old one.
    IntrusivePtr<SymbolRecord> record = IntrusivePtr<SymbolRecord>::adopt(new SymbolRecord());
    // A complex symbol has just a static variant list and no record to copy from. A symbol in the
    // remaining form already has a record, and its lists are carried over so that further
    // modifiers can still be applied to the result.
    if (symbol.form() == SymbolForm::Complex) {
        record->static_list = symbol.static_list();
    } else {
        const SymbolRecord& old = symbol.record();
        record->static_list = old.static_list;
        record->owned_list = old.owned_list;
        record->owned = old.owned;
    }
    record->modifiers = Str(applied);
    Symbol modified = Symbol::modified(std::move(record));
    // Deprecation is read from the finished symbol, because the selected variant depends on the
    // full modifier list and need not be the one the loop stopped at.
    if (const std::optional<std::string_view> deprecation = symbol_selected_variant(modified).deprecation) {
        deprecation_warning(sink, span, hinted_from_message(*deprecation));
    }
    return Value(std::move(modified));
}

Value line_join_value(std::optional<LineJoin> join) {
    if (!join) return Value::auto_();
    switch (*join) {
    case LineJoin::Miter: return Value(Str("miter"));
    case LineJoin::Round: return Value(Str("round"));
    case LineJoin::Bevel: return Value(Str("bevel"));
    }
    // Needed for a return on every path; the three cases above cover the named joins.
    return Value::auto_();
}

// The setting has two levels: nothing set gives `auto`, a dash explicitly set to nothing gives
// `none`, and a real pattern becomes a dictionary. The outer level must be tested first, since
// `*dash` may only be read when it is set.
Value dash_value(const DashSetting& dash) {
    if (!dash) return Value::auto_();
    if (!*dash) return Value::none();
    Array items;
    for (const DashItem& item : (*dash)->array) items.push_back(item.dot ? Value(Str("dot")) : Value(item.length));
    Dict out;
    dict_map_insert(out.make_mut(), Str("array"), Value::from_array(std::move(items)));
    dict_map_insert(out.make_mut(), Str("phase"), Value((*dash)->phase));
    return Value(std::move(out));
}

// Parts the stroke leaves unset read as `auto` instead of failing; only an unknown name is an
// error. `type` is needed just for that message.
FieldResult stroke_field(const Stroke& s, const Type& type, std::string_view field) {
    if (field == "paint") return s.paint ? s.paint->value() : Value::auto_();
    if (field == "thickness") return s.thickness ? Value(*s.thickness) : Value::auto_();
    if (field == "cap") return stroke_cap_into_value(s.cap);
    if (field == "join") return line_join_value(s.join);
    if (field == "dash") return dash_value(s.dash);
    if (field == "miter-limit") return s.miter_limit ? Value::float64(s.miter_limit->get()) : Value::auto_();
    return err(missing_field_error(type, field));
}

// An axis the alignment does not fix reads as `none`, so a purely horizontal one has an `x` but
// gives `none` for `y`.
FieldResult alignment_field(Alignment a, const Type& type, std::string_view field) {
    if (field == "x") return a.x() ? alignment_into_value(Alignment::h(*a.x())) : Value::none();
    if (field == "y") return a.y() ? alignment_into_value(Alignment::v(*a.y())) : Value::none();
    return err(missing_field_error(type, field));
}

FieldResult content_field(const Content& content, std::string_view field) {
    const Element& elem = content.elem();
    // The label lives in the content's header and not in the element's field table, so it is
    // handled before the table lookup.
    if (field == "label") {
        if (const std::optional<Label> label = content.header().label_opt()) return Value(*label);
        return err(content_field_error(false, elem.name, field));
    }
    // `field_id` may be null, in which case no name except `label` is known. The index is checked
    // against the table before it is used.
    const std::optional<uint8_t> id = elem.field_id ? elem.field_id(field) : std::nullopt;
    if (!id || *id >= elem.fields.size()) return err(content_field_error(false, elem.name, field));
    const ElementField& f = elem.fields[*id];
    if (f.get) {
        if (std::optional<Value> v = f.get(content)) return std::move(*v);
    }
    // The flag is true only here: the element declares the field, but this instance yields no
    // value for it.
    return err(content_field_error(true, elem.name, field));
}

} // namespace

Result<Value, Str> value_field(const Value& target, std::string_view field, TrackedSink sink, Span span) {
    const Type& type = value_type(target);
    switch (target.kind()) {
    case ValueKind::Func: return func_field(target.func(), field, sink, span);
    case ValueKind::Args: {
        const auto& items = target.args().items;
        // Searching from the back makes the last of several equal names win: with `a: 1, a: 2` the
        // field `a` is 2. Testing `i-- > 0` before the body lets the unsigned index stop at zero
        // and skips an empty list. Positional arguments have no name and are passed over.
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i].name && items[i].name->view() == field) return items[i].value;
        }
        return err(Str("no named argument " + quoted(field).to_string()));
    }
    case ValueKind::Type: {
        FieldResult r = scope_field(type_scope(target.type()), field, sink, span);
        if (r) return r;
        return err(Str("type " + std::string(target.type().long_name) + " does not contain field `" + std::string(field) + "`"));
    }
    case ValueKind::Module: {
        const Module& m = target.module();
        FieldResult r = scope_field(m.body().scope, field, sink, span);
        if (r) return r;
        if (const Str* name = m.name()) {
            return err(Str("module `" + name->to_string() + "` does not contain `" + std::string(field) + "`"));
        }
        return err(Str("module does not contain `" + std::string(field) + "`"));
    }
    case ValueKind::Content: return content_field(target.content(), field);
    case ValueKind::Dict:
        if (const Value* v = target.dict().map().get(field)) return *v;
        return err(dict_missing_key_error(field));
    case ValueKind::Symbol: return symbol_field(target.symbol(), field, sink, span);
    case ValueKind::Version: {
        const Version& v = target.version();
        const std::size_t index = field == "major" ? 0 : field == "minor" ? 1 : field == "patch" ? 2 : 3;
        if (index < v.size()) return Value::integer(v.components()[index]);
        return err(Str("unknown version component"));
    }
    case ValueKind::Length: {
        const Length l = target.length();
        // The em part is zeroed so that the result is still a length: for `3pt + 2em`, `abs` is
        // `3pt` and `em` is the plain number 2.
        if (field == "abs") return Value(Length{l.abs, Em::zero()});
        if (field == "em") return Value::float64(l.em.get());
        return err(missing_field_error(type, field));
    }
    case ValueKind::Relative: {
        const Rel r = target.relative();
        if (field == "ratio") return Value(r.rel);
        if (field == "length") return Value(r.abs);
        return err(missing_field_error(type, field));
    }
    case ValueKind::Dynamic:
        // Strokes and alignments are stored as dynamic values, so each is tried in turn; every
        // other dynamic type has no fields.
        if (const Stroke* s = stroke_of(target)) return stroke_field(*s, type, field);
        if (const std::optional<Alignment> a = alignment_of(target)) return alignment_field(*a, type, field);
        return err(type_fields_error(type));
    default: return err(type_fields_error(type));
    }
}

// The plain lookup comes first, so a definition in an element function's scope hides a style field
// of the same name. Its error is kept and returned whenever the style fallback does not apply.
SourceResult<Value> access_field(Vm& vm, const Value& target, std::string_view field, Span span) {
    Result<Value, Str> found = value_field(target, field, vm.engine.sink, span);
    if (found) return std::move(found).value();
    Diagnostics error = error_at(span, std::string_view(found.error().view()));
    // The kind is tested without unwrapping, so an element function with `with` applied gets no
    // style fallback, although its scope can still be read.
    if (!target.is(ValueKind::Func) || target.func().kind() != FuncKind::Element) return err(std::move(error));
    const Element& elem = target.func().as_element();
    if (field == "label") return err(std::move(error));
    const std::optional<uint8_t> id = elem.field_id ? elem.field_id(field) : std::nullopt;
    if (!id || *id >= elem.fields.size()) return err(std::move(error));
    const ElementField& f = elem.fields[*id];
    HintedResult<StyleChain> styles = context_styles(vm.context);
    if (styles) {
        if (f.get_from_styles) {
            if (std::optional<Value> v = f.get_from_styles(styles.value())) return std::move(*v);
        }
        return err(std::move(error));
    }
    Diagnostics context_error = error_at(span, std::move(styles).error());
    // Without a context the getter is tried on an empty style chain. If that yields a value, the
    // field is readable in principle and the missing context is the real problem; otherwise the
    // unknown field is reported.
    if (f.get_from_styles && f.get_from_styles(StyleChain())) return err(std::move(context_error));
    return err(std::move(error));
}

SourceResult<Value> eval_field_access(Vm& vm, const SyntaxNode& node) {
    // The default expression stands in when no child is an expression, so `target` is never null.
    const SyntaxNode* target = &ast_default_expr();
    for (const SyntaxNode& c : node.children()) {
        if (is_expr(c)) {
            target = &c;
            break;
        }
    }
    Value value = TRY(eval_expr(vm, *target));
    // The target can be an identifier too, so the field has to be the last one: in `a.b` that is
    // `b`. For `a.b.c` the target is the nested access `a.b`, which `eval_expr` resolves first.
    const SyntaxNode& field = ast_last_ident(node);
    return access_field(vm, value, field.text(), field.span());
}

SourceResult<Value> eval_math_field_access(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode* target = &ast_default_expr();
    const SyntaxNode* field = &ast_default_ident();
    for (const SyntaxNode& c : node.children()) {
        if (c.kind() != SyntaxKind::MathIdent && c.kind() != SyntaxKind::MathFieldAccess) continue;
        // The default expression doubles as the mark for "no target yet", which relies on
        // `ast_default_expr` returning the same object on each call. The first matching child
        // becomes the target, while `field` moves on to the last identifier: `a.b` ends with
        // target `a` and field `b`.
        if (target == &ast_default_expr()) target = &c;
        if (c.kind() == SyntaxKind::MathIdent) field = &c;
    }
    // Nested accesses recurse, one level per dot, until a single math identifier is left. That one
    // is looked up by the rules for math, not by `eval_expr`.
    Value value = TRY(target->kind() == SyntaxKind::MathFieldAccess ? eval_math_field_access(vm, *target)
                                                                    : eval_math_ident(vm, *target));
    return access_field(vm, value, field->text(), field->span());
}

} // namespace glyve
