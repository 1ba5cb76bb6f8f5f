/*
 * Defines the figure element and its caption: argument parsing, style defaults, synthesis,
 * capabilities and debug output. Named arguments are read into a settings struct, which a
 * constructor stores as element fields and a set rule pushes as style properties. Synthesis then
 * combines own fields, the style chain and defaults, works out kind, supplement and counter, and
 * writes the results back into the figure and into its caption. The capability functions take just
 * the element and no styles, so they read what is stored on it and fall back to fixed defaults.
 */
#include "glyve-library/src/model/figure.hpp"

#include <cstring>
#include <string_view>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/first_match.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/math/supplement_field.hpp"
#include "glyve-library/src/model/alt_field.hpp"
#include "glyve-library/src/model/numbering_field.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Field glue of the figure's own value types

Value figure_kind_into_value(const FigureKind& kind) {
    // An element kind becomes the element's function and a named kind stays a string. The
    // counter's filter is built from this value, so changing the form changes which figures a
    // counter matches.
    if (const Element* const* elem = std::get_if<const Element*>(&kind)) return Value(Func::element(**elem));
    return Value(std::get<Str>(kind));
}

// Builds a key that selects figures whose kind field equals `kind`, so each kind counts on its
// own: an image figure, a table figure and another image figure get 1, 1 and 2.
CounterKey figure_kind_counter(const FigureKind& kind) {
    FieldFilters filters;
    filters.push_back(FieldFilter{kFigureKindField, figure_kind_into_value(kind)});
    return CounterKey{Selector::elem(FigureElem::kElement, std::move(filters))};
}

// The variant index goes in first, so an element named "table" and the string kind "table" hash
// differently. The element is hashed by name while `field_eq` compares its address; equal kinds
// still hash equally, since the same address has the same name.
static void field_hash(Sip13Hasher128& h, const FigureKind& v) {
    h.write_u8(static_cast<uint8_t>(v.index()));
    if (const Element* const* elem = std::get_if<const Element*>(&v)) h.write_str((*elem)->name);
    else h.write_str(std::get<Str>(v).view());
}
static bool field_eq(const FigureKind& a, const FigureKind& b) {
    // Differing alternatives end here, which makes the `std::get` calls on `b` below valid: both
    // sides then hold the same alternative.
    if (a.index() != b.index()) return false;
    if (const Element* const* elem = std::get_if<const Element*>(&a)) return *elem == std::get<const Element*>(b);
    return std::get<Str>(a) == std::get<Str>(b);
}
// Delegates so that the field's value and the value in the counter's filter come from one
// conversion and can compare equal.
static Value field_into_value(const FigureKind& v) { return figure_kind_into_value(v); }
template <>
struct FieldInput<FigureKind> {
    // Lists function and string, the two forms `figure_kind_into_value` produces. The auto form is
    // added by the setting's own specialization.
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Func), CastInfo::of_kind(ValueKind::Str)); }
};
static void field_debug(DebugFormatter& f, const FigureKind& v) {
    if (const Element* const* elem = std::get_if<const Element*>(&v)) {
        f.tuple("Elem").entry([&] { f.write((*elem)->type_name); }).finish();
    } else {
        f.tuple("Name").entry([&] { f.write(repr_string_literal(std::get<Str>(v).view()).view()); }).finish();
    }
}

static void field_hash(Sip13Hasher128& h, const FigureKindSetting& v) {
    // The tag byte separates auto (0) from custom (1); only a custom setting has a kind to hash
    // after it.
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) field_hash(h, v.get());
}
static bool field_eq(const FigureKindSetting& a, const FigureKindSetting& b) {
    // With an auto on either side, the two are equal just when both are auto. Past this line both
    // are custom, so `get()` has a value to return.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    return field_eq(a.get(), b.get());
}
static Value field_into_value(const FigureKindSetting& v) {
    return v.is_auto() ? Value::auto_() : field_into_value(v.get());
}
template <>
struct FieldInput<FigureKindSetting> {
    // This list also supplies the text of the cast error in `cast_figure_kind`, so the kinds
    // accepted there and the kinds named here belong together.
    static CastInfo input() { return cast_info_add(FieldInput<FigureKind>::input(), CastInfo::of_kind(ValueKind::Auto)); }
};
void property_debug(DebugFormatter& f, const FigureKindSetting& v) {
    debug_smart(v, f, [&](const FigureKind& kind) { field_debug(f, kind); });
}
void property_hash(Sip13Hasher128& h, const FigureKindSetting& v) { field_hash(h, v); }

