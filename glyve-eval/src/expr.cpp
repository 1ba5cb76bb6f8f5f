// Expression dispatch and the code expressions that are not control flow:
// literals, numeric literals with units, identifiers, code and content
// blocks, array and dictionary literals, and tracing.
//
// `eval_expr` is one switch over the expression kind, one function per
// kind.

#include <charconv>
#include <mutex>
#include <string>
#include <unordered_map>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/number_text.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// A symbol of one character. Symbols hold static text, so each distinct
// character's text is made once per process and kept.
Symbol symbol_of_char(char32_t c) {
    static std::mutex mutex;
    static auto* texts = new std::unordered_map<char32_t, const std::string*>();
    std::lock_guard lock(mutex);
    auto [it, fresh] = texts->try_emplace(c, nullptr);
    if (fresh) {
        char buf[4];
        const std::size_t n = encode_utf8(c, buf);
        it->second = new std::string(buf, n);
    }
    return Symbol::single(*it->second);
}

Value content_value(Content c) { return Value(std::move(c)); }

template <class F>
SourceResult<Value> as_content(F&& f) {
    SourceResult<Content> r = f();
    if (!r) return err(std::move(r).error());
    return Value(std::move(r).value());
}

SourceResult<Value> eval_expr_inner(Vm& vm, const SyntaxNode& node, ExprKind kind) {
    switch (kind) {
    case ExprKind::Text: return content_value(eval_text(node));
    case ExprKind::Linebreak: return content_value(shared_linebreak());
    case ExprKind::Parbreak: return content_value(shared_parbreak());
    case ExprKind::Escape: return Value(symbol_of_char(escape_to_char(node)));
    case ExprKind::Shorthand: return Value(symbol_of_char(shorthand_char(node)));
    case ExprKind::SmartQuote: return content_value(eval_smart_quote(node));
    case ExprKind::Strong: return as_content([&] { return eval_strong(vm, node); });
    case ExprKind::Emph: return as_content([&] { return eval_emph(vm, node); });
    case ExprKind::Raw: return content_value(eval_raw(node));
    case ExprKind::Link: return as_content([&] { return eval_link(node); });
    case ExprKind::Label: return Value(eval_label(node));
    case ExprKind::Ref: return as_content([&] { return eval_ref(vm, node); });
    case ExprKind::Heading: return as_content([&] { return eval_heading(vm, node); });
    case ExprKind::ListItem: return as_content([&] { return eval_list_item(vm, node); });
    case ExprKind::EnumItem: return as_content([&] { return eval_enum_item(vm, node); });
    case ExprKind::TermItem: return as_content([&] { return eval_term_item(vm, node); });
    case ExprKind::Equation: return as_content([&] { return eval_equation(vm, node); });
    case ExprKind::MathIdent: return eval_math_ident(vm, node);
    case ExprKind::MathShorthand: return Value(symbol_of_char(math_shorthand_char(node)));
    case ExprKind::MathAlignPoint: return content_value(shared_align_point());
    case ExprKind::Math:
    case ExprKind::MathText:
    case ExprKind::MathDelimited:
    case ExprKind::MathAttach:
    case ExprKind::MathPrimes:
    case ExprKind::MathFrac:
    case ExprKind::MathRoot: return eval_math_node(vm, node);
    case ExprKind::ModuleImport: return eval_import(vm, node);
    case ExprKind::ModuleInclude: return as_content([&] { return eval_include(vm, node); });
    case ExprKind::MathFieldAccess: return eval_math_field_access(vm, node);
    case ExprKind::MathCall: return eval_math_call(vm, node);
    case ExprKind::FieldAccess: return eval_field_access(vm, node);
    case ExprKind::FuncCall: return eval_func_call(vm, node);
    case ExprKind::Closure: return eval_closure_expr(vm, node);
    case ExprKind::Contextual: return eval_contextual(vm, node);
    case ExprKind::Ident: return eval_ident(vm, node);
    case ExprKind::None: return Value::none();
    case ExprKind::Auto: return Value::auto_();
    case ExprKind::Bool: return Value::boolean(ast_bool_get(node));
    case ExprKind::Int: return Value::integer(ast_int_get(node));
    case ExprKind::Float: return Value::float64(ast_float_get(node));
    case ExprKind::Numeric: return eval_numeric(node);
    case ExprKind::Str: return Value(str_literal_get(node));
    case ExprKind::CodeBlock: return eval_code_block(vm, node);
    case ExprKind::ContentBlock: return as_content([&] { return eval_content_block(vm, node); });
    case ExprKind::Parenthesized: return eval_expr(vm, ast_first_child(node));
    case ExprKind::Array: {
        SourceResult<Array> r = eval_array(vm, node);
        if (!r) return err(std::move(r).error());
        return Value::from_array(std::move(r).value());
    }
    case ExprKind::Dict: {
        SourceResult<Dict> r = eval_dict(vm, node);
        if (!r) return err(std::move(r).error());
        return Value(std::move(r).value());
    }
    case ExprKind::Unary: return eval_unary(vm, node);
    case ExprKind::Binary: return eval_binary(vm, node);
    case ExprKind::LetBinding: return eval_let(vm, node);
    case ExprKind::DestructAssignment: return eval_destruct_assign(vm, node);
    case ExprKind::SetRule: return err(error_at(node.span(), "set is only allowed directly in code and content blocks"));
    case ExprKind::ShowRule: return err(error_at(node.span(), "show is only allowed directly in code and content blocks"));
    case ExprKind::Conditional: return eval_conditional(vm, node);
    case ExprKind::WhileLoop: return eval_while(vm, node);
    case ExprKind::ForLoop: return eval_for(vm, node);
    case ExprKind::LoopBreak:
        if (!vm.flow) vm.flow = FlowEvent::break_(node.span());
        return Value::none();
    case ExprKind::LoopContinue:
        if (!vm.flow) vm.flow = FlowEvent::continue_(node.span());
        return Value::none();
    case ExprKind::FuncReturn: return eval_return(vm, node);
    }
    return Value::none();
}

} // namespace

