/*
 * Defines the outline element, its entry element and an internal record of prefix widths, together
 * with the operations that turn an entry into a laid-out line. An outline's show-set stores the
 * outline itself in the styles, and the entry code reads it back to learn the outline's location
 * and indent. An entry is put together from its prefix, body, fill and page number, which come
 * from the listed element's `Outlinable` capability and from counters at that element's location.
 * With automatic indent, each entry that has a prefix leaves a width record keyed by the outline's
 * location and queries the records of that outline, so entries line up with each other.
 */
#include "glyve-library/src/model/outline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/query.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Field glue of the outline's own value types. File-local: only this file
// stores or reads these types in styles.

static void field_hash(Sip13Hasher128& h, const OutlineTitle& v) { property_hash(h, v); }
// A title is automatic, none or content. Automatic is settled first, so `get()` is read on custom
// titles alone; then two nones are equal, and a none differs from any content.
static bool field_eq(const OutlineTitle& a, const OutlineTitle& b) {
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    if (!a.get() || !b.get()) return !a.get() && !b.get();
    return content_eq(*a.get(), *b.get());
}
template <>
struct FieldInput<OutlineTitle> {
    static CastInfo input() {
        return cast_info_union({Cast<Content>::info(), CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Auto)});
    }
};

static void field_hash(Sip13Hasher128& h, const LocatableSelector& v) { hash_selector(v.selector, h); }
static bool field_eq(const LocatableSelector& a, const LocatableSelector& b) { return selector_eq(a.selector, b.selector); }
static Value field_into_value(const LocatableSelector& v) { return selector_value(v.selector); }
template <>
struct FieldInput<LocatableSelector> {
    static CastInfo input() { return Cast<LocatableSelector>::info(); }
};
static void property_debug(DebugFormatter& f, const LocatableSelector& v) { locatable_selector_debug(v, f); }
static void property_hash(Sip13Hasher128& h, const LocatableSelector& v) { hash_selector(v.selector, h); }

// A relative length in its plainest form: a length, a ratio, or both.
static Value outline_rel_value(const Rel& r) {
    // The ratio is tested first, so an amount that is zero in both parts becomes a length: 0% +
    // 0pt gives 0pt, not 0%. 50% + 0pt gives the ratio 50%, and 50% + 1em stays relative.
    if (r.rel.value.get() == 0.0) return Value(r.abs);
    if (r.abs.is_zero()) return Value(r.rel);
    return Value(r);
}

// The leading byte tells the three forms apart before their contents are hashed. It has to follow
// the same distinctions as `field_eq`, since equal indents must hash alike.
static void field_hash(Sip13Hasher128& h, const OutlineIndent& v) {
    if (v.is_auto()) {
        h.write_u8(0);
    } else if (const Rel* r = std::get_if<Rel>(&v.get())) {
        h.write_u8(1);
        r->hash(h);
    } else {
        h.write_u8(2);
        func_hash(std::get<Func>(v.get()), h);
    }
}
static bool field_eq(const OutlineIndent& a, const OutlineIndent& b) {
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    // Once the indices agree, `b` holds the same alternative as `a`, so the `std::get` calls below
    // cannot throw.
    if (a.get().index() != b.get().index()) return false;
    if (const Rel* r = std::get_if<Rel>(&a.get())) return *r == std::get<Rel>(b.get());
    return func_eq(std::get<Func>(a.get()), std::get<Func>(b.get()));
}
// A fixed indent is handed back in its plainest form, so an indent stored from `2em` reads as a
// length although it is held as a `Rel`.
static Value field_into_value(const OutlineIndent& v) {
    if (v.is_auto()) return Value::auto_();
    if (const Rel* r = std::get_if<Rel>(&v.get())) return outline_rel_value(*r);
    return Value(std::get<Func>(v.get()));
}
// Used both as the field's accepted input and for the error in `cast_outline_indent`, so the two
// name the same kinds.
static CastInfo outline_indent_info() {
    return cast_info_union({Cast<Rel>::info(), CastInfo::of_kind(ValueKind::Func), CastInfo::of_kind(ValueKind::Auto)});
}
template <>
struct FieldInput<OutlineIndent> {
    static CastInfo input() { return outline_indent_info(); }
};
static void property_debug(DebugFormatter& f, const OutlineIndent& v) {
    debug_smart(v, f, [&](const OutlineIndentValue& value) {
        if (const Rel* r = std::get_if<Rel>(&value)) {
            f.tuple("Rel").entry([&] { property_debug(f, *r); }).finish();
        } else {
            f.tuple("Func").entry([&] { debug_value(Value(std::get<Func>(value)), f); }).finish();
        }
    });
}
static void property_hash(Sip13Hasher128& h, const OutlineIndent& v) { field_hash(h, v); }

static void field_hash(Sip13Hasher128& h, Location v) {
    h.write_u64(v.lo);
    h.write_u64(v.hi);
}
static bool field_eq(Location a, Location b) { return a == b; }
static Value field_into_value(Location v) { return location_value(v); }
template <>
struct FieldInput<Location> {
    // The default location serves only to reach the runtime type; its value is not used.
    static CastInfo input() { return CastInfo::of_type(LocationObj(Location{}).type()); }
};
static void field_hash(Sip13Hasher128& h, Abs v) { h.write_f64(v.to_raw()); }

// ---------------------------------------------------------------------------
// Defaults and readers