static void field_hash(Sip13Hasher128& h, const Smart<VAlignment>& v) { property_hash(h, v); }
static bool field_eq(const Smart<VAlignment>& a, const Smart<VAlignment>& b) {
    // Same pattern as for the kind setting: `get()` is reached only when neither side is auto.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    return a.get() == b.get();
}
// Three states are mapped: an empty optional is none, an engaged auto is auto, and otherwise the
// vertical alignment itself is returned.
static Value field_into_value(const FigurePlacement& v) {
    if (!v) return Value::none();
    return v->is_auto() ? Value::auto_() : valignment_into_value(v->get());
}
template <>
struct FieldInput<FigurePlacement> {
    static CastInfo input() {
        return cast_info_union({Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::None)});
    }
};
void property_debug(DebugFormatter& f, const FigurePlacement& v) {
    debug_option(v, f, [&](const Smart<VAlignment>& p) { property_debug(f, p); });
}
void property_hash(Sip13Hasher128& h, const FigurePlacement& v) {
    // The presence byte keeps "no placement" apart from an engaged placement that is auto; the
    // inner hash follows only when there is one.
    h.write_u8(v ? 1 : 0);
    if (v) property_hash(h, *v);
}


// A counter is identified by its key alone, in hash, equality and value, so two counters over the
// same selector are interchangeable.
static void field_hash(Sip13Hasher128& h, const Counter& v) { counter_key_hash(v.key, h); }
static bool field_eq(const Counter& a, const Counter& b) { return counter_key_eq(a.key, b.key); }
static Value field_into_value(const Counter& v) { return counter_value(v.key); }
template <>
struct FieldInput<Counter> {
    // The type is asked of an object, so a counter over the page key is built just for that; which
    // key it has does not matter here.
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::None), CastInfo::of_type(CounterObj(CounterKey::page()).type())); }
};

static void field_hash(Sip13Hasher128& h, const Locale& v) {
    h.write_str(v.lang.view());
    // The region's presence is hashed even when there is none, so a language without a region and
    // one with a region feed different input.
    h.write_u8(v.region ? 1 : 0);
    if (v.region) h.write_str(v.region->view());
}
static bool field_eq(const Locale& a, const Locale& b) { return a == b; }

static void field_hash(Sip13Hasher128& h, Location v) {
    h.write_u64(v.lo);
    h.write_u64(v.hi);
}
static bool field_eq(Location a, Location b) { return a == b; }

// Writes the language and, if set, the region as quoted strings with a space between: language de
// with region AT gives "de" "AT" inside the option's own output.
static void field_debug(DebugFormatter& f, const std::optional<Locale>& v) {
    debug_option(v, f, [&](const Locale& l) {
        f.write(repr_string_literal(l.lang.view()).view());
        if (l.region) {
            f.write(" ");
            f.write(repr_string_literal(l.region->view()).view());
        }
    });
}
// The outer level says whether the field was filled in at all, the inner one whether the figure
// had a location at that time. Both are printed, so the two empty cases can be told apart.
static void field_debug(DebugFormatter& f, const std::optional<std::optional<Location>>& v) {
    debug_option(v, f, [&](const std::optional<Location>& loc) {
        debug_option(loc, f, [&](Location l) { debug_value(location_value(l), f); });
    });
}

// Ties a field to its style property number and its default. C++ requires an explicit
// specialization to be declared before the first use that would instantiate it, so this group has
// to stay ahead of the element macros.
template <>
struct FieldStyle<&FigureElem::Fields::alt> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureAltField;
    static constexpr bool kFolded = false;
    static std::optional<Str> default_value() {
        // Allocated on first use and never freed, so it has no destructor run at program exit;
        // callers get a copy.
        static const std::optional<Str>* const none = new std::optional<Str>();
        return *none;
    }
};
template <>
struct FieldStyle<&FigureElem::Fields::placement> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigurePlacementField;
    static constexpr bool kFolded = false;
    // By default the figure has no placement, which is distinct from auto placement:
    // `std::nullopt` here is the none state of `FigurePlacement`.
    static FigurePlacement default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&FigureElem::Fields::scope> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureScopeField;
    static constexpr bool kFolded = false;
    static PlacementScope default_value() { return PlacementScope::Column; }
};
template <>
struct FieldStyle<&FigureElem::Fields::caption> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureCaptionField;
    static constexpr bool kFolded = false;
    static FigureCaptionSetting default_value() {
        static const FigureCaptionSetting* const none = new FigureCaptionSetting();
        return *none;
    }
};
template <>
struct FieldStyle<&FigureElem::Fields::kind> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureKindField;
    static constexpr bool kFolded = false;
    static FigureKindSetting default_value() {
        // Auto as the default sends `figure_synthesize` looking through the body for the kind.
        static const FigureKindSetting* const auto_ = new FigureKindSetting(FigureKindSetting::auto_());
        return *auto_;
    }
};
template <>
struct FieldStyle<&FigureElem::Fields::supplement> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureSupplementField;
    static constexpr bool kFolded = false;
    static SupplementSetting default_value() {
        static const SupplementSetting* const auto_ = new SupplementSetting(SupplementSetting::auto_());
        return *auto_;
    }
};

