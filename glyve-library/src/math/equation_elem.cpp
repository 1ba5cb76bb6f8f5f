/*
 * Defines the equation element: reading its arguments, its style defaults, its hash and Debug
 * text, and the typed reads of its properties from a style chain. A call goes through
 * `equation_construct` into `pack_equation_elem`, and a set rule through `equation_set` into style
 * entries; both use the same argument readers. Size, variant, cramped and similar properties are
 * not arguments of either and are read from the chain alone. Capabilities that depend on higher
 * layers arrive at run time: `equation_capabilities_install` stores a table pointer that
 * `equation_capability` consults, so until then the element answers just two of them.
 */
#include "glyve-library/src/math/equation_elem.hpp"

#include <atomic>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/math/supplement_field.hpp"
#include "glyve-library/src/model/alt_field.hpp"
#include "glyve-library/src/model/numbering_field.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

// Field value traits of the equation's own field types.
inline void field_hash(Sip13Hasher128& h, const NumberAlign& v) { property_hash(h, v); }
inline bool field_eq(const NumberAlign& a, const NumberAlign& b) { return a == b; }
inline Value field_into_value(const NumberAlign& v) { return number_align_into_value(v); }
template <>
struct FieldInput<NumberAlign> {
    // The wider alignment description is used here, the same one `number_align_from_value` puts
    // into its own errors.
    static CastInfo input() { return Cast<Alignment>::info(); }
};

namespace {

// Used when neither the element nor a set rule gives an alignment: the end of the line, vertically
// at the horizon.
constexpr NumberAlign kEquationNumberAlignDefault{std::pair(OuterHAlignment::End, VAlignment::Horizon)};

// Allocated once and never freed, so the returned reference stays valid even while other statics
// are being destroyed. The same pattern serves the alt and supplement defaults.
const std::optional<Numbering>& equation_numbering_default() {
    static const std::optional<Numbering>* const none = new std::optional<Numbering>();
    return *none;
}

const std::optional<Str>& equation_alt_default() {
    static const std::optional<Str>* const none = new std::optional<Str>();
    return *none;
}

} // namespace

const SupplementSetting& equation_supplement_default() {
    static const SupplementSetting* const automatic = new SupplementSetting(SupplementSetting::auto_());
    return *automatic;
}

// These specialisations link a member to its property id and default. `kFolded` is false for all
// five, so an inner value replaces an outer one and is not merged with it.
template <>
struct FieldStyle<&EquationElem::Fields::block> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationBlockField;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&EquationElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationNumberingField;
    static constexpr bool kFolded = false;
    // Takes the default from the same function as `equation_numbering_in`, so the generic field
    // read and the typed read cannot drift apart. Supplement and alt do likewise.
    static std::optional<Numbering> default_value() { return equation_numbering_default(); }
};
template <>
struct FieldStyle<&EquationElem::Fields::number_align> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationNumberAlignField;
    static constexpr bool kFolded = false;
    static NumberAlign default_value() { return kEquationNumberAlignDefault; }
};
template <>
struct FieldStyle<&EquationElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationSupplementField;
    static constexpr bool kFolded = false;
    static SupplementSetting default_value() { return equation_supplement_default(); }
};
template <>
struct FieldStyle<&EquationElem::Fields::alt> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kEquationAltField;
    static constexpr bool kFolded = false;
    static std::optional<Str> default_value() { return equation_alt_default(); }
};

GLYVE_ELEMENT_IMPL(EquationElem, GLYVE_EQUATION_FIELDS)

namespace {

// The markup fields in order, then the locale.
Hash128 equation_hash(const Content& c) {
    // The generated hash is combined with the locale, so two equations with equal markup fields
    // but different locales do not count as the same by hash.
    return hash_with_locale(ElementImpl<EquationElem>::hash(c), content_fields<EquationElem>(c).locale);
}

// Every stored field with its set state: "None", or "Some" around the
// value; the body is always there.
void equation_debug(const Content& c, DebugFormatter& f) {
    // The names are matched to the element's field table by position: `fields[2]` is printed as
    // `number_align`. Reordering the first five entries of the field list without this array would
    // put values under the wrong names.
    static constexpr std::string_view kNames[] = {"block", "numbering", "number_align", "supplement", "alt"};
    auto s = f.struct_("EquationElem");
    const std::span<const ElementField> fields = c.elem().fields;
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        // The generic getter returns an empty optional for an unset field, which is how an unset
        // field is told apart from an explicit none: the first prints "None", the second a none
        // value inside "Some".
        const std::optional<Value> v = fields[i].get(c);
        s.field(kNames[i], [&] {
            if (!v) f.write("None");
            else f.tuple("Some").entry([&] { debug_value(*v, f); }).finish();
        });
    }
    s.field("body", [&] { debug_content(content_fields<EquationElem>(c).body, f); });
    const std::optional<Locale>& locale = content_fields<EquationElem>(c).locale;
    s.field("locale", [&] {
        if (!locale) f.write("None");
        else f.tuple("Some").entry([&] { locale_debug(f, *locale); }).finish();
    });
    s.finish();
}