template <>
struct FieldStyle<&OutlineElem::Fields::title> {
    static constexpr bool kEnabled = true;
    // The id under which `outline_set` pushes the title and `outline_title_get` looks it up. The
    // same pairing holds for the other fields below, and a set rule has no effect on a reader that
    // uses another id.
    static constexpr uint8_t kId = kOutlineTitleField;
    static constexpr bool kFolded = false;
    static OutlineTitle default_value() { return OutlineTitle::auto_(); }
};
template <>
struct FieldStyle<&OutlineElem::Fields::target> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kOutlineTargetField;
    static constexpr bool kFolded = false;
    static LocatableSelector default_value() {
        // Built on first use and never destroyed, so it stays valid even for code that runs while
        // other statics are torn down. Callers get a copy.
        static const LocatableSelector* const headings = new LocatableSelector{Selector::elem(HeadingElem::kElement)};
        return *headings;
    }
};
template <>
struct FieldStyle<&OutlineElem::Fields::depth> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kOutlineDepthField;
    static constexpr bool kFolded = false;
    // The same value that an explicit `depth: none` stores, so reading the setting does not tell
    // the two apart.
    static OutlineDepth default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&OutlineElem::Fields::indent> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kOutlineIndentField;
    static constexpr bool kFolded = false;
    static OutlineIndent default_value() { return OutlineIndent::auto_(); }
};
template <>
struct FieldStyle<&OutlineEntry::Fields::fill> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kOutlineEntryFillField;
    static constexpr bool kFolded = false;
    static OutlineFill default_value() { return outline_entry_fill_default(); }
};

// C++ wants a specialization declared before the first use that would instantiate the template, so
// the `FieldInput` and `FieldStyle` blocks above have to stay ahead of whatever uses them here.
GLYVE_ELEMENT_IMPL(OutlineElem, GLYVE_OUTLINE_FIELDS)
GLYVE_ELEMENT_IMPL(OutlineEntry, GLYVE_OUTLINE_ENTRY_FIELDS)
GLYVE_ELEMENT_IMPL(PrefixInfo, GLYVE_PREFIX_INFO_FIELDS)

const Content& outline_entry_fill_default() { return repeat_outline_leader(); }

OutlineTitle outline_title_get(const StyleChain& styles) {
    return style_get<OutlineTitle>(styles, OutlineElem::kElement, kOutlineTitleField, OutlineTitle::auto_());
}
LocatableSelector outline_target_get(const StyleChain& styles) {
    // Reading by pointer lets the default selector be fetched only when no style sets a target.
    if (const LocatableSelector* own = style_chain_read<LocatableSelector>(styles, OutlineElem::kElement, kOutlineTargetField)) {
        return *own;
    }
    return FieldStyle<&OutlineElem::Fields::target>::default_value();
}
OutlineIndent outline_indent_get(const StyleChain& styles) {
    return style_get<OutlineIndent>(styles, OutlineElem::kElement, kOutlineIndentField, OutlineIndent::auto_());
}
std::optional<Content> outline_entry_fill_get(const StyleChain& styles) {
    // The pointer separates two cases that an optional alone would merge: a fill set to none is
    // found and returned as empty, which means no leader, while no set fill at all falls through
    // to the default leader.
    if (const OutlineFill* set = style_chain_read<OutlineFill>(styles, OutlineEntry::kElement, kOutlineEntryFillField)) {
        return *set;
    }
    return outline_entry_fill_default();
}

namespace {

// ---------------------------------------------------------------------------
// The outline's constructor, set rule and capabilities

HintedResult<OutlineIndent> cast_outline_indent(Value v) {
    if (v.is(ValueKind::Auto)) return OutlineIndent::auto_();
    // All three kinds are stored as a `Rel`, so later code handles one fixed form: `2em` becomes a
    // zero ratio plus 2em.
    if (v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative)) {
        return OutlineIndent::custom(OutlineIndentValue(TRY(Cast<Rel>::from_value(std::move(v)))));
    }
    if (v.is(ValueKind::Func) || v.is(ValueKind::Type) || v.is(ValueKind::Symbol)) {
        // A type or symbol may or may not be callable. If the conversion fails, its own error is
        // dropped and control falls to the general one below, which names the accepted kinds. `v`
        // is passed without a move because that error still needs it.
        if (HintedResult<Func> f = func_from_value(v)) return OutlineIndent::custom(OutlineIndentValue(std::move(f).value()));
    }
    return err(cast_info_error(outline_indent_info(), v));
}

// What a call wrote, for both the constructor and the set rule. The outer optional says whether
// the argument was given at all, and the inner value may itself be none: `depth: none` is a
// present `depth` that holds an empty `OutlineDepth`.
struct OutlineSettings {
    std::optional<OutlineTitle> title;
    std::optional<LocatableSelector> target;
    std::optional<OutlineDepth> depth;
    std::optional<OutlineIndent> indent;
};

