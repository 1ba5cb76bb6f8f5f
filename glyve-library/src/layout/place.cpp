/*
 * Reads the arguments of the place element, supplies the defaults of its style fields, converts
 * its `scope` value and ties all of it together in the element descriptor. The constructor and the
 * set rule both go through one reader, which fills a struct of optionals. The constructor lays
 * these beside the body in a new element; the set rule turns the ones that are present into
 * styles. An argument left out stays empty on both paths, so the constructor stores no value for
 * it and the set rule writes no style.
 */
#include "glyve-library/src/layout/place.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"

namespace glyve {

// GLYVE_PLACE_FIELDS pastes `_RENAMED` onto the macro it is handed, so a macro passed to it needs
// such a variant. These three use the markup string where a name is shown, as in
// "PlaceElem::float", and the C++ name `float_` where the member itself is reached.
#define GLYVE_FIELD_ENTRY_RENAMED(E, name, markup, type, flags, docs)                              \
    ::glyve::detail::field_entry<E, type, &E::Fields::name>(markup, docs, #E "::" markup, flags, __FILE__),
#define GLYVE_FIELD_NAME_RENAMED(E, name, markup, type, flags, docs) std::string_view(markup),
#define GLYVE_FIELD_HASH_RENAMED(E, name, markup, type, flags, docs) field_hash(h, f.name);

// ---------------------------------------------------------------------------
// Field traits of the place element's own value types

namespace {

// The order follows the enum's bytes, because field_into_value uses the scope as an index: Parent
// is 1 and gives "parent".
constexpr std::string_view kScopeNames[] = {"column", "parent"};
constexpr std::string_view kScopeDocs[] = {"Place into the current column.",
                                           "Place relative to the parent, letting the content span over all columns."};

CastInfo placement_scope_info() {
    return cast_info_add(CastInfo::of_value(Value(kScopeNames[0]), kScopeDocs[0]),
                         CastInfo::of_value(Value(kScopeNames[1]), kScopeDocs[1]));
}

// The match is exact and case-sensitive. An unknown string and a value of another kind both fall
// through to the same error.
HintedResult<PlacementScope> cast_placement_scope(Value value) {
    if (value.is(ValueKind::Str)) {
        const std::string_view text = value.str().view();
        if (text == kScopeNames[0]) return PlacementScope::Column;
        if (text == kScopeNames[1]) return PlacementScope::Parent;
    }
    return err(cast_info_error(placement_scope_info(), value));
}

} // namespace

SourceResult<std::optional<PlacementScope>> named_placement_scope_arg(Args& args) {
    return args_named_with<PlacementScope>(args, "scope", cast_placement_scope);
}

Value field_into_value(PlacementScope v) { return Value(kScopeNames[static_cast<int>(v)]); }
CastInfo FieldInput<PlacementScope>::input() { return placement_scope_info(); }
void property_debug(DebugFormatter& f, PlacementScope v) { f.write(v == PlacementScope::Column ? "Column" : "Parent"); }
void property_hash(Sip13Hasher128& h, PlacementScope v) { h.write_u8(static_cast<uint8_t>(v)); }


// ---------------------------------------------------------------------------
// The element

template <>
struct FieldStyle<&PlaceElem::Fields::alignment> {
    static constexpr bool kEnabled = true;
    // The ids 0 to 5 of these specialisations follow the field list and are repeated as plain
    // numbers in place_set. Changing them in one place alone would file a style under the wrong
    // field.
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    // A custom value, not auto, and horizontal only: a float that gets no other alignment has no
    // vertical one, which the flow layout refuses.
    static Smart<Alignment> default_value() { return Smart<Alignment>::custom(Alignment::h(HAlignment::Start)); }
};
template <>
struct FieldStyle<&PlaceElem::Fields::scope> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static PlacementScope default_value() { return PlacementScope::Column; }
};
template <>
struct FieldStyle<&PlaceElem::Fields::float_> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 2;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&PlaceElem::Fields::clearance> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 3;
    static constexpr bool kFolded = false;
    // Scales with the font size: at 10pt text, 1.5em comes to 15pt.
    static Length default_value() { return Length{Abs::zero(), Em::of(1.5)}; }
};
template <>
struct FieldStyle<&PlaceElem::Fields::dx> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 4;
    static constexpr bool kFolded = false;
    static Rel default_value() { return Rel{}; }
};
template <>
struct FieldStyle<&PlaceElem::Fields::dy> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 5;
    static constexpr bool kFolded = false;
    static Rel default_value() { return Rel{}; }
};

