/*
 * Reads the arguments of a page rule into typed settings and turns the given ones into style
 * properties. The casts at the top check single values, and the reader in the lower half calls
 * them argument by argument. The set rule pushes one property per setting that was given; the
 * constructor runs that same set rule, then wraps its body in page breaks and applies the styles
 * to the whole. The conversion, debug and hash functions between them let the field types be
 * shown, compared and described, and the style field table supplies ids and defaults, whose
 * numbers the set rule repeats.
 */
#include "glyve-library/src/layout/page.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Casts

HintedResult<Smart<PageBinding>> cast_page_binding(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<PageBinding>::auto_();
    // Only a purely horizontal `left` or `right` passes. `center` and `left + top` are alignments
    // too, so they get the short message below, while a value of another kind, such as an integer,
    // gets the general cast error.
    if (const std::optional<Alignment> a = alignment_of(value)) {
        if (a->kind() == Alignment::Kind::H && a->x() == HAlignment::Left) return Smart<PageBinding>::custom(PageBinding::Left);
        if (a->kind() == Alignment::Kind::H && a->x() == HAlignment::Right) {
            return Smart<PageBinding>::custom(PageBinding::Right);
        }
        return err(hinted_from_message("must be `left` or `right`"));
    }
    return err(cast_info_error(cast_info_union({Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto)}), value));
}

HintedResult<NumberAlignment> cast_number_align(Value value) {
    const std::optional<Alignment> a = alignment_of(value);
    if (!a) return err(cast_info_error(Cast<Alignment>::info(), value));
    NumberAlignment out;
    out.x = a->x();
    if (a->y()) {
        // Going through a value and the outer alignment's own cast leaves the rejection of
        // `horizon`, and the wording of its error, to that cast. For `right` alone this step is
        // skipped and `y` stays unset; `left + top` fills both parts.
        const OuterVAlignment y = TRY(Cast<OuterVAlignment>::from_value(alignment_into_value(Alignment::v(*a->y()))));
        out.y = y;
    }
    return out;
}

SourceResult<std::optional<PageFill>> args_named_smart_fill(Args& args) {
    return args_named_with<PageFill>(args, "fill", [](Value v) -> HintedResult<PageFill> {
        if (v.is(ValueKind::Auto)) return PageFill::auto_();
        // The paint check runs on `v` before it is moved into the cast. A value that is neither
        // auto, none nor a paint therefore reaches the error below intact, and the error can list
        // what the field accepts.
        if (v.is(ValueKind::None) || Paint::from_value(v)) return PageFill::custom(TRY(cast_option_paint(std::move(v))));
        return err(cast_info_error(FieldInput<PageFill>::input(), v));
    });
}

// ---------------------------------------------------------------------------
// Field value types

namespace {

// These tables are indexed by the numeric value of the enumerators, so a reordered or added
// enumerator needs the same change here.
constexpr std::string_view kPageBindingDebug[] = {"Left", "Right"};
constexpr std::string_view kHAlignmentDebug[] = {"Start", "Left", "Center", "Right", "End"};
constexpr std::string_view kOuterVDebug[] = {"Top", "Bottom"};

CastInfo page_kinds(std::initializer_list<ValueKind> kinds) {
    // The first kind seeds the union and the loop adds the others, so the list must not be empty.
    CastInfo out = CastInfo::of_kind(*kinds.begin());
    for (auto it = kinds.begin() + 1; it != kinds.end(); ++it) out = cast_info_add(std::move(out), CastInfo::of_kind(*it));
    return out;
}

} // namespace

