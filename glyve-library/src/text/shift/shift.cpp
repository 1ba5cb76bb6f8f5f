/*
 * Defines the subscript and superscript elements from one set of templates over the shared
 * `ShiftFields`. Arguments are read into optionals that become either the fields of an element or,
 * in a set rule, style properties; `shift_fields_in` later merges the two into final values. Field
 * ids 0 to 3 tie the parts together: the operations, the field table, the name lookup and the set
 * rule have to agree on them. Each element has its own descriptor, and the descriptor's address is
 * what tells the two apart.
 */
#include "glyve-library/src/text/shift/shift.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/text/settable_field.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

// Defined with the page's sizes (layout/page.cpp), which store the same type.
void property_debug(DebugFormatter& f, const Smart<Length>& v);
void property_hash(Sip13Hasher128& h, const Smart<Length>& v);

// Field equality of the two smart settings, for the generated operations.
inline bool field_eq(const Smart<Length>& a, const Smart<Length>& b) { return a == b; }
inline bool field_eq(const ShiftSize& a, const ShiftSize& b) { return a == b; }

// Auto prints as `Auto`, and a length is wrapped as `Custom(...)` around the debug form of the
// text size.
void property_debug(DebugFormatter& f, const ShiftSize& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { property_debug(f, v.get()); }).finish();
}

// A leading 0 or 1 separates auto from a length. Both parts of a length follow in fixed order,
// absolute first, so 2pt and 2em hash different input even though each has one part that is zero.
void property_hash(Sip13Hasher128& h, const ShiftSize& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) {
        h.write_f64(v.get().length.abs.raw.get());
        h.write_f64(v.get().length.em.value.get());
    }
}

namespace {

// Serves as the accepted input of both `baseline` and `size`, and as the expected types in the
// cast error for `size`.
CastInfo shift_length_auto() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)});
}

HintedResult<ShiftSize> shift_cast_size(Value v) {
    if (v.is(ValueKind::Auto)) return ShiftSize::auto_();
    if (v.is(ValueKind::Length)) return ShiftSize::custom(TextSize{v.length()});
    return err(cast_info_error(shift_length_auto(), v));
}

} // namespace

// Two layers of absence: the outer optional is empty when `size` was not given, while `size: auto`
// gives a filled optional that holds auto.
SourceResult<std::optional<ShiftSize>> args_named_shift_size(Args& args) {
    return args_named_with<ShiftSize>(args, "size", &shift_cast_size);
}