// `alt`: none or a string (a symbol gives its text).
SourceResult<std::optional<std::optional<Str>>> equation_alt_arg(Args& args) {
    // Three outcomes need two optionals: absent gives an empty outer one, `alt: none` a filled
    // outer with an empty inner, and `alt: "x"` both filled.
    const OptionStrArg alt = TRY(args_named_option_str(args, "alt"));
    if (alt.given == ArgGiven::Absent) return std::optional<std::optional<Str>>();
    if (alt.given == ArgGiven::None) return std::optional<std::optional<Str>>(std::optional<Str>());
    return std::optional<std::optional<Str>>(std::optional<Str>(alt.text));
}

// The named arguments are read before the body, so a bad `block` is reported ahead of a failure to
// get the body.
SourceResult<Content> equation_construct(Engine&, Args& args) {
    const std::optional<bool> block = TRY(args_named_bool(args, "block"));
    std::optional<std::optional<Numbering>> numbering = TRY(named_opt_numbering_arg(args));
    const std::optional<NumberAlign> number_align = TRY(named_number_align_arg(args));
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    std::optional<std::optional<Str>> alt = TRY(equation_alt_arg(args));
    Content body = TRY(args_expect_content(args, "body"));
    // Arguments that were not given stay empty, which leaves them to the style chain. No locale is
    // passed, so that field starts out at its default.
    return pack_equation_elem({.block = block,
                               .numbering = std::move(numbering),
                               .number_align = number_align,
                               .supplement = std::move(supplement),
                               .alt = std::move(alt),
                               .body = std::move(body)});
}

// The type stored has to be the one the matching `style_get` asks for. A numbering, for instance,
// goes in as `std::optional<Numbering>`, not as a bare `Numbering`. The entries carry a detached
// span.
template <class T>
void equation_push(Styles& styles, uint8_t id, T value) {
    styles.push_back(StyleEntry(Style(Property{&EquationElem::kElement, id, PropertyValue::of<T>(std::move(value)), Span::detached()})));
}

SourceResult<Styles> equation_set(Engine&, Args& args) {
    const std::optional<bool> block = TRY(args_named_bool(args, "block"));
    std::optional<std::optional<Numbering>> numbering = TRY(named_opt_numbering_arg(args));
    const std::optional<NumberAlign> number_align = TRY(named_number_align_arg(args));
    std::optional<SupplementSetting> supplement = TRY(named_supplement_arg(args));
    std::optional<std::optional<Str>> alt = TRY(equation_alt_arg(args));
    Styles out;
    if (block) equation_push(out, kEquationBlockField, *block);
    // The dereference removes the outer "was it given" layer. With `numbering: none` an empty
    // numbering is pushed and hides an outer rule's; with no argument nothing is pushed and the
    // outer rule stays in force.
    if (numbering) equation_push(out, kEquationNumberingField, std::move(*numbering));
    if (number_align) equation_push(out, kEquationNumberAlignField, *number_align);
    if (supplement) styles_set_equation_supplement(out, std::move(*supplement));
    if (alt) styles_set_equation_alt(out, std::move(*alt));
    return out;
}

// The word is looked up by language and region under the key "equation".
std::string_view equation_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "equation");
}

// Constant initialisation puts the null in place before any dynamic initialiser runs, so an early
// query or installation finds a valid state.
constinit std::atomic<const EquationCapabilities*> installed_capabilities{nullptr};

