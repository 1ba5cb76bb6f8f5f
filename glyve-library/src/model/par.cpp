/*
 * Turns the arguments of paragraph and line-numbering rules into typed style properties and reads
 * them back from a style chain for layout. Markup values enter through checking casts; the set
 * functions push the given ones under numeric field ids, while the construct function stores them
 * in the element itself. The readers look up the same ids through FieldStyle, which supplies the
 * default and says whether a value is merged part by part. Settings with optional parts are
 * resolved into complete structs, which relies on defaults that fill every part. The element
 * descriptors at the end tie these handlers to their elements.
 */
#include "glyve-library/src/model/par.hpp"

#include <array>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/numbering_field.hpp"

namespace glyve {

// --- Value forms and property glue

namespace {

// Serves the inner min and max dictionaries. Entries go in one by one in list order, through a
// single mutable map reference into the dictionary that is then returned.
Dict par_dict_of(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    Dict dict;
    OrderedMap<Value>& map = dict_make_mut(dict);
    for (const auto& [key, value] : entries) dict_map_insert(map, Str(key), value);
    return dict;
}

// The presence byte comes first, so an absent value still feeds the hasher and the bytes that
// follow cannot be taken for the start of a missing part. Both limit hashers keep this layout.
void par_hash_rel_limits(Sip13Hasher128& h, const std::optional<Limits<Rel>>& v) {
    h.write_u8(v ? 1 : 0);
    if (v) {
        v->min.hash(h);
        v->max.hash(h);
    }
}

void par_hash_length_limits(Sip13Hasher128& h, const std::optional<Limits<Length>>& v) {
    h.write_u8(v ? 1 : 0);
    if (v) {
        v->min.hash(h);
        v->max.hash(h);
    }
}

// Prints into the formatter the caller is already using: the lambdas capture f by reference and
// run inside its open struct, so nested output lands in place.
template <class T>
void par_debug_limits(DebugFormatter& f, const std::optional<Limits<T>>& v) {
    debug_option(v, f, [&](const Limits<T>& limits) {
        auto s = f.struct_("Limits");
        s.field("min", [&] { property_debug(f, limits.min); });
        s.field("max", [&] { property_debug(f, limits.max); });
        s.finish();
    });
}

} // namespace

// An absent part leaves no key instead of a placeholder. With tracking alone set, the result has
// the one key tracking, holding min and max. par_cast_justification_limits accepts this same
// shape, so the key names here and there must stay equal.
Value justification_limits_into_value(const JustificationLimits& limits) {
    Dict dict;
    OrderedMap<Value>& map = dict_make_mut(dict);
    if (limits.spacing) {
        dict_map_insert(map, Str("spacing"),
                        Value(par_dict_of({{"min", Value(limits.spacing->min)}, {"max", Value(limits.spacing->max)}})));
    }
    if (limits.tracking) {
        dict_map_insert(map, Str("tracking"),
                        Value(par_dict_of({{"min", Value(limits.tracking->min)}, {"max", Value(limits.tracking->max)}})));
    }
    return Value(std::move(dict));
}

// Uses the dictionary form even when just the amount is present, although the cast also takes a
// bare length. Both forms leave all absent in that case and so mean the same.
Value first_line_indent_into_value(const FirstLineIndent& indent) {
    Dict dict;
    OrderedMap<Value>& map = dict_make_mut(dict);
    if (indent.amount) dict_map_insert(map, Str("amount"), Value(*indent.amount));
    if (indent.all) dict_map_insert(map, Str("all"), Value::boolean(*indent.all));
    return Value(std::move(dict));
}

void property_debug(DebugFormatter& f, const JustificationLimits& v) {
    auto s = f.struct_("JustificationLimits");
    s.field("spacing", [&] { par_debug_limits(f, v.spacing); });
    s.field("tracking", [&] { par_debug_limits(f, v.tracking); });
    s.finish();
}
// Spacing is hashed before tracking, each behind its own presence byte, so limits that hold just
// one part differ in their hash input according to which part it is.
void property_hash(Sip13Hasher128& h, const JustificationLimits& v) {
    par_hash_rel_limits(h, v.spacing);
    par_hash_length_limits(h, v.tracking);
}

void property_debug(DebugFormatter& f, const FirstLineIndent& v) {
    auto s = f.struct_("FirstLineIndent");
    s.field("amount", [&] { debug_option(v.amount, f, [&](const Length& amount) { property_debug(f, amount); }); });
    s.field("all", [&] { debug_option(v.all, f, [&](bool all) { property_debug(f, all); }); });
    s.finish();
}
void property_hash(Sip13Hasher128& h, const FirstLineIndent& v) {
    h.write_u8(v.amount ? 1 : 0);
    if (v.amount) v.amount->hash(h);
    // Packs three states into one byte: 0 for absent, 1 for false, 2 for true. Absent must differ
    // from false, because absent lets an outer setting through when values are folded and false
    // does not.
    h.write_u8(v.all ? (*v.all ? 2 : 1) : 0);
}

void property_debug(DebugFormatter& f, const Smart<Linebreaks>& v) {
    debug_smart(v, f, [&](Linebreaks x) { f.write(x == Linebreaks::Simple ? "Simple" : "Optimized"); });
}
void property_hash(Sip13Hasher128& h, const Smart<Linebreaks>& v) {
    // Auto takes 0 and the enum values move up by one, so Simple (0) writes 1 and Optimized (1)
    // writes 2. Without the shift, auto and Simple would hash alike.
    h.write_u8(v.is_auto() ? 0 : 1 + static_cast<uint8_t>(v.get()));
}

void property_debug(DebugFormatter& f, LineNumberingScope v) {
    f.write(v == LineNumberingScope::Document ? "Document" : "Page");
}
void property_hash(Sip13Hasher128& h, LineNumberingScope v) { h.write_u8(static_cast<uint8_t>(v)); }

// Field traits; the outer alignment's repeat the grid's (the same definitions, in
// another target).
inline void field_hash(Sip13Hasher128& h, const JustificationLimits& v) { property_hash(h, v); }
// Compares the optional parts as stored, before any folding. An absent part and one explicitly set
// to the default value are therefore unequal.
inline bool field_eq(const JustificationLimits& a, const JustificationLimits& b) { return a == b; }
inline Value field_into_value(const JustificationLimits& v) { return justification_limits_into_value(v); }
template <>
struct FieldInput<JustificationLimits> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Dict); }
};

