/*
 * Gives underline, overline, strike and highlight their field tables, argument readers, set rules,
 * equality, hashes, debug output and styled reads. DecoField turns a stored optional, a default
 * and a folding choice into the functions of one table entry. A constructor call fills a Fields
 * struct and wraps it as content, while a set rule uses the same argument reader but pushes the
 * given fields as properties; the styled reads later join both with the default. Field ids tie
 * this together: the DecoField alias, the table order, field_id and the set function have to agree
 * on them.
 */
#include "glyve-library/src/text/deco/deco.hpp"

#include <mutex>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/text/settable_field.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

// Defined with the page's sizes (layout/page.cpp), which store the same type.
void property_debug(DebugFormatter& f, const Smart<Length>& v);
void property_hash(Sip13Hasher128& h, const Smart<Length>& v);

// With an outer auto there is nothing to merge, and an inner auto must not pick up an outer
// stroke, so both cases return before the stroke inside is touched. For example, inner auto over
// outer 2pt gives auto, while inner red over outer 2pt reaches the merge and can end up as a red
// 2pt stroke.
SmartStroke Fold<SmartStroke>::fold(SmartStroke inner, const SmartStroke& outer) {
    if (inner.is_auto() || outer.is_auto()) return inner;
    return SmartStroke::custom(style_fold_stroke(std::move(inner).take(), outer.get()));
}

void property_debug(DebugFormatter& f, const SmartStroke& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { debug_stroke(v.get(), f); }).finish();
}

// The tag goes in before the stroke's own words, so auto and a custom stroke start their hashes
// differently and auto adds nothing after its 0.
void property_hash(Sip13Hasher128& h, const SmartStroke& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) stroke_hash_words(v.get(), h);
}

namespace {

// Used both as the field's declared input and for the error text of the cast below, so a kind
// added to one has to be handled in the other.
CastInfo deco_stroke_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Color),
                            CastInfo::of_kind(ValueKind::Gradient), CastInfo::of_kind(ValueKind::Tiling),
                            CastInfo::of_kind(ValueKind::Dict), stroke_cast_info(), CastInfo::of_kind(ValueKind::Auto)});
}

// Tries the cases from cheapest to widest: auto, a value that already is a stroke (copied out of
// the value), then the kinds a stroke can be built from. None matches no case and ends in the
// error.
HintedResult<SmartStroke> deco_cast_smart_stroke(Value v) {
    if (v.is(ValueKind::Auto)) return SmartStroke::auto_();
    if (const Stroke* s = stroke_of(v)) return SmartStroke::custom(*s);
    if (v.is(ValueKind::Length) || v.is(ValueKind::Color) || v.is(ValueKind::Gradient) || v.is(ValueKind::Tiling) ||
        v.is(ValueKind::Dict))
        return SmartStroke::custom(TRY(stroke_from_value(std::move(v))));
    // The value is still whole here, because the move above happens only on the path that returns.
    return err(cast_info_error(deco_stroke_input(), v));
}

} // namespace

// The outer optional tells an argument that was not given (empty) from one given as auto (filled
// with an auto stroke); set rules and folding depend on that difference.
SourceResult<std::optional<SmartStroke>> args_named_smart_stroke(Args& args) {
    return args_named_with<SmartStroke>(args, "stroke", &deco_cast_smart_stroke);
}