SourceResult<OutlineSettings> outline_read_settings(Args& args) {
    OutlineSettings s;
    const OptionContentArg title = TRY(args_named_smart_option_content(args, "title"));
    // An absent title leaves the setting empty, so styles decide later. `auto` and `none` are both
    // real values and stay distinct: none is a custom title without content.
    switch (title.given) {
    case ArgGiven::Absent: break;
    case ArgGiven::Auto: s.title = OutlineTitle::auto_(); break;
    case ArgGiven::None: s.title = OutlineTitle::custom(std::nullopt); break;
    case ArgGiven::Value: s.title = OutlineTitle::custom(title.content); break;
    }
    s.target = TRY(args_named<LocatableSelector>(args, "target"));
    // The outer test asks whether `depth` was written, the inner one whether it was a number or
    // none.
    if (const auto depth = TRY(named_opt_nonzero_arg(args, "depth"))) {
        s.depth = *depth ? OutlineDepth(PositiveUsize{**depth}) : OutlineDepth();
    }
    s.indent = TRY(args_named_with<OutlineIndent>(args, "indent", &cast_outline_indent));
    return s;
}

SourceResult<Content> outline_construct(Engine&, Args& args) {
    OutlineSettings s = TRY(outline_read_settings(args));
    return content_new<OutlineElem>({std::move(s.title), std::move(s.target), s.depth, std::move(s.indent)}, args.span);
}

template <class T>
void outline_push(Styles& out, uint8_t id, std::optional<T> value) {
    // An argument that was not given pushes nothing, so a value from an outer set rule stays in
    // force instead of being reset to the default.
    if (value) style_push(out, OutlineElem::kElement, id, std::move(*value));
}

SourceResult<Styles> outline_set(Engine&, Args& args) {
    OutlineSettings s = TRY(outline_read_settings(args));
    Styles out;
    outline_push(out, kOutlineTitleField, std::move(s.title));
    outline_push(out, kOutlineTargetField, std::move(s.target));
    outline_push(out, kOutlineDepthField, s.depth);
    outline_push(out, kOutlineIndentField, std::move(s.indent));
    return out;
}

std::string_view outline_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "outline");
}

Scope outline_scope() {
    Scope scope;
    // Puts the entry element into the outline's own scope, which is how markup reaches it as
    // `outline.entry`.
    scope_define(scope, "entry", Value(Func::element(OutlineEntry::kElement)));
    return scope;
}

// The title heading is neither listed nor numbered; entries, which are
// blocks, are spaced like the lines of a paragraph; and they learn which
// outline they belong to.
Styles outline_show_set(const Content& outline, StyleChain styles) {
    Styles out;
    // One slot for each of the five pushes below.
    styles_reserve(out, 5);
    style_push(out, HeadingElem::kElement, kHeadingOutlinedField, false);
    style_push(out, HeadingElem::kElement, kHeadingNumberingField, std::optional<Numbering>());
    style_push(out, ParElem::kElement, kParJustifyField, false);
    // Read from the styles the outline stands in, so a paragraph leading set around the outline
    // also spaces its entries.
    const Length leading = par_leading_in(styles);
    style_push(out, BlockElem::kElement, kBlockAboveField,
               Smart<Spacing>::custom(Spacing::of_rel(Rel{Ratio::zero(), leading})));
    // `outline_entry_indented` reads this property for the outline's location and own indent, and
    // reports an error when it is not set. The whole element is stored because both are needed.
    style_push(out, OutlineEntry::kElement, kOutlineEntryOutlineProperty, std::optional<Content>(outline));
    return out;
}

constinit const ShowSet kOutlineShowSet{&outline_show_set};

// The result is untyped and the caller casts it according to the id, so each id must return the
// type that belongs to it. For the marker capabilities only a non-null pointer matters.
const void* outline_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    if (id == capability_id<ShowSet>()) return &kOutlineShowSet;
    return nullptr;
}

void outline_debug(const Content& c, DebugFormatter& f) {
    // Prints the fields stored on the element itself; values that would come from styles are not
    // looked up.
    const OutlineElem::Fields& x = content_fields<OutlineElem>(c);
    auto s = f.struct_("OutlineElem");
    s.field("title", [&] { debug_option(x.title, f, [&](const OutlineTitle& v) { property_debug(f, v); }); });
    s.field("target", [&] { debug_option(x.target, f, [&](const LocatableSelector& v) { property_debug(f, v); }); });
    s.field("depth", [&] { debug_option(x.depth, f, [&](const OutlineDepth& v) { property_debug(f, v); }); });
    s.field("indent", [&] { debug_option(x.indent, f, [&](const OutlineIndent& v) { property_debug(f, v); }); });
    s.finish();
}

constexpr std::string_view kOutlineKeywords[] = {"Table of Contents", "toc"};

// ---------------------------------------------------------------------------
// The entry's constructor, set rule and methods

SourceResult<Content> entry_construct(Engine&, Args& args) {
    const std::size_t level = TRY(args_expect_nonzero_usize(args, "level"));
    Content element = TRY(args_expect_content(args, "element"));
    const OptionContentArg fill = TRY(args_named_option_content(args, "fill"));
    // Left empty when `fill` is not given, so `outline_entry_inner` goes on to the styles and the
    // default leader. `fill: none` stores a present but empty fill, which switches the leader off
    // for this entry.
    std::optional<OutlineFill> own;
    if (fill.given == ArgGiven::None) own = OutlineFill();
    else if (fill.given == ArgGiven::Value) own = OutlineFill(fill.content);
    return content_new<OutlineEntry>({PositiveUsize{level}, std::move(element), std::move(own)}, args.span);
}

