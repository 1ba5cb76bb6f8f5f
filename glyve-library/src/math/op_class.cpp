/*
 * Implements two math elements: one sets text as an operator with an optional `limits` flag, the
 * other forces a math class on its body. Markup arguments pass through the construct functions,
 * which cast them and stop at the first error, while the two builders at the end create the same
 * content directly from C++. A class has a lowercase name for markup and a capitalised one for
 * debug output, and only those listed in `kChoosableClasses` can be cast from a string. The static
 * descriptors tie the construct, set, capability and debug functions to their elements.
 */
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
    // Reached only by a value outside the enumerators above; with no default label, compilers can
    // warn when a new enumerator lacks a name.
    return "normal";
}

// Hashes the enumerator's number, so renumbering the enum changes the hash of class content.
inline void field_hash(Sip13Hasher128& h, MathClass c) { h.write_u8(static_cast<uint8_t>(c)); }
inline bool field_eq(MathClass a, MathClass b) { return a == b; }
// The value reads back as the string markup would write. Classes outside `kChoosableClasses` still
// get a name here, such as "space", although `math_class_cast` rejects it.
inline Value field_into_value(MathClass c) { return Value(Str(math_class_name(c))); }
// The ten classes markup can choose, in the order the cast error lists them.
struct ChoosableClass {
    MathClass math_class;
    std::string_view docs;
};
constexpr ChoosableClass kChoosableClasses[] = {
    {MathClass::Normal, "The default class for things that are not special."},
    {MathClass::Punctuation, "Punctuation, such as a comma."},
    {MathClass::Opening, "An opening delimiter."},
    {MathClass::Closing, "A closing delimiter."},
    {MathClass::Fence, "A delimiter that is the same on both sides."},
    {MathClass::Large, "A large operator such as a sum."},
    {MathClass::Relation, "A relation such as an equals sign."},
    {MathClass::Unary, "A unary operator."},
    {MathClass::Binary, "A binary operator."},
    {MathClass::Vary, "An operator that can be unary or binary."},
};

// Describes the accepted strings from the same table the cast searches, so an entry added there is
// both accepted and listed in the error.
template <>
struct FieldInput<MathClass> {
    static CastInfo input() {
        std::optional<CastInfo> info;
        for (const ChoosableClass& c : kChoosableClasses) {
            CastInfo one = CastInfo::of_value(Value(Str(math_class_name(c.math_class))), c.docs);
            // The first entry starts the description and later ones are joined to it in table
            // order.
            info = info ? cast_info_add(std::move(*info), std::move(one)) : std::move(one);
        }
        // Dereferencing needs at least one table entry, since `info` is empty until the loop has
        // run once.
        return std::move(*info);
    }
};

namespace {

// Matches the whole string exactly: "relation" gives `MathClass::Relation`, while "Relation",
// "space" and values that are not strings all reach the error at the end.
HintedResult<MathClass> math_class_cast(Value value) {
    if (value.is(ValueKind::Str)) {
        for (const ChoosableClass& c : kChoosableClasses) {
            if (value.str().view() == math_class_name(c.math_class)) return c.math_class;
        }
    }
    return err(cast_info_error(FieldInput<MathClass>::input(), value));
}

// Indexed by the enumerator's number, so the order must follow the enum's declaration; a new class
// needs its entry at the matching position.
constexpr std::string_view kMathClassDebugNames[] = {
    "Normal", "Alphabetic", "Binary",      "Closing",  "Diacritic", "Fence", "GlyphPart", "Large",
    "Opening", "Punctuation", "Relation", "Space", "Unary", "Vary", "Special",
};

} // namespace

std::string_view math_class_debug_name(MathClass c) noexcept { return kMathClassDebugNames[static_cast<std::size_t>(c)]; }

// Without its own value an operator reads the chain's `limits`, else false;
// the predefined operators hold theirs.
template <>
struct FieldStyle<&OpElem::Fields::limits> {
    static constexpr bool kEnabled = true;
    // The field's index in `OpElem`, with `text` at 0. `op_set` writes its property under the same
    // number, and the two must agree for a set rule to be found.
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};

