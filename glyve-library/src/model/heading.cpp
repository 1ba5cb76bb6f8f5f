/*
 * Implements the heading element, from reading its arguments to the styles it is shown with.
 * Construction and set rules share one argument reader: the first stores the results on the
 * element, the second pushes those that were given as styles. Synthesis then settles level,
 * supplement and number text against the style chain and writes them back. The capability
 * functions below it get no style chain and see just the element's own fields, so they rely on
 * what has been stored there. The resolving functions at the end prefer an element's own field and
 * fall back to the styles.
 */
#include "glyve-library/src/model/heading.hpp"

#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/math/supplement_field.hpp"
#include "glyve-library/src/model/numbering_field.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/supplement.hpp"
#include "glyve-library/src/text/font/variant.hpp"

namespace glyve {

// A level above 2^63 - 1 (a huge offset plus a huge depth) would wrap
// negative as an integer; it reads as a float instead, as the numbers of
// numbered lists do.
static Value heading_level_value(std::size_t level) {
    if (level > static_cast<std::size_t>(std::numeric_limits<int64_t>::max())) {
        return Value::float64(static_cast<double>(level));
    }
    return Value::integer(static_cast<int64_t>(level));
}

void property_debug(DebugFormatter& f, const HeadingLevel& v) {
    debug_smart(v, f, [&](PositiveUsize n) { property_debug(f, n); });
}
// A tag byte comes first, so auto feeds the single byte 0 while level 2 feeds 1 and then 2 as a
// 64-bit word. Levels that field_eq calls equal feed the same bytes, which has to stay so if
// either changes.
void property_hash(Sip13Hasher128& h, const HeadingLevel& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) h.write_u64(v.get().value);
}
inline void field_hash(Sip13Hasher128& h, const HeadingLevel& v) { property_hash(h, v); }
inline bool field_eq(const HeadingLevel& a, const HeadingLevel& b) {
    // The tags are compared first, so get() is reached only when both sides are custom.
    return a.is_auto() == b.is_auto() && (a.is_auto() || a.get().value == b.get().value);
}
inline Value field_into_value(const HeadingLevel& v) {
    return v.is_auto() ? Value::auto_() : heading_level_value(v.get().value);
}
template <>
struct FieldInput<HeadingLevel> {
    // This describes the accepted kinds only. That an integer must also be positive is left to the
    // cast, heading_cast_level.
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Int)); }
};

inline void field_debug(DebugFormatter& f, const std::optional<Str>& v) {
    debug_option(v, f, [&](const Str& s) { f.write(repr_string_literal(s.view()).view()); });
}

// The defaults in these specializations are repeated as fallback arguments where the functions
// below call style_get, for instance 1 for the depth and 0 for the offset. Change both together,
// or a heading resolves differently depending on the path that reads the field.
template <>
struct FieldStyle<&HeadingElem::Fields::level> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingLevelField;
    static constexpr bool kFolded = false;
    static HeadingLevel default_value() { return HeadingLevel::auto_(); }
};
template <>
struct FieldStyle<&HeadingElem::Fields::depth> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingDepthField;
    static constexpr bool kFolded = false;
    static PositiveUsize default_value() { return PositiveUsize{1}; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::offset> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingOffsetField;
    static constexpr bool kFolded = false;
    static Usize default_value() { return Usize{0}; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::numbering> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingNumberingField;
    static constexpr bool kFolded = false;
    // The default is no numbering, so a heading has a number only if it or a style asks for one.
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
struct FieldStyle<&HeadingElem::Fields::outlined> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingOutlinedField;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};
template <>
struct FieldStyle<&HeadingElem::Fields::bookmarked> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingBookmarkedField;
    static constexpr bool kFolded = false;
    // Auto is not the same as true: it makes the bookmark follow the outlined setting, as
    // heading_bookmarked_resolved works out.
    static Smart<bool> default_value() { return Smart<bool>::auto_(); }
};
template <>
struct FieldStyle<&HeadingElem::Fields::hanging_indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kHeadingHangingIndentField;
    static constexpr bool kFolded = false;
    static Smart<Length> default_value() { return Smart<Length>::auto_(); }
};