SourceResult<Styles> entry_set(Engine&, Args& args) {
    const OptionContentArg fill = TRY(args_named_option_content(args, "fill"));
    Styles out;
    if (fill.given == ArgGiven::None) style_push(out, OutlineEntry::kElement, kOutlineEntryFillField, OutlineFill());
    else if (fill.given == ArgGiven::Value) {
        style_push(out, OutlineEntry::kElement, kOutlineEntryFillField, OutlineFill(fill.content));
    }
    return out;
}

SourceResult<Value> entry_indented_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    Content self = TRY(outline_entry_self_arg(args));
    // The prefix is taken with its span so that a failed cast points at that argument rather than
    // at the whole call.
    const Spanned<Value> prefix_arg = TRY(args_expect_spanned<Value>(args, "prefix"));
    HintedResult<std::optional<Content>> prefix_cast = cast_option_content(prefix_arg.value);
    if (!prefix_cast) return err(detail::args_cast_error(prefix_arg.span, std::move(prefix_cast).error()));
    Content inner = TRY(args_expect_content(args, "inner"));
    const std::optional<Length> gap = TRY(args_named_length(args, "gap"));
    // Surplus arguments are rejected here, before the prefix is laid out and measured.
    TRY(args_finish(args));
    Content out = TRY(outline_entry_indented(self, engine, context, span, std::move(prefix_cast).value(),
                                             std::move(inner), gap.value_or(Length{Abs::zero(), Em::of(0.5)})));
    return Value(std::move(out));
}

SourceResult<Value> entry_prefix_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    Content self = TRY(outline_entry_self_arg(args));
    TRY(args_finish(args));
    std::optional<Content> prefix = TRY(outline_entry_prefix(self, engine, context, span));
    return prefix ? Value(std::move(*prefix)) : Value::none();
}

SourceResult<Value> entry_inner_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    Content self = TRY(outline_entry_self_arg(args));
    TRY(args_finish(args));
    // The body comes first, so an element that cannot be outlined is reported as such before its
    // page is looked up.
    Content body = TRY(outline_entry_body(self, span));
    Content page = TRY(outline_entry_page(self, engine, context, span));
    return Value(TRY(outline_entry_inner(self, context, span, std::move(body), std::move(page))));
}

SourceResult<Value> entry_body_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span span = args.span;
    Content self = TRY(outline_entry_self_arg(args));
    TRY(args_finish(args));
    return Value(TRY(outline_entry_body(self, span)));
}

SourceResult<Value> entry_page_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    Content self = TRY(outline_entry_self_arg(args));
    TRY(args_finish(args));
    return Value(TRY(outline_entry_page(self, engine, context, span)));
}

CastInfo content_info() { return Cast<Content>::info(); }
CastInfo option_content_info() { return cast_info_add(Cast<Content>::info(), CastInfo::of_kind(ValueKind::None)); }
ParamInfo self_param() { return param_positional("self", "", content_info()); }
// The documented default of `gap`. `entry_indented_wrapper` builds the same half em for itself
// when the argument is absent, so the two have to change together.
Value half_em() { return Value(Length{Abs::zero(), Em::of(0.5)}); }

std::vector<ParamInfo> indented_params() {
    return {self_param(), param_positional("prefix", "The prefix to align across entries.", option_content_info()),
            param_positional("inner", "The formatted inner content of the entry.", content_info()),
            param_named("gap", "The gap between the prefix and the inner content.", Cast<Length>::info(), &half_em)};
}
std::vector<ParamInfo> self_params() { return {self_param()}; }

// These descriptors are constant-initialized, so `entry_scope` can refer to them at any time.
// Parameter lists and return types are given as functions because they build vectors and cast
// infos, which can wait until asked for.
constinit const NativeFunc kEntryIndented{.name = "indented",
                                          .title = "Indented",
                                          .docs = "A helper function for producing an indented entry layout.",
                                          .qualified_name = "OutlineEntry::indented",
                                          .contextual = true,
                                          .wrapper = &entry_indented_wrapper,
                                          .build_params = &indented_params,
                                          .build_returns = &content_info};
constinit const NativeFunc kEntryPrefix{.name = "prefix",
                                        .title = "Prefix",
                                        .docs = "Formats the element's numbering, if any.",
                                        .qualified_name = "OutlineEntry::prefix",
                                        .contextual = true,
                                        .wrapper = &entry_prefix_wrapper,
                                        .build_params = &self_params,
                                        .build_returns = &option_content_info};
constinit const NativeFunc kEntryInner{.name = "inner",
                                       .title = "Inner",
                                       .docs = "Creates the default inner content of the entry.",
                                       .qualified_name = "OutlineEntry::inner",
                                       .contextual = true,
                                       .wrapper = &entry_inner_wrapper,
                                       .build_params = &self_params,
                                       .build_returns = &content_info};
// Not marked contextual, unlike the other four: the body comes from the element alone, and the
// wrapper ignores its context.
constinit const NativeFunc kEntryBody{.name = "body",
                                      .title = "Body",
                                      .docs = "The content which is displayed in place of the referred element.",
                                      .qualified_name = "OutlineEntry::body",
                                      .wrapper = &entry_body_wrapper,
                                      .build_params = &self_params,
                                      .build_returns = &content_info};
constinit const NativeFunc kEntryPage{.name = "page",
                                      .title = "Page",
                                      .docs = "The page number of this entry's element.",
                                      .qualified_name = "OutlineEntry::page",
                                      .contextual = true,
                                      .wrapper = &entry_page_wrapper,
                                      .build_params = &self_params,
                                      .build_returns = &content_info};

