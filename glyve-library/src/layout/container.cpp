/*
 * Turns the arguments of block and box into elements or style properties, and defines how their
 * field values hash, compare, read back as language values and print in Debug form. An argument
 * reader fills a Fields struct in which an absent argument stays unset; the constructor moves that
 * struct into content, while the set rule turns the given fields into properties tagged with field
 * ids. The FieldStyle specialisations hold the same ids along with fold flags and defaults, so the
 * two lists have to agree. The element descriptors hook these functions up.
 */
#include "glyve-library/src/layout/container.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/fold.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Field traits of the shared value types

namespace {

// Writes three words in a fixed order: ratio, absolute part, em part. Reordering them would change
// the hash of any relative length that passes through here, including a baseline shift.
void container_rel_words(const Rel& r, Sip13Hasher128& h) {
    h.write_f64(r.rel.value.get());
    h.write_f64(r.abs.abs.raw.get());
    h.write_f64(r.abs.em.value.get());
}

void container_debug_repr(const Value& v, DebugFormatter& f) { f.write(repr_value(v).view()); }

// "Auto", or "Custom(..)".
template <class T, class W>
void container_debug_smart(const Smart<T>& v, DebugFormatter& f, W&& write) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { write(v.get()); }).finish();
}

// "None", or "Some(..)".
template <class T, class W>
void container_debug_option(const std::optional<T>& v, DebugFormatter& f, W&& write) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { write(*v); }).finish();
}

void container_debug_address(const void* address, DebugFormatter& f) {
    // Room for the 0x prefix, the 16 hex digits of a 64-bit address and the terminating NUL;
    // snprintf never writes past the given size.
    char text[2 + 16 + 1];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(address));
    f.write(text);
}

// Brings function pointers of different signatures to one pointer type, so that single, multi and
// inline callbacks can share the printing and hashing helpers. The result is only printed or
// measured here, never called.
template <class Fn>
const void* container_fn_address(Fn fn) {
    return reinterpret_cast<const void*>(fn);
}

// A callback as hashes see it: its offset from a function of this file. The
// address itself moves with the program image from one run to the next, and
// locations are drawn from these hashes; the offset stays put within a build.
uint64_t container_fn_identity(const void* fn) {
    // With the reference function at 0x5000 and a callback at 0x5400 the result is 0x400, and it
    // stays 0x400 when both move by the same amount. A callback that lies below the reference
    // wraps around in unsigned arithmetic, which is well defined and just as stable. The scheme
    // relies on both functions sitting in the same loaded image.
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fn) -
                                 reinterpret_cast<uintptr_t>(container_fn_address(&container_debug_address)));
}

} // namespace

void field_hash(Sip13Hasher128& h, const Smart<Rel>& v) {
    // The leading word tells the two states apart: auto writes a lone 0, while a custom value
    // writes 1 and then its three parts. A custom zero length therefore does not hash like auto.
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) container_rel_words(v.get(), h);
}
void field_hash(Sip13Hasher128& h, const Sizing& v) { sizing_hash(v, h); }
void field_hash(Sip13Hasher128& h, const Smart<Spacing>& v) { smart_spacing_hash(v, h); }
void field_hash(Sip13Hasher128& h, const Paint& v) { paint_hash_dyn(v, h); }
void field_hash(Sip13Hasher128& h, const Sides<Rel>& v) { sides_rel_hash(v, h); }
void field_hash(Sip13Hasher128& h, const Corners<Rel>& v) { corners_rel_hash(v, h); }
void field_hash(Sip13Hasher128& h, const Sides<SideStroke>& v) { sides_stroke_hash(v, h); }

bool field_eq(const Smart<Rel>& a, const Smart<Rel>& b) { return a == b; }
bool field_eq(const Sizing& a, const Sizing& b) { return a == b; }
bool field_eq(const Smart<Spacing>& a, const Smart<Spacing>& b) { return a == b; }
bool field_eq(const Paint& a, const Paint& b) { return paint_eq(a, b); }
bool field_eq(const Sides<Rel>& a, const Sides<Rel>& b) { return a == b; }
bool field_eq(const Corners<Rel>& a, const Corners<Rel>& b) { return a == b; }
bool field_eq(const Sides<SideStroke>& a, const Sides<SideStroke>& b) { return a == b; }