GLYVE_ELEMENT_IMPL(PlaceElem, GLYVE_PLACE_FIELDS)

namespace {

struct PlaceSettable {
    std::optional<Smart<Alignment>> alignment;
    std::optional<PlacementScope> scope;
    std::optional<bool> float_;
    std::optional<Length> clearance;
    std::optional<Rel> dx, dy;
};

// Every argument but the body, in field order; the first failure ends it.
SourceResult<PlaceSettable> place_read_settable(Args& args) {
    PlaceSettable f;
    f.alignment = TRY(args_find<Smart<Alignment>>(args));
    f.scope = TRY(named_placement_scope_arg(args));
    f.float_ = TRY(args_named_bool(args, "float"));
    f.clearance = TRY(args_named_length(args, "clearance"));
    f.dx = TRY(args_named_rel_length(args, "dx"));
    f.dy = TRY(args_named_rel_length(args, "dy"));
    return f;
}

SourceResult<Content> place_construct(Engine&, Args& args) {
    const PlaceSettable f = TRY(place_read_settable(args));
    // Read after the settable arguments, so that in `place(top, [x])` the alignment has already
    // been taken and `[x]` is what remains for the body.
    Content body = TRY(args_expect_content(args, "body"));
    // The values are matched to the fields by position. `dx` and `dy` have the same type, so
    // swapping them would still compile.
    return content_new<PlaceElem>({f.alignment, f.scope, f.float_, f.clearance, f.dx, f.dy, std::move(body)});
}

template <class T>
void place_push(Styles& out, uint8_t id, const std::optional<T>& v) {
    // Presence decides, not the value: `float: false` is pushed although it equals the default,
    // while an omitted `float` pushes nothing.
    if (v) style_push<T>(out, PlaceElem::kElement, id, *v);
}

SourceResult<Styles> place_set(Engine&, Args& args) {
    const PlaceSettable f = TRY(place_read_settable(args));
    Styles out;
    place_push(out, 0, f.alignment);
    place_push(out, 1, f.scope);
    place_push(out, 2, f.float_);
    place_push(out, 3, f.clearance);
    place_push(out, 4, f.dx);
    place_push(out, 5, f.dy);
    return out;
}

Scope place_scope() {
    Scope scope;
    scope_define(scope, "flush", Value(Func::element(FlushElem::kElement)));
    return scope;
}

const void* place_capability(CapabilityId id) {
    // All three capabilities answer with the address of the same marker, so the result tells a
    // caller only that the capability is present.
    if (id == capability_id<Locatable>() || id == capability_id<QueryExempt>() || id == capability_id<AlwaysTagged>()) {
        return &kCapabilityMarker;
    }
    return nullptr;
}

} // namespace

// `constinit` makes the compiler reject an initialiser that would have to run at startup, so code
// initialising other static objects can already use this descriptor.
constinit const Element PlaceElem::kElement = element_descriptor<PlaceElem>({
    .name = "place",
    .title = "Place",
    .docs = "Places content relatively to its parent container.\n\nPlaced content can be either overlaid (the "
            "default) or floating. Overlaid content is aligned with the parent container according to the given "
            "alignment, and shown over any other content added so far in the container. Floating content is "
            "placed at the top or bottom of the container, displacing other content down or up respectively.",
    .definition_path = __FILE__,
    .type_name = "PlaceElem",
    .construct = &place_construct,
    .set = &place_set,
    .scope = &place_scope,
    .capability = &place_capability,
});

} // namespace glyve