Scope entry_scope() {
    Scope scope;
    scope_define(scope, "indented", Value(Func::native(kEntryIndented)));
    scope_define(scope, "prefix", Value(Func::native(kEntryPrefix)));
    scope_define(scope, "inner", Value(Func::native(kEntryInner)));
    scope_define(scope, "body", Value(Func::native(kEntryBody)));
    scope_define(scope, "page", Value(Func::native(kEntryPage)));
    return scope;
}

const void* locatable_tagged_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

void entry_debug(const Content& c, DebugFormatter& f) {
    const OutlineEntry::Fields& x = content_fields<OutlineEntry>(c);
    auto s = f.struct_("OutlineEntry");
    s.field("level", [&] { property_debug(f, x.level); });
    s.field("element", [&] { debug_content(x.element, f); });
    s.field("fill", [&] { debug_option(x.fill, f, [&](const OutlineFill& v) { property_debug(f, v); }); });
    s.finish();
}

// ---------------------------------------------------------------------------
// Prefix records

SourceResult<Styles> prefix_info_set(Engine&, Args&) { return Styles(); }

// Being locatable is what lets the query in `outline_entry_indented` find a record once it has
// been placed in an entry's content.
const void* prefix_info_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<QueryExempt>()) return &kCapabilityMarker;
    return nullptr;
}

void prefix_info_debug(const Content& c, DebugFormatter& f) {
    const PrefixInfo::Fields& x = content_fields<PrefixInfo>(c);
    auto s = f.struct_("PrefixInfo");
    s.field("key", [&] { debug_value(location_value(x.key), f); });
    s.field("level", [&] { property_debug(f, x.level); });
    // The inset is wrapped in a length with no em part so that it prints like any other length
    // value.
    s.field("inset", [&] { f.write(repr_value(Value(Length{x.inset, Em::zero()})).view()); });
    s.finish();
}

bool prefix_info_eq(const Content& a, const Content& b) {
    const PrefixInfo::Fields& x = content_fields<PrefixInfo>(a);
    const PrefixInfo::Fields& y = content_fields<PrefixInfo>(b);
    return x.key == y.key && x.level.value == y.level.value && x.inset == y.inset;
}

} // namespace

constinit const Element OutlineElem::kElement = element_descriptor<OutlineElem>({
    .name = "outline",
    .title = "Outline",
    .docs = "A table of contents, figures, or other elements.",
    .definition_path = __FILE__,
    .type_name = "OutlineElem",
    .keywords = kOutlineKeywords,
    .construct = &outline_construct,
    .set = &outline_set,
    .local_name = &outline_local_name,
    .scope = &outline_scope,
    .capability = &outline_capability,
    .debug = &outline_debug,
});

constinit const Element OutlineEntry::kElement = element_descriptor<OutlineEntry>({
    .name = "entry",
    .title = "Outline Entry",
    .docs = "Represents an entry line in an outline.",
    .definition_path = __FILE__,
    .type_name = "OutlineEntry",
    .construct = &entry_construct,
    .set = &entry_set,
    .scope = &entry_scope,
    .capability = &locatable_tagged_capability,
    .debug = &entry_debug,
});

// Has no constructor, unlike the two elements above: `outline_entry_indented` makes the records
// itself through `content_new`.
constinit const Element PrefixInfo::kElement = internal_element_descriptor<PrefixInfo>({
    .name = "prefix-info",
    .title = "Prefix Info",
    .docs = "The width of an outline entry's prefix.",
    .definition_path = __FILE__,
    .type_name = "PrefixInfo",
    .set = &prefix_info_set,
    .capability = &prefix_info_capability,
    .debug = &prefix_info_debug,
    .eq = &prefix_info_eq,
});

// ---------------------------------------------------------------------------
// Entry operations

const Outlinable* outlinable_of(const Content& element) {
    // Null when the element's type does not offer the capability; the callers test for that before
    // using the result. The cast relies on each element returning an `Outlinable` for this id.
    return static_cast<const Outlinable*>(element.elem().capability(capability_id<Outlinable>()));
}

HintedString outline_cannot_outline(const Content& element) {
    return hinted_from_message(Str("cannot outline " + std::string(element.elem().name)));
}

namespace {

HintedResult<StyleChain> entry_styles(Tracked<Context> context) { return context_styles(context); }

Content text_piece(std::string_view text) { return text_content_new(Str(text)); }

// Fixed horizontal space. The amount may be negative, which `outline_entry_indented` uses to pull
// a prefix back to the left of its text.
Content h_abs(Abs amount) {
    return content_new<HElem>({Spacing::of_rel(Rel{Ratio::zero(), Length{amount, Em::zero()}}), std::nullopt});
}

// A length against the text size: absolute part plus em part; a product or
// sum that is not finite counts as zero.
Abs finite_or_zero(double raw) { return std::isfinite(raw) ? Abs::from_raw(raw) : Abs::zero(); }
Abs resolve_against(Length length, Abs text_size) {
    // An em product that is not finite is dropped alone and the absolute part is kept; the sum is
    // then checked again. With raw numbers, 2 plus 0.5em at text size 10 gives 7.
    const double em = length.em.get() * text_size.to_raw();
    return finite_or_zero(length.abs.to_raw() + (std::isfinite(em) ? em : 0.0));
}

} // namespace

