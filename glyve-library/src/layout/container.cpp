#include "glyve-library/src/layout/container.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

bool Cast<BlockSpacing>::castable(const Value& v) {
    return v.is(ValueKind::Auto) || v.is(ValueKind::Fraction) || Cast<Rel>::castable(v);
}
HintedResult<BlockSpacing> Cast<BlockSpacing>::from_value(Value v) {
    if (v.is(ValueKind::Auto) || v.is(ValueKind::Fraction)) return BlockSpacing{std::move(v)};
    if (Cast<Rel>::castable(v)) return BlockSpacing{Value(Cast<Rel>::from_value(std::move(v)).value())};
    return err(cast_failure<BlockSpacing>(v));
}
CastInfo Cast<BlockSpacing>::info() {
    return cast_info_add(cast_info_add(CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Fraction)),
                         CastInfo::of_kind(ValueKind::Auto));
}

static void field_hash(Sip13Hasher128& h, const BlockSpacing& v) { hash_value(v.value, h); }
static bool field_eq(const BlockSpacing& a, const BlockSpacing& b) { return value_eq(a.value, b.value); }
static Value field_into_value(const BlockSpacing& v) { return v.value; }
template <>
struct FieldInput<BlockSpacing> {
    static CastInfo input() { return Cast<BlockSpacing>::info(); }
};

GLYVE_ELEMENT_IMPL(BlockElem, GLYVE_BLOCK_FIELDS)

namespace {

// `spacing` is no field: it stands for `above` and `below` where those are
// not given themselves.
SourceResult<Styles> block_set(Engine&, Args& args) {
    const std::optional<BlockSpacing> spacing = TRY(args_named<BlockSpacing>(args, "spacing"));
    std::optional<BlockSpacing> above = TRY(args_named<BlockSpacing>(args, "above"));
    std::optional<BlockSpacing> below = TRY(args_named<BlockSpacing>(args, "below"));
    if (!above) above = spacing;
    if (!below) below = spacing;
    Styles out;
    const auto push = [&](std::string_view name, std::optional<BlockSpacing>& v) {
        if (!v) return;
        const uint8_t id = *BlockElem::kElement.field_id(name);
        out.push_back(StyleEntry(Style(Property{&BlockElem::kElement, id, PropertyValue::of<Value>(std::move(v->value)),
                                                Span::detached()})));
    };
    push("above", above);
    push("below", below);
    return out;
}

} // namespace

constinit const Element BlockElem::kElement = element_descriptor<BlockElem>({
    .name = "block",
    .title = "Block",
    .docs = "A block-level container.",
    .definition_path = __FILE__,
    .type_name = "BlockElem",
    .set = &block_set,
});

} // namespace glyve
