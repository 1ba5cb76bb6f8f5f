/*
 * Implements small capitals and the `lower` and `upper` functions. Small capitals are an element
 * whose `all` switch is looked up on the element first and in the styles second. `lower` and
 * `upper` share `apply_text_case`, which maps a string at once and returns a string, but only
 * wraps content in a text-case style and leaves its text alone. The string path can fail on the
 * size limit, which is why the argument's span travels with it.
 */
#include "glyve-library/src/text/case.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/settable_field.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

void property_debug(DebugFormatter& f, Case v) { f.write(v == Case::Lower ? "Lower" : "Upper"); }
// The hash takes the enum's numeric value, so renumbering the enumerators changes the hashes.
void property_hash(Sip13Hasher128& h, Case v) { h.write_u8(static_cast<uint8_t>(v)); }
void property_debug(DebugFormatter& f, Smallcaps v) { f.write(v == Smallcaps::Minuscules ? "Minuscules" : "All"); }
void property_hash(Sip13Hasher128& h, Smallcaps v) { h.write_u8(static_cast<uint8_t>(v)); }

// ------------------------------------------------------------------ smallcaps

namespace {
using AllOps = detail::SettableBoolOps<SmallcapsElem, &SmallcapsElem::Fields::all, 0, &detail::false_default>;
using BodyOps = detail::FieldOps<SmallcapsElem, Content, &SmallcapsElem::Fields::body>;
} // namespace

// Written out by hand, so three places must agree on the numbering: the order of `kTable`, the ids
// in `field_id` and the 0 given to `AllOps`. `all` is 0 and `body` is 1.
template <>
struct ElementImpl<SmallcapsElem> {
    static constexpr ElementField kTable[] = {
        AllOps::entry("all", "Whether to turn uppercase letters into small capitals as well.", "SmallcapsElem::all",
                      __FILE__),
        detail::field_entry<SmallcapsElem, Content, &SmallcapsElem::Fields::body>(
            "body", "The content to display in small capitals.", "SmallcapsElem::body",
            kFieldPositional | kFieldRequired, __FILE__),
    };
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "all") return 0;
        if (name == "body") return 1;
        return std::nullopt;
    }
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        const SmallcapsElem::Fields& f = content_fields<SmallcapsElem>(c);
        // The optional itself is hashed, not the value it resolves to, so the hash does not depend
        // on the styles around the element.
        field_hash(h, f.all);
        field_hash(h, f.body);
        return h.finish128();
    }
};

namespace {

SourceResult<Content> smallcaps_construct(Engine&, Args& args) {
    // `all` stays empty when not given, so that `smallcaps_all_in` can still ask the styles;
    // storing false here would shut out a set rule.
    const std::optional<bool> all = TRY(args_named_bool(args, "all"));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<SmallcapsElem>({all, std::move(body)});
}

SourceResult<Styles> smallcaps_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<bool> all = TRY(args_named_bool(args, "all"));
    // Tests whether a value was given, not whether it is true: an explicit `all: false` is pushed
    // as well and can override an outer `all: true`. The 0 is the id of `all`.
    if (all) styles.push_back(StyleEntry(Property{&SmallcapsElem::kElement, 0, PropertyValue::of(*all), args.span}));
    return styles;
}

void smallcaps_debug(const Content& c, DebugFormatter& f) {
    const SmallcapsElem::Fields& fields = content_fields<SmallcapsElem>(c);
    auto s = f.struct_("SmallcapsElem");
    detail::debug_bool_field(s, f, "all", fields.all);
    s.field("body", [&] { debug_content(fields.body, f); });
    s.finish();
}

} // namespace

constinit const Element SmallcapsElem::kElement = element_descriptor<SmallcapsElem>({
    .name = "smallcaps",
    .title = "Small Capitals",
    .docs = "Displays text in small capitals.",
    .definition_path = __FILE__,
    .type_name = "SmallcapsElem",
    .construct = &smallcaps_construct,
    .set = &smallcaps_set,
    .debug = &smallcaps_debug,
});

bool smallcaps_all_in(const Content& elem, const StyleChain& styles) {
    // The condition tests presence, so an element's own false is returned as it is and wins over a
    // true in the styles.
    if (const std::optional<bool>& own = content_fields<SmallcapsElem>(elem).all) return *own;
    return AllOps::in(styles);
}

// ------------------------------------------------------------------ upper, lower