// Explicit specializations must be declared before the first use that would instantiate them, so
// new ones belong above these macros.
GLYVE_ELEMENT_IMPL(HeadingElem, GLYVE_HEADING_FIELDS)
GLYVE_ELEMENT_INTERNALS(HeadingElem, GLYVE_HEADING_FIELDS)

namespace {

// --- Arguments

HintedResult<PositiveUsize> heading_cast_positive(Value v) {
    return PositiveUsize{TRY(nonzero_usize_from_value(std::move(v)))};
}

HintedResult<HeadingLevel> heading_cast_level(Value v) {
    if (v.is(ValueKind::Auto)) return HeadingLevel::auto_();
    // Checking the kind here makes the error for, say, a string list both auto and integer. The
    // integer cast alone knows nothing of auto.
    if (!v.is(ValueKind::Int)) return err(cast_info_error(FieldInput<HeadingLevel>::input(), v));
    return HeadingLevel::custom(TRY(heading_cast_positive(std::move(v))));
}

// Unlike level and depth, an offset may be 0, so this goes through the plain integer cast.
HintedResult<Usize> heading_cast_offset(Value v) { return Usize{TRY(usize_from_value(std::move(v)))}; }

// The eight settable fields in field order; the first failure ends it.
struct HeadingSettings {
    std::optional<HeadingLevel> level;
    std::optional<PositiveUsize> depth;
    std::optional<Usize> offset;
    // The outer optional tells whether the argument was given, the inner one whether it holds a
    // numbering. Passing none gives a filled outer and an empty inner value, which is different
    // from leaving the argument out.
    std::optional<std::optional<Numbering>> numbering;
    std::optional<SupplementSetting> supplement;
    std::optional<bool> outlined;
    // Unset and auto are separate states here as well: unset falls back to the styles, while an
    // explicit auto overrides them.
    std::optional<Smart<bool>> bookmarked;
    std::optional<Smart<Length>> hanging_indent;
};

SourceResult<HeadingSettings> heading_read_settings(Args& args) {
    HeadingSettings s;
    s.level = TRY(args_named_with<HeadingLevel>(args, "level", &heading_cast_level));
    s.depth = TRY(args_named_with<PositiveUsize>(args, "depth", &heading_cast_positive));
    s.offset = TRY(args_named_with<Usize>(args, "offset", &heading_cast_offset));
    s.numbering = TRY(named_opt_numbering_arg(args));
    s.supplement = TRY(named_supplement_arg(args));
    s.outlined = TRY(args_named_bool(args, "outlined"));
    s.bookmarked = TRY(args_named_smart_bool(args, "bookmarked"));
    s.hanging_indent = TRY(args_named_smart_length(args, "hanging-indent"));
    return s;
}

SourceResult<Content> heading_construct(Engine&, Args& args) {
    HeadingSettings s = TRY(heading_read_settings(args));
    Content body = TRY(args_expect_content(args, "body"));
    // The values are positional and must follow the field order of the element. The last one,
    // numbers, starts out empty because it is no argument; heading_synthesize fills it.
    return content_new<HeadingElem>({s.level, s.depth, s.offset, std::move(s.numbering), std::move(s.supplement),
                                     s.outlined, s.bookmarked, s.hanging_indent, std::move(body), std::nullopt});
}

template <class T>
void heading_push(Styles& out, uint8_t id, std::optional<T> value) {
    // An argument that was not given pushes nothing, so an outer set rule still shows through. An
    // explicit none for the numbering does push a value and hides the outer one. The pushed type
    // has to be the one the readers name for that field, such as Usize for the offset.
    if (value) style_push(out, HeadingElem::kElement, id, std::move(*value));
}

SourceResult<Styles> heading_set(Engine&, Args& args) {
    HeadingSettings s = TRY(heading_read_settings(args));
    Styles out;
    heading_push(out, kHeadingLevelField, s.level);
    heading_push(out, kHeadingDepthField, s.depth);
    heading_push(out, kHeadingOffsetField, s.offset);
    heading_push(out, kHeadingNumberingField, std::move(s.numbering));
    heading_push(out, kHeadingSupplementField, std::move(s.supplement));
    heading_push(out, kHeadingOutlinedField, s.outlined);
    heading_push(out, kHeadingBookmarkedField, s.bookmarked);
    heading_push(out, kHeadingHangingIndentField, s.hanging_indent);
    return out;
}

std::string_view heading_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "heading");
}

