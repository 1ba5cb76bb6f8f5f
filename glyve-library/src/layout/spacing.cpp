/*
 * Defines the horizontal and vertical spacing elements: how their arguments are read, how set
 * rules become style entries and how their amounts are hashed. Both constructors share one
 * argument reader and differ only in the extra `attach` value that vertical spacing carries. The
 * set functions write entries under the property ids declared by the `FieldStyle` specialisations,
 * so the two must agree. Two helpers build horizontal spacing directly, without arguments.
 */
#include "glyve-library/src/layout/spacing.hpp"

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

// The kind goes first to keep the two forms apart: 1fr feeds 1 and 1.0, a zero relative length
// feeds 0 and then three zeros.
void field_hash(Sip13Hasher128& h, const Spacing& v) {
    h.write_u64(static_cast<uint64_t>(v.kind));
    if (v.kind == Spacing::Kind::Fr) {
        h.write_f64(v.fr.value.get());
        return;
    }
    h.write_f64(v.rel.rel.value.get());
    h.write_f64(v.rel.abs.abs.raw.get());
    h.write_f64(v.rel.abs.em.value.get());
}
bool field_eq(const Spacing& a, const Spacing& b) { return a == b; }
Value field_into_value(const Spacing& v) { return spacing_into_value(v); }

template <>
struct FieldInput<Spacing> {
    static CastInfo input() {
        return cast_info_add(CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Fraction));
    }
};

template <>
struct FieldStyle<&HElem::Fields::weak> {
    static constexpr bool kEnabled = true;
    // `h_set` writes its entry under this same id as a literal; change both together.
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&VElem::Fields::weak> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};

GLYVE_ELEMENT_IMPL(HElem, GLYVE_H_FIELDS)
GLYVE_ELEMENT_IMPL(VElem, GLYVE_V_FIELDS)

namespace {

// `weak` stays unset when the argument is absent, so that a set rule can still supply it.
struct SpacingArgs {
    Spacing amount;
    std::optional<bool> weak;
};

// The amount is the first positional argument and is read before `weak`, so a missing or bad
// amount is reported first. Its span is kept because the cast knows only the value, and the error
// has to point at the argument.
SourceResult<SpacingArgs> spacing_read_args(Args& args) {
    std::optional<Spanned<Value>> taken = TRY(args_eat_spanned<Value>(args));
    if (!taken) return err(args_missing_error(args, "amount"));
    HintedResult<Spacing> amount = cast_spacing(std::move(taken->value));
    if (!amount) return err(hinted_error_at(taken->span, std::move(amount).error()));
    const std::optional<bool> weak = TRY(args_named<bool>(args, "weak"));
    return SpacingArgs{std::move(amount).value(), weak};
}

SourceResult<Content> h_construct(Engine&, Args& args) {
    const SpacingArgs a = TRY(spacing_read_args(args));
    return content_new<HElem>({a.amount, a.weak});
}

SourceResult<Content> v_construct(Engine&, Args& args) {
    const SpacingArgs a = TRY(spacing_read_args(args));
    // The values follow the member order of `Fields`; the last one is `attach`, stored as an
    // explicit false.
    return content_new<VElem>({a.amount, a.weak, false});
}

// Stores the element's address, so `elem` must outlive the list; the callers pass the static
// descriptors.
void spacing_push_bool(Styles& list, const Element& elem, uint8_t id, bool v) {
    list.push_back(StyleEntry(Style(Property{&elem, id, PropertyValue::of(v), Span::detached()})));
}

SourceResult<Styles> h_set(Engine&, Args& args) {
    const std::optional<bool> weak = TRY(args_named<bool>(args, "weak"));
    Styles list;
    if (weak) {
        styles_reserve(list, 1);
        spacing_push_bool(list, HElem::kElement, 1, *weak);
    }
    return list;
}

SourceResult<Styles> v_set(Engine&, Args& args) {
    const std::optional<bool> weak = TRY(args_named<bool>(args, "weak"));
    Styles list;
    // The `attach` entry is written in any case: `set v(weak: true)` yields two entries, a rule
    // without `weak` one.
    styles_reserve(list, weak ? 2 : 1);
    if (weak) spacing_push_bool(list, VElem::kElement, 1, *weak);
    spacing_push_bool(list, VElem::kElement, kVAttachProperty, false);
    return list;
}

// `attach` is missing from the field table, so it has to be fed by hand after the two table
// fields.
Hash128 v_hash(const Content& c) {
    Sip13Hasher128 h;
    const VElem::Fields& f = content_fields<VElem>(c);
    field_hash(h, f.amount);
    field_hash(h, f.weak);
    field_hash(h, f.attach);
    return h.finish128();
}

} // namespace

// Constant initialisation makes the descriptor usable before any dynamic initialiser runs.
constinit const Element HElem::kElement = element_descriptor<HElem>({
    .name = "h",
    .title = "Spacing (H)",
    .docs = "Inserts horizontal spacing into a paragraph.",
    .definition_path = __FILE__,
    .type_name = "HElem",
    .construct = &h_construct,
    .set = &h_set,
});

constinit const Element VElem::kElement = element_descriptor<VElem>({
    .name = "v",
    .title = "Spacing (V)",
    .docs = "Inserts vertical spacing into a flow of blocks.",
    .definition_path = __FILE__,
    .type_name = "VElem",
    .construct = &v_construct,
    .set = &v_set,
    .hash = &v_hash,
});

// Only the em part is filled: 0.5 gives 0% + 0pt + 0.5em.
Content h_em(double em, std::optional<bool> weak) {
    return content_new<HElem>(
        {.amount = Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}), .weak = weak});
}

const Content& shared_weak_h() {
    // A local static is initialised once, even when several threads make the first call together.
    static const Content kWeakH = content_new<HElem>({.amount = Spacing::of_rel(Rel{}), .weak = true});
    return kWeakH;
}

} // namespace glyve