namespace {

// ------------------------------------------------------------------ field operations

// A settable field stored as `std::optional<T>`; folded ones combine every
// level of the chain and then the element's own value through `Fold<T>`.
template <class E, class T, std::optional<T> E::Fields::*Member, uint8_t Id, T (*Default)(), Value (*Into)(const T&),
          CastInfo (*Input)(), bool Folded, bool (*Eq)(const T&, const T&)>
struct DecoField {
    // Hands out a reference into the content's own fields, so it must not outlive the content or a
    // change to the field.
    static const std::optional<T>& of(const Content& c) { return content_fields<E>(c).*Member; }
    // The chain's value without the element's own. A folded field combines the set rules on the
    // chain, with the default beneath them; an unfolded one takes a single value, or the default
    // if no rule sets it.
    static T from_styles(const StyleChain& styles) {
        if constexpr (Folded) return style_get_folded<T>(styles, E::kElement, Id, Default());
        else return style_get<T>(styles, E::kElement, Id, Default());
    }
    // The final value as seen by layout. The own value is the inner side of the fold, so it wins
    // wherever the two conflict. With evade set to false on the element and true on the chain, the
    // unfolded path returns false without asking the chain; a folded stroke still has to read the
    // chain to fill in missing parts.
    static T in(const Content& c, const StyleChain& styles) {
        const std::optional<T>& own = of(c);
        if (!own) return from_styles(styles);
        if constexpr (Folded) return Fold<T>::fold(*own, from_styles(styles));
        else return *own;
    }
    static CastInfo input() { return Input(); }
    static Value default_value() { return Into(Default()); }
    static bool has(const Content& c) { return of(c).has_value(); }
    // Reports the element's own value alone, so an unset field gives nothing even where the chain
    // or the default would supply one.
    static std::optional<Value> get(const Content& c) {
        if (!of(c)) return std::nullopt;
        return Into(*of(c));
    }
    // Never empty, since the default stands behind both the element and the chain.
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain& styles) {
        return Into(in(c, styles));
    }
    static std::optional<Value> get_from_styles(const StyleChain& styles) { return Into(from_styles(styles)); }
    // Writes the chain's value into an unset field. A field that is already set is left as it is,
    // even a folded one: its own part is kept unmerged, and the fold still happens when the field
    // is read through `in`.
    static void materialize(Content& c, const StyleChain& styles) {
        if (of(c)) return;
        T v = from_styles(styles);
        content_fields_mut<E>(c).*Member = std::move(v);
    }
    // Compares what is stored, not what would be shown. An unset extent and an extent of zero are
    // unequal here, although both read as zero under a chain that sets none; the hashes below draw
    // the same line.
    static bool eq(const Content& a, const Content& b) {
        const std::optional<T>& x = of(a);
        const std::optional<T>& y = of(b);
        if (x.has_value() != y.has_value()) return false;
        return !x || Eq(*x, *y);
    }
    // Constant-evaluated so that the tables can be constexpr. The function pointers are those of
    // this one instantiation, which is how a type-erased entry finds its way back to the right
    // element, member and type.
    static constexpr ElementField entry(std::string_view name, std::string_view docs, std::string_view qualified) {
        ElementField f;
        f.name = name;
        f.docs = docs;
        f.definition_path = "glyve-library/src/text/deco/deco.cpp";
        f.qualified_name = qualified;
        f.settable = true;
        f.input = &input;
        f.default_value = &default_value;
        f.has = &has;
        f.get = &get;
        f.get_with_styles = &get_with_styles;
        f.get_from_styles = &get_from_styles;
        f.materialize = &materialize;
        f.eq = &eq;
        return f;
    }
};

template <class T>
bool deco_eq(const T& a, const T& b) {
    return a == b;
}
// Compares the inner optional of a fill, where empty means none: two nones are equal, and none
// differs from a paint. Whether the field is set at all has been settled by DecoField::eq before
// this runs.
bool deco_paint_eq(const std::optional<Paint>& a, const std::optional<Paint>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || paint_eq(*a, *b);
}

// Defaults are functions because they are passed as template arguments, and values of these types
// are built afresh at each read.
SmartStroke deco_auto_stroke() { return SmartStroke::auto_(); }
Smart<Length> deco_auto_length() { return Smart<Length>::auto_(); }
Length deco_zero_length() { return Length{}; }
bool deco_true() { return true; }
bool deco_false() { return false; }

// Auto has to be tested first, because the stroke inside may be taken only from a custom value.
Value deco_stroke_into(const SmartStroke& v) { return v.is_auto() ? Value::auto_() : stroke_into_value(v.get()); }
Value deco_smart_length_into(const Smart<Length>& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }
Value deco_length_into(const Length& v) { return Value(v); }
Value deco_bool_into(const bool& v) { return Value::boolean(v); }

CastInfo deco_smart_length_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)});
}
CastInfo deco_length_input() { return CastInfo::of_kind(ValueKind::Length); }
CastInfo deco_bool_input() { return CastInfo::of_kind(ValueKind::Bool); }
CastInfo deco_content_input() { return CastInfo::of_kind(ValueKind::Content); }

