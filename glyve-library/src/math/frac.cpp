/*
 * Builds fraction and binomial content from call arguments and describes both elements through
 * static descriptors. Style strings go through one cast, shared by the fraction's constructor and
 * its set rule. The descriptors route construction, set rules, hashing and debug output to
 * functions in the unnamed namespaces. The two parenthesis flags sit outside the field table, so
 * construction, hashing, debug output and lookup name them by hand.
 */
#include "glyve-library/src/math/frac.hpp"

#include <utility>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

namespace {

// These spellings must match the ones `frac_style_cast` accepts, so that a style turned into a
// value casts back to the same style. The return after the switch is reached only by a number
// outside the enumerators.
std::string_view frac_style_name(FracStyle style) {
    switch (style) {
    case FracStyle::Vertical: return "vertical";
    case FracStyle::Skewed: return "skewed";
    case FracStyle::Horizontal: return "horizontal";
    }
    return "vertical";
}

} // namespace

void property_debug(DebugFormatter& f, FracStyle v) {
    // Indexed by the enumerator's number, so the order must follow the enum: `Skewed` is 1 and
    // picks the second name. A new enumerator needs its name at the matching position.
    static constexpr std::string_view kNames[] = {"Vertical", "Skewed", "Horizontal"};
    f.write(kNames[static_cast<int>(v)]);
}
void property_hash(Sip13Hasher128& h, FracStyle v) { h.write_u8(static_cast<uint8_t>(v)); }

static void field_hash(Sip13Hasher128& h, FracStyle v) { h.write_u8(static_cast<uint8_t>(v)); }
static bool field_eq(FracStyle a, FracStyle b) { return a == b; }
static Value field_into_value(FracStyle v) { return Value(Str(frac_style_name(v))); }
static void math_debug_write(DebugFormatter& f, FracStyle v) { property_debug(f, v); }
template <>
struct FieldInput<FracStyle> {
    // `frac_style_cast` hands this description to its error, so the strings listed here have to
    // stay in step with the ones it compares against.
    static CastInfo input() {
        return cast_info_add(
            cast_info_add(CastInfo::of_value(Value(Str("vertical")), "Numerator over denominator, with a bar between them."),
                          CastInfo::of_value(Value(Str("skewed")), "Numerator and denominator separated by a slash.")),
            CastInfo::of_value(Value(Str("horizontal")), "Numerator and denominator on one line, parentheses kept."));
    }
};

template <>
struct FieldStyle<&FracElem::Fields::style> {
    static constexpr bool kEnabled = true;
    // The place of `style` in the field table, after `num` and `denom`. `frac_set` writes its
    // property under the same literal 2, so the two must change together.
    static constexpr uint8_t kId = 2;
    static constexpr bool kFolded = false;
    static FracStyle default_value() { return FracStyle::Vertical; }
};

GLYVE_ELEMENT_IMPL(FracElem, GLYVE_FRAC_FIELDS)
GLYVE_ELEMENT_IMPL(BinomElem, GLYVE_BINOM_FIELDS)

namespace {

// The match is exact and case-sensitive: "skewed" casts, while "Skewed" and any value that is not
// a string end in the error below.
HintedResult<FracStyle> frac_style_cast(Value value) {
    if (value.is(ValueKind::Str)) {
        const std::string_view s = value.str().view();
        if (s == "vertical") return FracStyle::Vertical;
        if (s == "skewed") return FracStyle::Skewed;
        if (s == "horizontal") return FracStyle::Horizontal;
    }
    return err(cast_info_error(FieldInput<FracStyle>::input(), value));
}

SourceResult<Content> frac_construct(Engine&, Args& args) {
    Content num = TRY(args_expect_content(args, "num"));
    Content denom = TRY(args_expect_content(args, "denom"));
    // An absent `style` stays unset instead of becoming `Vertical`, which keeps "not given"
    // distinct from an explicit "vertical".
    std::optional<FracStyle> style = TRY(args_named_with<FracStyle>(args, "style", frac_style_cast));
    return content_new<FracElem>({.num = std::move(num),
                                  .denom = std::move(denom),
                                  .style = style,
                                  .num_deparenthesized = std::nullopt,
                                  .denom_deparenthesized = std::nullopt});
}

SourceResult<Styles> frac_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<FracStyle> style = TRY(args_named_with<FracStyle>(args, "style", frac_style_cast));
    // Without a `style` argument the result is an empty list, not an entry holding the default.
    if (style) styles.push_back(StyleEntry(Property{&FracElem::kElement, 2, PropertyValue::of(*style), args.span}));
    return styles;
}