SourceResult<Value> eval_expr(Vm& vm, const SyntaxNode& expr) {
    const std::optional<ExprKind> kind = expr_kind_of_node(expr);
    if (!kind) return Value::none();
    // Nested expressions recurse here; deep trees continue on a fresh stack.
    SourceResult<Value> result = grow_stack([&] { return eval_expr_inner(vm, expr, *kind); });
    if (!result) return result;
    Value& value = result.value();
    if (value.is(ValueKind::Content) && value.content().span().is_detached()) {
        value.content_mut().set_span(expr.span());
    }
    if (vm.inspected && *vm.inspected == expr.span()) trace_value(vm, value);
    return result;
}

void trace_value(Vm& vm, Value value) {
    std::optional<Styles> styles;
    if (const std::optional<StyleChain>& chain = vm.context->styles_opt()) styles = styles_from_chain(*chain, 0);
    memo::tracked_sink_call(vm.engine.sink, memo::SinkCall::trace(std::move(value), std::move(styles)));
}

// ------------------------------------------------------------ literals

Value eval_numeric(const SyntaxNode& node) {
    const std::string_view text = node.text();
    std::size_t split = text.size();
    while (split > 0 && ((text[split - 1] >= 'a' && text[split - 1] <= 'z') || text[split - 1] == '%')) --split;
    const std::string_view unit = text.substr(split);
    const double v = parse_f64(text.substr(0, split)).value_or(0.0);
    if (unit == "pt") return Value(Length{Abs::from_raw(v * 127.0), Em::zero()});
    if (unit == "mm") return Value(Length{Abs::from_raw(v * 360.0), Em::zero()});
    if (unit == "cm") return Value(Length{Abs::from_raw(v * 3600.0), Em::zero()});
    if (unit == "in") return Value(Length{Abs::from_raw(v * 9144.0), Em::zero()});
    if (unit == "em") return Value(Length{Abs::zero(), Em::of(v)});
    if (unit == "fr") return Value(Fraction::of(v));
    if (unit == "deg") return Value(Angle::from_deg(v));
    if (unit == "rad") return Value(Angle::from_rad(v));
    if (unit == "%") return Value(Ratio::of(v / 100.0));
    // The lexer admits no other unit.
    return Value::float64(v);
}

// ------------------------------------------------------------ identifiers

SourceResult<Value> eval_ident(Vm& vm, const SyntaxNode& node) {
    HintedResult<const Binding*> found = scopes_get(vm.scopes, node.text());
    if (!found) return err(error_at(node.span(), std::move(found).error()));
    return binding_read_checked(*found.value(), vm.engine.sink, node.span());
}

SourceResult<Value> eval_math_ident(Vm& vm, const SyntaxNode& node) {
    HintedResult<const Binding*> found = scopes_get_in_math(vm.scopes, node.text());
    if (!found) return err(error_at(node.span(), std::move(found).error()));
    return binding_read_checked(*found.value(), vm.engine.sink, node.span());
}

// ------------------------------------------------------------ blocks