Value field_into_value(const Smart<Rel>& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }
Value field_into_value(const Sizing& v) { return sizing_into_value(v); }
// Unlike the relative length above, a custom spacing goes through its own conversion, because it
// may hold a fraction as well as a relative length.
Value field_into_value(const Smart<Spacing>& v) { return v.is_auto() ? Value::auto_() : spacing_into_value(v.get()); }
// Covers the inner optional of a fill, where empty means an explicit none. A fill that was never
// set is a different state, held by the outer optional of the field.
Value field_into_value(const std::optional<Paint>& v) { return v ? v->value() : Value::none(); }
Value field_into_value(const Sides<Rel>& v) { return sides_rel_into_value(v); }
Value field_into_value(const Corners<Rel>& v) { return corners_rel_into_value(v); }
Value field_into_value(const Sides<SideStroke>& v) { return sides_stroke_into_value(v); }

void property_debug(DebugFormatter& f, const Smart<Rel>& v) {
    container_debug_smart(v, f, [&](const Rel& r) { container_debug_repr(Value(r), f); });
}
void property_hash(Sip13Hasher128& h, const Smart<Rel>& v) { field_hash(h, v); }
void property_debug(DebugFormatter& f, const Sizing& v) { debug_sizing(v, f); }
void property_hash(Sip13Hasher128& h, const Sizing& v) { sizing_hash(v, h); }
void property_debug(DebugFormatter& f, const Smart<Spacing>& v) {
    container_debug_smart(v, f, [&](const Spacing& s) { debug_spacing(s, f); });
}
void property_hash(Sip13Hasher128& h, const Smart<Spacing>& v) { smart_spacing_hash(v, h); }

// These specialisations list the kinds of value a field accepts. An explicit specialisation has to
// be declared before the first use that would instantiate the template for its type, so a new one
// belongs here, ahead of the code that asks for it.
template <>
struct FieldInput<Smart<Rel>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Auto)});
    }
};
template <>
struct FieldInput<Sizing> {
    static CastInfo input() {
        // Sizing adds fractions to what a smart relative length takes. Block uses it for its
        // height and box for its width; the other dimension of each accepts no fraction.
        return cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Relative),
                                CastInfo::of_kind(ValueKind::Fraction)});
    }
};
template <>
struct FieldInput<Smart<Spacing>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Fraction),
                                CastInfo::of_kind(ValueKind::Auto)});
    }
};
template <>
struct FieldInput<std::optional<Paint>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Color), CastInfo::of_kind(ValueKind::Gradient),
                                CastInfo::of_kind(ValueKind::Tiling), CastInfo::of_kind(ValueKind::None)});
    }
};
template <>
struct FieldInput<Sides<SideStroke>> {
    static CastInfo input() { return stroke_input_cast_info(); }
};
template <>
struct FieldInput<Sides<Rel>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict)});
    }
};
template <>
struct FieldInput<Corners<Rel>> {
    // Corners accept the same kinds as sides, a relative length or a dictionary. Reusing that
    // specialisation means it has to stay declared above this one.
    static CastInfo input() { return FieldInput<Sides<Rel>>::input(); }
};
template <>
struct FieldInput<BlockBody> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::None)});
    }
};
template <>
struct FieldInput<BaselinePos> {
    static CastInfo input() {
        // Also supplies the expected kinds for the error at the end of cast_baseline, so the list
        // and the branches of that function have to change together.
        return cast_info_union({Cast<Alignment>::info(), CastInfo::of_kind(ValueKind::Auto),
                                CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict)});
    }
};

// ---------------------------------------------------------------------------
// Block bodies