SourceResult<Content> outline_entry_self_arg(Args& args) {
    Content self = TRY(args_expect<Content>(args, "self"));
    // The cast above accepts any content, and these functions can be called with something other
    // than an entry, so the element type is checked before its fields are read.
    if (!content_is<OutlineEntry>(self)) {
        return err(hinted_error_at(args.span, hinted_from_message("expected outline entry")));
    }
    return self;
}

HintedResult<Location> outline_entry_element_location(const Content& entry) {
    const Content& element = content_fields<OutlineEntry>(entry).element;
    // A location is enough by itself, without asking whether the element can be outlined. Only
    // without one does the error depend on that: an element that can never be listed gets the
    // plain refusal, while one that could be gets a message with a hint.
    if (element.header().location_present) return element.header().location;
    if (!outlinable_of(element)) return err(outline_cannot_outline(element));
    HintedString message = hinted_from_message(Str(std::string(element.elem().name) + " must have a location"));
    message.push_back(Str("try using a show rule to customize the outline.entry instead"));
    return err(std::move(message));
}

SourceResult<Content> outline_entry_body(const Content& entry, Span span) {
    const Content& element = content_fields<OutlineEntry>(entry).element;
    const Outlinable* outlinable = outlinable_of(element);
    if (!outlinable) return err(hinted_error_at(span, outline_cannot_outline(element)));
    return outlinable->body(element);
}

SourceResult<std::optional<Content>> outline_entry_prefix(const Content& entry, Engine& engine,
                                                          Tracked<Context> context, Span span) {
    const Content& element = content_fields<OutlineEntry>(entry).element;
    const Outlinable* outlinable = outlinable_of(element);
    if (!outlinable) return err(hinted_error_at(span, outline_cannot_outline(element)));
    const std::optional<Numbering> numbering = outlinable->numbering(element);
    // Tested before the location is asked for, so an element without numbering and without a
    // location gives no prefix rather than an error.
    if (!numbering) return std::optional<Content>();
    const Location location = TRY(hinted_result_at_span(outline_entry_element_location(entry), span));
    const StyleChain styles = TRY(hinted_result_at_span(entry_styles(context), span));
    Content number =
        TRY(counter_display_at_location(outlinable->counter(element), engine, location, styles, *numbering, span));
    // The element has the last word on the prefix and may put more around the bare number.
    return std::optional<Content>(outlinable->prefix(element, std::move(number)));
}

SourceResult<Content> outline_entry_page(const Content& entry, Engine& engine, Tracked<Context> context, Span span) {
    const Location location = TRY(hinted_result_at_span(outline_entry_element_location(entry), span));
    const StyleChain styles = TRY(hinted_result_at_span(entry_styles(context), span));
    std::optional<Numbering> numbering = introspect_page_numbering(engine, location, span);
    // The number is still wanted when the page itself shows none, so plain "1" counting stands in.
    // This copy shares the default's pieces.
    if (!numbering) numbering = numbering_default_one();
    return counter_display_at_location(CounterKey::page(), engine, location, styles, *numbering, span);
}

SourceResult<Content> outline_entry_inner(const Content& entry, Tracked<Context> context, Span span, Content body,
                                          Content page) {
    const StyleChain styles = TRY(hinted_result_at_span(entry_styles(context), span));
    const bool rtl = text_dir_in_chain(styles) == Dir::Rtl;
    ContentList seq;
    // U+202B opens a right-to-left embedding and U+202C closes it. They keep the body together as
    // one run beside the fill and the page number, and the two must stay paired.
    if (rtl) seq.push_back(text_piece("\u202B"));
    seq.push_back(std::move(body));
    if (rtl) seq.push_back(text_piece("\u202C"));
    const std::optional<OutlineFill>& own = content_fields<OutlineEntry>(entry).fill;
    // The entry's own fill comes first, even when it is none, then the styles, then the default
    // leader.
    const OutlineFill fill = own ? *own : outline_entry_fill_get(styles);
    if (fill) {
        seq.push_back(shared_space());
        BoxElem::Fields box;
        // One fraction takes all the space left on the line, which stretches the leader and pushes
        // the page number to the far end.
        box.width = Sizing::of_fr(Fraction::of(1));
        box.body = BoxBody(*fill);
        seq.push_back(content_new<BoxElem>(std::move(box), span));
        seq.push_back(shared_space());
    } else {
        // Without a leader the same fraction of empty space still moves the page number to the end
        // of the line.
        seq.push_back(content_new<HElem>({Spacing::of_fr(Fraction::of(1)), std::nullopt}, span));
    }
    // A word joiner: it keeps a line break from falling right before the page number.
    seq.push_back(text_piece("\u2060"));
    seq.push_back(std::move(page));
    return content_new<SequenceElem>({std::move(seq)});
}

// ---------------------------------------------------------------------------
// Prefix widths

namespace {

// Sorted by level; a level's slot holds the largest inset seen.
void prefix_widths_note(PrefixWidths& widths, uint64_t level, Abs inset) {
    for (auto& [l, w] : widths) {
        if (l == level) {
            // The slot keeps the larger inset. Returning here also means each level has one slot,
            // which the count in `prefix_widths_sum_below` depends on.
            if (inset.to_raw() > w.to_raw()) w = inset;
            return;
        }
    }
    widths.push_back({level, inset});
    // The new slot is moved down until its neighbour has a lower level: 1, 3 with 2 added at the
    // end becomes 1, 2, 3. The early stop in `prefix_widths_sum_below` needs this order.
    for (std::size_t i = widths.size() - 1; i > 0 && widths[i - 1].first > widths[i].first; --i) {
        std::swap(widths[i - 1], widths[i]);
    }
}

} // namespace