SourceResult<Value> eval_code_block(Vm& vm, const SyntaxNode& node) {
    vm.scopes.enter();
    ExprCursor body = ExprCursor::code(child_of_kind(node, SyntaxKind::Code));
    Value value = TRY(eval_code(vm, body));
    vm.scopes.exit();
    return value;
}

SourceResult<Content> eval_content_block(Vm& vm, const SyntaxNode& node) {
    vm.scopes.enter();
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    vm.scopes.exit();
    return content;
}

// ------------------------------------------------------------ collections

namespace {

// Whether the array literal's dictionary spread at `index` deserves the
// hint: every later item is a spread of a dictionary (evaluated for this
// test only; an error drops the hint).
bool later_items_all_dicts(Vm& vm, std::span<const SyntaxNode> children, std::size_t index) {
    for (std::size_t i = index + 1; i < children.size(); ++i) {
        const SyntaxNode& child = children[i];
        if (child.kind() == SyntaxKind::Spread) {
            SourceResult<Value> v = eval_expr(vm, ast_first_child(child));
            if (!v || !v.value().is(ValueKind::Dict)) return false;
        } else if (is_expr(child)) {
            return false;
        }
    }
    return true;
}

} // namespace

SourceResult<Array> eval_array(Vm& vm, const SyntaxNode& node) {
    Array out;
    bool seen_item = false;
    const auto children = node.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SyntaxNode& child = children[i];
        if (child.kind() == SyntaxKind::Spread) {
            Value v = TRY(eval_expr(vm, ast_first_child(child)));
            switch (v.kind()) {
            case ValueKind::None: break;
            case ValueKind::Array: {
                seen_item = true;
                Array items = std::move(v.array_mut());
                if (out.empty()) {
                    out = std::move(items);
                } else if (items.is_unique()) {
                    for (Value& item : items.make_mut()) out.push_back(std::move(item));
                } else {
                    out.extend(items.as_span());
                }
                break;
            }
            case ValueKind::Dict: {
                HintedString message =
                    hinted_from_message(Str("cannot spread " + std::string(value_type(v).long_name) + " into array"));
                if (!seen_item && later_items_all_dicts(vm, children, i)) {
                    std::string text = node.full_text().to_string();
                    if (const std::size_t p = text.find('('); p != std::string::npos) text.replace(p, 1, "(: ");
                    message.push_back(Str("add a colon to create a dictionary instead: `" + text + "`"));
                }
                return err(error_at(child.span(), std::move(message)));
            }
            default:
                return err(error_at(child.span(), "cannot spread " + std::string(value_type(v).long_name) + " into array"));
            }
        } else if (is_expr(child)) {
            seen_item = true;
            out.push_back(TRY(eval_expr(vm, child)));
        }
    }
    return out;
}

SourceResult<Dict> eval_dict(Vm& vm, const SyntaxNode& node) {
    Dict out;
    Diagnostics key_errors;
    for (const SyntaxNode& child : node.children()) {
        switch (child.kind()) {
        case SyntaxKind::Named: {
            Str key(child_of_kind(child, SyntaxKind::Ident).text());
            Value v = TRY(eval_expr(vm, ast_last_expr(child)));
            dict_map_insert(out.make_mut(), std::move(key), std::move(v));
            break;
        }
        case SyntaxKind::Keyed: {
            const SyntaxNode& key_expr = ast_first_child(child);
            Value k = TRY(eval_expr(vm, key_expr));
            Str key;
            if (k.is(ValueKind::Str)) {
                key = k.str();
            } else if (k.is(ValueKind::Symbol)) {
                key = symbol_display(k.symbol());
            } else {
                diagnostics_extend(key_errors,
                                   error_at(key_expr.span(), cast_info_error(CastInfo::of_kind(ValueKind::Str), k)));
            }
            Value v = TRY(eval_expr(vm, ast_last_expr(child)));
            dict_map_insert(out.make_mut(), std::move(key), std::move(v));
            break;
        }
        case SyntaxKind::Spread: {
            Value v = TRY(eval_expr(vm, ast_first_child(child)));
            if (v.is(ValueKind::None)) break;
            if (!v.is(ValueKind::Dict)) {
                return err(error_at(child.span(),
                                    "cannot spread " + std::string(value_type(v).long_name) + " into dictionary"));
            }
            OrderedMap<Value> pairs = dict_unwrap_or_clone(std::move(v.dict_mut()));
            OrderedMap<Value>& map = out.make_mut();
            for (const auto& entry : pairs) dict_map_insert(map, entry.key, entry.value);
            break;
        }
        default: break;
        }
    }
    if (!key_errors.empty()) return err(std::move(key_errors));
    return out;
}

} // namespace glyve
