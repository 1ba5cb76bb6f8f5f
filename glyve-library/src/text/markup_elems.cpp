/*
 * Defines the descriptors of the space, line break and smart quote elements, with the functions
 * behind them. A constructor turns call arguments into content, while a set function turns the
 * same arguments into style entries; both leave an omitted field unset. The field tables, the
 * field ids and the style properties have to agree on their numbering. Plain text and other
 * optional abilities are reached through capability lookups that answer with a pointer or null.
 */
#include "glyve-library/src/text/markup_elems.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/text/settable_field.hpp"

namespace glyve {

// ------------------------------------------------------------------ space

GLYVE_ELEMENT_IMPL(SpaceElem, GLYVE_SPACE_FIELDS)

namespace {

void space_plain_text(const Content&, Str& out) { out.append(" "); }
constexpr PlainTextSource kSpacePlainText{&space_plain_text};

// The caller has to read the result according to the id it asked for. Label transparency has no
// functions of its own, so a shared marker that is merely non-null answers for it; plain text gets
// a real table.
const void* space_capability(CapabilityId id) {
    if (id == capability_id<LabelTransparent>()) return &kCapabilityMarker;
    if (id == capability_id<PlainTextSource>()) return &kSpacePlainText;
    return nullptr;
}

// A space shows as what markup writes for it, in brackets.
Str space_repr(const Content&) { return Str("[ ]"); }

// Arguments are left to the caller, which reports them as unexpected.
SourceResult<Content> space_construct(Engine&, Args&) { return content_new<SpaceElem>({}); }

} // namespace

// There is no set function here, as a space has no fields to style.
constinit const Element SpaceElem::kElement = element_descriptor<SpaceElem>({
    .name = "space",
    .title = "Space",
    .docs = "A text space.",
    .definition_path = __FILE__,
    .type_name = "SpaceElem",
    .construct = &space_construct,
    .capability = &space_capability,
    .repr = &space_repr,
});

const Content& shared_space() {
    static const Content kSpace = content_new<SpaceElem>({});
    return kSpace;
}

// ------------------------------------------------------------------ line break

namespace {
using JustifyOps = detail::SettableBoolOps<LinebreakElem, &LinebreakElem::Fields::justify, 0, &detail::false_default>;
} // namespace

// This specialisation has to be declared before the first use that would instantiate
// `ElementImpl<LinebreakElem>`, so it stands ahead of the descriptor.
template <>
struct ElementImpl<LinebreakElem> {
    // The position in the table is the field id. `justify` is 0 here, in `JustifyOps`, in
    // `field_id` and in the property that `linebreak_set` pushes, and the four must change
    // together.
    static constexpr ElementField kTable[] = {JustifyOps::entry(
        "justify", "Whether to justify the line before the break.", "LinebreakElem::justify", __FILE__)};
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "justify") return 0;
        return std::nullopt;
    }
    // Takes the optional itself and not a resolved value, so the hash depends on the content alone
    // and not on styles. A new field would have to be added here as well.
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        field_hash(h, content_fields<LinebreakElem>(c).justify);
        return h.finish128();
    }
};

namespace {

// Without the argument `justify` stays unset, which differs from an explicit false: the unset
// field is left to the style chain.
SourceResult<Content> linebreak_construct(Engine&, Args& args) {
    LinebreakElem::Fields f;
    f.justify = TRY(args_named_bool(args, "justify"));
    return content_new<LinebreakElem>(std::move(f));
}

SourceResult<Styles> linebreak_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<bool> justify = TRY(args_named_bool(args, "justify"));
    // Tests whether the argument was given, not its value, so `justify: false` still pushes an
    // entry and can override an outer true. With no argument the returned styles are empty.
    if (justify) styles.push_back(StyleEntry(Property{&LinebreakElem::kElement, 0, PropertyValue::of(*justify), args.span}));
    return styles;
}

void linebreak_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_("LinebreakElem");
    detail::debug_bool_field(s, f, "justify", content_fields<LinebreakElem>(c).justify);
    s.finish();
}

} // namespace