// The default pattern "1", parsed once.
static const Numbering& figure_numbering_default() {
    // `value()` unwraps the parse result directly, which relies on the literal being a valid
    // pattern. The object is never freed, so the returned reference stays valid for the whole run.
    static const Numbering* const one = new Numbering(numbering_pattern_parse("1").value());
    return *one;
}

template <>
struct FieldStyle<&FigureElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureNumberingField;
    static constexpr bool kFolded = false;
    // The default is an engaged optional: figures are numbered unless none is given explicitly.
    static std::optional<Numbering> default_value() { return figure_numbering_default(); }
};
template <>
struct FieldStyle<&FigureElem::Fields::gap> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureGapField;
    static constexpr bool kFolded = false;
    // The gap scales with the text size, with no absolute part: at 10pt text it is 0.65 × 10 =
    // 6.5pt.
    static Length default_value() { return Length{Abs::zero(), Em::of(0.65)}; }
};
template <>
struct FieldStyle<&FigureElem::Fields::outlined> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureOutlinedField;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};

static const CaptionSeparator& caption_separator_default() {
    static const CaptionSeparator* const auto_ = new CaptionSeparator(CaptionSeparator::auto_());
    return *auto_;
}

template <>
struct FieldStyle<&FigureCaption::Fields::position> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureCaptionPositionField;
    static constexpr bool kFolded = false;
    static OuterVAlignment default_value() { return OuterVAlignment::Bottom; }
};
template <>
struct FieldStyle<&FigureCaption::Fields::separator> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kFigureCaptionSeparatorField;
    static constexpr bool kFolded = false;
    // The default is auto, not a fixed string, so that `figure_caption_separator_resolve` can
    // choose by language.
    static CaptionSeparator default_value() { return caption_separator_default(); }
};

GLYVE_ELEMENT_IMPL(FigureElem, GLYVE_FIGURE_FIELDS)
GLYVE_ELEMENT_INTERNALS(FigureElem, GLYVE_FIGURE_FIELDS)
GLYVE_ELEMENT_IMPL(FigureCaption, GLYVE_FIGURE_CAPTION_FIELDS)
GLYVE_ELEMENT_INTERNALS(FigureCaption, GLYVE_FIGURE_CAPTION_FIELDS)

// ---------------------------------------------------------------------------
// Arguments

namespace {

// None gives the empty placement. A value that is neither auto nor an alignment is refused here
// with an error listing alignment, auto and none; what passes goes to `cast_smart_valignment`,
// whose own error is handed on.
HintedResult<FigurePlacement> cast_figure_placement(Value value) {
    if (value.is(ValueKind::None)) return FigurePlacement();
    if (!value.is(ValueKind::Auto) && !alignment_of(value)) {
        return err(cast_info_error(FieldInput<FigurePlacement>::input(), value));
    }
    return FigurePlacement(TRY(cast_smart_valignment(std::move(value))));
}

// Content that already is a caption element is kept as it stands, with its own position and
// separator. Anything else becomes the body of a new caption, so a present caption can be read
// through `FigureCaption` fields by the code below.
Content caption_wrap(Content body) {
    if (&body.elem() == &FigureCaption::kElement) return body;
    return content_new<FigureCaption>({.body = std::move(body)});
}

HintedResult<FigureCaptionSetting> cast_figure_caption(Value value) {
    HintedResult<std::optional<Content>> content = cast_option_content(std::move(value));
    if (!content) return err(std::move(content).error());
    // None becomes an empty setting, which still counts as given: on a figure it overrides a
    // caption from a set rule.
    if (!*content) return FigureCaptionSetting();
    return FigureCaptionSetting(caption_wrap(std::move(**content)));
}

// Auto and strings are taken directly, so a string names a custom kind without any lookup.
// Function, type and symbol values go to `cast_element_func`, which decides whether they denote an
// element; other kinds get the error built from the input list.
HintedResult<FigureKindSetting> cast_figure_kind(Value value) {
    if (value.is(ValueKind::Auto)) return FigureKindSetting::auto_();
    if (value.is(ValueKind::Str)) return FigureKindSetting::custom(FigureKind(value.str()));
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type) || value.is(ValueKind::Symbol)) {
        return FigureKindSetting::custom(FigureKind(TRY(cast_element_func(std::move(value)))));
    }
    return err(cast_info_error(FieldInput<FigureKindSetting>::input(), value));
}