inline void field_hash(Sip13Hasher128& h, const FirstLineIndent& v) { property_hash(h, v); }
inline bool field_eq(const FirstLineIndent& a, const FirstLineIndent& b) { return a == b; }
inline Value field_into_value(const FirstLineIndent& v) { return first_line_indent_into_value(v); }
template <>
struct FieldInput<FirstLineIndent> {
    // Names the same two kinds that par_cast_first_line_indent accepts; a change to one needs the
    // same change in the other.
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Dict)); }
};

namespace {
// Shared by the field's input description and by the error of par_cast_linebreaks, so both list
// the same choices. The strings must match those compared in that cast.
CastInfo par_linebreaks_info() {
    return cast_info_union({CastInfo::of_value(Value(std::string_view("simple")), "Determine the line breaks in a simple first-fit style."),
                            CastInfo::of_value(Value(std::string_view("optimized")),
                                               "Optimize the line breaks for the whole paragraph."),
                            CastInfo::of_kind(ValueKind::Auto)});
}
// Plays the same double part for the numbering scope: input description of the field and error
// text of par_line_cast_scope.
CastInfo par_scope_info() {
    return cast_info_union({CastInfo::of_value(Value(std::string_view("document")), "One numbering for the whole document."),
                            CastInfo::of_value(Value(std::string_view("page")), "Line numbering restarts on every page.")});
}
} // namespace

inline void field_hash(Sip13Hasher128& h, const Smart<Linebreaks>& v) { property_hash(h, v); }
// Both sides must agree on being auto before the values are compared. The short circuit means get
// is reached just when both hold a custom value.
inline bool field_eq(const Smart<Linebreaks>& a, const Smart<Linebreaks>& b) {
    return a.is_auto() == b.is_auto() && (a.is_auto() || a.get() == b.get());
}
// The inverse of par_cast_linebreaks: the words written here are the ones it reads, so a value
// survives the trip to markup and back.
inline Value field_into_value(const Smart<Linebreaks>& v) {
    if (v.is_auto()) return Value::auto_();
    return Value(std::string_view(v.get() == Linebreaks::Simple ? "simple" : "optimized"));
}
template <>
struct FieldInput<Smart<Linebreaks>> {
    static CastInfo input() { return par_linebreaks_info(); }
};


