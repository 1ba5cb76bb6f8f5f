#include "glyve-library/src/math/op_class.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/elem_fields.hpp"
#include "glyve-library/src/math/markup_elems.hpp"

namespace glyve {

std::string_view math_class_name(MathClass c) noexcept {
    switch (c) {
    case MathClass::Normal: return "normal";
    case MathClass::Alphabetic: return "alphabetic";
    case MathClass::Binary: return "binary";
    case MathClass::Closing: return "closing";
    case MathClass::Diacritic: return "diacritic";
    case MathClass::Fence: return "fence";
    case MathClass::GlyphPart: return "glyph-part";
    case MathClass::Large: return "large";
    case MathClass::Opening: return "opening";
    case MathClass::Punctuation: return "punctuation";
    case MathClass::Relation: return "relation";
    case MathClass::Space: return "space";
    case MathClass::Unary: return "unary";
    case MathClass::Vary: return "vary";
    case MathClass::Special: return "special";
    }
    return "normal";
}

inline void field_hash(Sip13Hasher128& h, MathClass c) { h.write_u8(static_cast<uint8_t>(c)); }
inline bool field_eq(MathClass a, MathClass b) { return a == b; }
inline Value field_into_value(MathClass c) { return Value(Str(math_class_name(c))); }
template <>
struct FieldInput<MathClass> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Str)); }
};

// Without its own value an operator reads the chain's `limits`, else false;
// the predefined operators hold theirs.
template <>
struct FieldStyle<&OpElem::Fields::limits> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};

GLYVE_ELEMENT_IMPL(OpElem, GLYVE_OP_FIELDS)

namespace {

SourceResult<Content> op_construct(Engine&, Args& args) {
    Content text = TRY(args_expect_content(args, "text"));
    const std::optional<bool> limits = TRY(args_named_bool(args, "limits"));
    return content_new<OpElem>({std::move(text), limits});
}

SourceResult<Styles> op_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<bool> limits = TRY(args_named_bool(args, "limits"));
    if (limits) styles.push_back(StyleEntry(Property{&OpElem::kElement, 1, PropertyValue::of(*limits), args.span}));
    return styles;
}

GLYVE_MATH_ELEM_DEBUG(op_debug, OpElem, GLYVE_OP_FIELDS)

} // namespace

template <>
struct ElementImpl<ClassElem> {
    static constexpr ElementField kTable[] = {
        detail::field_entry<ClassElem, MathClass, &ClassElem::Fields::class_>(
            "class", "The class to apply to the content.", "ClassElem::class", kFieldPositional | kFieldRequired,
            __FILE__),
        detail::field_entry<ClassElem, Content, &ClassElem::Fields::body>(
            "body", "The content to which the class is applied.", "ClassElem::body",
            kFieldPositional | kFieldRequired, __FILE__)};
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "class") return 0;
        if (name == "body") return 1;
        return std::nullopt;
    }
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        const ClassElem::Fields& f = content_fields<ClassElem>(c);
        field_hash(h, f.class_);
        field_hash(h, f.body);
        return h.finish128();
    }
};

GLYVE_MATH_ONLY_CAPABILITY(op_capability)

constinit const Element OpElem::kElement = element_descriptor<OpElem>({
    .name = "op",
    .title = "Text Operator",
    .docs = "A text operator in an equation.",
    .definition_path = __FILE__,
    .type_name = "OpElem",
    .construct = &op_construct,
    .set = &op_set,
    .capability = &op_capability,
    .debug = &op_debug,
});

constinit const Element ClassElem::kElement = element_descriptor<ClassElem>({
    .name = "class",
    .title = "Class",
    .docs = "Forced use of a certain math class.",
    .definition_path = __FILE__,
    .type_name = "ClassElem",
});

Content math_operator_content(std::string_view text, bool limits) {
    return content_new<OpElem>({.text = text_elem_packed(Str(text)), .limits = limits});
}

// Property 10 of the equation element is its italic switch; false sets the
// letter upright, as the `upright` function does.
inline constexpr uint8_t kEquationItalicField = 10;

Content math_differential_content(char letter) {
    Content symbol = content_new<SymbolElem>({.text = Str(std::string_view(&letter, 1))});
    Styles upright;
    upright.push_back(StyleEntry(Style(
        Property{&EquationElem::kElement, kEquationItalicField, PropertyValue::of<bool>(false), Span::detached()})));
    ContentList pieces;
    pieces.push_back(h_em(1.0 / 6.0, true));
    pieces.push_back(content_styled_with_map(std::move(symbol), std::move(upright)));
    Content body = content_new<SequenceElem>({.children = std::move(pieces)});
    return content_new<ClassElem>({.class_ = MathClass::Unary, .body = std::move(body)});
}

} // namespace glyve