constinit const Element LinebreakElem::kElement = element_descriptor<LinebreakElem>({
    .name = "linebreak",
    .title = "Line Break",
    .docs = "Inserts a line break.",
    .definition_path = __FILE__,
    .type_name = "LinebreakElem",
    .construct = &linebreak_construct,
    .set = &linebreak_set,
    .debug = &linebreak_debug,
});

// ------------------------------------------------------------------ smart quote

inline bool field_eq(const SmartQuotes& a, const SmartQuotes& b) { return a == b; }
// Gives `SmartQuotes` a field hash, done by `property_hash`, ahead of the field operations and the
// element hash that deal with this type.
inline void field_hash(Sip13Hasher128& h, const SmartQuotes& v) { property_hash(h, v); }

namespace {

SmartQuotes auto_quotes() { return SmartQuotes::auto_(); }
Value quotes_into(const SmartQuotes& q) { return smart_quotes_into_value(q); }
// Describes the accepted kinds of value. The conversion is done separately by `quotes_from_value`,
// so the two have to be kept in step.
CastInfo quotes_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Dict), CastInfo::of_kind(ValueKind::Array),
                            CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Auto)});
}

using QuoteFields = SmartQuoteElem::Fields;
using DoubleOps = detail::SettableBoolOps<SmartQuoteElem, &QuoteFields::double_, kSmartQuoteDoubleField,
                                          &detail::true_default>;
using EnabledOps = detail::SettableBoolOps<SmartQuoteElem, &QuoteFields::enabled, kSmartQuoteEnabledField,
                                           &detail::true_default>;
using AlternativeOps = detail::SettableBoolOps<SmartQuoteElem, &QuoteFields::alternative,
                                               kSmartQuoteAlternativeField, &detail::false_default>;
using QuotesOps = detail::SettableFieldOps<SmartQuoteElem, SmartQuotes, &QuoteFields::quotes, kSmartQuoteQuotesField,
                                           &auto_quotes, &quotes_into, &quotes_input>;

} // namespace

template <>
struct ElementImpl<SmartQuoteElem> {
    // Rows follow the field constants of the header: double 0, enabled 1, alternative 2, quotes 3.
    // `field_id` returns the row index, so swapping two rows would make a name resolve to the
    // other field's id.
    static constexpr ElementField kTable[] = {
        DoubleOps::entry("double", "Whether this should be a double quote.", "SmartQuoteElem::double", __FILE__),
        EnabledOps::entry("enabled", "Whether smart quotes are enabled.", "SmartQuoteElem::enabled", __FILE__),
        AlternativeOps::entry("alternative", "Whether to use alternative quotes.", "SmartQuoteElem::alternative",
                              __FILE__),
        QuotesOps::entry("quotes", "The quotes to use.", "SmartQuoteElem::quotes", __FILE__),
    };
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        // Looking up "alternative" stops at the third row and gives 2; an unknown name runs
        // through the table and gives nullopt.
        for (uint8_t i = 0; i < std::size(kTable); ++i) {
            if (kTable[i].name == name) return i;
        }
        return std::nullopt;
    }
    // The fields go into one hasher in a fixed order, so the three booleans count by position. A
    // field left out here would let contents that differ only in it hash alike.
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        const QuoteFields& f = content_fields<SmartQuoteElem>(c);
        field_hash(h, f.double_);
        field_hash(h, f.enabled);
        field_hash(h, f.alternative);
        field_hash(h, f.quotes);
        return h.finish128();
    }
};