namespace {

// What `upper` and `lower` take: a string (a symbol as its text) or
// content; none counts as empty content.
struct Caseable {
    // Whether `text` is set decides the path in `apply_text_case`. When it is, `content` is just
    // an empty filler.
    std::optional<Str> text;
    Content content;
};

// Takes the next positional value and sorts it by kind. Strings and symbols go through one
// conversion; each result keeps the argument's span for errors raised after this function has
// returned.
SourceResult<Spanned<Caseable>> args_expect_caseable(Args& args) {
    std::optional<Spanned<Value>> given = TRY(args_eat_spanned<Value>(args));
    if (!given) return err(args_missing_error(args, "text"));
    Value& v = given->value;
    if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol)) {
        HintedResult<Str> text = str_from_value(std::move(v));
        if (!text) return err(hinted_error_at(given->span, std::move(text).error()));
        return Spanned<Caseable>{Caseable{std::move(text).value(), content_empty_static()}, given->span};
    }
    if (v.is(ValueKind::Content)) return Spanned<Caseable>{Caseable{std::nullopt, v.content()}, given->span};
    // None gets no text and so follows the content path: `upper(none)` returns styled empty
    // content, not an empty string.
    if (v.is(ValueKind::None)) return Spanned<Caseable>{Caseable{std::nullopt, content_empty_static()}, given->span};
    // The message names string and content only, though symbols and none are accepted above.
    // `caseable_input` describes the parameter with the same two kinds.
    const CastInfo expected = cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Content));
    return err(hinted_error_at(given->span, cast_info_error(expected, v)));
}

SourceResult<Value> apply_text_case(Args& args, Case to) {
    Spanned<Caseable> taken = TRY(args_expect_caseable(args));
    // Leftover arguments are rejected before any mapping is done.
    TRY(args_finish(args));
    if (taken.value.text) {
        // Mapping can lengthen a string in UTF-8: "Ⱥ" takes two bytes and its lowercase "ⱥ" three.
        // A string within the limit can thus exceed it afterwards, so the limit is passed to the
        // mapping and an empty result becomes the size error below.
        std::optional<Str> mapped = case_map(taken.value.text->view(), to == Case::Lower ? LetterCase::Lower : LetterCase::Upper,
                                             kMaxStringBytes);
        if (!mapped) return err(hinted_error_at(taken.span, size_limit_message("string")));
        return Value(std::move(*mapped));
    }
    // For content the case is a text style around it, so the text inside keeps its original
    // letters. The property has no source position of its own and gets a detached span.
    Property p{&TextElem::kElement, kTextCaseField, PropertyValue::of(to), Span::detached()};
    return Value(content_styled(std::move(taken.value.content), std::move(p)));
}

SourceResult<Value> lower_wrapper(Engine&, Tracked<Context>, Args& args) { return apply_text_case(args, Case::Lower); }
SourceResult<Value> upper_wrapper(Engine&, Tracked<Context>, Args& args) { return apply_text_case(args, Case::Upper); }

CastInfo caseable_input() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Content));
}
std::vector<ParamInfo> lower_params() {
    return {param_positional("text", "The text to convert to lowercase.", caseable_input())};
}
std::vector<ParamInfo> upper_params() {
    return {param_positional("text", "The text to convert to uppercase.", caseable_input())};
}
// Same kinds out as in: a string yields a string, content yields content.
CastInfo caseable_returns() { return caseable_input(); }

constexpr std::string_view kPath = "glyve-library/src/text/case.cpp";

// `kLower` and `kUpper` differ in their names, docs, wrapper and parameter text; a change to the
// shared behaviour belongs in `apply_text_case`.
constinit const NativeFunc kLower{
    .name = "lower",
    .title = "Lowercase",
    .docs = "Converts a string or content to lowercase.",
    .qualified_name = "lower",
    .definition_path = kPath,
    .wrapper = &lower_wrapper,
    .build_params = &lower_params,
    .build_returns = &caseable_returns,
};
constinit const NativeFunc kUpper{
    .name = "upper",
    .title = "Uppercase",
    .docs = "Converts a string or content to uppercase.",
    .qualified_name = "upper",
    .definition_path = kPath,
    .wrapper = &upper_wrapper,
    .build_params = &upper_params,
    .build_returns = &caseable_returns,
};

} // namespace

const NativeFunc& lower_native() { return kLower; }
const NativeFunc& upper_native() { return kUpper; }

} // namespace glyve