namespace {

// Picks the pointer that matches the kind, since a callback body fills only one of the two. A
// content body has no function and gives null; the hash and Debug code check the kind before they
// ask.
const void* block_inner_fn(const BlockInner& inner) {
    switch (inner.kind) {
    case BlockInner::Kind::SingleLayouter: return container_fn_address(inner.single);
    case BlockInner::Kind::MultiLayouter: return container_fn_address(inner.multi);
    case BlockInner::Kind::Content: break;
    }
    return nullptr;
}

void block_debug_callback(std::string_view name, const Content& captured, const void* fn, DebugFormatter& f) {
    auto s = f.struct_(name);
    s.field("captured", [&] { debug_content(captured, f); });
    s.field("f", [&] { container_debug_address(fn, f); });
    s.finish();
}

void block_debug_inner(const BlockInner& inner, DebugFormatter& f) {
    // Indexed by the numeric value of the kind, so the names must keep the order of the enum: 0 is
    // Content, 1 is SingleLayouter, 2 is MultiLayouter. A new kind needs an entry here, or the
    // index runs past the end.
    static constexpr std::string_view kKinds[] = {"Content", "SingleLayouter", "MultiLayouter"};
    auto t = f.tuple(kKinds[static_cast<int>(inner.kind)]);
    t.entry([&] {
        if (inner.kind == BlockInner::Kind::Content) {
            debug_content(inner.content, f);
        } else {
            block_debug_callback(inner.kind == BlockInner::Kind::SingleLayouter ? "BlockSingleCallback"
                                                                                 : "BlockMultiCallback",
                                 inner.content, block_inner_fn(inner), f);
        }
    });
    t.finish();
}

} // namespace

void field_hash(Sip13Hasher128& h, const BlockInner& v) {
    // The kind goes in first so that a callback and a plain body with the same content hash
    // differently. The function word follows only for callbacks, as an offset that does not change
    // when the program is loaded elsewhere.
    h.write_u64(static_cast<uint64_t>(v.kind));
    content_hash(v.content, h);
    if (v.kind != BlockInner::Kind::Content) h.write_u64(container_fn_identity(block_inner_fn(v)));
}

bool field_eq(const BlockInner& a, const BlockInner& b) { return a.kind == b.kind && content_eq(a.content, b.content); }

Value field_into_value(const std::optional<BlockInner>& v) {
    if (!v) return Value::none();
    if (v->kind == BlockInner::Kind::Content) return Value(v->content);
    return Value::auto_();
}

void property_debug(DebugFormatter& f, const std::optional<BlockInner>& v) {
    container_debug_option(v, f, [&](const BlockInner& inner) { block_debug_inner(inner, f); });
}
void property_hash(Sip13Hasher128& h, const std::optional<BlockInner>& v) { field_hash(h, v); }

// ---------------------------------------------------------------------------
// Block element

const Sides<SideStroke>& container_default_stroke() {
    // A function-local static is built on the first call, and the language makes that
    // initialisation happen once even with concurrent callers. Callers get a reference to the
    // shared constant object.
    static const Sides<SideStroke> value{};
    return value;
}

namespace {

// The other defaults that every read of an unset field ends on, built once.
const std::optional<Paint>& container_default_fill() {
    static const std::optional<Paint> value{};
    return value;
}
const BlockBody& block_default_body() {
    static const BlockBody value{};
    return value;
}

} // namespace

// Ties a field to its style id, its fold flag and its default. The plain auto return type drops
// references, so a default that comes from a shared static is handed out as a copy. Taking the
// default as the variadic part lets it contain commas. The macro serves both elements and is
// undefined after the box's list.
#define GLYVE_CONTAINER_FIELD_STYLE(E, member, id, folded, ...)                                   \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::member> {                                                        \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// The ids follow the declaration order of the fields and must equal those pushed by block_set, or
// a set rule would write one field and a read would look up another. They jump from 7 to 9 because
// index 8 belongs to the external spacing parameter, which has no property of its own. Stroke,
// radius, inset and outset are the fields marked as folding.
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, width, 0, false, Smart<Rel>::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, height, 1, false, Sizing::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, breakable, 2, false, true)
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, fill, 3, false, container_default_fill())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, stroke, kBlockStrokeField, true, container_default_stroke())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, radius, kBlockRadiusField, true, Corners<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, inset, kBlockInsetField, true, Sides<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, outset, kBlockOutsetField, true, Sides<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, above, kBlockAboveField, false, Smart<Spacing>::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, below, kBlockBelowField, false, Smart<Spacing>::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, clip, 11, false, false)
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, sticky, 12, false, false)
GLYVE_CONTAINER_FIELD_STYLE(BlockElem, body, kBlockBodyField, false, block_default_body())