inline void field_hash(Sip13Hasher128& h, const Smart<HAlignment>& v) { property_hash(h, v); }
// Follows the pattern used for line breaks: get is called on neither side unless both are custom.
inline bool field_eq(const Smart<HAlignment>& a, const Smart<HAlignment>& b) {
    return a.is_auto() == b.is_auto() && (a.is_auto() || a.get() == b.get());
}
inline Value field_into_value(const Smart<HAlignment>& v) {
    return v.is_auto() ? Value::auto_() : halignment_into_value(v.get());
}
template <>
struct FieldInput<Smart<HAlignment>> {
    // Auto is added to what a general alignment accepts, which matches the two steps of
    // par_line_cast_number_align.
    static CastInfo input() { return cast_info_add(Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto)); }
};

inline void field_hash(Sip13Hasher128& h, OuterHAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }
inline bool field_eq(OuterHAlignment a, OuterHAlignment b) { return a == b; }
inline Value field_into_value(OuterHAlignment v) { return outer_halignment_into_value(v); }
template <>
struct FieldInput<OuterHAlignment> {
    static CastInfo input() { return Cast<Alignment>::info(); }
};


inline void field_hash(Sip13Hasher128& h, LineNumberingScope v) { property_hash(h, v); }
inline bool field_eq(LineNumberingScope a, LineNumberingScope b) { return a == b; }
// Must give the exact words that par_line_cast_scope compares against, document and page.
inline Value field_into_value(LineNumberingScope v) {
    return Value(std::string_view(v == LineNumberingScope::Document ? "document" : "page"));
}
template <>
struct FieldInput<LineNumberingScope> {
    static CastInfo input() { return par_scope_info(); }
};

// --- Defaults and chain reads

namespace {

// Both parts are filled in, which par_resolve_limits depends on. The ratios let a word space
// shrink to two thirds and grow to one and a half times its normal width, so a 3pt space may end
// up between 2pt and 4.5pt. Tracking is zero at both ends, so letters are not moved apart by
// default. The local static is built on first use and then shared by reference.
const JustificationLimits& par_default_justification_limits() {
    static const JustificationLimits limits{
        Limits<Rel>{Rel{Ratio::of(2.0 / 3.0), Length{}}, Rel{Ratio::of(1.5), Length{}}},
        Limits<Length>{Length{}, Length{}},
    };
    return limits;
}

// No indent, and not for all paragraphs. Both parts must be present here, since par_resolve_indent
// dereferences them without a test.
const FirstLineIndent& par_default_first_line_indent() {
    static const FirstLineIndent indent{Length{}, false};
    return indent;
}

} // namespace

// Each FieldStyle block links a member pointer to its style id, its merge mode and its default.
// The id has to be the one par_set pushes the same member under, and the type of default_value,
// without reference, has to be the type that is pushed, because par_read derives its lookup type
// from it.
template <>
struct FieldStyle<&ParElem::Fields::leading> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLeadingField;
    static constexpr bool kFolded = false;
    // Relative to the font size: at 10pt text this is 6.5pt.
    static Length default_value() { return Length{Abs::zero(), Em::of(0.65)}; }
};
template <>
struct FieldStyle<&ParElem::Fields::spacing> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParSpacingField;
    static constexpr bool kFolded = false;
    // At 10pt text this gives 12pt between paragraphs.
    static Length default_value() { return Length{Abs::zero(), Em::of(1.2)}; }
};
template <>
struct FieldStyle<&ParElem::Fields::justify> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParJustifyField;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&ParElem::Fields::justification_limits> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParJustificationLimitsField;
    // Folded because a rule may set spacing or tracking alone. With a plain read, an inner rule
    // that sets tracking would hide an outer spacing and leave that part empty when
    // par_resolve_limits dereferences it.
    static constexpr bool kFolded = true;
    static const JustificationLimits& default_value() { return par_default_justification_limits(); }
};
template <>
struct FieldStyle<&ParElem::Fields::linebreaks> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLinebreaksField;
    static constexpr bool kFolded = false;
    static Smart<Linebreaks> default_value() { return Smart<Linebreaks>::auto_(); }
};
template <>
struct FieldStyle<&ParElem::Fields::first_line_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParFirstLineIndentField;
    // Folded for the same reason as the limits: amount and all can come from different rules.
    static constexpr bool kFolded = true;
    static const FirstLineIndent& default_value() { return par_default_first_line_indent(); }
};
template <>
struct FieldStyle<&ParElem::Fields::hanging_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParHangingIndentField;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{}; }
};