// --- Capabilities

uint64_t heading_own_level(const HeadingElem::Fields& f) {
    if (f.level && f.level->is_custom()) return f.level->get().value;
    return (f.offset ? f.offset->value : 0) + (f.depth ? f.depth->value : 1);
}

// Reads everything first and takes the fields for writing only at the end. If resolving the
// supplement fails, the function returns before that point and the element keeps its old fields.
SourceResult<std::monostate> heading_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    const HeadingElem::Fields& own = content_fields<HeadingElem>(elem);
    const SupplementSetting setting =
        own.supplement ? *own.supplement
                       : style_get<SupplementSetting>(styles, HeadingElem::kElement, kHeadingSupplementField,
                                                      SupplementSetting::auto_());
    Content resolved = content_empty_static();
    // Three outcomes: auto gives the local word for a heading in the current language and region,
    // a given supplement is resolved for this element, and an explicit none leaves the empty
    // content from above.
    if (setting.is_auto()) {
        const Locale locale = style_get_lang_region(styles);
        resolved = text_content_new(Str(local_name_lookup(locale.lang, locale.region, "heading")));
    } else if (setting.get()) {
        resolved = TRY(supplement_resolve(*setting.get(), engine, styles, elem));
    }

    // A number that cannot be displayed leaves the text unset: the heading
    // is still shown, only consumers of the text go without it.
    std::optional<Str> numbers;
    const BlockHeader& header = elem.header();
    // The counter is read at the heading's location, so an element without one gets no number text
    // even if it has a numbering.
    if (std::optional<Numbering> numbering = heading_numbering_of(elem, styles); numbering && header.location_present) {
        SourceResult<Content> shown =
            counter_display_at_location(CounterKey{Selector::elem(HeadingElem::kElement)}, engine, header.location,
                                        styles, *numbering, elem.span());
        if (shown) {
            Str text;
            content_plain_text_into(shown.value(), text);
            numbers = std::move(text);
        }
    }

    // Must run before the level is overwritten below, since it tells an unset level from an auto
    // one.
    const uint64_t level = heading_level_of(elem, styles);
    HeadingElem::Fields& f = content_fields_mut<HeadingElem>(elem);
    // Without a new text the field is left as it was, not cleared.
    if (numbers) f.numbers = std::move(numbers);
    // Stored as custom so that functions without a style chain find the result. With an offset of
    // 1 from a set rule and a depth of 2 on the element, this stores 3, and heading_own_level
    // returns 3 from then on.
    f.level = heading_level_custom(level);
    // Stored as custom even when the content is empty, so an explicit none does not read as auto
    // later.
    f.supplement = SupplementSetting::custom(std::optional<Supplement>(Supplement(std::move(resolved))));
    return std::monostate{};
}

std::optional<CounterUpdate> heading_update(const Content& elem) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(elem);
    // An unset numbering and an explicit none both give no update, so such a heading leaves the
    // counter alone. Only the element's own field is consulted; a numbering that exists only in
    // the styles is not seen here.
    if (!f.numbering || !*f.numbering) return std::nullopt;
    return CounterUpdate{static_cast<std::size_t>(heading_own_level(f))};
}

Content heading_supplement(const Content& elem) {
    return supplement_setting_content(content_fields<HeadingElem>(elem).supplement);
}

// The same key as in heading_synthesize, so references, outline entries and the stored number text
// all draw on one counter.
CounterKey heading_counter(const Content&) { return CounterKey{Selector::elem(HeadingElem::kElement)}; }

std::optional<Numbering> heading_numbering(const Content& elem) {
    const std::optional<std::optional<Numbering>>& n = content_fields<HeadingElem>(elem).numbering;
    // Flattens the two layers: unset and explicit none both come back as no numbering.
    return n ? *n : std::nullopt;
}