template <>
struct ExternalDefault<BlockElem, Smart<Spacing>> {
    // Gives the external spacing parameter a default of 1.2em to report. The above and below
    // fields keep auto as their own style default.
    static constexpr bool kEnabled = true;
    static Value value() { return Value(Length{Abs::zero(), Em::of(1.2)}); }
};

GLYVE_ELEMENT_IMPL(BlockElem, GLYVE_BLOCK_FIELDS)

std::optional<Paint> block_fill_from_styles(const StyleChain& chain) {
    // Looks up id 3 with the same type that block_set stores, an optional paint. An explicit none
    // in a set rule is therefore found as a value and wins over the default, even though both are
    // empty.
    return style_get<std::optional<Paint>>(chain, BlockElem::kElement, 3, container_default_fill());
}

std::optional<BlockInner> block_body_from_styles(const StyleChain& chain) {
    return style_get<BlockBody>(chain, BlockElem::kElement, kBlockBodyField, block_default_body());
}

namespace {

// The block's arguments in reading order; the first failure ends the read.
SourceResult<BlockElem::Fields> block_read_args(Args& args) {
    // Each field is an outer optional that stays empty when its argument is absent, so passing
    // auto or none still counts as giving it. TRY returns the error at once, and the partly filled
    // struct is dropped.
    BlockElem::Fields f;
    f.width = TRY(args_named_smart_rel(args, "width"));
    f.height = TRY(args_named_sizing(args, "height"));
    f.breakable = TRY(args_named_bool(args, "breakable"));
    f.fill = TRY(args_named_fill(args));
    f.stroke = TRY(args_named_sides_stroke(args));
    f.radius = TRY(args_named_corners_rel(args));
    f.inset = TRY(args_named_sides_rel(args, "inset"));
    f.outset = TRY(args_named_sides_rel(args, "outset"));
    // Read before above and below because it stands in for whichever of them is missing. With
    // spacing 10pt and above 4pt, above stays 4pt and below becomes 10pt. An explicit auto for
    // above also counts as given and keeps the spacing out. If none of the three is present, both
    // fields remain unset.
    const std::optional<Smart<Spacing>> spacing = TRY(args_named_smart_spacing(args, "spacing"));
    f.above = TRY(args_named_smart_spacing(args, "above"));
    if (!f.above) f.above = spacing;
    f.below = TRY(args_named_smart_spacing(args, "below"));
    if (!f.below) f.below = spacing;
    f.clip = TRY(args_named_bool(args, "clip"));
    f.sticky = TRY(args_named_bool(args, "sticky"));
    // Two optionals keep three cases apart. An empty outer one means no body argument, and the
    // field stays unset. An empty inner one means none was passed, and assigning an empty
    // BlockBody still marks the field as set. Otherwise the content is moved into a body of kind
    // Content.
    if (std::optional<std::optional<Content>> body = TRY(args_find_body(args))) {
        f.body = *body ? BlockBody(BlockInner::of_content(std::move(**body))) : BlockBody();
    }
    return f;
}

SourceResult<Content> block_construct(Engine&, Args& args) {
    BlockElem::Fields f = TRY(block_read_args(args));
    return content_new<BlockElem>(std::move(f));
}

// Appends one property per given field, in field order.
struct ContainerPropertySink {
    // Holds references only, so the element and the style list must outlive the sink. The
    // element's address goes into the pushed properties too, which suits the static descriptors it
    // is used with.
    const Element& elem;
    Styles& out;