template <>
struct FieldStyle<&ParLine::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLineNumberingField;
    static constexpr bool kFolded = false;
    // The property's own type is an optional, so none is a storable value of its own. The default
    // equals it: lines carry no numbers until a rule sets a numbering.
    static OptNumbering default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&ParLine::Fields::number_align> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLineNumberAlignField;
    static constexpr bool kFolded = false;
    static Smart<HAlignment> default_value() { return Smart<HAlignment>::auto_(); }
};
template <>
struct FieldStyle<&ParLine::Fields::number_margin> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLineNumberMarginField;
    static constexpr bool kFolded = false;
    static OuterHAlignment default_value() { return OuterHAlignment::Start; }
};
template <>
struct FieldStyle<&ParLine::Fields::number_clearance> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLineNumberClearanceField;
    static constexpr bool kFolded = false;
    // Auto stays auto in this default and in the read, so the caller of
    // par_line_number_clearance_in has to handle that case and choose a distance.
    static Smart<Length> default_value() { return Smart<Length>::auto_(); }
};
template <>
struct FieldStyle<&ParLine::Fields::numbering_scope> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kParLineNumberingScopeField;
    static constexpr bool kFolded = false;
    static LineNumberingScope default_value() { return LineNumberingScope::Document; }
};

// Explicit specializations must be declared before the first use that would instantiate them, so
// the FieldInput and FieldStyle blocks belong above these expansions and the readers below.
// ParLineMarker gets an empty field list because its Fields struct is written by hand; that is why
// it brings its own hash, equality and debug handlers.
GLYVE_ELEMENT_IMPL(ParElem, GLYVE_PAR_FIELDS)
GLYVE_ELEMENT_IMPL(ParLine, GLYVE_PAR_LINE_FIELDS)
#define GLYVE_PAR_LINE_MARKER_FIELDS(F)
GLYVE_ELEMENT_IMPL(ParLineMarker, GLYVE_PAR_LINE_MARKER_FIELDS)

namespace {

// The member pointer alone selects id, default and merge mode. The decay turns a default returned
// by const reference into a value type, so callers get their own copy and not a reference into the
// chain. The branch is decided at compile time, so types without a Fold, such as Length, never
// instantiate the folded read.
template <auto Member>
auto par_read(const StyleChain& chain) {
    using Spec = FieldStyle<Member>;
    using T = std::decay_t<decltype(Spec::default_value())>;
    if constexpr (Spec::kFolded) return style_get_folded<T>(chain, ParElem::kElement, Spec::kId, Spec::default_value());
    else return style_get<T>(chain, ParElem::kElement, Spec::kId, Spec::default_value());
}

// Has no folded branch, as all ParLine fields declare kFolded false. A line setting with optional
// parts would need the branch that par_read has.
template <auto Member>
auto par_line_read(const StyleChain& chain) {
    using Spec = FieldStyle<Member>;
    using T = std::decay_t<decltype(Spec::default_value())>;
    return style_get<T>(chain, ParLine::kElement, Spec::kId, Spec::default_value());
}

// The defaults hold every part, so a folded read is complete.
ResolvedJustificationLimits par_resolve_limits(const JustificationLimits& v) { return {*v.spacing, *v.tracking}; }
// Precondition: both parts are present. That holds for a value folded down to the default, but not
// for one taken straight from an element or a cast.
ResolvedFirstLineIndent par_resolve_indent(const FirstLineIndent& v) { return {*v.amount, *v.all}; }

} // namespace

Length par_leading_in(const StyleChain& chain) { return par_read<&ParElem::Fields::leading>(chain); }
Length par_spacing_in(const StyleChain& chain) { return par_read<&ParElem::Fields::spacing>(chain); }
bool par_justify_in(const StyleChain& chain) { return par_read<&ParElem::Fields::justify>(chain); }
ResolvedJustificationLimits par_justification_limits_in(const StyleChain& chain) {
    return par_resolve_limits(par_read<&ParElem::Fields::justification_limits>(chain));
}
Smart<Linebreaks> par_linebreaks_in(const StyleChain& chain) { return par_read<&ParElem::Fields::linebreaks>(chain); }
ResolvedFirstLineIndent par_first_line_indent_in(const StyleChain& chain) {
    return par_resolve_indent(par_read<&ParElem::Fields::first_line_indent>(chain));
}
Length par_hanging_indent_in(const StyleChain& chain) { return par_read<&ParElem::Fields::hanging_indent>(chain); }

