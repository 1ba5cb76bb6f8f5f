/*
 * Defines ten math elements that draw a mark under or over content: eight with an optional
 * annotation and two plain lines. The templates Annotated and MathLine hold the shared operations,
 * small functions per element forward to them, and the descriptors store the addresses of those
 * functions. The order of the sections matters: field styles and field glue come first, then the
 * templates, then each element's forwarders right before its descriptor.
 */
#include "glyve-library/src/math/underover.hpp"

#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

// Makes `annotation` settable under id 1, with no annotation as the default, and then expands the
// field glue for the element. The specialization stands ahead of the glue because C++ requires it
// to be declared before a use that would instantiate the primary template. Its id has to agree
// with the 1 in Annotated::set.
#define GLYVE_ANNOTATION_STYLE(E)                                                                  \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::annotation> {                                                    \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = 1;                                                          \
        static constexpr bool kFolded = false;                                                     \
        static std::optional<Content> default_value() { return std::nullopt; }                     \
    };                                                                                             \
    GLYVE_ELEMENT_IMPL(E, GLYVE_ANNOTATED_FIELDS_OF_##E)

// Maps an element's name to its field list. GLYVE_ANNOTATION_STYLE pastes the name onto the
// prefix, and rescanning replaces the result: UnderbraceElem gives
// GLYVE_ANNOTATED_FIELDS_OF_UnderbraceElem, which becomes GLYVE_UNDERBRACE_FIELDS. Without such a
// line for an element, the pasted name would stay an unknown identifier.
#define GLYVE_ANNOTATED_FIELDS_OF_UnderbraceElem GLYVE_UNDERBRACE_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_OverbraceElem GLYVE_OVERBRACE_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_UnderbracketElem GLYVE_UNDERBRACKET_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_OverbracketElem GLYVE_OVERBRACKET_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_UnderparenElem GLYVE_UNDERPAREN_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_OverparenElem GLYVE_OVERPAREN_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_UndershellElem GLYVE_UNDERSHELL_FIELDS
#define GLYVE_ANNOTATED_FIELDS_OF_OvershellElem GLYVE_OVERSHELL_FIELDS

// The aliases are looked up here, at expansion, so they only have to be defined above this point
// and not above the macro. The two line elements at the end take the field glue alone, as they
// have no annotation to set.
GLYVE_ANNOTATION_STYLE(UnderbraceElem)
GLYVE_ANNOTATION_STYLE(OverbraceElem)
GLYVE_ANNOTATION_STYLE(UnderbracketElem)
GLYVE_ANNOTATION_STYLE(OverbracketElem)
GLYVE_ANNOTATION_STYLE(UnderparenElem)
GLYVE_ANNOTATION_STYLE(OverparenElem)
GLYVE_ANNOTATION_STYLE(UndershellElem)
GLYVE_ANNOTATION_STYLE(OvershellElem)
GLYVE_ELEMENT_IMPL(MathUnderlineElem, GLYVE_MATH_UNDERLINE_FIELDS)
GLYVE_ELEMENT_IMPL(MathOverlineElem, GLYVE_MATH_OVERLINE_FIELDS)

namespace {

// The family's operations, one instantiation per member. The annotation is
// the first positional argument left that is none, a string, a symbol or
// content (`args_find_body`); others stay as leftovers.
template <class E>
struct Annotated {
    // Reads the body first, so for content `a` then `b` the body is `a` and the annotation `b`.
    // With only `a` given, the search finds nothing and the annotation stays unset. The braced
    // list passed to content_new follows the field order, body before annotation.
    static SourceResult<Content> construct(Engine&, Args& args) {
        Content body = TRY(args_expect_content(args, "body"));
        OptionContentField annotation = TRY(args_find_body(args));
        return content_new<E>({std::move(body), std::move(annotation)});
    }
    // No body is taken here, so the first fitting positional argument is already the annotation,
    // where in `construct` it would be the body.
    static SourceResult<Styles> set(Engine&, Args& args) {
        Styles styles;
        OptionContentField annotation = TRY(args_find_body(args));
        // Asks only whether an argument was found. An explicit none passes the test and is stored,
        // while a missing argument leaves the styles empty.
        if (annotation) {
            styles.push_back(StyleEntry(Property{&E::kElement, 1, PropertyValue::of(std::move(*annotation)), args.span}));
        }
        return styles;
    }
    // Takes the printed name from the descriptor, so one function serves the whole family. `c` has
    // to hold an E, because its fields are read as that type.
    static void debug(const Content& c, DebugFormatter& f) {
        const typename E::Fields& x = content_fields<E>(c);
        auto s = f.struct_(E::kElement.type_name);
        math_debug_field(s, f, "body", x.body);
        math_debug_field(s, f, "annotation", x.annotation);
        s.finish();
    }
};

// The counterpart of Annotated for elements with a body alone. It has no `set`, since nothing in
// them is settable.
template <class E>
struct MathLine {
    static SourceResult<Content> construct(Engine&, Args& args) {
        // On an error TRY leaves `construct` from inside the braced list, so content_new isn't
        // reached without a body.
        return content_new<E>({TRY(args_expect_content(args, "body"))});
    }
    static void debug(const Content& c, DebugFormatter& f) {
        auto s = f.struct_(E::kElement.type_name);
        math_debug_field(s, f, "body", content_fields<E>(c).body);
        s.finish();
    }
};

} // namespace

// One capability function serves all ten descriptors, and it has to be defined before them because
// they take its address.
GLYVE_MATH_ONLY_CAPABILITY(underover_capability)

// Plain functions around the templates' operations: a descriptor takes only
// the addresses of functions already defined (see element_def.hpp).
#define GLYVE_ANNOTATED_DESCRIPTOR(E, markup, elem_title, elem_docs)                               \
    namespace {                                                                                    \
    SourceResult<Content> E##_construct(Engine& engine, Args& args) { return Annotated<E>::construct(engine, args); } \
    SourceResult<Styles> E##_set(Engine& engine, Args& args) { return Annotated<E>::set(engine, args); } \
    void E##_debug(const Content& c, DebugFormatter& f) { Annotated<E>::debug(c, f); }             \
    }                                                                                              \
    constinit const Element E::kElement = element_descriptor<E>({                                  \
        .name = markup,                                                                            \
        .title = elem_title,                                                                       \
        .docs = elem_docs,                                                                         \
        .definition_path = __FILE__,                                                               \
        .type_name = #E,                                                                           \
        .construct = &E##_construct,                                                               \
        .set = &E##_set,                                                                           \
        .capability = &underover_capability,                                                       \
        .debug = &E##_debug,                                                                       \
    });

GLYVE_ANNOTATED_DESCRIPTOR(UnderbraceElem, "underbrace", "Underbrace", "A horizontal brace under content, with an optional annotation below.")
GLYVE_ANNOTATED_DESCRIPTOR(OverbraceElem, "overbrace", "Overbrace", "A horizontal brace over content, with an optional annotation above.")
GLYVE_ANNOTATED_DESCRIPTOR(UnderbracketElem, "underbracket", "Underbracket", "A horizontal bracket under content, with an optional annotation below.")
GLYVE_ANNOTATED_DESCRIPTOR(OverbracketElem, "overbracket", "Overbracket", "A horizontal bracket over content, with an optional annotation above.")
GLYVE_ANNOTATED_DESCRIPTOR(UnderparenElem, "underparen", "Underparen", "A horizontal parenthesis under content, with an optional annotation below.")
GLYVE_ANNOTATED_DESCRIPTOR(OverparenElem, "overparen", "Overparen", "A horizontal parenthesis over content, with an optional annotation above.")
GLYVE_ANNOTATED_DESCRIPTOR(UndershellElem, "undershell", "Undershell", "A horizontal tortoise shell bracket under content, with an optional annotation below.")
GLYVE_ANNOTATED_DESCRIPTOR(OvershellElem, "overshell", "Overshell", "A horizontal tortoise shell bracket over content, with an optional annotation above.")

namespace {
// Written out instead of using GLYVE_ANNOTATED_DESCRIPTOR, which would also need a `set` operation
// that MathLine doesn't have. As there, the descriptor gets a plain function's address.
SourceResult<Content> math_underline_construct(Engine& engine, Args& args) {
    return MathLine<MathUnderlineElem>::construct(engine, args);
}
void math_underline_debug(const Content& c, DebugFormatter& f) { MathLine<MathUnderlineElem>::debug(c, f); }
SourceResult<Content> math_overline_construct(Engine& engine, Args& args) {
    return MathLine<MathOverlineElem>::construct(engine, args);
}
void math_overline_debug(const Content& c, DebugFormatter& f) { MathLine<MathOverlineElem>::debug(c, f); }
} // namespace

// Leaves out `.set`, unlike the annotated elements. The type name is spelled by hand because it
// differs from the struct's: debug output says UnderlineElem, where the macro's `#E` would give
// MathUnderlineElem.
constinit const Element MathUnderlineElem::kElement = element_descriptor<MathUnderlineElem>({
    .name = "underline",
    .title = "Underline",
    .docs = "A horizontal line under content.",
    .definition_path = __FILE__,
    .type_name = "UnderlineElem",
    .construct = &math_underline_construct,
    .capability = &underover_capability,
    .debug = &math_underline_debug,
});

// The same arrangement as for the underline, with OverlineElem as the printed name.
constinit const Element MathOverlineElem::kElement = element_descriptor<MathOverlineElem>({
    .name = "overline",
    .title = "Overline",
    .docs = "A horizontal line over content.",
    .definition_path = __FILE__,
    .type_name = "OverlineElem",
    .construct = &math_overline_construct,
    .capability = &underover_capability,
    .debug = &math_overline_debug,
});

} // namespace glyve
