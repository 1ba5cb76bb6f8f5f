/*
 * Defines four math elements, attach, scripts, limits and primes, as tables of fields and
 * functions that their descriptors at the end tie together. A construct function turns call
 * arguments into an element's fields, and for attach and limits a set function turns the named
 * arguments into style entries. Both sides meet in the field ids: the id in a style entry has to
 * equal the one in the FieldStyle specialization of that field. The specializations come before
 * the descriptors, since C++ wants them declared before a use that would instantiate the template.
 */
#include "glyve-library/src/math/attach.hpp"

#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/container.hpp"

namespace glyve {

// The template is keyed by a pointer to member, so each attachment gets a specialization of its
// own. An attachment without a value defaults to no content.
#define GLYVE_ATTACH_FIELD_STYLE(member, id)                                                       \
    template <>                                                                                    \
    struct FieldStyle<&AttachElem::Fields::member> {                                               \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = false;                                                     \
        static std::optional<Content> default_value() { return std::nullopt; }                     \
    };
// These ids must match kAttachSlots, whose ids attach_set writes into the styles; with a mismatch
// a style for one corner would be filed under another.
GLYVE_ATTACH_FIELD_STYLE(t, 1)
GLYVE_ATTACH_FIELD_STYLE(b, 2)
GLYVE_ATTACH_FIELD_STYLE(tl, 3)
GLYVE_ATTACH_FIELD_STYLE(bl, 4)
GLYVE_ATTACH_FIELD_STYLE(tr, 5)
GLYVE_ATTACH_FIELD_STYLE(br, 6)
#undef GLYVE_ATTACH_FIELD_STYLE

template <>
struct FieldStyle<&LimitsElem::Fields::inline_> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    // A plain bool, unlike the field itself, which is optional and may be unset.
    static bool default_value() { return true; }
};

GLYVE_ELEMENT_IMPL(AttachElem, GLYVE_ATTACH_FIELDS)
GLYVE_ELEMENT_IMPL(ScriptsElem, GLYVE_SCRIPTS_FIELDS)

namespace {

// The count's field operations: always present, read back as an integer.
struct PrimesCountOps {
    // The other operations read the count through here. It takes no part in styles: the chain is
    // ignored, get_from_styles has nothing to offer and materialize has nothing to fill in.
    static std::size_t of(const Content& c) { return content_fields<PrimesElem>(c).count; }
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
    static bool has(const Content&) { return true; }
    static std::optional<Value> get(const Content& c) { return Value::integer(static_cast<int64_t>(of(c))); }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain&) { return get(c); }
    static std::optional<Value> get_from_styles(const StyleChain&) { return std::nullopt; }
    static void materialize(Content&, const StyleChain&) {}
    static bool eq(const Content& a, const Content& b) { return of(a) == of(b); }
};

// constexpr, so that the table below can be built at compile time. The required mark is set on the
// finished entry instead of being passed as a flag.
constexpr ElementField primes_count_entry() {
    ElementField f = detail::field_entry_with<PrimesCountOps>("count", "The number of grouped primes.",
                                                              "PrimesElem::count", kFieldPositional, __FILE__);
    f.required = true;
    return f;
}

} // namespace

template <>
struct ElementImpl<PrimesElem> {
    static constexpr ElementField kTable[] = {primes_count_entry()};
    static constexpr std::span<const ElementField> fields() { return kTable; }
    // The id is the position in kTable. An unknown name gives nullopt.
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "count") return 0;
        return std::nullopt;
    }
    // Hashes the same number that PrimesCountOps::eq compares, so equal counts give equal hashes.
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        h.write_u64(static_cast<uint64_t>(content_fields<PrimesElem>(c).count));
        return h.finish128();
    }
};

template <>
struct ElementImpl<LimitsElem> {
    // The order fixes the ids: body is 0 and inline is 1, as in field_id, in the FieldStyle above
    // and in limits_set. Moving an entry means changing them together.
    static constexpr ElementField kTable[] = {
        detail::field_entry<LimitsElem, Content, &LimitsElem::Fields::body>(
            "body", "The base to attach the limits to.", "LimitsElem::body", kFieldPositional | kFieldRequired,
            __FILE__),
        detail::field_entry<LimitsElem, std::optional<bool>, &LimitsElem::Fields::inline_>(
            "inline", "Whether to also force limits in inline equations.", "LimitsElem::inline", kFieldSettable,
            __FILE__)};
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "body") return 0;
        if (name == "inline") return 1;
        return std::nullopt;
    }
    // inline_ goes in as stored, possibly unset; neither styles nor the default of true are
    // consulted.
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        const LimitsElem::Fields& f = content_fields<LimitsElem>(c);
        field_hash(h, f.body);
        field_hash(h, f.inline_);
        return h.finish128();
    }
};