// Puts the paragraph's own value in front of the chain. If the paragraph gives just tracking, the
// result has its tracking and the chain's spacing. The chain is read in both cases, as it
// guarantees the complete outer value. Fold takes its inner argument by value, so the fields
// stored in the paragraph stay unchanged.
ResolvedJustificationLimits par_justification_limits_of(const Content& par, const StyleChain& chain) {
    const std::optional<JustificationLimits>& own = content_fields<ParElem>(par).justification_limits;
    JustificationLimits outer = par_read<&ParElem::Fields::justification_limits>(chain);
    return par_resolve_limits(own ? Fold<JustificationLimits>::fold(*own, outer) : outer);
}
// Works per part as well: an own amount of 2em with no all, over a chain that yields 1em and true,
// resolves to 2em and true.
ResolvedFirstLineIndent par_first_line_indent_of(const Content& par, const StyleChain& chain) {
    const std::optional<FirstLineIndent>& own = content_fields<ParElem>(par).first_line_indent;
    FirstLineIndent outer = par_read<&ParElem::Fields::first_line_indent>(chain);
    return par_resolve_indent(own ? Fold<FirstLineIndent>::fold(*own, outer) : outer);
}

// An empty result covers two cases the caller cannot tell apart: no rule has set a numbering, or
// the innermost one has set it to none.
std::optional<Numbering> par_line_numbering_in(const StyleChain& chain) {
    return par_line_read<&ParLine::Fields::numbering>(chain);
}
Smart<HAlignment> par_line_number_align_in(const StyleChain& chain) {
    return par_line_read<&ParLine::Fields::number_align>(chain);
}
OuterHAlignment par_line_number_margin_in(const StyleChain& chain) {
    return par_line_read<&ParLine::Fields::number_margin>(chain);
}
Smart<Length> par_line_number_clearance_in(const StyleChain& chain) {
    return par_line_read<&ParLine::Fields::number_clearance>(chain);
}
LineNumberingScope par_line_numbering_scope_in(const StyleChain& chain) {
    return par_line_read<&ParLine::Fields::numbering_scope>(chain);
}

// --- Casts

namespace {

// Key is the bound and part the dictionary around it. For min, spacing and the reason "ratio must
// be positive", the message reads: min value of spacing is invalid (ratio must be positive), with
// both names in backquotes.
HintedString par_invalid_limit(std::string_view key, std::string_view part, std::string_view reason) {
    std::string text = "`";
    text.append(key).append("` value of `").append(part).append("` is invalid (").append(reason).append(")");
    return hinted_from_message(Str(text));
}

// Sign checks over both components of a length.
bool par_length_non_positive(const Length& l) { return l.abs.to_raw() <= 0.0 && l.em.get() <= 0.0; }
// Checking the components separately makes the sign hold at any font size. Zero passes both
// checks, while a mixed length such as 1pt - 1em passes neither, since its sign would depend on
// the font.
bool par_length_non_negative(const Length& l) { return l.abs.to_raw() >= 0.0 && l.em.get() >= 0.0; }

// The kind is tested before dict is called on the value, and the error is built from the offending
// value itself.
HintedResult<Dict> par_expect_dict(Value value) {
    if (!value.is(ValueKind::Dict)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Dict), value));
    return value.dict();
}

constexpr std::array<std::string_view, 2> kParMinMax{"min", "max"};

// Limits has no room for a missing bound, so min and max are taken without the presence test used
// for the optional parts. The bounds are then checked in a fixed order and the first failure is
// returned: with a bad min and a bad max, the message is about min.
HintedResult<Limits<Rel>> par_spacing_limits(Value value) {
    Dict dict = TRY(par_expect_dict(std::move(value)));
    Value min_value = TRY(dict_take(dict, "min"));
    Value max_value = TRY(dict_take(dict, "max"));
    const Rel min = TRY(Cast<Rel>::from_value(std::move(min_value)));
    const Rel max = TRY(Cast<Rel>::from_value(std::move(max_value)));
    // Zero is refused along with negative ratios, so a bound made of a length alone does not pass.
    // A min of 80% - 0.5pt does, as its ratio is above zero and its length is not.
    if (min.rel.get() <= 0.0) return err(par_invalid_limit("min", "spacing", "ratio must be positive"));
    if (!par_length_non_positive(min.abs)) return err(par_invalid_limit("min", "spacing", "length must be negative or zero"));
    if (max.rel.get() <= 0.0) return err(par_invalid_limit("max", "spacing", "ratio must be positive"));
    if (!par_length_non_negative(max.abs)) return err(par_invalid_limit("max", "spacing", "length must be positive or zero"));
    // Comes after the known keys have been taken and checked, so a wrong bound is reported ahead
    // of a misspelled extra key.
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kParMinMax)));
    return Limits<Rel>{min, max};
}