// Keeps three cases apart: an absent argument gives an empty outer optional, none gives an engaged
// outer with an empty inner one, and text fills both. Without the difference, `alt: none` could
// not override a set rule.
SourceResult<std::optional<std::optional<Str>>> figure_alt_arg(Args& args) {
    const OptionStrArg alt = TRY(args_named_option_str(args, "alt"));
    if (alt.given == ArgGiven::Absent) return std::optional<std::optional<Str>>();
    if (alt.given == ArgGiven::None) return std::optional<std::optional<Str>>(std::optional<Str>());
    return std::optional<std::optional<Str>>(std::optional<Str>(alt.text));
}

// The nine named arguments in field order; the first failure ends it.
struct FigureSettings {
    // In each member the outer optional means "was the argument given". An explicit none or auto
    // sits inside it as a value.
    std::optional<std::optional<Str>> alt;
    std::optional<FigurePlacement> placement;
    std::optional<PlacementScope> scope;
    std::optional<FigureCaptionSetting> caption;
    std::optional<FigureKindSetting> kind;
    std::optional<SupplementSetting> supplement;
    std::optional<std::optional<Numbering>> numbering;
    std::optional<Length> gap;
    std::optional<bool> outlined;
};

// Shared by the constructor and the set rule, so both accept the same names and report the same
// first error. The order of the reads decides which of several bad arguments is reported.
SourceResult<FigureSettings> figure_read_settings(Args& args) {
    FigureSettings s;
    s.alt = TRY(figure_alt_arg(args));
    s.placement = TRY(args_named_with<FigurePlacement>(args, "placement", &cast_figure_placement));
    s.scope = TRY(named_placement_scope_arg(args));
    s.caption = TRY(args_named_with<FigureCaptionSetting>(args, "caption", &cast_figure_caption));
    s.kind = TRY(args_named_with<FigureKindSetting>(args, "kind", &cast_figure_kind));
    s.supplement = TRY(named_supplement_arg(args));
    s.numbering = TRY(named_opt_numbering_arg(args));
    s.gap = TRY(args_named_length(args, "gap"));
    s.outlined = TRY(args_named_bool(args, "outlined"));
    return s;
}

SourceResult<Content> figure_construct(Engine&, Args& args) {
    // The body is read before the settings, so a missing body is reported ahead of a bad named
    // argument. The caption's constructor does it the other way round.
    Content body = TRY(args_expect_content(args, "body"));
    FigureSettings s = TRY(figure_read_settings(args));
    return content_new<FigureElem>({.body = std::move(body),
                                    .alt = std::move(s.alt),
                                    .placement = s.placement,
                                    .scope = s.scope,
                                    .caption = std::move(s.caption),
                                    .kind = std::move(s.kind),
                                    .supplement = std::move(s.supplement),
                                    .numbering = std::move(s.numbering),
                                    .gap = s.gap,
                                    .outlined = s.outlined});
}

// `E` picks the element whose property is set and `T` is deduced from the setting, so the value is
// pushed with the type that `style_get` later asks for.
template <class E, class T>
void figure_push(Styles& out, uint8_t id, std::optional<T> value) {
    // Arguments that were not given leave no style entry, so an outer set rule still shows
    // through. An explicit none does get pushed: for `numbering: none`, `value` is engaged and
    // holds an empty optional.
    if (value) style_push(out, E::kElement, id, std::move(*value));
}

