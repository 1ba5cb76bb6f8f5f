/*
 * Turns call arguments into column and column-break elements, or into style properties for set
 * rules. For columns both routes share `columns_read_settable`, so a call and a set rule accept
 * the same count and gutter. The `FieldStyle` specialisations give each settable field its style
 * id and default, and the descriptors at the end connect the functions to the elements.
 */
#include "glyve-library/src/layout/columns.hpp"

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

static void field_hash(Sip13Hasher128& h, ColumnCount v) { h.write_u64(v.value); }
static bool field_eq(ColumnCount a, ColumnCount b) { return a == b; }
static Value field_into_value(ColumnCount v) { return Value::integer(static_cast<int64_t>(v.value)); }
template <>
struct FieldInput<ColumnCount> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};
void property_debug(DebugFormatter& f, ColumnCount v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, ColumnCount v) { h.write_u64(v.value); }

// `kId` must agree with the id that `columns_set` pushes: 0 for the count, 1 for the gutter. With
// a different number, the set rule and the lookup would use different properties.
template <>
struct FieldStyle<&ColumnsElem::Fields::count> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static ColumnCount default_value() { return ColumnCount{2}; }
};
template <>
struct FieldStyle<&ColumnsElem::Fields::gutter> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    // Four percent plus a zero length.
    static Rel default_value() { return Rel{Ratio::of(0.04), Length{}}; }
};
template <>
struct FieldStyle<&ColbreakElem::Fields::weak> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};

// The specialisations stay above this point because C++ requires an explicit specialisation to be
// declared before any use that would instantiate it.
GLYVE_ELEMENT_IMPL(ColumnsElem, GLYVE_COLUMNS_FIELDS)
GLYVE_ELEMENT_IMPL(ColbreakElem, GLYVE_COLBREAK_FIELDS)

namespace {

struct ColumnsSettable {
    std::optional<ColumnCount> count;
    std::optional<Rel> gutter;
};

SourceResult<ColumnsSettable> columns_read_settable(Args& args) {
    ColumnsSettable s;
    // The count is found by type, and the cast to `PositiveUsize` comes before `ColumnCount` is
    // built. Without a count the field stays empty.
    if (std::optional<PositiveUsize> n = TRY(args_find<PositiveUsize>(args))) s.count = ColumnCount{n->value};
    s.gutter = TRY(args_named_rel_length(args, "gutter"));
    return s;
}

// The settable arguments are read first: in a call with 3 and a body, the 3 is already removed
// when the body is taken.
SourceResult<Content> columns_construct(Engine&, Args& args) {
    const ColumnsSettable s = TRY(columns_read_settable(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<ColumnsElem>({s.count, s.gutter, std::move(body)});
}

SourceResult<Styles> columns_set(Engine&, Args& args) {
    const ColumnsSettable s = TRY(columns_read_settable(args));
    Styles out;
    // Only given values are pushed, so setting just the gutter leaves an outer rule's count in
    // effect.
    if (s.count) style_push<ColumnCount>(out, ColumnsElem::kElement, 0, *s.count);
    if (s.gutter) style_push<Rel>(out, ColumnsElem::kElement, 1, *s.gutter);
    return out;
}

SourceResult<Content> colbreak_construct(Engine&, Args& args) {
    const std::optional<bool> weak = TRY(args_named_bool(args, "weak"));
    // An omitted `weak` is stored as unset, not as false, which leaves the value to the styles.
    return content_new<ColbreakElem>({weak});
}

SourceResult<Styles> colbreak_set(Engine&, Args& args) {
    const std::optional<bool> weak = TRY(args_named_bool(args, "weak"));
    Styles out;
    if (weak) style_push<bool>(out, ColbreakElem::kElement, 0, *weak);
    return out;
}

} // namespace

constinit const Element ColumnsElem::kElement = element_descriptor<ColumnsElem>({
    .name = "columns",
    .title = "Columns",
    .docs = "Separates a region into multiple equally sized columns.\n\nThe columns function lets you separate the "
            "interior of any container into multiple columns. It will currently not balance the height of the "
            "columns.",
    .definition_path = __FILE__,
    .type_name = "ColumnsElem",
    .construct = &columns_construct,
    .set = &columns_set,
});

constinit const Element ColbreakElem::kElement = element_descriptor<ColbreakElem>({
    .name = "colbreak",
    .title = "Column Break",
    .docs = "Forces a column break.\n\nThe function will behave like a page break when used in a single column "
            "layout or the last column on a page.",
    .definition_path = __FILE__,
    .type_name = "ColbreakElem",
    .construct = &colbreak_construct,
    .set = &colbreak_set,
});

} // namespace glyve