HintedResult<Limits<Length>> par_tracking_limits(Value value) {
    Dict dict = TRY(par_expect_dict(std::move(value)));
    Value min_value = TRY(dict_take(dict, "min"));
    Value max_value = TRY(dict_take(dict, "max"));
    const Length min = TRY(Cast<Length>::from_value(std::move(min_value)));
    const Length max = TRY(Cast<Length>::from_value(std::move(max_value)));
    if (!par_length_non_positive(min)) return err(par_invalid_limit("min", "tracking", "length must be negative or zero"));
    if (!par_length_non_negative(max)) return err(par_invalid_limit("max", "tracking", "length must be positive or zero"));
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kParMinMax)));
    return Limits<Length>{min, max};
}

// Both keys are optional, and an empty dictionary yields two absent parts that defer to outer
// settings. Within a part, min and max come together, so an inner spacing replaces both outer
// bounds and is never mixed with them.
HintedResult<JustificationLimits> par_cast_justification_limits(Value value) {
    Dict dict = TRY(par_expect_dict(std::move(value)));
    JustificationLimits out;
    // The presence test keeps a missing key from becoming an error. The inner TRY covers taking
    // the key, the outer one the check of its limits.
    if (dict.get("spacing")) out.spacing = TRY(par_spacing_limits(TRY(dict_take(dict, "spacing"))));
    if (dict.get("tracking")) out.tracking = TRY(par_tracking_limits(TRY(dict_take(dict, "tracking"))));
    static constexpr std::array<std::string_view, 2> kParts{"spacing", "tracking"};
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kParts)));
    return out;
}

// An unknown string falls through to the same error as a value of the wrong kind, so both messages
// list the accepted choices.
HintedResult<Smart<Linebreaks>> par_cast_linebreaks(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<Linebreaks>::auto_();
    if (value.is(ValueKind::Str)) {
        if (value.str() == "simple") return Smart<Linebreaks>::custom(Linebreaks::Simple);
        if (value.str() == "optimized") return Smart<Linebreaks>::custom(Linebreaks::Optimized);
    }
    return err(cast_info_error(par_linebreaks_info(), value));
}

HintedResult<FirstLineIndent> par_cast_first_line_indent(Value value) {
    // A bare length leaves all absent, not false. An outer rule with all set to true thus stays in
    // force when an inner rule changes just the amount.
    if (value.is(ValueKind::Length)) return FirstLineIndent{value.length(), std::nullopt};
    if (!value.is(ValueKind::Dict)) {
        return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Dict)),
                                   value));
    }
    Dict dict = value.dict();
    FirstLineIndent out;
    if (dict.get("amount")) out.amount = TRY(Cast<Length>::from_value(TRY(dict_take(dict, "amount"))));
    if (dict.get("all")) out.all = TRY(Cast<bool>::from_value(TRY(dict_take(dict, "all"))));
    static constexpr std::array<std::string_view, 2> kKeys{"amount", "all"};
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kKeys)));
    return out;
}

// An empty member means that the argument was not given, which differs from a given auto:
// linebreaks can be empty, auto or a concrete choice. Construct and set share this struct so that
// both accept the same named arguments with the same checks.
struct ParSettings {
    std::optional<Length> leading;
    std::optional<Length> spacing;
    std::optional<bool> justify;
    std::optional<JustificationLimits> justification_limits;
    std::optional<Smart<Linebreaks>> linebreaks;
    std::optional<FirstLineIndent> first_line_indent;
    std::optional<Length> hanging_indent;
};

// Each TRY returns at once, so when several arguments are wrong, the error concerns the first one
// in this order, not in the order written in the markup.
SourceResult<ParSettings> par_read_settings(Args& args) {
    ParSettings s;
    s.leading = TRY(args_named_length(args, "leading"));
    s.spacing = TRY(args_named_length(args, "spacing"));
    s.justify = TRY(args_named_bool(args, "justify"));
    s.justification_limits =
        TRY(args_named_with<JustificationLimits>(args, "justification-limits", &par_cast_justification_limits));
    s.linebreaks = TRY(args_named_with<Smart<Linebreaks>>(args, "linebreaks", &par_cast_linebreaks));
    s.first_line_indent = TRY(args_named_with<FirstLineIndent>(args, "first-line-indent", &par_cast_first_line_indent));
    s.hanging_indent = TRY(args_named_length(args, "hanging-indent"));
    return s;
}