// An unset field counts as outlined, the same default the style field has.
bool heading_outlined(const Content& elem) { return content_fields<HeadingElem>(elem).outlined.value_or(true); }
uint64_t heading_outline_level(const Content& elem) { return heading_own_level(content_fields<HeadingElem>(elem)); }
Content heading_prefix(const Content&, Content number) { return number; }
Content heading_body(const Content& elem) { return content_fields<HeadingElem>(elem).body; }

Styles heading_show_set_op(const Content& elem, StyleChain styles) { return heading_show_set(elem, styles); }

constinit const Synthesize kHeadingSynthesize{&heading_synthesize};
constinit const Counting kHeadingCounting{&heading_update};
constinit const Referenceable kHeadingReferenceable{&heading_supplement, &heading_counter, &heading_numbering};
// These initializers are positional, so the functions must stay in the order of the struct's
// members. The first three are shared with kHeadingReferenceable, which makes references and
// outlines agree on supplement, counter and numbering.
constinit const Outlinable kHeadingOutlinable{&heading_supplement, &heading_counter, &heading_numbering,
                                              &heading_outlined,   &heading_outline_level, &heading_prefix,
                                              &heading_body};
constinit const ShowSet kHeadingShowSet{&heading_show_set_op};

const void* heading_capability(CapabilityId id) {
    // These two capabilities need no functions from the heading, so a shared marker stands for
    // having them. A null result means the capability is absent.
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<Synthesize>()) return &kHeadingSynthesize;
    // The result is an untyped pointer, so each id has to be paired with the table of exactly its
    // own type; the compiler does not catch a mismatch.
    if (id == capability_id<Counting>()) return &kHeadingCounting;
    if (id == capability_id<Referenceable>()) return &kHeadingReferenceable;
    if (id == capability_id<Outlinable>()) return &kHeadingOutlinable;
    if (id == capability_id<ShowSet>()) return &kHeadingShowSet;
    return nullptr;
}

// --- Glue

void heading_debug(const Content& c, DebugFormatter& f) {
    const HeadingElem::Fields& x = content_fields<HeadingElem>(c);
    auto s = f.struct_("HeadingElem");
    // The optional layer is printed separately, which keeps an unset level apart from one set to
    // auto.
    s.field("level", [&] { debug_option(x.level, f, [&](const HeadingLevel& v) { property_debug(f, v); }); });
    s.field("depth", [&] { debug_option(x.depth, f, [&](PositiveUsize v) { property_debug(f, v); }); });
    s.field("offset", [&] { debug_option(x.offset, f, [&](Usize v) { property_debug(f, v); }); });
    s.field("numbering", [&] { debug_option(x.numbering, f, [&](const std::optional<Numbering>& v) { property_debug(f, v); }); });
    s.field("supplement", [&] { debug_option(x.supplement, f, [&](const SupplementSetting& v) { property_debug(f, v); }); });
    s.field("outlined", [&] { debug_option(x.outlined, f, [&](bool v) { property_debug(f, v); }); });
    s.field("bookmarked", [&] {
        debug_option(x.bookmarked, f, [&](const Smart<bool>& v) { debug_smart(v, f, [&](bool b) { property_debug(f, b); }); });
    });
    s.field("hanging_indent", [&] {
        debug_option(x.hanging_indent, f,
                     [&](const Smart<Length>& v) { debug_smart(v, f, [&](const Length& l) { property_debug(f, l); }); });
    });
    s.field("body", [&] { debug_content(x.body, f); });
    s.field("numbers", [&] { field_debug(f, x.numbers); });
    s.finish();
}

// The ratio and the absolute part are zero, so the spacing depends on the font size alone.
Spacing heading_em(double em) { return Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}); }

} // namespace