// The body: always set, its own value and its styled value the same.
template <class E>
struct DecoBody {
    // Body is a plain Content rather than an optional, so there is no unset state to check and
    // reads can return it directly.
    static const Content& of(const Content& c) { return content_fields<E>(c).body; }
    static CastInfo input() { return deco_content_input(); }
    static bool has(const Content&) { return true; }
    static std::optional<Value> get(const Content& c) { return Value(of(c)); }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain&) { return Value(of(c)); }
    // Set rules do not carry a body, so the chain has no answer for it.
    static std::optional<Value> get_from_styles(const StyleChain&) { return std::nullopt; }
    // Nothing to fill in, as the body is already on the element.
    static void materialize(Content&, const StyleChain&) {}
    static bool eq(const Content& a, const Content& b) { return content_eq(of(a), of(b)); }
    static constexpr ElementField entry(std::string_view docs, std::string_view qualified) {
        ElementField f;
        f.name = "body";
        f.docs = docs;
        f.definition_path = "glyve-library/src/text/deco/deco.cpp";
        f.qualified_name = qualified;
        // Positional and required, and not marked settable: this is what sets the body apart from
        // the DecoField entries, and no default is given for it.
        f.positional = true;
        f.required = true;
        f.input = &input;
        f.has = &has;
        f.get = &get;
        f.get_with_styles = &get_with_styles;
        f.get_from_styles = &get_from_styles;
        f.materialize = &materialize;
        f.eq = &eq;
        return f;
    }
};

// ------------------------------------------------------------------ line decorations

template <class E, uint8_t Base>
struct LineOps {
    using Stroke_ = DecoField<E, SmartStroke, &LineDecoFields::stroke, 0, &deco_auto_stroke, &deco_stroke_into,
                              &deco_stroke_input, true, &deco_eq<SmartStroke>>;
    using Offset = DecoField<E, Smart<Length>, &LineDecoFields::offset, 1, &deco_auto_length, &deco_smart_length_into,
                             &deco_smart_length_input, false, &deco_eq<Smart<Length>>>;
    using Extent = DecoField<E, Length, &LineDecoFields::extent, 2, &deco_zero_length, &deco_length_into,
                             &deco_length_input, false, &deco_eq<Length>>;
    using Evade = DecoField<E, bool, &LineDecoFields::evade, 3, &deco_true, &deco_bool_into, &deco_bool_input, false,
                            &deco_eq<bool>>;
    // `background` follows `evade`, or `extent` on the strike.
    using Background = DecoField<E, bool, &LineDecoFields::background, Base, &deco_false, &deco_bool_into,
                                 &deco_bool_input, false, &deco_eq<bool>>;
    using Body = DecoBody<E>;
};

constexpr std::string_view kStrokeDocs =
    "How to stroke the line. If set to `auto`, takes on the text's color and a thickness defined in the current font.";
constexpr std::string_view kStrikeStrokeDocs =
    "How to stroke the line. If set to `auto`, takes on the text's color and a thickness defined in the current font. "
    "Note that striking through text is not a real redaction: the text can still be copied.";
constexpr std::string_view kOffsetDocs =
    "The position of the line relative to the baseline. If `auto`, it is read from the font tables.";
constexpr std::string_view kExtentDocs =
    "The amount by which to extend the line beyond (or within if negative) the content.";
constexpr std::string_view kEvadeDocs = "Whether the line skips sections in which it would collide with the glyphs.";
constexpr std::string_view kBackgroundDocs = "Whether the line is placed behind the content it decorates.";

template <class E>
constexpr std::array<ElementField, 6> line_table(std::string_view stroke_docs) {
    using O = LineOps<E, 4>;
    // The order is the id order: stroke 0, offset 1, extent 2, evade 3, background 4, body 5.
    // Moving an entry means changing LineOps, field_id and line_set along with it.
    return {O::Stroke_::entry("stroke", stroke_docs, "stroke"), O::Offset::entry("offset", kOffsetDocs, "offset"),
            O::Extent::entry("extent", kExtentDocs, "extent"),  O::Evade::entry("evade", kEvadeDocs, "evade"),
            O::Background::entry("background", kBackgroundDocs, "background"),
            O::Body::entry("The content to decorate.", "body")};
}