// For callers without the hash at hand: it is computed from the list here, at a cost that grows
// with the list.
PrefixWidths prefix_widths_of(const ElementList& infos) { return prefix_widths_of(infos, element_list_answer_hash(infos)); }

// `list_hash` has to be the hash of `infos`, since it is the whole cache key: with another hash
// the call could return the widths of a different list.
PrefixWidths prefix_widths_of(const ElementList& infos, Hash128 list_hash) {
    static memo::Cache<PrefixWidths>* const cache = new memo::Cache<PrefixWidths>("outline_prefix_widths");
    // Entries of one outline that get the same list share one result, so the loop over the records
    // runs on a cache miss and not once per entry.
    return memo::memoized_pure(*cache, list_hash, [&] {
        PrefixWidths widths;
        for (const Content& info : infos) {
            const PrefixInfo::Fields& f = content_fields<PrefixInfo>(info);
            prefix_widths_note(widths, f.level.value, f.inset);
        }
        return widths;
    });
}

Abs prefix_widths_sum_below(const PrefixWidths& widths, uint64_t level, Abs fallback) {
    // The first level has nothing above it and starts at the edge.
    if (level <= 1) return Abs::zero();
    double sum = 0.0;
    uint64_t present = 0;
    for (const auto& [l, w] : widths) {
        // Slots are sorted, so nothing after this one lies below `level`.
        if (l >= level) break;
        sum += w.to_raw();
        ++present;
    }
    // Levels below this one that have no record. Levels start at 1 and appear once, so `present`
    // is at most `level - 1` and the subtraction cannot wrap. With widths 10 for level 1 and 30
    // for level 3, level 4 and fallback 12, one level is absent and the sum is 10 + 30 + 12 = 52.
    const double absent = static_cast<double>(level - 1 - present);
    const double rest = fallback.is_zero() ? 0.0 : absent * fallback.to_raw();
    return finite_or_zero(sum + rest);
}

Abs prefix_widths_at(const PrefixWidths& widths, uint64_t level, Abs fallback) {
    for (const auto& [l, w] : widths) {
        if (l == level) return w;
    }
    return fallback;
}

// ---------------------------------------------------------------------------
// Indentation

namespace {

// The base indent of a fixed amount per level: each part times L - 1.
Rel rel_times(const Rel& amount, uint64_t times) {
    // Every part is scaled on its own, so the mix of ratio, length and em survives: 10% + 2em at
    // level 3 is taken twice and gives 20% + 4em, and level 1 gives zero.
    const double n = static_cast<double>(times);
    return Rel{Ratio::of(amount.rel.value.get() * n),
               Length{Abs::from_raw(amount.abs.abs.to_raw() * n), Em::of(amount.abs.em.get() * n)}};
}

Rel rel_of_abs(Abs a) { return Rel{Ratio::zero(), Length{a, Em::zero()}}; }

SourceResult<Rel> indent_from_func(Engine& engine, Tracked<Context> context, const Func& f, uint64_t level, Span span) {
    // The function gets the number of levels above the entry, so it sees 0 for the first level.
    const Value out = TRY(call_func_with_usize(engine, context, f, level - 1));
    if (out.is(ValueKind::Length)) return Rel{Ratio::zero(), out.length()};
    if (out.is(ValueKind::Ratio)) return Rel{out.ratio(), Length{}};
    if (out.is(ValueKind::Relative)) return out.relative();
    // `auto` is accepted as the indent setting but not as a function's result; it ends here like
    // any other kind that is not a length, ratio or relative length.
    return err(hinted_error_at(span, cast_info_error(Cast<Rel>::info(), out)));
}

} // namespace