SourceResult<Styles> figure_set(Engine&, Args& args) {
    FigureSettings s = TRY(figure_read_settings(args));
    Styles out;
    figure_push<FigureElem>(out, kFigureAltField, std::move(s.alt));
    figure_push<FigureElem>(out, kFigurePlacementField, s.placement);
    figure_push<FigureElem>(out, kFigureScopeField, s.scope);
    figure_push<FigureElem>(out, kFigureCaptionField, std::move(s.caption));
    figure_push<FigureElem>(out, kFigureKindField, std::move(s.kind));
    figure_push<FigureElem>(out, kFigureSupplementField, std::move(s.supplement));
    figure_push<FigureElem>(out, kFigureNumberingField, std::move(s.numbering));
    figure_push<FigureElem>(out, kFigureGapField, s.gap);
    figure_push<FigureElem>(out, kFigureOutlinedField, s.outlined);
    return out;
}

// Puts the caption element into the figure's scope, which makes it reachable as `figure.caption`.
Scope figure_scope() {
    Scope scope;
    scope_define(scope, "caption", Value(Func::element(FigureCaption::kElement)));
    return scope;
}

struct CaptionSettings {
    std::optional<OuterVAlignment> position;
    std::optional<CaptionSeparator> separator;
};

SourceResult<CaptionSettings> caption_read_settings(Args& args) {
    CaptionSettings s;
    s.position = TRY(named_outer_valignment_arg(args));
    // Takes auto or content; an explicit auto is stored as a given value and is resolved later
    // like an unset one.
    s.separator = TRY(args_named_with<CaptionSeparator>(args, "separator", &cast_smart_content));
    return s;
}