namespace {

// A quote cast at the argument's value, like the named takers.
SourceResult<std::optional<SmartQuotes>> args_named_quotes(Args& args) {
    std::optional<SmartQuotes> out;
    std::size_t i = 0;
    // Takes out each argument named `quotes` and leaves the rest for later takers. The index stays
    // put after a removal, because the next item moves into the gap. From [quotes: A, 1, quotes:
    // B] the loop removes A, steps over 1, removes B and returns B, with [1] left.
    while (i < args.items.size()) {
        const Arg& item = args.items[i];
        if (!item.name || item.name->view() != "quotes") {
            ++i;
            continue;
        }
        // `item` refers into the list and must not be used after this removal.
        Arg arg = args.items.remove(i);
        HintedResult<SmartQuotes> cast = quotes_from_value(std::move(arg.value));
        // Only the value was moved out of `arg`, so its span can still place the error. An invalid
        // earlier value fails the call even if a later one would have replaced it.
        if (!cast) return err(hinted_error_at(arg.value_span, std::move(cast).error()));
        out = std::move(cast).value();
    }
    return out;
}

// Shared by the constructor and the set function, so both accept the same names. With several
// invalid arguments the error comes from the first in this order, not from the first in the
// source.
SourceResult<QuoteFields> smartquote_args(Args& args) {
    QuoteFields f;
    f.double_ = TRY(args_named_bool(args, "double"));
    f.enabled = TRY(args_named_bool(args, "enabled"));
    f.alternative = TRY(args_named_bool(args, "alternative"));
    f.quotes = TRY(args_named_quotes(args));
    return f;
}

SourceResult<Content> smartquote_construct(Engine&, Args& args) {
    return content_new<SmartQuoteElem>(TRY(smartquote_args(args)));
}

SourceResult<Styles> smartquote_set(Engine&, Args& args) {
    QuoteFields f = TRY(smartquote_args(args));
    Styles styles;
    // Each entry carries the span of the whole argument list, not that of its single argument.
    const auto push = [&](uint8_t id, PropertyValue value) {
        styles.push_back(StyleEntry(Property{&SmartQuoteElem::kElement, id, std::move(value), args.span}));
    };
    // The checks ask whether a field was given, so `double: false` becomes an entry while an
    // omitted field adds none.
    if (f.double_) push(kSmartQuoteDoubleField, PropertyValue::of(*f.double_));
    if (f.enabled) push(kSmartQuoteEnabledField, PropertyValue::of(*f.enabled));
    if (f.alternative) push(kSmartQuoteAlternativeField, PropertyValue::of(*f.alternative));
    if (f.quotes) push(kSmartQuoteQuotesField, PropertyValue::of(std::move(*f.quotes)));
    return styles;
}

// Sees the content but no styles, so a `double` set through a style has no effect here. An unset
// field reads as a double quote; only an explicit false on the element gives "'".
void smartquote_plain_text(const Content& c, Str& out) {
    const std::optional<bool>& d = content_fields<SmartQuoteElem>(c).double_;
    out.append(d.value_or(true) ? "\"" : "'");
}
constexpr PlainTextSource kQuotePlainText{&smartquote_plain_text};

void smartquote_debug(const Content& c, DebugFormatter& f) {
    const QuoteFields& q = content_fields<SmartQuoteElem>(c);
    auto s = f.struct_("SmartQuoteElem");
    detail::debug_bool_field(s, f, "double", q.double_);
    detail::debug_bool_field(s, f, "enabled", q.enabled);
    detail::debug_bool_field(s, f, "alternative", q.alternative);
    detail::debug_optional_field(s, f, "quotes", q.quotes, [&](const SmartQuotes& v) { property_debug(f, v); });
    s.finish();
}

// Unlike the space, a smart quote does not answer for label transparency; that request gets null.
const void* smartquote_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kQuotePlainText;
    return nullptr;
}

} // namespace

constinit const Element SmartQuoteElem::kElement = element_descriptor<SmartQuoteElem>({
    .name = "smartquote",
    .title = "Smartquote",
    .docs = "A language-aware quote that reacts to its context.",
    .definition_path = __FILE__,
    .type_name = "SmartQuoteElem",
    .construct = &smartquote_construct,
    .set = &smartquote_set,
    .capability = &smartquote_capability,
    .debug = &smartquote_debug,
});

} // namespace glyve