// Locatable and tagged always; the rest once the math target's table is in.
const void* equation_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    // The acquire load pairs with the exchange in `equation_capabilities_install`: a thread that
    // sees the pointer also sees the contents of the table behind it.
    const EquationCapabilities* table = installed_capabilities.load(std::memory_order_acquire);
    // Before installation the answer is the same null as for an unknown capability, so an equation
    // queried too early looks as if it had no show-set, counter or synthesis.
    if (!table) return nullptr;
    if (id == capability_id<ShowSet>()) return table->show_set;
    if (id == capability_id<Counting>()) return table->counting;
    if (id == capability_id<Synthesize>()) return table->synthesize;
    if (id == capability_id<Referenceable>()) return table->refable;
    if (id == capability_id<Outlinable>()) return table->outlinable;
    return nullptr;
}

} // namespace

constinit const Element EquationElem::kElement = element_descriptor<EquationElem>({
    .name = "equation",
    .title = "Equation",
    .docs = "A mathematical equation.",
    .definition_path = __FILE__,
    .type_name = "EquationElem",
    .construct = &equation_construct,
    .set = &equation_set,
    .local_name = &equation_local_name,
    .capability = &equation_capability,
    .hash = &equation_hash,
    .debug = &equation_debug,
});

// Accepts a full alignment and narrows it. The vertical part passes unchanged, while the
// horizontal part must also be an `OuterHAlignment`; if it is not, that narrower cast's error is
// returned. The value is left unmoved so that the error can still describe it.
HintedResult<NumberAlign> number_align_from_value(Value value) {
    const std::optional<Alignment> a = alignment_of(value);
    if (!a) return err(cast_info_error(Cast<Alignment>::info(), value));
    const auto outer = [](HAlignment x) { return Cast<OuterHAlignment>::from_value(alignment_into_value(Alignment::h(x))); };
    switch (a->kind()) {
    case Alignment::Kind::H: return NumberAlign(TRY(outer(*a->x())));
    case Alignment::Kind::V: return NumberAlign(*a->y());
    case Alignment::Kind::Both: return NumberAlign(std::pair(TRY(outer(*a->x())), *a->y()));
    }
    // Reached only if the kind is none of the three cases, which all return.
    return err(cast_info_error(Cast<Alignment>::info(), value));
}

SourceResult<std::optional<NumberAlign>> named_number_align_arg(Args& args) {
    return args_named_with<NumberAlign>(args, "number-align", &number_align_from_value);
}

// The way back from `number_align_from_value`: the outer horizontal is widened to a plain one. The
// default pair comes out as the alignment end + horizon.
Value number_align_into_value(const NumberAlign& v) {
    if (const auto* x = std::get_if<OuterHAlignment>(&v)) return alignment_into_value(Alignment::h(halignment_of(*x)));
    if (const auto* y = std::get_if<VAlignment>(&v)) return alignment_into_value(Alignment::v(*y));
    const auto& both = std::get<std::pair<OuterHAlignment, VAlignment>>(v);
    return alignment_into_value(Alignment::both(halignment_of(both.first), both.second));
}

void property_debug(DebugFormatter& f, const NumberAlign& v) {
    if (const auto* x = std::get_if<OuterHAlignment>(&v)) {
        f.tuple("H").entry([&] { f.write(halignment_debug_name(halignment_of(*x))); }).finish();
    } else if (const auto* y = std::get_if<VAlignment>(&v)) {
        f.tuple("V").entry([&] { f.write(valignment_debug_name(*y)); }).finish();
    } else {
        const auto& both = std::get<std::pair<OuterHAlignment, VAlignment>>(v);
        f.tuple("Both")
            .entry([&] { f.write(halignment_debug_name(halignment_of(both.first))); })
            .entry([&] { f.write(valignment_debug_name(both.second)); })
            .finish();
    }
}

void property_hash(Sip13Hasher128& h, const NumberAlign& v) {
    // The index goes in first because the horizontal and vertical enums share small byte values:
    // an `H` with byte 1 and a `V` with byte 1 would otherwise feed the hasher the same data.
    h.write_u64(v.index());
    if (const auto* x = std::get_if<OuterHAlignment>(&v)) h.write_u8(static_cast<uint8_t>(*x));
    else if (const auto* y = std::get_if<VAlignment>(&v)) h.write_u8(static_cast<uint8_t>(*y));
    else {
        const auto& both = std::get<std::pair<OuterHAlignment, VAlignment>>(v);
        h.write_u8(static_cast<uint8_t>(both.first));
        h.write_u8(static_cast<uint8_t>(both.second));
    }
}