SourceResult<Content> caption_construct(Engine&, Args& args) {
    // Settings come first here, so a bad `position` or `separator` is reported before a missing
    // body.
    CaptionSettings s = TRY(caption_read_settings(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<FigureCaption>({.position = s.position, .separator = std::move(s.separator), .body = std::move(body)});
}

SourceResult<Styles> caption_set(Engine&, Args& args) {
    CaptionSettings s = TRY(caption_read_settings(args));
    Styles out;
    figure_push<FigureCaption>(out, kFigureCaptionPositionField, s.position);
    figure_push<FigureCaption>(out, kFigureCaptionSeparatorField, std::move(s.separator));
    return out;
}

// ---------------------------------------------------------------------------
// Synthesis

// Step 2 of the caption: the own separator when it is content, else the
// chain's or the language's; stored as content.
void caption_resolve_separator(Content& caption, const StyleChain& styles) {
    // An own separator that is auto counts as unset and falls through to the chain. The result is
    // a separate `Content` made before the mutable access below, so `own` is not needed after it.
    const std::optional<CaptionSeparator>& own = content_fields<FigureCaption>(caption).separator;
    Content separator = own && own->is_custom() ? own->get() : figure_caption_separator_resolve(styles);
    content_fields_mut<FigureCaption>(caption).separator = CaptionSeparator::custom(std::move(separator));
}

// For a caption inside a figure, `figure_synthesize` has already stored a custom separator, so
// running this again keeps that one. A caption that has not been through a figure gets its
// separator here.
SourceResult<std::monostate> caption_synthesize(Content& elem, Engine&, StyleChain styles) {
    caption_resolve_separator(elem, styles);
    return std::monostate{};
}

// The element's own value wins whenever it is engaged, even if it holds none or auto: a figure
// with `numbering: none` stays unnumbered under a set rule giving "1". Otherwise the chain
// decides, then `fallback`.
template <class T>
T figure_setting(const std::optional<T>& own, const StyleChain& styles, uint8_t id, const T& fallback) {
    if (own) return *own;
    return style_get<T>(styles, FigureElem::kElement, id, fallback);
}

// The steps depend on each other: numbering decides whether a missing supplement is an error, the
// kind determines supplement and counter, and the caption receives all four. The figure's own
// fields are written last, after the calls that can fail, so an error leaves them as they were.
SourceResult<std::monostate> figure_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    const FigureElem::Fields& own = content_fields<FigureElem>(elem);

    const std::optional<Numbering> numbering =
        figure_setting(own.numbering, styles, kFigureNumberingField, std::optional<Numbering>(figure_numbering_default()));

    FigureKindSetting kind_setting =
        figure_setting(own.kind, styles, kFigureKindField, FieldStyle<&FigureElem::Fields::kind>::default_value());
    // The image element is the kind when it is auto and the body holds nothing with the
    // `FigureContent` capability, as for a figure around plain text.
    FigureKind kind = &ImageElem::kElement;
    if (kind_setting.is_custom()) {
        // A given kind skips the search, so it holds whatever the body contains.
        kind = kind_setting.get();
    } else if (std::optional<Content> found =
                   content_find_first_match(own.body, Selector::capability(capability_id<FigureContent>()))) {
        kind = &found->elem();
    }

    const SupplementSetting supplement_setting = figure_setting(
        own.supplement, styles, kFigureSupplementField, FieldStyle<&FigureElem::Fields::supplement>::default_value());
    std::optional<Content> supplement;
    const Element* const* kind_elem = std::get_if<const Element*>(&kind);
    // Auto asks the kind's element for its name in the current language. String kinds have no
    // element, so their name stays empty and the cases below apply.
    if (supplement_setting.is_auto()) {
        std::string_view name;
        if (kind_elem && (*kind_elem)->local_name) {
            const Locale locale = style_get_lang_region(styles);
            name = (*kind_elem)->local_name(locale.lang, locale.region);
        }
        if (!name.empty()) {
            supplement = text_content_new(Str(name));
        } else if (numbering) {
            // A number needs a word in front of it. A figure of kind "chart" with the default
            // numbering and no supplement ends here, while the same figure with `numbering: none`
            // goes on.
            return err(Diagnostics{SourceDiagnostic::error(elem.span(), Str("please specify the figure's supplement"))});
        } else {
            // Empty content, not an empty optional: this is a supplement without text, whereas an
            // explicit none leaves `supplement` unset.
            supplement = content_empty_static();
        }
    } else if (const std::optional<Supplement>& given = supplement_setting.get()) {
        Content target = own.body;
        // A supplement function is meant to see the element the figure is about: for kind `table`
        // and a table nested in a block, it gets the table. A string kind, or no match, leaves the
        // whole body as the target. Other supplements skip the search.
        if (kind_elem && std::holds_alternative<Func>(*given)) {
            if (std::optional<Content> found = content_find_first_match(own.body, Selector::elem(**kind_elem))) {
                target = std::move(*found);
            }
        }
        supplement = TRY(supplement_resolve(*given, engine, styles, std::move(target)));
    }

    const CounterKey counter = figure_kind_counter(kind);

    FigureCaptionSetting caption = figure_setting(own.caption, styles, kFigureCaptionField, FigureCaptionSetting());
    // `caption` is a local value taken from the figure or from a set rule. With none there is
    // nothing to fill in, and the empty setting is stored further down.
    if (caption) {
        caption_resolve_separator(*caption, styles);
        FigureCaption::Fields& c = content_fields_mut<FigureCaption>(*caption);
        // The caption carries copies of the figure's data so that it can be shown without access
        // to the figure. `kind` and `supplement` must be copied here, since both are moved into
        // the figure's fields below.
        c.kind = kind;
        c.supplement = supplement;
        c.numbering = numbering;
        c.counter = Counter{counter};
        const BlockHeader& header = elem.header();
        // The header's location is meaningful only if `location_present` is set, so a figure
        // without one passes on an empty optional.
        c.figure_location = header.location_present ? std::optional<Location>(header.location) : std::nullopt;
    }

    const Locale locale = style_get_lang_region(styles);
    FigureElem::Fields& f = content_fields_mut<FigureElem>(elem);
    // Must be stored as custom: the counter's selector compares this field with the resolved kind,
    // and a field left at auto would not match it.
    f.kind = FigureKindSetting::custom(std::move(kind));
    // A supplement of none is stored as a custom setting with an empty inside, so it is not
    // mistaken for auto later.
    f.supplement = SupplementSetting::custom(supplement ? std::optional<Supplement>(Supplement(std::move(*supplement)))
                                                        : std::optional<Supplement>());
    f.counter = Counter{counter};
    // Assigned even when there is no caption, so the field then records that the chain has been
    // consulted.
    f.caption = std::move(caption);
    f.locale = locale;
    return std::monostate{};
}

// ---------------------------------------------------------------------------
// Capabilities

std::optional<CounterUpdate> figure_counter_update(const Content& elem) {
    // Only a stored none stops the counting. An unset field counts as numbered, in line with the
    // default pattern "1" in `figure_numbering`.
    const std::optional<std::optional<Numbering>>& n = content_fields<FigureElem>(elem).numbering;
    if (n && !*n) return std::nullopt;
    return CounterUpdate{std::size_t{1}};
}

Content figure_supplement(const Content& elem) {
    return supplement_setting_content(content_fields<FigureElem>(elem).supplement);
}

// Synthesis fills the field with the counter for the figure's kind. Without it, the key covers
// figures of all kinds together.
CounterKey figure_counter(const Content& elem) {
    const std::optional<Counter>& counter = content_fields<FigureElem>(elem).counter;
    return counter ? counter->key : CounterKey{Selector::elem(FigureElem::kElement)};
}

// Returns the stored setting as it is, including none; an unset field gives the default pattern.
std::optional<Numbering> figure_numbering(const Content& elem) {
    const std::optional<std::optional<Numbering>>& n = content_fields<FigureElem>(elem).numbering;
    return n ? *n : std::optional<Numbering>(figure_numbering_default());
}

// Besides `outlined` itself, the figure needs something to show: a caption or a number. With no
// caption and `numbering: none` it is left out; with either of them it is listed.
bool figure_outlined(const Content& elem) {
    const FigureElem::Fields& f = content_fields<FigureElem>(elem);
    if (!f.outlined.value_or(true)) return false;
    return (f.caption && *f.caption) || figure_numbering(elem).has_value();
}

// Figures have no nesting depth, so each is listed at the top level.
uint64_t figure_level(const Content&) { return 1; }

Content figure_prefix(const Content& elem, Content number) {
    return supplement_number_prefix(figure_supplement(elem), std::move(number));
}

// Gives the caption's body alone, without supplement, number or separator. No caption yields empty
// content, as for a figure listed just for its number.
Content figure_outline_body(const Content& elem) {
    const std::optional<FigureCaptionSetting>& caption = content_fields<FigureElem>(elem).caption;
    if (!caption || !*caption) return content_empty_static();
    return content_fields<FigureCaption>(**caption).body;
}

Styles figure_show_set_op(const Content& elem, StyleChain styles) { return figure_show_set(elem, styles); }

// These tables are constant-initialized and live as long as the program, so the pointers handed
// out by the capability functions are valid even during static initialization.
constinit const Synthesize kFigureSynthesize{&figure_synthesize};
constinit const ShowSet kFigureShowSet{&figure_show_set_op};
constinit const Counting kFigureCounting{&figure_counter_update};
// The same three functions serve references and the outline, so both show one supplement and one
// number for a figure.
constinit const Referenceable kFigureReferenceable{&figure_supplement, &figure_counter, &figure_numbering};
constinit const Outlinable kFigureOutlinable{&figure_supplement, &figure_counter, &figure_numbering,
                                             &figure_outlined,   &figure_level,   &figure_prefix,
                                             &figure_outline_body};
constinit const Synthesize kCaptionSynthesize{&caption_synthesize};

// Returns an untyped pointer that has to be read as the table type belonging to `id`; a mismatched
// pair here would go unnoticed by the compiler. Null means the capability is not supported.
const void* figure_capability(CapabilityId id) {
    // These two have no functions to offer: the marker's non-null address merely says that the
    // capability is present.
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Synthesize>()) return &kFigureSynthesize;
    if (id == capability_id<ShowSet>()) return &kFigureShowSet;
    if (id == capability_id<Counting>()) return &kFigureCounting;
    if (id == capability_id<Referenceable>()) return &kFigureReferenceable;
    if (id == capability_id<Outlinable>()) return &kFigureOutlinable;
    return nullptr;
}