namespace {

// These small functions exist to be template arguments of `SettableFieldOps`, which takes its
// default, its conversion and its input description as function pointers.
bool shift_true() { return true; }
Smart<Length> shift_auto_length() { return Smart<Length>::auto_(); }
ShiftSize shift_auto_size() { return ShiftSize::auto_(); }
Value shift_bool_into(const bool& v) { return Value::boolean(v); }
Value shift_length_into(const Smart<Length>& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }
// Unwraps the text size, so that reading the field gives back a plain length, the same kind of
// value the argument accepts.
Value shift_size_into(const ShiftSize& v) { return v.is_auto() ? Value::auto_() : Value(v.get().length); }
CastInfo shift_bool_input() { return CastInfo::of_kind(ValueKind::Bool); }

// The numbers 0, 1 and 2 are the ids under which the style chain stores these fields. `shift_set`
// pushes under the same numbers; if one side changed alone, set rules would no longer reach the
// field.
template <class E>
struct ShiftOps {
    using Typographic = detail::SettableFieldOps<E, bool, &ShiftFields::typographic, 0, &shift_true, &shift_bool_into,
                                                 &shift_bool_input>;
    using Baseline = detail::SettableFieldOps<E, Smart<Length>, &ShiftFields::baseline, 1, &shift_auto_length,
                                              &shift_length_into, &shift_length_auto>;
    using Size = detail::SettableFieldOps<E, ShiftSize, &ShiftFields::size, 2, &shift_auto_size, &shift_size_into,
                                          &shift_length_auto>;
};

// The position in the array is the field's id, so the order here has to match `shift_field_id`.
// `body` comes last and is required and positional; it has no entry in `ShiftOps` because it isn't
// read from styles.
template <class E>
constexpr std::array<ElementField, 4> shift_table() {
    using O = ShiftOps<E>;
    constexpr std::string_view path = "glyve-library/src/text/shift/shift.cpp";
    return {
        O::Typographic::entry("typographic",
                              "Whether to use the dedicated glyphs of the font's `subs` or `sups` feature when the "
                              "font has them; otherwise synthesized glyphs are used.",
                              "typographic", path),
        O::Baseline::entry("baseline",
                           "The downward baseline shift of synthesized glyphs (negative values raise them). `auto` "
                           "takes it from the font's metrics.",
                           "baseline", path),
        O::Size::entry("size", "The font size of synthesized glyphs. `auto` takes it from the font's metrics.", "size",
                       path),
        detail::field_entry<E, Content, &ShiftFields::body>("body", "The text to display shifted.", "body",
                                                            kFieldPositional | kFieldRequired, path),
    };
}

std::optional<uint8_t> shift_field_id(std::string_view name) {
    if (name == "typographic") return 0;
    if (name == "baseline") return 1;
    if (name == "size") return 2;
    if (name == "body") return 3;
    return std::nullopt;
}

// Each optional is preceded by a mark for its presence, so an unset field and an explicit auto
// stay apart. For `size`, unset writes 0, auto writes 1 then 0, and a length writes 1, 1 and its
// two parts.
Hash128 shift_hash(const ShiftFields& f) {
    Sip13Hasher128 h;
    field_hash(h, f.typographic);
    h.write_u64(f.baseline ? 1 : 0);
    if (f.baseline) property_hash(h, *f.baseline);
    h.write_u64(f.size ? 1 : 0);
    if (f.size) property_hash(h, *f.size);
    content_hash(f.body, h);
    return h.finish128();
}

} // namespace

// Has to stand before `element_descriptor<SubElem>` is used below, since a specialisation must be
// declared before its first use.
template <>
struct ElementImpl<SubElem> {
    // A static member, so the span returned by `fields` refers to storage that lasts for the whole
    // program.
    static constexpr auto kTable = shift_table<SubElem>();
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) { return shift_field_id(name); }
    static Hash128 hash(const Content& c) { return shift_hash(content_fields<SubElem>(c)); }
};
template <>
struct ElementImpl<SuperElem> {
    // A table of its own, not a shared one, because the function pointers in the entries are
    // instantiated per element.
    static constexpr auto kTable = shift_table<SuperElem>();
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) { return shift_field_id(name); }
    static Hash128 hash(const Content& c) { return shift_hash(content_fields<SuperElem>(c)); }
};