    template <class T>
    void push(uint8_t id, std::optional<T>& v) {
        // Only the outer optional is tested. A field holding auto, none or false is pushed like
        // any other value, which lets an inner set rule override an outer one with it.
        if (!v) return;
        out.push_back(
            StyleEntry(Style(Property{&elem, id, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
    }
};

template <class... T>
std::size_t container_count_given(const std::optional<T>&... v) {
    // Each flag is widened to a size before adding, and the trailing 0 gives the sum a value even
    // for an empty list. With only width and fill given, the result is 2.
    return (std::size_t(v.has_value()) + ... + 0);
}

SourceResult<Styles> block_set(Engine&, Args& args) {
    BlockElem::Fields f = TRY(block_read_args(args));
    Styles out;
    // Reserves exactly as many entries as the pushes below will add. A field added to one list has
    // to be added to the other for the count to stay exact.
    styles_reserve(out, container_count_given(f.width, f.height, f.breakable, f.fill, f.stroke, f.radius, f.inset,
                                              f.outset, f.above, f.below, f.clip, f.sticky, f.body));
    ContainerPropertySink sink{BlockElem::kElement, out};
    // The values are moved out of the struct, so it must not be read again after its pushes. The
    // id argument is a bare number that is not checked against the field beside it; it has to
    // match the FieldStyle entry.
    sink.push(0, f.width);
    sink.push(1, f.height);
    sink.push(2, f.breakable);
    sink.push(3, f.fill);
    sink.push(kBlockStrokeField, f.stroke);
    sink.push(kBlockRadiusField, f.radius);
    sink.push(kBlockInsetField, f.inset);
    sink.push(kBlockOutsetField, f.outset);
    sink.push(kBlockAboveField, f.above);
    sink.push(kBlockBelowField, f.below);
    sink.push(11, f.clip);
    sink.push(12, f.sticky);
    sink.push(kBlockBodyField, f.body);
    return out;
}

// One "name: None" or "name: Some(..)" field of a container's Debug form.
template <class Shape, class T, class W>
void container_debug_field(Shape& s, DebugFormatter& f, std::string_view name, const std::optional<T>& v, W&& write) {
    s.field(name, [&] { container_debug_option(v, f, write); });
}

void container_debug_bool(bool v, DebugFormatter& f) { f.write(v ? "true" : "false"); }

// The fields block and box share, from `fill` to `outset`.
template <class Shape, class Fields>
void container_debug_shared(Shape& s, DebugFormatter& f, const Fields& x) {
    container_debug_field(s, f, "fill", x.fill, [&](const BlockFill& v) { property_debug(f, v); });
    container_debug_field(s, f, "stroke", x.stroke, [&](const Sides<SideStroke>& v) { debug_sides_stroke(v, f); });
    container_debug_field(s, f, "radius", x.radius, [&](const Corners<Rel>& v) { debug_corners_rel(v, f); });
    container_debug_field(s, f, "inset", x.inset, [&](const Sides<Rel>& v) { debug_sides_rel(v, f); });
    container_debug_field(s, f, "outset", x.outset, [&](const Sides<Rel>& v) { debug_sides_rel(v, f); });
}

void block_debug(const Content& c, DebugFormatter& f) {
    const BlockElem::Fields& x = content_fields<BlockElem>(c);
    auto s = f.struct_("BlockElem");
    container_debug_field(s, f, "width", x.width, [&](const Smart<Rel>& v) { property_debug(f, v); });
    container_debug_field(s, f, "height", x.height, [&](const Sizing& v) { debug_sizing(v, f); });
    container_debug_field(s, f, "breakable", x.breakable, [&](bool v) { container_debug_bool(v, f); });
    container_debug_shared(s, f, x);
    container_debug_field(s, f, "above", x.above, [&](const Smart<Spacing>& v) { property_debug(f, v); });
    container_debug_field(s, f, "below", x.below, [&](const Smart<Spacing>& v) { property_debug(f, v); });
    container_debug_field(s, f, "clip", x.clip, [&](bool v) { container_debug_bool(v, f); });
    container_debug_field(s, f, "sticky", x.sticky, [&](bool v) { container_debug_bool(v, f); });
    container_debug_field(s, f, "body", x.body, [&](const BlockBody& v) { property_debug(f, v); });
    s.finish();
}

} // namespace

// The constinit keyword makes the compiler reject anything but constant initialisation, so the
// descriptor is ready before dynamic initialisation runs and its address can be used from other
// static objects.
constinit const Element BlockElem::kElement = element_descriptor<BlockElem>({
    .name = "block",
    .title = "Block",
    .docs = "A block-level container.\n\nSuch a container can be used to separate content, size it, and give it a "
            "background or border. Blocks are also the primary way to control whether text becomes part of a "
            "paragraph or not.",
    .definition_path = __FILE__,
    .type_name = "BlockElem",
    .construct = &block_construct,
    .set = &block_set,
    .debug = &block_debug,
});

// ---------------------------------------------------------------------------
// Box element

namespace {

constexpr std::array<std::string_view, 2> kBaselineKeys = {"at", "shift"};

// Lengths and ratios are accepted alongside full relative values because each is a relative length
// with one part missing.
bool box_castable_rel(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative);
}

HintedResult<Rel> box_cast_shift(Value v) {
    // Checks the kind first so that a wrong shift inside a dictionary is reported as needing a
    // relative length. For a bare baseline value the caller has already made the same test.
    if (!box_castable_rel(v)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Relative), v));
    return Cast<Rel>::from_value(std::move(v));
}

// Indexed by the numeric value of the vertical alignment, so the order must follow that enum.
constexpr std::string_view kVAlignmentDebug[] = {"Top", "Horizon", "Bottom"};

} // namespace

HintedResult<BaselinePos> cast_baseline(Value value) {
    // Each branch that moves the value also returns, so the later tests and the final error still
    // see it whole. A bare alignment or auto sets only the alignment part: bottom gives at =
    // bottom and an unset shift. A bare 2pt does the reverse.
    if (value.is(ValueKind::Auto) || alignment_of(value)) {
        return BaselinePos{TRY(cast_smart_valignment(std::move(value))), std::nullopt};
    }
    if (box_castable_rel(value)) return BaselinePos{std::nullopt, TRY(box_cast_shift(std::move(value)))};
    if (value.is(ValueKind::Dict)) {
        // Moves the dictionary out of the value, which is not used again in this branch. Each key
        // is looked up before it is taken, so a missing one leaves its part unset instead of
        // failing, and an empty dictionary yields two unset parts. The check for unexpected keys
        // has to come after both takes.
        Dict dict = std::move(value.dict_mut());
        BaselinePos out;
        if (dict.get("at")) out.at = TRY(cast_smart_valignment(TRY(dict_take(dict, "at"))));
        if (dict.get("shift")) out.shift = TRY(box_cast_shift(TRY(dict_take(dict, "shift"))));
        TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kBaselineKeys)));
        return out;
    }
    return err(cast_info_error(FieldInput<BaselinePos>::input(), value));
}

