#include "glyve-library/src/math/equation_elem.hpp"

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/math/supplement_field.hpp"

namespace glyve {

// Field value traits of the equation's field types.
inline void field_hash(Sip13Hasher128& h, const Numbering& v) { v.hash(h); }
inline bool field_eq(const Numbering& a, const Numbering& b) { return a == b; }
inline Value field_into_value(const std::optional<Numbering>& v) {
    return v ? numbering_into_value(*v) : Value::none();
}
template <>
struct FieldInput<std::optional<Numbering>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str),
                                CastInfo::of_kind(ValueKind::Func)});
    }
};

inline void field_hash(Sip13Hasher128& h, const Alignment& v) {
    h.write_u8(static_cast<uint8_t>(v.kind()));
    if (v.x()) h.write_u8(static_cast<uint8_t>(*v.x()));
    if (v.y()) h.write_u8(static_cast<uint8_t>(*v.y()));
}
inline bool field_eq(const Alignment& a, const Alignment& b) { return a == b; }
inline Value field_into_value(const Alignment& v) { return alignment_into_value(v); }
template <>
struct FieldInput<Alignment> {
    static CastInfo input() { return CastInfo::of_type(kAlignmentType); }
};

inline Value field_into_value(const std::optional<Str>& v) { return v ? Value(*v) : Value::none(); }
template <>
struct FieldInput<std::optional<Str>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str)});
    }
};

// Synthesis and the supplement read the chain's supplement under this id.
template <>
struct FieldStyle<&EquationElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationSupplementField;
    static constexpr bool kFolded = false;
    static SupplementSetting default_value() { return SupplementSetting::auto_(); }
};

GLYVE_ELEMENT_IMPL(EquationElem, GLYVE_EQUATION_FIELDS)

namespace {

// The markup fields in order, then the locale.
Hash128 equation_hash(const Content& c) {
    return hash_with_locale(ElementImpl<EquationElem>::hash(c), content_fields<EquationElem>(c).locale);
}

void equation_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_(c.elem().title);
    for (const ElementField& field : c.elem().fields) {
        if (f.full()) break;
        std::optional<Value> v = field.get(c);
        if (v) s.field(field.name, [&] { debug_value(*v, f); });
    }
    if (const std::optional<Locale>& locale = content_fields<EquationElem>(c).locale) {
        s.field("locale", [&] { locale_debug(f, *locale); });
    }
    s.finish();
}

std::string_view equation_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "equation");
}

constinit const Synthesize kEquationSynthesize{&equation_synthesize};

const void* equation_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kEquationSynthesize;
    return nullptr;
}

} // namespace

constinit const Element EquationElem::kElement = element_descriptor<EquationElem>({
    .name = "equation",
    .title = "Equation",
    .docs = "A mathematical equation.",
    .definition_path = __FILE__,
    .type_name = "EquationElem",
    .local_name = &equation_local_name,
    .capability = &equation_capability,
    .hash = &equation_hash,
    .debug = &equation_debug,
});

void property_debug(DebugFormatter& f, const SupplementSetting& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] {
        if (!v.get()) {
            f.write("None");
            return;
        }
        f.tuple("Some").entry([&] {
            if (const Content* c = std::get_if<Content>(&*v.get())) {
                f.tuple("Content").entry([&] { debug_content(*c, f); }).finish();
            } else {
                f.tuple("Func").entry([&] { debug_func(std::get<Func>(*v.get()), f); }).finish();
            }
        }).finish();
    }).finish();
}

void property_hash(Sip13Hasher128& h, const SupplementSetting& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_auto()) return;
    h.write_u8(v.get() ? 1 : 0);
    if (!v.get()) return;
    h.write_u64(v.get()->index());
    if (const Content* c = std::get_if<Content>(&*v.get())) content_hash(*c, h);
    else func_hash(std::get<Func>(*v.get()), h);
}

void property_debug(DebugFormatter& f, MathSize v) {
    static constexpr std::string_view kNames[] = {"ScriptScript", "Script", "Text", "Display"};
    f.write(kNames[static_cast<int>(v)]);
}

void property_hash(Sip13Hasher128& h, MathSize v) { h.write_u8(static_cast<uint8_t>(v)); }

void property_debug(DebugFormatter& f, ScriptScale v) {
    auto t = f.tuple("");
    t.entry([&] { f.write(std::to_string(v.script)); });
    t.entry([&] { f.write(std::to_string(v.script_script)); });
    t.finish();
}

void property_hash(Sip13Hasher128& h, ScriptScale v) {
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script)));
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script_script)));
}

} // namespace glyve