// A caption can be located and synthesized but does not count, is not referenceable and has no
// outline entry; those belong to the figure around it.
const void* caption_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Synthesize>()) return &kCaptionSynthesize;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Debug

void debug_counter(DebugFormatter& f, const std::optional<Counter>& v) {
    debug_option(v, f, [&](const Counter& c) { counter_key_debug(c.key, f); });
}

// Settings print through `debug_option` around their own value, so unset fields are
// distinguishable from ones set to none or auto. Counter and locale are the fields synthesis adds.
void figure_debug(const Content& c, DebugFormatter& f) {
    const FigureElem::Fields& x = content_fields<FigureElem>(c);
    auto s = f.struct_("FigureElem");
    s.field("body", [&] { debug_content(x.body, f); });
    s.field("alt", [&] { debug_option(x.alt, f, [&](const std::optional<Str>& v) { property_debug(f, v); }); });
    s.field("placement", [&] { debug_option(x.placement, f, [&](const FigurePlacement& v) { property_debug(f, v); }); });
    s.field("scope", [&] { debug_option(x.scope, f, [&](PlacementScope v) { property_debug(f, v); }); });
    s.field("caption", [&] { debug_option(x.caption, f, [&](const FigureCaptionSetting& v) { property_debug(f, v); }); });
    s.field("kind", [&] { debug_option(x.kind, f, [&](const FigureKindSetting& v) { property_debug(f, v); }); });
    s.field("supplement", [&] { debug_option(x.supplement, f, [&](const SupplementSetting& v) { property_debug(f, v); }); });
    s.field("numbering", [&] { debug_option(x.numbering, f, [&](const std::optional<Numbering>& v) { property_debug(f, v); }); });
    s.field("gap", [&] { debug_option(x.gap, f, [&](const Length& v) { property_debug(f, v); }); });
    s.field("outlined", [&] { debug_option(x.outlined, f, [&](bool v) { property_debug(f, v); }); });
    s.field("counter", [&] { debug_counter(f, x.counter); });
    s.field("locale", [&] { field_debug(f, x.locale); });
    s.finish();
}