// Without evade the later fields move up by one, so background is 3 and body 4. That is why
// LineOps takes the id of background as a parameter.
constexpr std::array<ElementField, 5> strike_table() {
    using O = LineOps<StrikeElem, 3>;
    return {O::Stroke_::entry("stroke", kStrikeStrokeDocs, "StrikeElem::stroke"),
            O::Offset::entry("offset", kOffsetDocs, "StrikeElem::offset"),
            O::Extent::entry("extent", kExtentDocs, "StrikeElem::extent"),
            O::Background::entry("background", kBackgroundDocs, "StrikeElem::background"),
            O::Body::entry("The content to strike through.", "StrikeElem::body")};
}

// Each optional is preceded by a flag, so an unset field and one set to its default hash
// differently, in step with equality. The order and the flags are part of the result: dropping a
// flag could let a value of one field be read as belonging to the next. The kind of element is not
// mixed in here, so an underline and an overline with equal fields get the same hash from this
// function.
void deco_hash_line(Sip13Hasher128& h, const LineDecoFields& f, bool with_evade) {
    h.write_u64(f.stroke ? 1 : 0);
    if (f.stroke) property_hash(h, *f.stroke);
    h.write_u64(f.offset ? 1 : 0);
    if (f.offset) property_hash(h, *f.offset);
    h.write_u64(f.extent ? 1 : 0);
    if (f.extent) property_hash(h, *f.extent);
    // Strike passes false, as its argument reader never fills evade.
    if (with_evade) field_hash(h, f.evade);
    field_hash(h, f.background);
    content_hash(f.body, h);
}

} // namespace

// An explicit specialization has to be declared before the first use that would instantiate the
// template for this type, so these stand ahead of the element definitions.
template <>
struct ElementImpl<UnderlineElem> {
    static constexpr auto kTable = line_table<UnderlineElem>(kStrokeDocs);
    static constexpr std::span<const ElementField> fields() { return kTable; }
    // Defined after the three specializations; the overline forwards to it because both elements
    // use the same layout of fields.
    static std::optional<uint8_t> field_id(std::string_view name);
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        deco_hash_line(h, content_fields<UnderlineElem>(c), true);
        return h.finish128();
    }
};
template <>
struct ElementImpl<OverlineElem> {
    static constexpr auto kTable = line_table<OverlineElem>(kStrokeDocs);
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) { return ElementImpl<UnderlineElem>::field_id(name); }
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        deco_hash_line(h, content_fields<OverlineElem>(c), true);
        return h.finish128();
    }
};
template <>
struct ElementImpl<StrikeElem> {
    static constexpr auto kTable = strike_table();
    static constexpr std::span<const ElementField> fields() { return kTable; }
    // The strike needs its own mapping: "background" is 3 here but 4 on the underline, and "evade"
    // gives no id.
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "stroke") return 0;
        if (name == "offset") return 1;
        if (name == "extent") return 2;
        if (name == "background") return 3;
        if (name == "body") return 4;
        return std::nullopt;
    }
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        deco_hash_line(h, content_fields<StrikeElem>(c), false);
        return h.finish128();
    }
};

// The names are those written in the table, and the numbers are the positions there, which are
// also the ids DecoField looks up on the chain.
std::optional<uint8_t> ElementImpl<UnderlineElem>::field_id(std::string_view name) {
    if (name == "stroke") return 0;
    if (name == "offset") return 1;
    if (name == "extent") return 2;
    if (name == "evade") return 3;
    if (name == "background") return 4;
    if (name == "body") return 5;
    return std::nullopt;
}