Value field_into_value(const PageSize& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }
Value field_into_value(const Smart<PageMargin>& v) { return margin_into_value(v); }
Value field_into_value(const PageBleed& v) { return bleed_into_value(v); }
Value field_into_value(const Smart<PageBinding>& v) {
    if (v.is_auto()) return Value::auto_();
    return alignment_into_value(Alignment::h(v.get() == PageBinding::Left ? HAlignment::Left : HAlignment::Right));
}
Value field_into_value(const PageColumns& v) { return Value::integer(static_cast<int64_t>(v.value)); }
Value field_into_value(const PageNumbering& v) {
    if (!v) return Value::none();
    return numbering_into_value(*v);
}
Value field_into_value(const PageMarginal& v) {
    if (v.is_auto()) return Value::auto_();
    // Three states come back out as three values: auto, none for a custom but empty content, and
    // the content itself.
    return v.get() ? Value(*v.get()) : Value::none();
}
Value field_into_value(const NumberAlignment& v) {
    const std::optional<VAlignment> y =
        v.y ? std::optional<VAlignment>(*v.y == OuterVAlignment::Top ? VAlignment::Top : VAlignment::Bottom) : std::nullopt;
    // An alignment value needs at least one part. If neither is set, the last line falls back to
    // `bottom`, the same fallback the debug output uses.
    if (v.x && y) return alignment_into_value(Alignment::both(*v.x, *y));
    if (v.x) return alignment_into_value(Alignment::h(*v.x));
    return alignment_into_value(Alignment::v(y.value_or(VAlignment::Bottom)));
}

void property_debug(DebugFormatter& f, const PageSize& v) {
    debug_smart(v, f, [&](const Length& l) { f.write(repr_value(Value(l)).view()); });
}
void property_hash(Sip13Hasher128& h, const PageSize& v) {
    // The leading tag separates auto from a custom length. Without it, auto would feed nothing
    // into the hash and could not be told from a neighbouring value that also writes nothing.
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) {
        h.write_f64(v.get().abs.raw.get());
        h.write_f64(v.get().em.value.get());
    }
}
void property_debug(DebugFormatter& f, const Smart<PageBinding>& v) {
    debug_smart(v, f, [&](PageBinding b) { f.write(kPageBindingDebug[static_cast<int>(b)]); });
}
void property_hash(Sip13Hasher128& h, const Smart<PageBinding>& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) h.write_u64(static_cast<uint64_t>(v.get()));
}
void property_debug(DebugFormatter& f, const PageColumns& v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, const PageColumns& v) { h.write_u64(v.value); }
void property_debug(DebugFormatter& f, const PageMarginal& v) {
    debug_smart(v, f, [&](const std::optional<Content>& c) { property_debug(f, c); });
}
void property_hash(Sip13Hasher128& h, const PageMarginal& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) property_hash(h, v.get());
}
void property_debug(DebugFormatter& f, const NumberAlignment& v) {
    if (v.x && v.y) {
        f.tuple("Both")
            .entry([&] { f.write(kHAlignmentDebug[static_cast<int>(*v.x)]); })
            .entry([&] { f.write(kOuterVDebug[static_cast<int>(*v.y)]); })
            .finish();
    } else if (v.x) {
        f.tuple("H").entry([&] { f.write(kHAlignmentDebug[static_cast<int>(*v.x)]); }).finish();
    } else {
        f.tuple("V").entry([&] { f.write(kOuterVDebug[static_cast<int>(v.y.value_or(OuterVAlignment::Bottom))]); }).finish();
    }
}
void property_hash(Sip13Hasher128& h, const NumberAlignment& v) {
    // Zero is kept for an unset part and set parts are shifted up by one, so an enumerator whose
    // value is 0 does not hash like a missing one. For `y`, unset, 0 and 1 are written as 0, 1 and
    // 2.
    h.write_u64(v.x ? 1 + static_cast<uint64_t>(*v.x) : 0);
    h.write_u64(v.y ? 1 + static_cast<uint64_t>(*v.y) : 0);
}

template <>
struct FieldInput<Paper> {
    static CastInfo input() { return paper_cast_info(); }
};
template <>
struct FieldInput<Smart<PageMargin>> {
    static CastInfo input() { return page_kinds({ValueKind::Relative, ValueKind::Auto, ValueKind::Dict}); }
};
template <>
struct FieldInput<PageBleed> {
    static CastInfo input() { return page_kinds({ValueKind::Relative, ValueKind::Dict}); }
};
template <>
struct FieldInput<Smart<PageBinding>> {
    static CastInfo input() { return cast_info_add(Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto)); }
};
template <>
struct FieldInput<PageColumns> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};
template <>
struct FieldInput<PageNumbering> {
    static CastInfo input() { return page_kinds({ValueKind::Str, ValueKind::Func, ValueKind::None}); }
};
template <>
struct FieldInput<PageMarginal> {
    static CastInfo input() { return page_kinds({ValueKind::Content, ValueKind::None, ValueKind::Auto}); }
};
template <>
struct FieldInput<NumberAlignment> {
    static CastInfo input() { return Cast<Alignment>::info(); }
};

