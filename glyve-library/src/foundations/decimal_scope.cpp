/*
 * Implements the native `decimal` constructor, which turns one argument into a decimal or a
 * diagnostic. The wrapper checks the kind of the value, finishes the argument list and only then
 * converts. Integers and booleans convert directly, floats go through `decimal_from_f64`, and
 * strings through `ascii_minus` and `decimal_parse`. For floats the argument's span is also looked
 * up in the syntax tree, so that a literal written in the source draws a warning.
 */
#include "glyve-library/src/foundations/decimal_scope.hpp"

#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-syntax/src/linked_node.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

constexpr std::string_view kDecimalScopePath = "glyve-library/src/foundations/decimal_scope.cpp";


// The source text of the float literal the span denotes, if it is one. The
// source lookup is a host call whose answer the memoiser records.
std::optional<std::string> float_literal_text(Engine& engine, Span span) {
    const std::optional<FileId> file = span.file();
    if (span.is_detached() || !file) return std::nullopt;
    FileResult source = world_source(engine.world, *file);
    if (!source || source->id() != *file) return std::nullopt;
    const LinkedNode root = linked_node_new(source->root());
    std::optional<LinkedNode> node;
    // A numbered span is looked up by its identity in the tree, a range span by its byte offsets.
    // A span of another form leaves `node` empty and gives no text.
    if (span.form() == SpanForm::Numbered) node = linked_node_find_span(root, span);
    else if (span.form() == SpanForm::Range) node = linked_node_leaf_at(root, span.range_start(), span.range_end());
    if (!node || node->kind() != SyntaxKind::Float) return std::nullopt;
    // Copied into a string of its own, so the result does not depend on the local `source`.
    return std::string(source->text().substr(node->offset(), node->end() - node->offset()));
}

// Turns U+2212 into the ASCII minus the parser reads.
std::string ascii_minus(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+2212 takes three bytes in UTF-8, so `i` skips two more besides the loop's own step. It
        // is replaced wherever it occurs; a misplaced minus is then refused by the parser.
        if (text.substr(i, 3) == "\u2212") {
            out += '-';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Describes the accepted kinds for both the parameter list and the cast error, so it has to be
// kept in step with the `accepted` test in the wrapper.
CastInfo decimal_scope_value_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Decimal), CastInfo::of_kind(ValueKind::Int),
                            CastInfo::of_kind(ValueKind::Bool), CastInfo::of_kind(ValueKind::Float),
                            CastInfo::of_kind(ValueKind::Str)});
}

Diagnostics decimal_scope_at(Span span, std::string message) { return hinted_error_at(span, hinted_from_message(Str(message))); }

SourceResult<Value> decimal_scope_construct_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "value"));
    Value value = std::move(given.value);
    const ValueKind kind = value.kind();
    const bool accepted = kind == ValueKind::Decimal || kind == ValueKind::Int || kind == ValueKind::Bool ||
                          kind == ValueKind::Float || Cast<Str>::castable(value);
    if (!accepted) return err(hinted_error_at(given.span, cast_info_error(decimal_scope_value_info(), value)));
    // Runs after the kind check, so a value of the wrong kind is reported before any error from
    // finishing the arguments.
    TRY(args_finish(args));
    switch (kind) {
    case ValueKind::Decimal: return value;
    case ValueKind::Bool: return Value(Decimal::from_i64(value.as_bool() ? 1 : 0));
    case ValueKind::Int: return Value(Decimal::from_i64(value.as_int()));
    case ValueKind::Float: {
        const double x = value.as_float();
        // The warning does not stop the conversion, and it is sent before the range check, so a
        // literal too large for a decimal draws both the warning and the error. Floats whose span
        // is not a float literal convert silently.
        if (std::optional<std::string> literal = float_literal_text(engine, given.span)) {
            SourceDiagnostic warning =
                SourceDiagnostic::warning(given.span, Str("creating a decimal using imprecise float literal"));
            std::string hint = "use a string in the decimal constructor to avoid loss of precision: `decimal(";
            hint += repr_string_literal(*literal).view();
            hint += ")`";
            diag_add_hint(warning, Str(hint));
            memo::tracked_sink_warn(engine.sink, std::move(warning));
        }
        std::optional<Decimal> d = decimal_from_f64(x);
        if (!d) return err(decimal_scope_at(given.span, "float is not a valid decimal: " + repr_value(value).to_string()));
        return Value(*d);
    }
    default: break;
    }
    // Only values that passed the `castable` test get here, and the dereference relies on that.
    const Str text = *str_from_value(std::move(value));
    std::optional<Decimal> d = decimal_parse(ascii_minus(text.view()));
    if (!d) return err(decimal_scope_at(given.span, "invalid decimal: " + text.to_string()));
    return Value(*d);
}

std::vector<ParamInfo> decimal_scope_construct_params() {
    return {param_positional("value", "The value that should be converted to a decimal.", decimal_scope_value_info())};
}
CastInfo decimal_info() { return CastInfo::of_kind(ValueKind::Decimal); }

// `constinit` makes this a constant-initialised object, so it is ready before any dynamic
// initialiser runs; parameters and return type are given as functions to call later.
constinit const NativeFunc kDecimalScopeConstruct{
    .name = "decimal",
    .title = "Construct",
    .docs = "Converts a value to a `decimal`.",
    .qualified_name = "Decimal::construct",
    .definition_path = kDecimalScopePath,
    .wrapper = &decimal_scope_construct_wrapper,
    .build_params = &decimal_scope_construct_params,
    .build_returns = &decimal_info,
};

} // namespace

// Refers to an object with static storage, so the reference stays valid for the whole run.
const NativeFunc& decimal_constructor() { return kDecimalScopeConstruct; }

} // namespace glyve