namespace {

// The attachments in reading order, with their field ids.
struct AttachSlot {
    // The member pointer lets one loop fill or read any of the six fields, so attach_construct and
    // attach_set share a single list.
    std::string_view name;
    OptionContentField AttachElem::Fields::*member;
    uint8_t id;
};
constexpr AttachSlot kAttachSlots[] = {
    {"t", &AttachElem::Fields::t, 1},   {"b", &AttachElem::Fields::b, 2},   {"tl", &AttachElem::Fields::tl, 3},
    {"bl", &AttachElem::Fields::bl, 4}, {"tr", &AttachElem::Fields::tr, 5}, {"br", &AttachElem::Fields::br, 6},
};

SourceResult<OptionContentField> attach_named(Args& args, std::string_view name) {
    return args_named_with<std::optional<Content>>(args, name, cast_option_content);
}

// The base is taken first, then the attachments in table order. TRY returns at the first error, so
// with bad values for both t and br the one for t is reported.
SourceResult<Content> attach_construct(Engine&, Args& args) {
    AttachElem::Fields f{TRY(args_expect_content(args, "base")), {}, {}, {}, {}, {}, {}};
    for (const AttachSlot& slot : kAttachSlots) f.*slot.member = TRY(attach_named(args, slot.name));
    return content_new<AttachElem>(std::move(f));
}

// Names that were not given add no entry, so they leave outer styles as they are. attach(t: x) as
// a set rule yields one entry with id 1.
SourceResult<Styles> attach_set(Engine&, Args& args) {
    Styles styles;
    for (const AttachSlot& slot : kAttachSlots) {
        OptionContentField given = TRY(attach_named(args, slot.name));
        if (given) {
            styles.push_back(
                StyleEntry(Property{&AttachElem::kElement, slot.id, PropertyValue::of(std::move(*given)), args.span}));
        }
    }
    return styles;
}

SourceResult<Content> scripts_construct(Engine&, Args& args) {
    return content_new<ScriptsElem>({TRY(args_expect_content(args, "body"))});
}

// An absent inline is stored as nullopt and not as true, which keeps "not given" apart from a
// value given explicitly.
SourceResult<Content> limits_construct(Engine&, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    const std::optional<bool> inline_ = TRY(args_named_bool(args, "inline"));
    return content_new<LimitsElem>({std::move(body), inline_});
}

// The literal 1 is the id of inline. The body is not read here, as it cannot be set by a style.
SourceResult<Styles> limits_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<bool> inline_ = TRY(args_named_bool(args, "inline"));
    if (inline_) styles.push_back(StyleEntry(Property{&LimitsElem::kElement, 1, PropertyValue::of(*inline_), args.span}));
    return styles;
}

// The conversion to Usize decides which numbers are accepted; no further bound is applied to the
// count here.
SourceResult<Content> primes_construct(Engine&, Args& args) {
    const Usize count = TRY(args_expect<Usize>(args, "count"));
    return content_new<PrimesElem>({count.value});
}

GLYVE_MATH_ELEM_DEBUG(attach_debug, AttachElem, GLYVE_ATTACH_FIELDS)
GLYVE_MATH_ELEM_DEBUG(scripts_debug, ScriptsElem, GLYVE_SCRIPTS_FIELDS)
void primes_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_("PrimesElem");
    math_debug_field(s, f, "count", content_fields<PrimesElem>(c).count);
    s.finish();
}

// Prints the fields as stored, under the public name "inline"; the member has an underscore
// because inline is a C++ keyword.
void limits_debug(const Content& c, DebugFormatter& f) {
    const LimitsElem::Fields& x = content_fields<LimitsElem>(c);
    auto s = f.struct_("LimitsElem");
    math_debug_field(s, f, "body", x.body);
    math_debug_field(s, f, "inline", x.inline_);
    s.finish();
}

} // namespace

// One capability function serves all four descriptors below, so a change to it affects each of
// these elements.
GLYVE_MATH_ONLY_CAPABILITY(attach_capability)

constinit const Element AttachElem::kElement = element_descriptor<AttachElem>({
    .name = "attach",
    .title = "Attach",
    .docs = "A base with optional attachments.",
    .definition_path = __FILE__,
    .type_name = "AttachElem",
    .construct = &attach_construct,
    .set = &attach_set,
    .capability = &attach_capability,
    .debug = &attach_debug,
});

// No set function is named here, nor for primes: the construct functions of these two read a
// single required argument and no named ones.
constinit const Element ScriptsElem::kElement = element_descriptor<ScriptsElem>({
    .name = "scripts",
    .title = "Scripts",
    .docs = "Forces a base to display attachments as scripts.",
    .definition_path = __FILE__,
    .type_name = "ScriptsElem",
    .construct = &scripts_construct,
    .capability = &attach_capability,
    .debug = &scripts_debug,
});

constinit const Element LimitsElem::kElement = element_descriptor<LimitsElem>({
    .name = "limits",
    .title = "Limits",
    .docs = "Forces a base to display attachments as limits.",
    .definition_path = __FILE__,
    .type_name = "LimitsElem",
    .construct = &limits_construct,
    .set = &limits_set,
    .capability = &attach_capability,
    .debug = &limits_debug,
});

constinit const Element PrimesElem::kElement = element_descriptor<PrimesElem>({
    .name = "primes",
    .title = "Primes",
    .docs = "Grouped primes.",
    .definition_path = __FILE__,
    .type_name = "PrimesElem",
    .construct = &primes_construct,
    .capability = &attach_capability,
    .debug = &primes_debug,
});

} // namespace glyve