// ---------------------------------------------------------------------------
// The element

namespace {

// The defaults held by value, built once.
const PageFill& page_default_fill() {
    static const PageFill value = PageFill::auto_();
    return value;
}
const PageNumbering& page_default_numbering() {
    static const PageNumbering value{};
    return value;
}
const PageMarginal& page_default_marginal() {
    static const PageMarginal value = PageMarginal::auto_();
    return value;
}
const PageLayer& page_default_layer() {
    static const PageLayer value{};
    return value;
}

// Raw absolute units are counted at 360 to the millimetre here, so the default width of 210 mm
// becomes 75600 raw units and the default height of 297 mm becomes 106920.
Length page_mm(double mm) { return Length{Abs::from_raw(mm * 360.0), Em::zero()}; }

} // namespace

// The default comes last and is variadic because an expression such as
// `NumberAlignment{HAlignment::Center, OuterVAlignment::Bottom}` holds a comma that the
// preprocessor would otherwise treat as separating two arguments.
#define GLYVE_PAGE_FIELD_SPEC(member, markup, id, folded, ...)                                    \
    struct member {                                                                                \
        static constexpr std::string_view kName = markup;                                          \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// Ids start at 1 because the external `paper` comes first in the element's field list. They must
// match that list and the numbers the set rule pushes, or a property would be looked up under the
// wrong field. Only `margin` is marked as folded, which lets an inner rule that gives one side
// keep the other sides of an outer rule.
template <>
struct StyleOnlyFields<PageElem> {
    GLYVE_PAGE_FIELD_SPEC(width, "width", 1, false, PageSize::custom(page_mm(210)))
    GLYVE_PAGE_FIELD_SPEC(height, "height", 2, false, PageSize::custom(page_mm(297)))
    GLYVE_PAGE_FIELD_SPEC(flipped, "flipped", 3, false, false)
    GLYVE_PAGE_FIELD_SPEC(margin, "margin", 4, true, Smart<PageMargin>::auto_())
    GLYVE_PAGE_FIELD_SPEC(bleed, "bleed", 5, false, PageBleed{})
    GLYVE_PAGE_FIELD_SPEC(binding, "binding", 6, false, Smart<PageBinding>::auto_())
    GLYVE_PAGE_FIELD_SPEC(columns, "columns", 7, false, PageColumns{1})
    GLYVE_PAGE_FIELD_SPEC(fill, "fill", 8, false, page_default_fill())
    GLYVE_PAGE_FIELD_SPEC(numbering, "numbering", 9, false, page_default_numbering())
    GLYVE_PAGE_FIELD_SPEC(supplement, "supplement", 10, false, page_default_marginal())
    GLYVE_PAGE_FIELD_SPEC(number_align, "number-align", 11, false,
                          NumberAlignment{HAlignment::Center, OuterVAlignment::Bottom})
    GLYVE_PAGE_FIELD_SPEC(header, "header", 12, false, page_default_marginal())
    GLYVE_PAGE_FIELD_SPEC(header_ascent, "header-ascent", 13, false, Rel{Ratio::of(0.3), Length{}})
    GLYVE_PAGE_FIELD_SPEC(footer, "footer", 14, false, page_default_marginal())
    GLYVE_PAGE_FIELD_SPEC(footer_descent, "footer-descent", 15, false, Rel{Ratio::of(0.3), Length{}})
    GLYVE_PAGE_FIELD_SPEC(background, "background", 16, false, page_default_layer())
    GLYVE_PAGE_FIELD_SPEC(foreground, "foreground", 17, false, page_default_layer())
};
#undef GLYVE_PAGE_FIELD_SPEC

template <>
struct ExternalDefault<PageElem, Paper> {
    static constexpr bool kEnabled = true;
    static Value value() { return Value(Str("a4")); }
};
template <>
struct ExternalDefault<PageElem, Content> {
    static constexpr bool kEnabled = true;
    static Value value() { return Value(content_empty_static()); }
};

GLYVE_ELEMENT_IMPL(PageElem, GLYVE_PAGE_FIELDS)

namespace {

SourceResult<std::optional<Paper>> page_read_paper(Args& args) {
    // A named `paper` wins, and a positional paper name is then left among the arguments.
    if (std::optional<Paper> named = TRY(args_named_with<Paper>(args, "paper", paper_from_value))) return named;
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        // Positional values that are no paper name are passed over and stay available, for
        // instance as the body of the constructor.
        if (item.is_named() || !paper_is_name(item.value)) continue;
        // Removing the item ends the use of the `item` reference, so the name is read from the
        // removed argument instead. Returning at once also means the shifted indices do not matter
        // to the loop.
        const Arg arg = args.items.remove(i);
        return paper_by_name(arg.value.str().view());
    }
    return std::optional<Paper>();
}

// What a page set rule gives, in field order.
struct PageSettings {
    // The outer optional of each member records whether the argument was given at all. It is
    // separate from auto or none inside the value: `header: none` is a given setting, while a
    // missing `header` is not.
    std::optional<PageSize> width, height;
    std::optional<bool> flipped;
    std::optional<Smart<PageMargin>> margin;
    std::optional<PageBleed> bleed;
    std::optional<Smart<PageBinding>> binding;
    std::optional<PageColumns> columns;
    std::optional<PageFill> fill;
    std::optional<PageNumbering> numbering;
    std::optional<PageMarginal> supplement;
    std::optional<NumberAlignment> number_align;
    std::optional<PageMarginal> header;
    std::optional<Rel> header_ascent;
    std::optional<PageMarginal> footer;
    std::optional<Rel> footer_descent;
    std::optional<PageLayer> background, foreground;
};

SourceResult<std::optional<PageMarginal>> page_read_marginal(Args& args, std::string_view name) {
    const OptionContentArg a = TRY(args_named_smart_option_content(args, name));
    // Absent yields an empty outer optional, so no property is pushed. Auto and none are both
    // given values and override an outer rule, auto by restoring the automatic state and none by
    // storing a custom but empty content.
    switch (a.given) {
    case ArgGiven::Absent: return std::optional<PageMarginal>();
    case ArgGiven::Auto: return std::optional<PageMarginal>(PageMarginal::auto_());
    case ArgGiven::None: return std::optional<PageMarginal>(PageMarginal::custom(std::nullopt));
    case ArgGiven::Value: break;
    }
    return std::optional<PageMarginal>(PageMarginal::custom(a.content));
}

SourceResult<std::optional<PageLayer>> page_read_layer(Args& args, std::string_view name) {
    const OptionContentArg a = TRY(args_named_option_content(args, name));
    if (a.given == ArgGiven::Absent) return std::optional<PageLayer>();
    // A layer has no automatic state, so a given argument without content becomes an empty layer,
    // which still counts as set and replaces an outer background or foreground.
    return std::optional<PageLayer>(a.given == ArgGiven::Value ? a.content : PageLayer());
}

SourceResult<PageSettings> page_read_settings(Args& args) {
    PageSettings s;
    // The paper is read first but ranks below explicit sizes. `page("a5", width: 100mm)` takes its
    // width from the argument and only its height from the paper. An explicit `width: auto` is
    // also a given value, so the paper does not replace it.
    const std::optional<Paper> paper = TRY(page_read_paper(args));
    s.width = TRY(args_named_smart_length(args, "width"));
    if (!s.width && paper) s.width = PageSize::custom(Length{paper->width_abs(), Em::zero()});
    s.height = TRY(args_named_smart_length(args, "height"));
    if (!s.height && paper) s.height = PageSize::custom(Length{paper->height_abs(), Em::zero()});
    // The flag is stored on its own; width and height are not swapped here, even when the paper
    // supplied them.
    s.flipped = TRY(args_named_bool(args, "flipped"));
    s.margin = TRY(args_named_with<Smart<PageMargin>>(args, "margin", cast_margin));
    s.bleed = TRY(args_named_with<PageBleed>(args, "bleed", cast_bleed));
    s.binding = TRY(args_named_with<Smart<PageBinding>>(args, "binding", cast_page_binding));
    // The argument reader admits positive integers only, which keeps the column count from being
    // zero.
    if (std::optional<std::size_t> n = TRY(args_named_positive_int(args, "columns"))) s.columns = PageColumns{*n};
    s.fill = TRY(args_named_smart_fill(args));
    s.numbering = TRY(named_opt_numbering_arg(args));
    s.supplement = TRY(page_read_marginal(args, "supplement"));
    s.number_align = TRY(args_named_with<NumberAlignment>(args, "number-align", cast_number_align));
    s.header = TRY(page_read_marginal(args, "header"));
    s.header_ascent = TRY(args_named<Rel>(args, "header-ascent"));
    s.footer = TRY(page_read_marginal(args, "footer"));
    s.footer_descent = TRY(args_named<Rel>(args, "footer-descent"));
    s.background = TRY(page_read_layer(args, "background"));
    s.foreground = TRY(page_read_layer(args, "foreground"));
    return s;
}

template <class... T>
std::size_t page_count_given(const std::optional<T>&... v) {
    // Each flag is widened to a size before the fold adds them up; the trailing 0 gives an empty
    // pack a result.
    return (std::size_t(v.has_value()) + ... + 0);
}

SourceResult<Styles> page_set(Engine&, Args& args) {
    PageSettings s = TRY(page_read_settings(args));
    Styles out;
    // This list only sizes the reservation. A new setting must also get its own `push` call below,
    // or it would be read and then dropped.
    styles_reserve(out, page_count_given(s.width, s.height, s.flipped, s.margin, s.bleed, s.binding, s.columns, s.fill,
                                         s.numbering, s.supplement, s.number_align, s.header, s.header_ascent, s.footer,
                                         s.footer_descent, s.background, s.foreground));
    const auto push = [&](uint8_t id, auto& v) {
        // An unset member pushes nothing, so the value of an outer rule stays in force. `T` strips
        // just the outer optional: a background is stored as `PageLayer`, its own optional kept,
        // because the property has to hold the exact field type. The value is moved out, so `s`
        // must not be read again afterwards.
        if (!v) return;
        using T = typename std::remove_reference_t<decltype(v)>::value_type;
        out.push_back(StyleEntry(
            Style(Property{&PageElem::kElement, id, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
    };
    push(1, s.width);
    push(2, s.height);
    push(3, s.flipped);
    push(4, s.margin);
    push(5, s.bleed);
    push(6, s.binding);
    push(7, s.columns);
    push(8, s.fill);
    push(9, s.numbering);
    push(10, s.supplement);
    push(11, s.number_align);
    push(12, s.header);
    push(13, s.header_ascent);
    push(14, s.footer);
    push(15, s.footer_descent);
    push(16, s.background);
    push(17, s.foreground);
    return out;
}

SourceResult<Content> page_construct(Engine& engine, Args& args) {
    // The settings go first, as this step takes a positional paper name out of the arguments. In
    // `page("a4", [Hi])` the string is gone by the time the body is looked for. Any bad setting is
    // thus reported before a missing body.
    Styles styles = TRY(page_set(engine, args));
    std::optional<Content> body = TRY(args_eat_content(args));
    if (!body) return err(args_missing_error(args, "body"));
    ContentList children;
    children.reserve(4);
    // The order matters: the weak break and the flush precede the body, and the boundary break
    // closes it. The breaks are shared instances, so they must not be changed in place.
    children.push_back(pagebreak_shared_weak());
    children.push_back(content_new<FlushElem>({}));
    children.push_back(std::move(*body));
    children.push_back(pagebreak_shared_boundary());
    // The styles cover the whole sequence, breaks included, and not the body alone.
    return content_styled_with_map(content_new<SequenceElem>({std::move(children)}), std::move(styles));
}

// Instances hold no field that could tell them apart, so the hash of no input serves for them all.
Hash128 page_hash(const Content&) { return Sip13Hasher128().finish128(); }

void page_debug(const Content&, DebugFormatter& f) { f.write("PageElem"); }

} // namespace

// The set and construct entries lead to the functions above. The custom hash and debug entries
// suit an element whose settings live in the style chain and not in the instance.
constinit const Element PageElem::kElement = element_descriptor<PageElem>({
    .name = "page",
    .title = "Page",
    .docs = "Layouts its child onto one or multiple pages.\n\nAlthough this function is primarily used in set rules "
            "to affect page properties, it can also be used to explicitly render its argument onto a set of pages "
            "of its own.",
    .definition_path = __FILE__,
    .type_name = "PageElem",
    .construct = &page_construct,
    .set = &page_set,
    .hash = &page_hash,
    .debug = &page_debug,
});

} // namespace glyve