namespace {

// Reads the three settable fields and leaves `body` empty; the constructor fills that in, and the
// set rule has no use for it.
SourceResult<ShiftFields> shift_read_args(Args& args) {
    ShiftFields f;
    f.typographic = TRY(args_named_bool(args, "typographic"));
    f.baseline = TRY(args_named_smart_length(args, "baseline"));
    f.size = TRY(args_named_shift_size(args));
    return f;
}

template <class E>
SourceResult<Content> shift_construct(Engine&, Args& args) {
    ShiftFields f = TRY(shift_read_args(args));
    f.body = TRY(args_expect_content(args, "body"));
    return content_new<E>(std::move(f));
}

// Only given arguments become properties. An explicit auto counts as given: `size: auto` inside a
// scope with `size: 0.5em` is pushed as the innermost property and brings auto back.
template <class E>
SourceResult<Styles> shift_set(Engine&, Args& args) {
    ShiftFields f = TRY(shift_read_args(args));
    Styles out;
    auto push = [&](uint8_t id, auto& v) {
        if (!v) return;
        using T = std::decay_t<decltype(*v)>;
        // `T` comes out as `bool`, `Smart<Length>` or `ShiftSize`, the same types under which
        // `ShiftOps` looks the properties up.
        out.push_back(StyleEntry(Style(Property{&E::kElement, id, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
    };
    push(0, f.typographic);
    push(1, f.baseline);
    push(2, f.size);
    return out;
}

// Shows the element's own fields without consulting styles: an unset size prints `None`, an
// explicit auto `Some(Auto)`.
template <class E>
void shift_debug(const Content& c, DebugFormatter& f, std::string_view type) {
    const ShiftFields& x = content_fields<E>(c);
    auto s = f.struct_(type);
    detail::debug_bool_field(s, f, "typographic", x.typographic);
    detail::debug_optional_field(s, f, "baseline", x.baseline, [&](const Smart<Length>& v) { property_debug(f, v); });
    detail::debug_optional_field(s, f, "size", x.size, [&](const ShiftSize& v) { property_debug(f, v); });
    s.field("body", [&] { debug_content(x.body, f); });
    s.finish();
}

void sub_debug(const Content& c, DebugFormatter& f) { shift_debug<SubElem>(c, f, "SubElem"); }
void super_debug(const Content& c, DebugFormatter& f) { shift_debug<SuperElem>(c, f, "SuperElem"); }

// The marker's address only says that the capability is present; null means that the element lacks
// it.
const void* shift_capability(CapabilityId id) {
    if (id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

SourceResult<Content> sub_construct(Engine& e, Args& a) { return shift_construct<SubElem>(e, a); }
SourceResult<Content> super_construct(Engine& e, Args& a) { return shift_construct<SuperElem>(e, a); }
SourceResult<Styles> sub_set(Engine& e, Args& a) { return shift_set<SubElem>(e, a); }
SourceResult<Styles> super_set(Engine& e, Args& a) { return shift_set<SuperElem>(e, a); }

} // namespace

// Initialised at compile time, so other code may use its address during startup whatever the order
// of initialisation.
constinit const Element SubElem::kElement = element_descriptor<SubElem>({
    .name = "sub",
    .title = "Subscript",
    .docs = "Renders text in subscript.",
    .definition_path = __FILE__,
    .type_name = "SubElem",
    .construct = &sub_construct,
    .set = &sub_set,
    .capability = &shift_capability,
    .debug = &sub_debug,
});

constinit const Element SuperElem::kElement = element_descriptor<SuperElem>({
    .name = "super",
    .title = "Superscript",
    .docs = "Renders text in superscript.",
    .definition_path = __FILE__,
    .type_name = "SuperElem",
    .construct = &super_construct,
    .set = &super_set,
    .capability = &shift_capability,
    .debug = &super_debug,
});

namespace {

// Takes the element's own value first, then the innermost set rule, then the default. The test is
// on the optional, not on auto, so an element with an explicit `size: auto` stays auto even under
// a set rule of 0.5em.
template <class E>
ShiftRead shift_read_of(const Content& elem, const StyleChain& styles) {
    using O = ShiftOps<E>;
    const ShiftFields& f = content_fields<E>(elem);
    ShiftRead out;
    out.typographic = f.typographic ? *f.typographic : O::Typographic::in(styles);
    out.baseline = f.baseline ? *f.baseline : O::Baseline::in(styles);
    const ShiftSize size = f.size ? *f.size : O::Size::in(styles);
    // Drops the text size wrapper. For auto nothing is assigned, and `out.size` keeps the value
    // that `ShiftRead` starts with.
    if (size.is_custom()) out.size = Smart<Length>::custom(size.get().length);
    return out;
}

} // namespace

// Whatever isn't a superscript is read as a subscript, so the caller has to pass one of these two
// elements.
ShiftRead shift_fields_in(const Content& elem, const StyleChain& styles) {
    if (elem.elem_ptr() == &SuperElem::kElement) return shift_read_of<SuperElem>(elem, styles);
    return shift_read_of<SubElem>(elem, styles);
}

} // namespace glyve