// Measures the prefix, then finds two amounts: the base indent due to the levels above, and the
// hanging indent that holds the prefix. The block is inset by both, and the prefix is pulled back
// into the hanging part, so the first line and wrapped lines of the inner text start at the same
// place.
SourceResult<Content> outline_entry_indented(const Content& entry, Engine& engine, Tracked<Context> context,
                                             Span span, std::optional<Content> prefix, Content inner, Length gap) {
    const StyleChain styles = TRY(hinted_result_at_span(entry_styles(context), span));
    const uint64_t level = content_fields<OutlineEntry>(entry).level.value;

    // Set by `outline_show_set`, so it is present only where that outline's styles reach; a call
    // from elsewhere gets the error below.
    const std::optional<Content> outline =
        style_get<std::optional<Content>>(styles, OutlineEntry::kElement, kOutlineEntryOutlineProperty, std::nullopt);
    if (!outline) {
        return err(hinted_error_at(span, hinted_from_message("must be called within the context of an outline")));
    }
    GLV_ASSERT(outline->header().location_present, "realization locates every outline before its show-set applies");
    const Location outline_loc = outline->header().location;
    const Abs text_size = resolve_text_size(styles);

    // The prefix's own width, measured where it cannot wrap.
    Abs prefix_width;
    Abs prefix_inset;
    if (prefix) {
        // Layout is reached through a routine that the engine carries, and this pointer may be
        // null; then a prefix cannot be measured and the call fails with a message.
        const LayoutFrameRoutine layout_frame = engine.routines().layout_frame;
        if (!layout_frame) return err(hinted_error_at(span, hinted_from_message("layout: not available yet")));
        const double inf = std::numeric_limits<double>::infinity();
        const LayoutRegion region{Size{Abs::from_raw(inf), Abs::from_raw(inf)}, Axes<bool>{false, false}};
        Locator locator = measure_locator(outline_loc, span);
        const Frame frame = TRY(layout_frame(engine, *prefix, locator, styles, region));
        prefix_width = frame.size.width;
        // The space this prefix needs, gap included: a width of 8 with a gap of 0.5em at text size
        // 10 gives 13. Without a prefix both numbers are left alone and no hanging indent is set.
        prefix_inset = finite_or_zero(prefix_width.to_raw() + resolve_against(gap, text_size).to_raw());
    }

    // An indent written on the outline itself wins over one from a set rule.
    const std::optional<OutlineIndent>& own_indent = content_fields<OutlineElem>(*outline).indent;
    const OutlineIndent indent = own_indent ? *own_indent : outline_indent_get(styles);
    Rel base;
    std::optional<Abs> hanging;
    if (indent.is_auto()) {
        FieldFilters filters;
        // Field 0 of a record is its key, the first value given where the record is made below.
        // Filtering by it keeps the prefixes of other outlines from widening this one.
        filters.push_back(FieldFilter{0, location_value(outline_loc)});
        const QueryIntrospection record(Selector::elem(PrefixInfo::kElement, std::move(filters)), span);
        const ElementList infos = tracked_introspector_query(engine, record);
        // The introspector keeps the answer's hash with the answer: hashing
        // the list again for every entry would make an outline quadratic.
        const PrefixWidths widths = prefix_widths_of(infos, engine.introspector->query_hash(record.selector()));
        // Stands in for levels without a record. When the query finds nothing at all, level 3 at
        // text size 10 is still indented by 2 × 12 = 24.
        const Abs fallback = finite_or_zero(1.2 * text_size.to_raw());
        base = rel_of_abs(prefix_widths_sum_below(widths, level, fallback));
        if (prefix) {
            const Abs own = prefix_widths_at(widths, level, fallback);
            // The larger of the widest recorded prefix and the one just measured, since the
            // records need not include this entry yet. The hanging indent is therefore at least
            // what this prefix takes up.
            hanging = prefix_inset.to_raw() > own.to_raw() ? prefix_inset : own;
        }
    } else if (const Rel* amount = std::get_if<Rel>(&indent.get())) {
        // With a fixed indent, and likewise with a function, no widths are compared: each entry
        // hangs by its own prefix, so inner texts on one level may start at different places.
        base = rel_times(*amount, level - 1);
        if (prefix) hanging = prefix_inset;
    } else {
        base = TRY(indent_from_func(engine, context, std::get<Func>(indent.get()), level, span));
        if (prefix) hanging = prefix_inset;
    }

    // Without a prefix the inner content is used as it stands. It is copied here because the
    // branch below moves `inner` into the sequence.
    Content body = inner;
    if (prefix) {
        // Each of the three indent branches sets `hanging` when there is a prefix, so it holds a
        // value here.
        const Abs h = *hanging;
        ContentList seq;
        if (indent.is_auto()) {
            // Only the automatic indent reads these records, so only it leaves them. The record
            // holds the prefix's own inset, not `h`: recording `h` would feed the maximum back
            // into the next query, and a column could then never become narrower.
            seq.push_back(content_new<PrefixInfo>({outline_loc, PositiveUsize{level}, prefix_inset}));
        }
        // With base 10, hanging 15 and a prefix 8 wide, the block is inset by 25. The line steps
        // back 15 to 10, the prefix ends at 18, and the remaining 7 bring the inner text to 25,
        // where wrapped lines also start.
        seq.push_back(h_abs(Abs::from_raw(-h.to_raw())));
        // Tags the prefix as a label for the PDF's structure; the spacing on either side stays
        // outside the tag.
        seq.push_back(pdf_marker_tag_new(*prefix, PdfMarkerKind::of(PdfMarkerKind::Variant::Label), prefix->span()));
        seq.push_back(h_abs(finite_or_zero(h.to_raw() - prefix_width.to_raw())));
        seq.push_back(std::move(inner));
        body = content_new<SequenceElem>({std::move(seq)});
    }

    const Abs h = hanging.value_or(Abs::zero());
    // The hanging indent joins the absolute part alone; the ratio and em parts of the base pass
    // through unresolved.
    const Rel start{base.rel, Length{finite_or_zero(base.abs.abs.to_raw() + h.to_raw()), base.abs.em}};
    Sides<Rel> inset;
    // The inset goes on the side where the text starts, so in right-to-left text the entry is
    // indented from the right.
    switch (text_dir_in_chain(styles)) {
    case Dir::Ltr: inset.left = start; break;
    case Dir::Rtl: inset.right = start; break;
    case Dir::Ttb: inset.top = start; break;
    case Dir::Btt: inset.bottom = start; break;
    }
    BlockElem::Fields block;
    block.inset = inset;
    block.body = BlockBody(BlockInner::of_content(std::move(body)));
    return content_new<BlockElem>(std::move(block), span);
}

} // namespace glyve