SourceResult<std::optional<BaselinePos>> args_named_baseline(Args& args) {
    return args_named_with<BaselinePos>(args, "baseline", cast_baseline);
}

void field_hash(Sip13Hasher128& h, const BaselinePos& v) {
    // Presence words keep the states distinct: an unset alignment writes 0, auto writes 1 and 0,
    // and a concrete one writes 1, 1 and its number. The default of auto with zero shift thus
    // writes 1, 0, 1 and three zero parts, and differs from a baseline with both parts unset.
    h.write_u64(v.at ? 1 : 0);
    if (v.at) {
        h.write_u64(v.at->is_custom() ? 1 : 0);
        if (v.at->is_custom()) h.write_u64(static_cast<uint64_t>(v.at->get()));
    }
    h.write_u64(v.shift ? 1 : 0);
    if (v.shift) container_rel_words(*v.shift, h);
}

bool field_eq(const BaselinePos& a, const BaselinePos& b) { return a == b; }

Value field_into_value(const BaselinePos& v) {
    // Uses the keys that cast_baseline accepts, so a read-back value can be passed in again. An
    // unset part is left out rather than filled with its default.
    Dict out;
    if (v.at) {
        dict_map_insert(out.make_mut(), Str("at"),
                        v.at->is_auto() ? Value::auto_() : alignment_into_value(Alignment::v(v.at->get())));
    }
    if (v.shift) dict_map_insert(out.make_mut(), Str("shift"), Value(*v.shift));
    return Value(std::move(out));
}