GLYVE_ELEMENT_IMPL(OpElem, GLYVE_OP_FIELDS)

namespace {

SourceResult<Content> op_construct(Engine&, Args& args) {
    Content text = TRY(args_expect_content(args, "text"));
    // Stays empty when not given, so the element holds no value of its own and later reads fall
    // back to the style chain.
    const std::optional<bool> limits = TRY(args_named_bool(args, "limits"));
    return content_new<OpElem>({std::move(text), limits});
}

SourceResult<Styles> op_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<bool> limits = TRY(args_named_bool(args, "limits"));
    // An omitted `limits` adds no entry. Writing false instead would override an outer set rule
    // that turned it on.
    if (limits) styles.push_back(StyleEntry(Property{&OpElem::kElement, 1, PropertyValue::of(*limits), args.span}));
    return styles;
}

GLYVE_MATH_ELEM_DEBUG(op_debug, OpElem, GLYVE_OP_FIELDS)

} // namespace

// Written out by hand, as `class` is a C++ keyword: the member is `class_` but the field is
// exposed as "class". The ids in `field_id` are positions in `kTable`, so both must change
// together.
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

namespace {

// The class is consumed before the body, so argument order matters, and a bad class is reported
// before a missing body.
SourceResult<Content> class_construct(Engine&, Args& args) {
    std::optional<Spanned<Value>> given = TRY(args_eat_spanned<Value>(args));
    if (!given) return err(args_missing_error(args, "class"));
    HintedResult<MathClass> math_class = math_class_cast(std::move(given->value));
    // Only the value was moved out of `given`; its span is still intact and places the error at
    // the argument itself.
    if (!math_class) return err(detail::args_cast_error(given->span, std::move(math_class).error()));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<ClassElem>({.class_ = *math_class, .body = std::move(body)});
}

// Nothing is settable: every argument is left over.
SourceResult<Styles> class_set(Engine&, Args&) { return Styles(); }

void class_debug(const Content& c, DebugFormatter& f) {
    const ClassElem::Fields& fields = content_fields<ClassElem>(c);
    auto s = f.struct_("ClassElem");
    s.field("class", [&] { f.write(math_class_debug_name(fields.class_)); });
    math_debug_field(s, f, "body", fields.body);
    s.finish();
}

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(op_capability)
GLYVE_MATH_ONLY_CAPABILITY(class_capability)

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

// Constant initialisation makes the descriptor usable even by code that runs during the dynamic
// initialisation of other globals.
constinit const Element ClassElem::kElement = element_descriptor<ClassElem>({
    .name = "class",
    .title = "Class",
    .docs = "Forced use of a certain math class.",
    .definition_path = __FILE__,
    .type_name = "ClassElem",
    .construct = &class_construct,
    .set = &class_set,
    .capability = &class_capability,
    .debug = &class_debug,
});

// `limits` is stored even when false, so an operator built with false keeps it under a set rule
// that turns limits on.
Content math_operator_content(std::string_view text, bool limits) {
    return content_new<OpElem>({.text = text_elem_packed(Str(text)), .limits = limits});
}

// The letter becomes a one-byte string, so it has to be ASCII to form valid UTF-8. For 'd' the
// result is a space of 1/6 em followed by an upright d, both inside one body of class unary.
Content math_differential_content(char letter) {
    Content symbol = content_new<SymbolElem>({.text = Str(std::string_view(&letter, 1))});
    // Upright, as the `upright` function sets it.
    Styles upright;
    // An explicit false, not the automatic state, turns italics off. The style wraps the symbol
    // alone and leaves the spacing outside it.
    upright.push_back(StyleEntry(equation_style_property(kEquationItalicField, Smart<bool>::custom(false))));
    ContentList pieces;
    pieces.push_back(h_em(1.0 / 6.0, true));
    pieces.push_back(content_styled_with_map(std::move(symbol), std::move(upright)));
    Content body = content_new<SequenceElem>({.children = std::move(pieces)});
    return content_new<ClassElem>({.class_ = MathClass::Unary, .body = std::move(body)});
}

} // namespace glyve