namespace {

// An unset argument pushes nothing, so an outer set rule for that field stays visible. The type T
// has to be the one the matching DecoField reads with. For a fill, T is itself an optional: a fill
// of none pushes a property holding an empty optional, whereas an omitted fill pushes no property.
// The value is moved out, so the field should not be read afterwards.
template <class T>
void deco_push(Styles& out, const Element& elem, uint8_t id, std::optional<T>& v) {
    if (!v) return;
    out.push_back(StyleEntry(Style(Property{&elem, id, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
}

// Reads the settable fields shared by the constructor and the set rule, and returns at the first
// one that fails, so the order decides which error is reported. The body is left at its empty
// default for the constructor to replace. With with_evade false, an evade argument is not consumed
// and stays in the arguments.
SourceResult<LineDecoFields> line_read_args(Args& args, bool with_evade) {
    LineDecoFields f;
    f.stroke = TRY(args_named_smart_stroke(args));
    f.offset = TRY(args_named_smart_length(args, "offset"));
    f.extent = TRY(args_named_length(args, "extent"));
    if (with_evade) f.evade = TRY(args_named_bool(args, "evade"));
    f.background = TRY(args_named_bool(args, "background"));
    return f;
}

template <class E, bool Evade>
SourceResult<Content> line_construct(Engine&, Args& args) {
    LineDecoFields f = TRY(line_read_args(args, Evade));
    // Taken only in the constructor; a set rule has no body to read.
    f.body = TRY(args_expect_content(args, "body"));
    return content_new<E>(std::move(f));
}

// Turns the given arguments into properties under the ids that the LineOps aliases read. For
// `underline` with only extent given, the result holds one entry, with id 2.
template <class E, bool Evade>
SourceResult<Styles> line_set(Engine&, Args& args) {
    LineDecoFields f = TRY(line_read_args(args, Evade));
    Styles out;
    deco_push(out, E::kElement, 0, f.stroke);
    deco_push(out, E::kElement, 1, f.offset);
    deco_push(out, E::kElement, 2, f.extent);
    if (Evade) deco_push(out, E::kElement, 3, f.evade);
    // Has to equal the Base given to LineOps: 4 for underline and overline, 3 for strike. A wrong
    // number here would store background where the reads look for another field.
    deco_push(out, E::kElement, Evade ? 4 : 3, f.background);
    return out;
}

template <class T, class W>
void deco_debug_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name, const std::optional<T>& v,
                      W&& write) {
    detail::debug_optional_field(s, f, name, v, std::forward<W>(write));
}

// The type name is passed in because the three elements share one Fields struct and cannot be told
// apart by it. The nested writers use the same formatter as the surrounding struct, so the fields
// must be written in order and finish called last.
template <class E, bool Evade>
void line_debug_named(const Content& c, DebugFormatter& f, std::string_view type) {
    const LineDecoFields& x = content_fields<E>(c);
    auto s = f.struct_(type);
    deco_debug_field(s, f, "stroke", x.stroke, [&](const SmartStroke& v) { property_debug(f, v); });
    deco_debug_field(s, f, "offset", x.offset, [&](const Smart<Length>& v) { property_debug(f, v); });
    deco_debug_field(s, f, "extent", x.extent, [&](const Length& v) { property_debug(f, v); });
    if (Evade) detail::debug_bool_field(s, f, "evade", x.evade);
    detail::debug_bool_field(s, f, "background", x.background);
    s.field("body", [&] { debug_content(x.body, f); });
    s.finish();
}

void underline_debug(const Content& c, DebugFormatter& f) { line_debug_named<UnderlineElem, true>(c, f, "UnderlineElem"); }
void overline_debug(const Content& c, DebugFormatter& f) { line_debug_named<OverlineElem, true>(c, f, "OverlineElem"); }
void strike_debug(const Content& c, DebugFormatter& f) { line_debug_named<StrikeElem, false>(c, f, "StrikeElem"); }

// Both capabilities are answered with the same marker address, and other ids get null.
const void* deco_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

// Plain functions that fix the template arguments for the descriptors below. The flag has to be
// the same for an element's construct, set and debug functions: true with evade, false for strike.
SourceResult<Content> underline_construct(Engine& e, Args& a) { return line_construct<UnderlineElem, true>(e, a); }
SourceResult<Content> overline_construct(Engine& e, Args& a) { return line_construct<OverlineElem, true>(e, a); }
SourceResult<Content> strike_construct(Engine& e, Args& a) { return line_construct<StrikeElem, false>(e, a); }
SourceResult<Styles> underline_set(Engine& e, Args& a) { return line_set<UnderlineElem, true>(e, a); }
SourceResult<Styles> overline_set(Engine& e, Args& a) { return line_set<OverlineElem, true>(e, a); }
SourceResult<Styles> strike_set(Engine& e, Args& a) { return line_set<StrikeElem, false>(e, a); }

} // namespace

// With constinit the descriptor is ready before dynamic initialization starts, so code in other
// translation units can use its address that early. The address is also the element's identity:
// properties point at it and the styled reads below compare against it.
constinit const Element UnderlineElem::kElement = element_descriptor<UnderlineElem>({
    .name = "underline",
    .title = "Underline",
    .docs = "Underlines text.",
    .definition_path = __FILE__,
    .type_name = "UnderlineElem",
    .construct = &underline_construct,
    .set = &underline_set,
    .capability = &deco_capability,
    .debug = &underline_debug,
});

constinit const Element OverlineElem::kElement = element_descriptor<OverlineElem>({
    .name = "overline",
    .title = "Overline",
    .docs = "Adds a line over text.",
    .definition_path = __FILE__,
    .type_name = "OverlineElem",
    .construct = &overline_construct,
    .set = &overline_set,
    .capability = &deco_capability,
    .debug = &overline_debug,
});

constinit const Element StrikeElem::kElement = element_descriptor<StrikeElem>({
    .name = "strike",
    .title = "Strikethrough",
    .docs = "Strikes through text.",
    .definition_path = __FILE__,
    .type_name = "StrikeElem",
    .construct = &strike_construct,
    .set = &strike_set,
    .capability = &deco_capability,
    .debug = &strike_debug,
});

// The ids and the stored struct are alike, but each instantiation looks for properties of its own
// element, so an overline must not be read through the underline's. Whatever is neither a strike
// nor an overline is read as an underline; callers must pass one of these three elements.
SmartStroke line_deco_stroke_in(const Content& elem, const StyleChain& styles) {
    if (elem.elem_ptr() == &StrikeElem::kElement) return LineOps<StrikeElem, 3>::Stroke_::in(elem, styles);
    if (elem.elem_ptr() == &OverlineElem::kElement) return LineOps<OverlineElem, 4>::Stroke_::in(elem, styles);
    return LineOps<UnderlineElem, 4>::Stroke_::in(elem, styles);
}

namespace {

// Resolves the fields one by one against the same chain, which gives the caller plain values with
// no optionals left to handle.
template <class O, bool WithEvade>
LineDecoRead deco_line_read(const Content& elem, const StyleChain& styles) {
    LineDecoRead out;
    out.stroke = O::Stroke_::in(elem, styles);
    out.offset = O::Offset::in(elem, styles);
    out.extent = O::Extent::in(elem, styles);
    // Must be skipped for strike: its evade alias would look up id 3, which on strike is
    // background, and both are bool, so the mix-up would compile. The result then keeps its
    // initial true.
    if constexpr (WithEvade) out.evade = O::Evade::in(elem, styles);
    out.background = O::Background::in(elem, styles);
    return out;
}

} // namespace

// Pairs each element with its background id and evade flag; the Base and the flag have to be
// changed together. The fallback to underline is the same as for the stroke alone.
LineDecoRead line_deco_fields_in(const Content& elem, const StyleChain& styles) {
    if (elem.elem_ptr() == &StrikeElem::kElement) return deco_line_read<LineOps<StrikeElem, 3>, false>(elem, styles);
    if (elem.elem_ptr() == &OverlineElem::kElement) return deco_line_read<LineOps<OverlineElem, 4>, true>(elem, styles);
    return deco_line_read<LineOps<UnderlineElem, 4>, true>(elem, styles);
}

// ------------------------------------------------------------------ highlight

const Paint& highlight_default_fill() {
    // Allocated and never freed, so the returned reference stays valid even while static objects
    // are being destroyed at exit. Initialization of a local static is thread-safe. The channels
    // are scaled to the range 0 to 1, for example 161 / 255, about 0.63, for alpha.
    static const Paint* fill = new Paint(Paint::solid(
        Color(ProcessColor::rgb(255.0f / 255.0f, 253.0f / 255.0f, 17.0f / 255.0f, 161.0f / 255.0f))));
    return *fill;
}

namespace {

using HF = HighlightElem::Fields;

// Returns a filled optional: the default is a paint, while an empty one is reserved for a fill of
// none.
std::optional<Paint> hl_default_fill() { return highlight_default_fill(); }
Sides<SideStroke> hl_default_stroke() { return Sides<SideStroke>{}; }
TopEdge hl_default_top() { return TopEdge::of_metric(TopEdgeMetric::Ascender); }
BottomEdge hl_default_bottom() { return BottomEdge::of_metric(BottomEdgeMetric::Descender); }
Corners<Rel> hl_default_radius() { return Corners<Rel>{}; }

Value hl_fill_into(const std::optional<Paint>& v) { return field_into_value(v); }
Value hl_stroke_into(const Sides<SideStroke>& v) { return sides_stroke_into_value(v); }
Value hl_top_into(const TopEdge& v) { return top_edge_into_value(v); }
Value hl_bottom_into(const BottomEdge& v) { return bottom_edge_into_value(v); }
Value hl_radius_into(const Corners<Rel>& v) { return corners_rel_into_value(v); }

// None is accepted here, unlike for the stroke of a line, because a highlight may go without a
// fill.
CastInfo hl_fill_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Color), CastInfo::of_kind(ValueKind::Gradient),
                            CastInfo::of_kind(ValueKind::Tiling), CastInfo::of_kind(ValueKind::None)});
}
CastInfo hl_stroke_input() { return stroke_input_cast_info(); }
CastInfo hl_top_input() { return Cast<TopEdge>::info(); }
CastInfo hl_bottom_input() { return Cast<BottomEdge>::info(); }
CastInfo hl_radius_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict)});
}
bool hl_sides_eq(const Sides<SideStroke>& a, const Sides<SideStroke>& b) { return field_eq(a, b); }

