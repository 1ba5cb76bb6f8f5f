/*
 * Turns evaluated values into content and offers small builders for sequences and styled elements.
 * A supplement that is a function goes through `func_call_content`, and what the call returns
 * passes through `value_display` like any other value. Handles are taken by value, so payloads and
 * list pieces can be moved on instead of copied where nobody else holds them.
 */
#include "glyve-library/src/foundations/display.hpp"

#include <utility>

#include "glyve-library/src/foundations/decimal.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/number_display.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-library/src/introspection/context.hpp"

namespace glyve {

namespace {

Content raw_code(Str text) {
    RawElem::Fields fields{.text = std::move(text), .block = false, .lang = RawLang(Str("glvc"))};
    return content_new<RawElem>(std::move(fields));
}

} // namespace

Content value_display(Value value) {
    switch (value.kind()) {
    case ValueKind::None: return content_empty_static();
    case ValueKind::Int: return text_elem_packed(format_int_with_base(value.as_int(), 10));
    case ValueKind::Float: return text_elem_packed(format_float(value.as_float()));
    case ValueKind::Symbol: return symbol_elem_packed(Str(symbol_select_variant(value.symbol())));
    case ValueKind::Version: return text_elem_packed(Str(version_display(value.version())));
    case ValueKind::Str: return text_elem_packed(std::move(value.str_mut()));
    case ValueKind::Decimal: return text_elem_packed(Str(decimal_display(value.decimal())));
    case ValueKind::Content: return std::move(value.content_mut());
    case ValueKind::Module: {
        // `module` is a second handle until `value` is reset; without the reset, a module held by
        // the value alone would look shared and could not give its content up.
        Module module = value.module();
        value = Value();
        return arc_take_or_clone(std::move(module));
    }
    // A kind without a case of its own lands here silently, so a new kind that should show as text
    // needs a case above.
    default: return raw_code(repr_value(value));
    }
}

SourceResult<Value> func_call_content(const Func& f, Engine& engine, Tracked<Context> context,
                                      std::optional<Content> content) {
    Args args;
    args.span = f.span();
    if (content) args.items.push_back(arg_positional(Value(std::move(*content)), f.span()));
    return func_call(f, engine, context, std::move(args));
}

SourceResult<Content> supplement_resolve(const Supplement& supplement, Engine& engine, const StyleChain& styles,
                                         Content element) {
    if (const Content* fixed = std::get_if<Content>(&supplement)) return *fixed;
    const Context fresh(std::nullopt, styles);
    // `Content` was ruled out above, so the variant holds the function. A failed call returns
    // here, before anything is displayed.
    Value result = TRY(func_call_content(std::get<Func>(supplement), engine, Tracked<Context>(fresh),
                                         std::move(element)));
    return value_display(std::move(result));
}

Content arc_take_or_clone(Module module) { return std::move(module).into_content(); }

Content content_sequence_from_vec(ContentList pieces) {
    if (pieces.empty()) return content_empty_static();
    if (pieces.size() == 1) {
        // Only a sole holder may move the piece out; a shared list keeps its piece and a copy of
        // the handle is returned.
        Content only = pieces.is_unique() ? std::move(pieces.make_mut()[0]) : pieces[0];
        return only;
    }
    return content_new<SequenceElem>({std::move(pieces)});
}

Content content_styled(Content content, Property property) {
    if (content_is<StyledElem>(content)) {
        Styles& styles = content_fields_mut<StyledElem>(content).styles;
        // Index 0 is the outermost place: a list [1] given 2 becomes [2, 1], and a lookup still
        // finds 1.
        styles.insert(0, StyleEntry(Style(std::move(property))));
        return content;
    }
    Styles list;
    list.push_back(StyleEntry(Style(std::move(property))));
    return content_styled_with_map(std::move(content), std::move(list));
}

} // namespace glyve