SourceResult<Content> par_construct(Engine&, Args& args) {
    ParSettings s = TRY(par_read_settings(args));
    Content body = TRY(args_expect_content(args, "body"));
    // The initializer is positional and must follow the order of GLYVE_PAR_FIELDS. Leading,
    // spacing and hanging indent have the same type, so swapping them would still compile and
    // silently mix up the settings.
    return content_new<ParElem>({s.leading, s.spacing, s.justify, std::move(s.justification_limits), s.linebreaks,
                                 std::move(s.first_line_indent), s.hanging_indent, std::move(body)});
}

template <class T>
void par_push(Styles& out, const Element& elem, uint8_t id, std::optional<T> value) {
    // An argument that was not given pushes nothing, which leaves outer rules in force. Just the
    // outermost optional is removed: for numbering, T is itself an optional, so an explicit none
    // is pushed and turns off an outer numbering.
    if (value) style_push(out, elem, id, std::move(*value));
}

// Reads the settings but no body, and pushes each one under its own field id. An id paired with
// another member's value would reach a reader that expects a different type.
SourceResult<Styles> par_set(Engine&, Args& args) {
    ParSettings s = TRY(par_read_settings(args));
    Styles out;
    par_push(out, ParElem::kElement, kParLeadingField, s.leading);
    par_push(out, ParElem::kElement, kParSpacingField, s.spacing);
    par_push(out, ParElem::kElement, kParJustifyField, s.justify);
    par_push(out, ParElem::kElement, kParJustificationLimitsField, std::move(s.justification_limits));
    par_push(out, ParElem::kElement, kParLinebreaksField, s.linebreaks);
    par_push(out, ParElem::kElement, kParFirstLineIndentField, std::move(s.first_line_indent));
    par_push(out, ParElem::kElement, kParHangingIndentField, s.hanging_indent);
    return out;
}

// Makes ParLine reachable as line inside par.
Scope par_scope() {
    Scope scope;
    scope_define(scope, "line", Value(Func::element(ParLine::kElement)));
    return scope;
}

// A non-null pointer means that the capability is present. Neither of these needs a function table
// here, so a shared marker address serves as the answer.
const void* par_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

// --- Line numbering

HintedResult<Smart<HAlignment>> par_line_cast_number_align(Value value) {
    // Auto is handled first, then the general alignment test, so that the error for an unrelated
    // kind can name auto among the choices. A value that is an alignment but not a horizontal one
    // passes that test and is left to Cast<HAlignment>, whose error is returned.
    if (value.is(ValueKind::Auto)) return Smart<HAlignment>::auto_();
    if (!Cast<Alignment>::castable(value)) {
        return err(cast_info_error(cast_info_add(Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto)),
                                   value));
    }
    return Smart<HAlignment>::custom(TRY(Cast<HAlignment>::from_value(std::move(value))));
}

// Accepts exactly the two kinds that its error lists; auto is kept as a value and not turned into
// a length.
HintedResult<Smart<Length>> par_line_cast_clearance(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<Length>::auto_();
    if (value.is(ValueKind::Length)) return Smart<Length>::custom(value.length());
    return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)), value));
}

HintedResult<LineNumberingScope> par_line_cast_scope(Value value) {
    if (value.is(ValueKind::Str)) {
        if (value.str() == "document") return LineNumberingScope::Document;
        if (value.str() == "page") return LineNumberingScope::Page;
    }
    return err(cast_info_error(par_scope_info(), value));
}

SourceResult<Styles> par_line_set(Engine&, Args& args) {
    // Two levels of optional: the outer one says whether the argument was given, the inner one
    // whether it is a numbering or none.
    std::optional<OptNumbering> numbering = TRY(named_opt_numbering_arg(args));
    std::optional<Smart<HAlignment>> align =
        TRY(args_named_with<Smart<HAlignment>>(args, "number-align", &par_line_cast_number_align));
    std::optional<OuterHAlignment> margin = TRY(named_outer_halignment_arg(args, "number-margin"));
    std::optional<Smart<Length>> clearance =
        TRY(args_named_with<Smart<Length>>(args, "number-clearance", &par_line_cast_clearance));
    std::optional<LineNumberingScope> scope =
        TRY(args_named_with<LineNumberingScope>(args, "numbering-scope", &par_line_cast_scope));
    // Created after all arguments have been read, so a failing argument returns its error and no
    // partial set of styles.
    Styles out;
    par_push(out, ParLine::kElement, kParLineNumberingField, std::move(numbering));
    par_push(out, ParLine::kElement, kParLineNumberAlignField, align);
    par_push(out, ParLine::kElement, kParLineNumberMarginField, margin);
    par_push(out, ParLine::kElement, kParLineNumberClearanceField, clearance);
    par_push(out, ParLine::kElement, kParLineNumberingScopeField, scope);
    return out;
}