using HFill = DecoField<HighlightElem, std::optional<Paint>, &HF::fill, 0, &hl_default_fill, &hl_fill_into,
                        &hl_fill_input, false, &deco_paint_eq>;
using HStroke = DecoField<HighlightElem, Sides<SideStroke>, &HF::stroke, 1, &hl_default_stroke, &hl_stroke_into,
                          &hl_stroke_input, true, &hl_sides_eq>;
using HTop = DecoField<HighlightElem, TopEdge, &HF::top_edge, 2, &hl_default_top, &hl_top_into, &hl_top_input, false,
                       &deco_eq<TopEdge>>;
using HBottom = DecoField<HighlightElem, BottomEdge, &HF::bottom_edge, 3, &hl_default_bottom, &hl_bottom_into,
                          &hl_bottom_input, false, &deco_eq<BottomEdge>>;
using HExtent = DecoField<HighlightElem, Length, &HF::extent, 4, &deco_zero_length, &deco_length_into,
                          &deco_length_input, false, &deco_eq<Length>>;
using HRadius = DecoField<HighlightElem, Corners<Rel>, &HF::radius, 5, &hl_default_radius, &hl_radius_into,
                          &hl_radius_input, true, &deco_eq<Corners<Rel>>>;

} // namespace

template <>
struct ElementImpl<HighlightElem> {
    // Ids follow the order of the entries, 0 for fill to 5 for radius, and body is last at 6. They
    // have to match the H aliases above, the names in field_id and the numbers in highlight_set.
    static constexpr ElementField kTable[] = {
        HFill::entry("fill", "The color to highlight the text with.", "HighlightElem::fill"),
        HStroke::entry("stroke", "The highlight's border color.", "HighlightElem::stroke"),
        HTop::entry("top-edge", "The top end of the background rectangle.", "HighlightElem::top_edge"),
        HBottom::entry("bottom-edge", "The bottom end of the background rectangle.", "HighlightElem::bottom_edge"),
        HExtent::entry("extent", "The amount by which to extend the background to the sides beyond (or within if "
                                 "negative) the content.",
                       "HighlightElem::extent"),
        HRadius::entry("radius", "How much to round the highlight's corners.", "HighlightElem::radius"),
        DecoBody<HighlightElem>::entry("The content that should be highlighted.", "HighlightElem::body"),
    };
    static constexpr std::span<const ElementField> fields() { return kTable; }
    // Returns the position in the list, so "radius" gives 5. The names use hyphens as in the
    // table: "top_edge" finds nothing. The loop bound has to follow the length of the list if a
    // field is added.
    static std::optional<uint8_t> field_id(std::string_view name) {
        static constexpr std::string_view names[] = {"fill", "stroke", "top-edge", "bottom-edge",
                                                     "extent", "radius", "body"};
        for (uint8_t i = 0; i < 7; ++i)
            if (names[i] == name) return i;
        return std::nullopt;
    }
    // Follows the same flag-then-value scheme as the line elements. For the fill, the flag covers
    // only whether the field is set; none is told from a paint by the hash of the inner optional.
    static Hash128 hash(const Content& c) {
        const HF& f = content_fields<HighlightElem>(c);
        Sip13Hasher128 h;
        h.write_u64(f.fill ? 1 : 0);
        if (f.fill) property_hash(h, *f.fill);
        h.write_u64(f.stroke ? 1 : 0);
        if (f.stroke) sides_stroke_hash(*f.stroke, h);
        h.write_u64(f.top_edge ? 1 : 0);
        if (f.top_edge) property_hash(h, *f.top_edge);
        h.write_u64(f.bottom_edge ? 1 : 0);
        if (f.bottom_edge) property_hash(h, *f.bottom_edge);
        h.write_u64(f.extent ? 1 : 0);
        if (f.extent) property_hash(h, *f.extent);
        h.write_u64(f.radius ? 1 : 0);
        if (f.radius) corners_rel_hash(*f.radius, h);
        content_hash(f.body, h);
        return h.finish128();
    }
};

