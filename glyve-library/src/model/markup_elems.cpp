/*
 * Defines the reference element: how its form setting is cast, printed, hashed and read back,
 * which defaults its two settable fields have, and how a call or a set rule turns arguments into
 * content or styles. Both paths read supplement and form through the same casts, so they accept
 * the same values. A call stores them as optional fields, while a set rule stores them as style
 * properties under the ids that the FieldStyle specializations name. The descriptor at the end
 * ties these functions to the element.
 */
#include "glyve-library/src/model/markup_elems.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/math/supplement_field.hpp"
#include "glyve-library/src/model/numbering_field.hpp"

namespace glyve {

void property_debug(DebugFormatter& f, RefForm v) { f.write(v == RefForm::Page ? "Page" : "Normal"); }
void property_hash(Sip13Hasher128& h, RefForm v) { h.write_u8(static_cast<uint8_t>(v)); }
inline void field_hash(Sip13Hasher128& h, RefForm v) { h.write_u8(static_cast<uint8_t>(v)); }
inline bool field_eq(RefForm a, RefForm b) { return a == b; }
// Gives the lower-case spelling that cast_ref_form accepts, so a value read from a reference can
// be passed back in. The debug form above is capitalized and would not cast.
inline Value field_into_value(RefForm v) { return Value(std::string_view(v == RefForm::Page ? "page" : "normal")); }
template <>
struct FieldInput<RefForm> {
    // cast_ref_form builds its error from this info, so the strings listed here must stay the same
    // as the ones it compares with.
    static CastInfo input() {
        return cast_info_union({CastInfo::of_value(Value(std::string_view("normal")), "Produces a textual reference to a label."),
                                CastInfo::of_value(Value(std::string_view("page")), "Produces a page reference to a label.")});
    }
};

template <>
struct FieldStyle<&RefElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
    // Must be the id under which ref_set pushes the property; otherwise a set rule would not be
    // found when the field is looked up.
    static constexpr uint8_t kId = kRefSupplementField;
    static constexpr bool kFolded = false;
    static SupplementSetting default_value() { return SupplementSetting::auto_(); }
};
template <>
struct FieldStyle<&RefElem::Fields::form> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRefFormField;
    static constexpr bool kFolded = false;
    static RefForm default_value() { return RefForm::Normal; }
};

// An explicit specialization has to be declared before the first use that would instantiate it, so
// the FieldInput and FieldStyle specializations stand ahead of this macro.
GLYVE_ELEMENT_IMPL(RefElem, GLYVE_REF_FIELDS)

namespace {

// An argument that was not given adds no entry, so a set rule that names just the form leaves an
// outer supplement in force.
template <class T>
void push_property(Styles& out, const Element& elem, uint8_t id, std::optional<T> value) {
    if (!value) return;
    out.push_back(StyleEntry(Style(Property{&elem, id, PropertyValue::of<T>(std::move(*value)), Span::detached()})));
}

// --- Reference

HintedResult<RefForm> cast_ref_form(Value v) {
    // Matching is exact: "page" is accepted, while "Page" and values that are not strings reach
    // the error below.
    if (v.is(ValueKind::Str)) {
        if (v.str().view() == "normal") return RefForm::Normal;
        if (v.str().view() == "page") return RefForm::Page;
    }
    return err(cast_info_error(FieldInput<RefForm>::input(), v));
}

SourceResult<Content> ref_construct(Engine&, Args& args) {
    const Span span = args.span;
    const Label target = TRY(args_expect<Label>(args, "target"));
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    std::optional<RefForm> form = TRY(args_named_with<RefForm>(args, "form", &cast_ref_form));
    // Supplement and form stay empty when not given, so that styles still apply to them. The last
    // two fields are synthesized later and start empty.
    RefElem::Fields f{target, std::move(supplement), form, std::nullopt, std::nullopt};
    return content_new<RefElem>(std::move(f), span);
}

// Both arguments are cast before the first property is pushed, so a failing cast returns its error
// and no partial styles. The target is not settable and is not read here.
SourceResult<Styles> ref_set(Engine&, Args& args) {
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    std::optional<RefForm> form = TRY(args_named_with<RefForm>(args, "form", &cast_ref_form));
    Styles out;
    push_property(out, RefElem::kElement, kRefSupplementField, std::move(supplement));
    push_property(out, RefElem::kElement, kRefFormField, form);
    return out;
}

constinit const Synthesize kRefSynthesize{&ref_synthesize};

// For Locatable and Tagged the pointer merely says that the capability is present; for Synthesize
// it leads to the table with the function to call. Null means that the element lacks the
// capability.
const void* ref_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Synthesize>()) return &kRefSynthesize;
    return nullptr;
}

} // namespace

// The trailing arguments are designated initializers and must keep the order in which the
// descriptor declares its members. With constinit the descriptor is ready before dynamic
// initialization runs.
#define GLYVE_MODEL_ELEM(E, markup, ttl, doc, ...)                                                 \
    constinit const Element E::kElement = element_descriptor<E>({                                  \
        .name = markup,                                                                            \
        .title = ttl,                                                                              \
        .docs = doc,                                                                               \
        .definition_path = __FILE__,                                                               \
        .type_name = #E,                                                                           \
        __VA_ARGS__});

GLYVE_MODEL_ELEM(RefElem, "ref", "Reference", "A reference to a label or bibliography.",
                 .construct = &ref_construct, .set = &ref_set, .capability = &ref_capability)

#undef GLYVE_MODEL_ELEM

} // namespace glyve