// Answers from the chain alone; for a given equation, `equation_supplement_get` lets its own field
// win first.
SupplementSetting equation_supplement_in(const StyleChain& styles) {
    return style_get<SupplementSetting>(styles, EquationElem::kElement, kEquationSupplementField,
                                        equation_supplement_default());
}

SupplementSetting equation_supplement_get(const Content& equation, const StyleChain& styles) {
    const std::optional<SupplementSetting>& own = content_fields<EquationElem>(equation).supplement;
    // An own auto is returned as it is and does not fall through to the chain.
    return own ? *own : equation_supplement_in(styles);
}

std::optional<Numbering> equation_numbering_in(const StyleChain& styles) {
    return style_get<std::optional<Numbering>>(styles, EquationElem::kElement, kEquationNumberingField,
                                               equation_numbering_default());
}

std::optional<Str> equation_alt_in(const StyleChain& styles) {
    return style_get<std::optional<Str>>(styles, EquationElem::kElement, kEquationAltField, equation_alt_default());
}

// `equation_set` pushes through this function too, so set rules and direct callers produce the
// same kind of entry.
void styles_set_equation_supplement(Styles& styles, SupplementSetting supplement) {
    equation_push(styles, kEquationSupplementField, std::move(supplement));
}

void styles_set_equation_alt(Styles& styles, std::optional<Str> alt) {
    equation_push(styles, kEquationAltField, std::move(alt));
}

Content pack_equation_elem(EquationElem::Fields fields) { return content_new<EquationElem>(std::move(fields)); }

// Only the pointer is kept, so the table must live as long as equations are in use. The first call
// wins; on a later one the failed exchange writes the installed pointer into `expected`, so
// repeating the same table passes and a different one trips the assertion.
void equation_capabilities_install(const EquationCapabilities& table) {
    const EquationCapabilities* expected = nullptr;
    if (!installed_capabilities.compare_exchange_strong(expected, &table, std::memory_order_acq_rel)) {
        GLV_ASSERT(expected == &table, "the equation's capabilities are installed from one table");
    }
}

// Without an entry in the chain the size is Text. The show-set styles push Display for block
// equations and Text for inline ones.
MathSize equation_size_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationSizeField, MathSize::Text);
}

std::optional<MathVariant> equation_variant_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationVariantField, std::optional<MathVariant>());
}

bool equation_cramped_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationCrampedField, false);
}

bool equation_bold_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationBoldField, false);
}

// Auto is a third answer beside true and false: the chain holds no decision on italics, and the
// caller has to make it.
Smart<bool> equation_italic_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationItalicField, Smart<bool>::auto_());
}

ScriptScale equation_script_scale_in(const StyleChain& styles) {
    return style_get(styles, EquationElem::kElement, kEquationScriptScaleField, ScriptScale{});
}

void property_debug(DebugFormatter& f, std::optional<MathVariant> v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { f.write(math_variant_name(*v)); }).finish();
}

void property_hash(Sip13Hasher128& h, std::optional<MathVariant> v) {
    // The presence byte comes first, so none (a single 0) stays distinct from a variant whose own
    // byte is 0 (1, then 0).
    h.write_u8(v ? 1 : 0);
    if (v) h.write_u8(static_cast<uint8_t>(*v));
}

void property_debug(DebugFormatter& f, MathSize v) {
    // Indexed by the enum's integer value, so the order must match the declaration of `MathSize`,
    // from ScriptScript at 0 to Display at 3.
    static constexpr std::string_view kNames[] = {"ScriptScript", "Script", "Text", "Display"};
    f.write(kNames[static_cast<int>(v)]);
}

void property_hash(Sip13Hasher128& h, MathSize v) { h.write_u8(static_cast<uint8_t>(v)); }

void property_debug(DebugFormatter& f, ScriptScale v) {
    // The empty name leaves just the two numbers in the tuple, script first.
    auto t = f.tuple("");
    t.entry([&] { f.write(std::to_string(v.script)); });
    t.entry([&] { f.write(std::to_string(v.script_script)); });
    t.finish();
}

void property_hash(Sip13Hasher128& h, ScriptScale v) {
    // Widening through `int64_t` extends the sign, so -1 is hashed as 64 one bits whatever the
    // width of the member.
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script)));
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script_script)));
}

} // namespace glyve