// The fields after `body` are those a figure fills in during its synthesis, so on a caption that
// has not been through one they print as unset.
void caption_debug(const Content& c, DebugFormatter& f) {
    const FigureCaption::Fields& x = content_fields<FigureCaption>(c);
    auto s = f.struct_("FigureCaption");
    s.field("position", [&] { debug_option(x.position, f, [&](OuterVAlignment v) { property_debug(f, v); }); });
    s.field("separator", [&] { debug_option(x.separator, f, [&](const CaptionSeparator& v) { property_debug(f, v); }); });
    s.field("body", [&] { debug_content(x.body, f); });
    s.field("kind", [&] { debug_option(x.kind, f, [&](const FigureKind& v) { field_debug(f, v); }); });
    s.field("supplement", [&] { debug_option(x.supplement, f, [&](const std::optional<Content>& v) { property_debug(f, v); }); });
    s.field("numbering", [&] { debug_option(x.numbering, f, [&](const std::optional<Numbering>& v) { property_debug(f, v); }); });
    s.field("counter", [&] { debug_counter(f, x.counter); });
    s.field("figure_location", [&] { field_debug(f, x.figure_location); });
    s.finish();
}

} // namespace

// ---------------------------------------------------------------------------
// Separators and show-set

CaptionSeparator figure_caption_separator_in(const StyleChain& styles) {
    return style_get<CaptionSeparator>(styles, FigureCaption::kElement, kFigureCaptionSeparatorField,
                                       caption_separator_default());
}

Content figure_caption_separator_resolve(const StyleChain& styles) {
    static constexpr std::string_view kZh = "\u2003";
    static constexpr std::string_view kFr = ".\u00A0\u2013 ";
    static constexpr std::string_view kRu = ". ";
    static constexpr std::string_view kOther = ": ";
    // A separator set by a rule beats the language default, but an auto in the chain does not, and
    // falls through to the table below.
    if (CaptionSeparator chained = figure_caption_separator_in(styles); chained.is_custom()) return chained.get();
    const Lang lang = style_get_lang_region(styles).lang;
    std::string_view sep = kOther;
    // The length check comes first so that a three-letter code starting with the same two letters
    // does not match. The region is ignored: fr with region CA gets the French separator, and de
    // falls back to ": ".
    if (lang.len == 2) {
        if (std::memcmp(lang.code, "zh", 2) == 0) sep = kZh;
        else if (std::memcmp(lang.code, "fr", 2) == 0) sep = kFr;
        else if (std::memcmp(lang.code, "ru", 2) == 0) sep = kRu;
    }
    return text_content_new(Str(sep));
}

// Both parameters are unused, so every figure gets the same two styles: its block does not break
// across pages and its content is centered. The reserved count matches the two pushes.
Styles figure_show_set(const Content&, StyleChain) {
    Styles out;
    styles_reserve(out, 2);
    style_push(out, BlockElem::kElement, kBlockBreakableField, false);
    style_push(out, AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::Center));
    return out;
}

// Defined after the functions it points to, since they are local to this source and have to be
// declared before their addresses are taken.
constinit const Element FigureElem::kElement = element_descriptor<FigureElem>({
    .name = "figure",
    .title = "Figure",
    .docs = "A figure with an optional caption.",
    .definition_path = __FILE__,
    .type_name = "FigureElem",
    .construct = &figure_construct,
    .set = &figure_set,
    .scope = &figure_scope,
    .capability = &figure_capability,
    .debug = &figure_debug,
});

// Sets no scope of its own; the caption is itself an entry in the figure's scope.
constinit const Element FigureCaption::kElement = element_descriptor<FigureCaption>({
    .name = "caption",
    .title = "Caption",
    .docs = "The caption of a figure.",
    .definition_path = __FILE__,
    .type_name = "FigureCaption",
    .construct = &caption_construct,
    .set = &caption_set,
    .capability = &caption_capability,
    .debug = &caption_debug,
});

} // namespace glyve
