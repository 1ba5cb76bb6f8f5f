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
inline Value field_into_value(RefForm v) { return Value(std::string_view(v == RefForm::Page ? "page" : "normal")); }
template <>
struct FieldInput<RefForm> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_value(Value(std::string_view("normal")), "Produces a textual reference to a label."),
                                CastInfo::of_value(Value(std::string_view("page")), "Produces a page reference to a label.")});
    }
};

template <>
struct FieldStyle<&HeadingElem::Fields::level> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static int64_t default_value() { return 0; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::depth> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static int64_t default_value() { return 1; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::offset> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 2;
    static constexpr bool kFolded = false;
    static int64_t default_value() { return 0; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingNumberingField;
    static constexpr bool kFolded = false;
    static std::optional<Numbering> default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingSupplementField;
    static constexpr bool kFolded = false;
    static SupplementSetting default_value() { return SupplementSetting::auto_(); }
};
template <>
struct FieldStyle<&RefElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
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

GLYVE_ELEMENT_IMPL(RefElem, GLYVE_REF_FIELDS)
GLYVE_ELEMENT_IMPL(HeadingElem, GLYVE_HEADING_FIELDS)

namespace {

// --- Heading

HintedResult<int64_t> cast_positive(Value v) {
    const std::size_t n = TRY(nonzero_usize_from_value(std::move(v)));
    return static_cast<int64_t>(n);
}

template <class T>
void push_property(Styles& out, const Element& elem, uint8_t id, std::optional<T> value) {
    if (!value) return;
    out.push_back(StyleEntry(Style(Property{&elem, id, PropertyValue::of<T>(std::move(*value)), Span::detached()})));
}

SourceResult<Styles> heading_set(Engine&, Args& args) {
    std::optional<std::optional<int64_t>> level =
        TRY(args_named_with<std::optional<int64_t>>(args, "level", [](Value v) -> HintedResult<std::optional<int64_t>> {
            if (v.is(ValueKind::Auto)) return std::optional<int64_t>();
            if (!v.is(ValueKind::Int)) {
                return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Int)}), v));
            }
            return std::optional<int64_t>(TRY(cast_positive(std::move(v))));
        }));
    std::optional<int64_t> depth = TRY(args_named_with<int64_t>(args, "depth", &cast_positive));
    std::optional<int64_t> offset = TRY(args_named_with<int64_t>(args, "offset", [](Value v) -> HintedResult<int64_t> {
        return static_cast<int64_t>(TRY(usize_from_value(std::move(v))));
    }));
    std::optional<std::optional<Numbering>> numbering = TRY(named_opt_numbering_arg(args));
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    Styles out;
    if (level && *level) push_property<int64_t>(out, HeadingElem::kElement, 0, **level);
    push_property(out, HeadingElem::kElement, 1, depth);
    push_property(out, HeadingElem::kElement, 2, offset);
    push_property(out, HeadingElem::kElement, kHeadingNumberingField, std::move(numbering));
    push_property(out, HeadingElem::kElement, kHeadingSupplementField, std::move(supplement));
    return out;
}

std::string_view heading_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "heading");
}

int64_t heading_own_level(const HeadingElem::Fields& f) {
    if (f.level) return *f.level;
    return f.offset.value_or(0) + f.depth.value_or(1);
}

SourceResult<std::monostate> heading_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    const std::optional<SupplementSetting>& own = content_fields<HeadingElem>(elem).supplement;
    const SupplementSetting setting =
        own ? *own : style_get<SupplementSetting>(styles, HeadingElem::kElement, kHeadingSupplementField,
                                                  SupplementSetting::auto_());
    Content resolved = content_empty_static();
    if (setting.is_auto()) {
        const Locale locale = style_get_lang_region(styles);
        resolved = text_content_new(Str(local_name_lookup(locale.lang, locale.region, "heading")));
    } else if (setting.get()) {
        resolved = TRY(supplement_resolve(*setting.get(), engine, styles, elem));
    }
    const int64_t level = heading_level_of(elem, styles);
    HeadingElem::Fields& f = content_fields_mut<HeadingElem>(elem);
    f.level = level;
    f.supplement = SupplementSetting::custom(std::optional<Supplement>(Supplement(std::move(resolved))));
    return std::monostate{};
}

std::optional<CounterUpdate> heading_update(const Content& elem) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(elem);
    if (!f.numbering || !*f.numbering) return std::nullopt;
    return CounterUpdate{static_cast<std::size_t>(std::max<int64_t>(heading_own_level(f), 1))};
}

Content heading_supplement(const Content& elem) {
    return supplement_setting_content(content_fields<HeadingElem>(elem).supplement);
}

CounterKey heading_counter(const Content&) { return CounterKey{Selector::elem(HeadingElem::kElement)}; }

std::optional<Numbering> heading_numbering(const Content& elem) {
    const std::optional<std::optional<Numbering>>& n = content_fields<HeadingElem>(elem).numbering;
    return n ? *n : std::nullopt;
}

constinit const Synthesize kHeadingSynthesize{&heading_synthesize};
constinit const Counting kHeadingCounting{&heading_update};
constinit const Referenceable kHeadingReferenceable{&heading_supplement, &heading_counter, &heading_numbering};

const void* heading_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Synthesize>()) return &kHeadingSynthesize;
    if (id == capability_id<Counting>()) return &kHeadingCounting;
    if (id == capability_id<Referenceable>()) return &kHeadingReferenceable;
    return nullptr;
}

// --- Reference

HintedResult<RefForm> cast_ref_form(Value v) {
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
    RefElem::Fields f{target, std::move(supplement), form, std::nullopt, std::nullopt};
    return content_new<RefElem>(std::move(f), span);
}

SourceResult<Styles> ref_set(Engine&, Args& args) {
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    std::optional<RefForm> form = TRY(args_named_with<RefForm>(args, "form", &cast_ref_form));
    Styles out;
    push_property(out, RefElem::kElement, kRefSupplementField, std::move(supplement));
    push_property(out, RefElem::kElement, kRefFormField, form);
    return out;
}

const void* ref_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

int64_t heading_level_of(const Content& heading, const StyleChain& styles) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(heading);
    if (f.level) return *f.level;
    if (const int64_t* level = style_chain_read<int64_t>(styles, HeadingElem::kElement, 0)) return *level;
    const int64_t offset = f.offset ? *f.offset : style_get<int64_t>(styles, HeadingElem::kElement, 2, 0);
    const int64_t depth = f.depth ? *f.depth : style_get<int64_t>(styles, HeadingElem::kElement, 1, 1);
    return offset + depth;
}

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
GLYVE_MODEL_ELEM(HeadingElem, "heading", "Heading", "A section heading.", .set = &heading_set,
                 .local_name = &heading_local_name, .capability = &heading_capability)

#undef GLYVE_MODEL_ELEM

} // namespace glyve