uint64_t heading_level_of(const Content& heading, const StyleChain& styles) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(heading);
    if (f.level && f.level->is_custom()) return f.level->get().value;
    // An explicit auto on the element skips the level from the styles as well. With a set level of
    // 3, a heading of level auto and depth 2 resolves to 0 + 2 = 2, while one with the level unset
    // resolves to 3.
    if (!f.level) {
        if (const HeadingLevel* level = style_chain_read<HeadingLevel>(styles, HeadingElem::kElement, kHeadingLevelField);
            level && level->is_custom()) {
            return level->get().value;
        }
    }
    // Offset and depth fall back independently, so an offset from a set rule combines with a depth
    // on the element: 1 and 2 give 3. With neither present the result is 0 + 1 = 1.
    const uint64_t offset =
        f.offset ? f.offset->value : style_get<Usize>(styles, HeadingElem::kElement, kHeadingOffsetField, Usize{0}).value;
    const uint64_t depth = f.depth ? f.depth->value
                                   : style_get<PositiveUsize>(styles, HeadingElem::kElement, kHeadingDepthField,
                                                              PositiveUsize{1}).value;
    return offset + depth;
}

std::optional<Numbering> heading_numbering_of(const Content& heading, const StyleChain& styles) {
    const std::optional<std::optional<Numbering>>& own = content_fields<HeadingElem>(heading).numbering;
    // The own field wins even when it holds none, which lets a single heading drop a numbering
    // that a set rule gives to the others.
    if (own) return *own;
    return style_get<std::optional<Numbering>>(styles, HeadingElem::kElement, kHeadingNumberingField, std::nullopt);
}

bool heading_bookmarked_resolved(const Content& heading, const StyleChain& styles) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(heading);
    const Smart<bool> bookmarked =
        f.bookmarked ? *f.bookmarked
                     : style_get<Smart<bool>>(styles, HeadingElem::kElement, kHeadingBookmarkedField, Smart<bool>::auto_());
    // An explicit value wins over outlined, so a heading with outlined false and bookmarked true
    // still counts as bookmarked. With auto the same heading does not.
    if (bookmarked.is_custom()) return bookmarked.get();
    return f.outlined ? *f.outlined : style_get<bool>(styles, HeadingElem::kElement, kHeadingOutlinedField, true);
}

Styles heading_show_set(const Content& heading, StyleChain styles) {
    static constexpr double kLevel1Scale = 1.4;
    static constexpr double kLevel2Scale = 1.2;
    static constexpr double kDeeperScale = 1.0;
    const uint64_t level = heading_level_of(heading, styles);
    const double scale = level == 1 ? kLevel1Scale : level == 2 ? kLevel2Scale : kDeeperScale;
    // Spacings are in em, and the heading's own text size is scaled, so dividing by the scale
    // cancels it out. At level 1, 1.8 / 1.4 is about 1.29em of the enlarged text, or 1.8em of the
    // surrounding text. Level 2 gets 1.44 / 1.2 = 1.2em, and deeper levels get 1.44em unchanged.
    const double above = (level == 1 ? 1.8 : 1.44) / scale;
    Styles out;
    // Matches the five pushes below; adjust it when adding or removing one.
    styles_reserve(out, 5);
    style_push(out, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::zero(), Em::of(scale)}});
    style_push(out, TextElem::kElement, kTextWeightField, FontWeight{700});
    style_push(out, BlockElem::kElement, kBlockAboveField, Smart<Spacing>::custom(heading_em(above)));
    style_push(out, BlockElem::kElement, kBlockBelowField, Smart<Spacing>::custom(heading_em(0.75 / scale)));
    style_push(out, BlockElem::kElement, kBlockStickyField, true);
    return out;
}

// The functions named here are in the unnamed namespace, so other sources reach them only through
// this descriptor. Being constinit, it is ready before any dynamic initialization runs, and each
// entry must stay a constant expression.
constinit const Element HeadingElem::kElement = element_descriptor<HeadingElem>({
    .name = "heading",
    .title = "Heading",
    .docs = "A section heading.",
    .definition_path = __FILE__,
    .type_name = "HeadingElem",
    .construct = &heading_construct,
    .set = &heading_set,
    .local_name = &heading_local_name,
    .capability = &heading_capability,
    .debug = &heading_debug,
});

} // namespace glyve