const void* par_line_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    return nullptr;
}

// The marker never steps a counter itself: flow layout counts the lines.
std::optional<CounterUpdate> par_line_marker_update(const Content&) { return std::nullopt; }
// Static storage keeps the address valid for as long as par_line_marker_capability may hand it
// out.
constinit const Counting kParLineMarkerCounting{&par_line_marker_update};

// Gives two kinds of answer: the marker address where presence is all that is reported, and the
// real table for Counting, which the caller can call through. The return type is untyped, so the
// pointer for an id must match the type the id stands for.
const void* par_line_marker_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<QueryExempt>()) return &kCapabilityMarker;
    if (id == capability_id<Counting>()) return &kParLineMarkerCounting;
    return nullptr;
}

// Covers the same four fields as par_line_marker_eq, so equal markers hash alike. A field added to
// ParLineMarker::Fields has to be added to the hash, the comparison and the debug output by hand,
// as no field macro generates them.
Hash128 par_line_marker_hash(const Content& c) {
    const ParLineMarker::Fields& f = content_fields<ParLineMarker>(c);
    Sip13Hasher128 h;
    f.numbering.hash(h);
    property_hash(h, f.number_align);
    property_hash(h, f.number_margin);
    field_hash(h, f.number_clearance);
    return h.finish128();
}

bool par_line_marker_eq(const Content& a, const Content& b) {
    const ParLineMarker::Fields& x = content_fields<ParLineMarker>(a);
    const ParLineMarker::Fields& y = content_fields<ParLineMarker>(b);
    // Compares the settings alone, so two lines numbered under the same settings carry equal
    // markers.
    return x.numbering == y.numbering && field_eq(x.number_align, y.number_align) && x.number_margin == y.number_margin &&
           field_eq(x.number_clearance, y.number_clearance);
}

void par_line_marker_debug(const Content& c, DebugFormatter& f) {
    const ParLineMarker::Fields& x = content_fields<ParLineMarker>(c);
    auto s = f.struct_("ParLineMarker");
    s.field("numbering", [&] { numbering_debug(x.numbering, f); });
    s.field("number_align", [&] { property_debug(f, x.number_align); });
    s.field("number_margin", [&] { property_debug(f, x.number_margin); });
    s.field("number_clearance", [&] {
        debug_smart(x.number_clearance, f, [&](const Length& l) { property_debug(f, l); });
    });
    s.finish();
}

// Under the type name; a local operation, so the descriptor sees it defined.
void par_debug(const Content& c, DebugFormatter& f) { content_debug_type_fields(c, f); }

} // namespace

// constinit demands a compile-time constant, so the descriptor is ready before any dynamic
// initialization runs and other statics can refer to it. The handlers must be declared above for
// their addresses to be usable here.
constinit const Element ParElem::kElement = element_descriptor<ParElem>({
    .name = "par",
    .title = "Paragraph",
    .docs = "A logical subdivison of textual content.",
    .definition_path = __FILE__,
    .type_name = "ParElem",
    .construct = &par_construct,
    .set = &par_set,
    .scope = &par_scope,
    .capability = &par_capability,
    .debug = &par_debug,
});

// Gives no construct handler: a line serves to carry set rules, not to be built from markup. Its
// path into markup is the scope that par_scope defines.
constinit const Element ParLine::kElement = internal_element_descriptor<ParLine>({
    .name = "line",
    .title = "Paragraph Line",
    .docs = "Customizes the numbering of paragraph lines.",
    .definition_path = __FILE__,
    .type_name = "ParLine",
    .set = &par_line_set,
    .capability = &par_line_capability,
    .debug = &par_debug,
});

// Supplies neither construct nor set. The hash, eq and debug handlers are given explicitly because
// the macro field list of this element is empty and says nothing about its four stored settings.
constinit const Element ParLineMarker::kElement = internal_element_descriptor<ParLineMarker>({
    .name = "par-line-marker",
    .title = "Par Line Marker",
    .docs = "A marker for the line numbering of a paragraph line.",
    .definition_path = __FILE__,
    .type_name = "ParLineMarker",
    .capability = &par_line_marker_capability,
    .hash = &par_line_marker_hash,
    .debug = &par_line_marker_debug,
    .eq = &par_line_marker_eq,
});

} // namespace glyve