namespace {

// Shared by the constructor and the set rule, so both accept the same named arguments. The first
// failure ends the reading, and the body stays empty.
SourceResult<HF> highlight_read_args(Args& args) {
    HF f;
    f.fill = TRY(args_named_fill(args));
    f.stroke = TRY(args_named_sides_stroke(args));
    f.top_edge = TRY(args_named_top_edge(args));
    f.bottom_edge = TRY(args_named_bottom_edge(args));
    f.extent = TRY(args_named_length(args, "extent"));
    f.radius = TRY(args_named_corners_rel(args));
    return f;
}

SourceResult<Content> highlight_construct(Engine&, Args& args) {
    HF f = TRY(highlight_read_args(args));
    f.body = TRY(args_expect_content(args, "body"));
    return content_new<HighlightElem>(std::move(f));
}

// The numbers repeat the ids of the H aliases. Fields that were not given add no entry, so
// `highlight` set with only a radius yields a single property with id 5.
SourceResult<Styles> highlight_set(Engine&, Args& args) {
    HF f = TRY(highlight_read_args(args));
    Styles out;
    const Element& e = HighlightElem::kElement;
    deco_push(out, e, 0, f.fill);
    deco_push(out, e, 1, f.stroke);
    deco_push(out, e, 2, f.top_edge);
    deco_push(out, e, 3, f.bottom_edge);
    deco_push(out, e, 4, f.extent);
    deco_push(out, e, 5, f.radius);
    return out;
}

// Field names are written with underscores here, as in the struct, not with the hyphens of the
// table.
void highlight_debug(const Content& c, DebugFormatter& f) {
    const HF& x = content_fields<HighlightElem>(c);
    auto s = f.struct_("HighlightElem");
    deco_debug_field(s, f, "fill", x.fill, [&](const std::optional<Paint>& v) { property_debug(f, v); });
    deco_debug_field(s, f, "stroke", x.stroke, [&](const Sides<SideStroke>& v) { debug_sides_stroke(v, f); });
    deco_debug_field(s, f, "top_edge", x.top_edge, [&](const TopEdge& v) { property_debug(f, v); });
    deco_debug_field(s, f, "bottom_edge", x.bottom_edge, [&](const BottomEdge& v) { property_debug(f, v); });
    deco_debug_field(s, f, "extent", x.extent, [&](const Length& v) { property_debug(f, v); });
    deco_debug_field(s, f, "radius", x.radius, [&](const Corners<Rel>& v) { debug_corners_rel(v, f); });
    s.field("body", [&] { debug_content(x.body, f); });
    s.finish();
}

} // namespace

constinit const Element HighlightElem::kElement = element_descriptor<HighlightElem>({
    .name = "highlight",
    .title = "Highlight",
    .docs = "Highlights text with a background color.",
    .definition_path = __FILE__,
    .type_name = "HighlightElem",
    .construct = &highlight_construct,
    .set = &highlight_set,
    .capability = &deco_capability,
    .debug = &highlight_debug,
});

Sides<SideStroke> highlight_stroke_in(const Content& elem, const StyleChain& styles) { return HStroke::in(elem, styles); }

// Fill, edges and extent are not folded, so an own value ends the search. An own fill of none is
// such a value: the result has an empty fill even if the chain sets a color, while an unset fill
// falls through to the chain and then to the default paint.
HighlightRead highlight_fields_in(const Content& elem, const StyleChain& styles) {
    HighlightRead out;
    out.fill = HFill::in(elem, styles);
    out.stroke = HStroke::in(elem, styles);
    out.top_edge = HTop::in(elem, styles);
    out.bottom_edge = HBottom::in(elem, styles);
    out.extent = HExtent::in(elem, styles);
    out.radius = HRadius::in(elem, styles);
    return out;
}

} // namespace glyve