// The table's fields, then each flag with its set state.
Hash128 frac_hash(const Content& c) {
    const FracElem::Fields& x = content_fields<FracElem>(c);
    Sip13Hasher128 h;
    // The hasher is fed in sequence, so the order is part of the result: swapping numerator and
    // denominator gives different input.
    field_hash(h, x.num);
    field_hash(h, x.denom);
    field_hash(h, x.style);
    field_hash(h, x.num_deparenthesized);
    field_hash(h, x.denom_deparenthesized);
    return h.finish128();
}

void frac_debug(const Content& c, DebugFormatter& f) {
    const FracElem::Fields& x = content_fields<FracElem>(c);
    auto s = f.struct_("FracElem");
    math_debug_field(s, f, "num", x.num);
    math_debug_field(s, f, "denom", x.denom);
    math_debug_field(s, f, "style", x.style);
    math_debug_field(s, f, "num_deparenthesized", x.num_deparenthesized);
    math_debug_field(s, f, "denom_deparenthesized", x.denom_deparenthesized);
    s.finish();
}

bool frac_flag(const std::optional<bool>& own, const StyleChain& styles, uint8_t id) {
    // Only an unset flag reaches the chain. An own value of false wins even where the chain says
    // true.
    if (own) return *own;
    return style_get<bool>(styles, FracElem::kElement, id, false);
}

// `lower` takes every positional argument left, whatever its type, as it
// would be displayed; its message is its own, so a named `lower` does not
// turn it into the "is positional" form.
SourceResult<Content> binom_construct(Engine&, Args& args) {
    // Must be taken before the remaining positionals are drained, or it would land in `lower`.
    // With arguments n, a, b, `upper` is n and `lower` holds a and b.
    Content upper = TRY(args_expect_content(args, "upper"));
    std::vector<Spanned<Value>> values = take_all_positional_values(args);
    if (values.empty()) return err(hinted_error_at(args.span, hinted_from_message(Str("missing argument: lower"))));
    ContentList lower;
    lower.reserve(values.size());
    for (Spanned<Value>& v : values) lower.push_back(value_display(std::move(v.value)));
    return content_new<BinomElem>({std::move(upper), std::move(lower)});
}

GLYVE_MATH_ELEM_DEBUG(binom_debug, BinomElem, GLYVE_BINOM_FIELDS)

} // namespace

// Both descriptors below point at this one function.
GLYVE_MATH_ONLY_CAPABILITY(frac_capability)

constinit const Element FracElem::kElement = element_descriptor<FracElem>({
    .name = "frac",
    .title = "Fraction",
    .docs = "A mathematical fraction.",
    .definition_path = __FILE__,
    .type_name = "FracElem",
    .construct = &frac_construct,
    .set = &frac_set,
    .capability = &frac_capability,
    .hash = &frac_hash,
    .debug = &frac_debug,
});

constinit const Element BinomElem::kElement = element_descriptor<BinomElem>({
    .name = "binom",
    .title = "Binomial",
    .docs = "A binomial expression.",
    .definition_path = __FILE__,
    .type_name = "BinomElem",
    .construct = &binom_construct,
    .capability = &frac_capability,
    .debug = &binom_debug,
});

bool frac_num_deparenthesized(const Content& frac, const StyleChain& styles) {
    // The member read and the id passed must name the same flag, since the id is what the chain is
    // searched for when the member is unset.
    return frac_flag(content_fields<FracElem>(frac).num_deparenthesized, styles, kFracNumDeparenthesizedField);
}
bool frac_denom_deparenthesized(const Content& frac, const StyleChain& styles) {
    return frac_flag(content_fields<FracElem>(frac).denom_deparenthesized, styles, kFracDenomDeparenthesizedField);
}

std::vector<Spanned<Value>> take_all_positional_values(Args& args) {
    CowVec<Arg> taken = detail::args_take_positional(args);
    std::vector<Spanned<Value>> out;
    out.reserve(taken.size());
    // `make_mut` comes before the moves because the values are emptied in place, which another
    // holder of the list must not see.
    for (Arg& item : taken.make_mut()) out.push_back(Spanned<Value>{std::move(item.value), item.value_span});
    return out;
}

void content_list_debug_fmt(const ContentList& list, DebugFormatter& f) {
    auto l = f.list();
    for (const Content& c : list) {
        // Stops adding entries once the formatter reports it is full; `finish` still runs after
        // the loop.
        if (f.full()) break;
        l.entry([&] { debug_content(c, f); });
    }
    l.finish();
}

} // namespace glyve