Value field_into_value(const std::optional<Content>& v) { return v ? Value(*v) : Value::none(); }

void property_debug(DebugFormatter& f, const BaselinePos& v) {
    auto s = f.struct_("BaselinePos");
    s.field("at", [&] {
        container_debug_option(v.at, f, [&](const Smart<VAlignment>& at) {
            container_debug_smart(at, f, [&](VAlignment y) { f.write(kVAlignmentDebug[static_cast<int>(y)]); });
        });
    });
    s.field("shift", [&] { container_debug_option(v.shift, f, [&](const Rel& r) { container_debug_repr(Value(r), f); }); });
    s.finish();
}
void property_hash(Sip13Hasher128& h, const BaselinePos& v) { field_hash(h, v); }

void property_debug(DebugFormatter& f, const std::optional<Content>& v) {
    container_debug_option(v, f, [&](const Content& c) { debug_content(c, f); });
}
void property_hash(Sip13Hasher128& h, const std::optional<Content>& v) {
    // The presence word separates an explicit none from content, and the content hash follows only
    // when there is one.
    h.write_u64(v ? 1 : 0);
    if (v) content_hash(*v, h);
}
void property_debug(DebugFormatter& f, const Content& v) { debug_content(v, f); }
void property_hash(Sip13Hasher128& h, const Content& v) { content_hash(v, h); }

namespace {

const BaselinePos& box_default_baseline() {
    // Both parts are set here, but they only apply when no baseline is given at all. The field
    // does not fold, so a box with baseline 2pt has an unset alignment rather than the auto from
    // this default.
    static const BaselinePos value{Smart<VAlignment>::auto_(), Rel{}};
    return value;
}
const BoxBody& box_default_body() {
    static const BoxBody value{};
    return value;
}

} // namespace

// The box numbers its fields from 0 to 9 without a gap, as it has no external parameter. Radius
// and outset use named constants here and the literals 5 and 7 in box_set, which must stay equal.
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, width, 0, false, Sizing::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, height, 1, false, Smart<Rel>::auto_())
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, baseline, 2, false, box_default_baseline())
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, fill, 3, false, container_default_fill())
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, stroke, 4, true, container_default_stroke())
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, radius, kBoxRadiusField, true, Corners<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, inset, 6, true, Sides<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, outset, kBoxOutsetField, true, Sides<Rel>{})
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, clip, 8, false, false)
GLYVE_CONTAINER_FIELD_STYLE(BoxElem, body, 9, false, box_default_body())
#undef GLYVE_CONTAINER_FIELD_STYLE

GLYVE_ELEMENT_IMPL(BoxElem, GLYVE_BOX_FIELDS)

namespace {

SourceResult<BoxElem::Fields> box_read_args(Args& args) {
    BoxElem::Fields f;
    f.width = TRY(args_named_sizing(args, "width"));
    f.height = TRY(args_named_smart_rel(args, "height"));
    f.baseline = TRY(args_named_baseline(args));
    f.fill = TRY(args_named_fill(args));
    f.stroke = TRY(args_named_sides_stroke(args));
    f.radius = TRY(args_named_corners_rel(args));
    f.inset = TRY(args_named_sides_rel(args, "inset"));
    f.outset = TRY(args_named_sides_rel(args, "outset"));
    f.clip = TRY(args_named_bool(args, "clip"));
    // The box stores the lookup result as it is, since its body type is an optional content. The
    // block has to wrap the content in its own body type first.
    f.body = TRY(args_find_body(args));
    return f;
}

SourceResult<Content> box_construct(Engine&, Args& args) {
    BoxElem::Fields f = TRY(box_read_args(args));
    return content_new<BoxElem>(std::move(f));
}

SourceResult<Styles> box_set(Engine&, Args& args) {
    BoxElem::Fields f = TRY(box_read_args(args));
    Styles out;
    // As for the block, the count has to cover the same fields as the pushes below.
    styles_reserve(out, container_count_given(f.width, f.height, f.baseline, f.fill, f.stroke, f.radius, f.inset,
                                              f.outset, f.clip, f.body));
    ContainerPropertySink sink{BoxElem::kElement, out};
    sink.push(0, f.width);
    sink.push(1, f.height);
    sink.push(2, f.baseline);
    sink.push(3, f.fill);
    sink.push(4, f.stroke);
    sink.push(5, f.radius);
    sink.push(6, f.inset);
    sink.push(7, f.outset);
    sink.push(8, f.clip);
    sink.push(9, f.body);
    return out;
}

void box_debug(const Content& c, DebugFormatter& f) {
    const BoxElem::Fields& x = content_fields<BoxElem>(c);
    auto s = f.struct_("BoxElem");
    container_debug_field(s, f, "width", x.width, [&](const Sizing& v) { debug_sizing(v, f); });
    container_debug_field(s, f, "height", x.height, [&](const Smart<Rel>& v) { property_debug(f, v); });
    container_debug_field(s, f, "baseline", x.baseline, [&](const BaselinePos& v) { property_debug(f, v); });
    container_debug_shared(s, f, x);
    container_debug_field(s, f, "clip", x.clip, [&](bool v) { container_debug_bool(v, f); });
    container_debug_field(s, f, "body", x.body, [&](const BoxBody& v) { property_debug(f, v); });
    s.finish();
}

} // namespace

constinit const Element BoxElem::kElement = element_descriptor<BoxElem>({
    .name = "box",
    .title = "Box",
    .docs = "An inline-level container that sizes content.\n\nAll elements except inline math, text, and boxes are "
            "block-level and cannot occur inside of a paragraph. The box function can be used to integrate such "
            "elements into a paragraph. Boxes take the size of their contents by default but can also be sized "
            "explicitly.",
    .definition_path = __FILE__,
    .type_name = "BoxElem",
    .construct = &box_construct,
    .set = &box_set,
    .debug = &box_debug,
});

// ---------------------------------------------------------------------------
// Inline element

#define GLYVE_INLINE_FIELDS(F)
// The field list is empty, so nothing generated from it can reach the callback body. That is why
// the element brings its own hash and Debug functions.
GLYVE_ELEMENT_IMPL(InlineElem, GLYVE_INLINE_FIELDS)

namespace {

Hash128 inline_hash(const Content& c) {
    const InlineCallback& body = content_fields<InlineElem>(c).body;
    // Covers the captured content and the function, so two inline elements that hold the same
    // content but lay it out with different functions hash differently.
    Sip13Hasher128 h;
    content_hash(body.captured, h);
    h.write_u64(container_fn_identity(container_fn_address(body.f)));
    return h.finish128();
}

void inline_debug(const Content& c, DebugFormatter& f) {
    const InlineCallback& body = content_fields<InlineElem>(c).body;
    auto s = f.struct_("InlineElem");
    s.field("body", [&] { block_debug_callback("InlineCallback", body.captured, container_fn_address(body.f), f); });
    s.finish();
}

// Takes nothing: any argument is left over for the caller's check.
SourceResult<Styles> inline_set(Engine&, Args&) { return Styles(); }

} // namespace

// Sets no construct function, in contrast to block and box; instances are made in C++ through
// inline_new.
constinit const Element InlineElem::kElement = internal_element_descriptor<InlineElem>({
    .name = "inline",
    .title = "Inline",
    .docs = "An inline-level container that can produce arbitrary items that can break across lines.",
    .definition_path = __FILE__,
    .type_name = "InlineElem",
    .set = &inline_set,
    .hash = &inline_hash,
    .debug = &inline_debug,
});

// The braces build the Fields struct around the callback, which is moved in so that the captured
// content is handed over.
Content inline_new(InlineCallback body, Span span) { return content_new<InlineElem>({std::move(body)}, span); }

} // namespace glyve
