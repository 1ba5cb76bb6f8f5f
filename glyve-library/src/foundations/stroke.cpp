/*
 * Compares, hashes and prints paints and strokes, and boxes a stroke as a dynamic value. Work on a
 * paint switches on the kind of the value it wraps and goes on to the colour, gradient or tiling
 * helpers. Stroke hashing, repr and Debug output take the parts in declaration order and keep an
 * unset part distinct from a set one. `StrokeObj` forwards to these free functions, so a boxed
 * stroke prints just as a bare one does.
 */
#include "glyve-library/src/foundations/stroke.hpp"

#include <string>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

// The private constructor accepts any value, so this switch is what keeps other kinds out. The
// `default` branches further down rely on it when they read the payload as a colour without
// checking.
std::optional<Paint> Paint::from_value(Value v) noexcept {
    switch (v.kind()) {
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling: return Paint(std::move(v));
    default: return std::nullopt;
    }
}

Paint Paint::solid(const Color& color) noexcept { return Paint(Value(color)); }
Paint Paint::black() noexcept { return Paint(Value(Color(ProcessColor::luma(0.0f)))); }

uint64_t Paint::index() const noexcept {
    switch (value_.kind()) {
    case ValueKind::Gradient: return 1;
    case ValueKind::Tiling: return 2;
    default: return 0;
    }
}

bool operator==(const Paint& a, const Paint& b) { return paint_eq(a, b); }

// The index check has to come first: past it both sides hold the same kind, so choosing the
// accessor by `a` alone is also right for `b`.
bool paint_eq(const Paint& a, const Paint& b) {
    if (a.index() != b.index()) return false;
    switch (a.value().kind()) {
    case ValueKind::Gradient: return gradient_eq(a.value().gradient(), b.value().gradient());
    case ValueKind::Tiling: return tiling_eq(a.value().tiling(), b.value().tiling());
    default: return color_value_eq(a.value().color(), b.value().color());
    }
}

void paint_hash_dyn(const Paint& paint, Sip13Hasher128& h) {
    h.write_u64(paint.index());
    switch (paint.value().kind()) {
    case ValueKind::Gradient: gradient_hash(paint.value().gradient(), h); return;
    case ValueKind::Tiling: tiling_hash(paint.value().tiling(), h); return;
    default: color_hash(paint.value().color(), h); return;
    }
}

void paint_repr(const Paint& paint, Str& out) { out.append(repr_value(paint.value()).view()); }

void debug_paint(const Paint& paint, DebugFormatter& f) {
    switch (paint.value().kind()) {
    case ValueKind::Gradient: gradient_debug(paint.value().gradient(), f); return;
    case ValueKind::Tiling: tiling_debug(paint.value().tiling(), f); return;
    default: color_debug(paint.value().color(), f); return;
    }
}

std::string_view line_cap_name(LineCap cap) noexcept {
    switch (cap) {
    case LineCap::Butt: return "butt";
    case LineCap::Round: return "round";
    case LineCap::Square: return "square";
    }
    // Reached only by a value outside the enumerators. With no `default` in the switch, the
    // compiler can still warn when a new cap is added without a name.
    return "butt";
}

std::string_view line_join_name(LineJoin join) noexcept {
    switch (join) {
    case LineJoin::Miter: return "miter";
    case LineJoin::Round: return "round";
    case LineJoin::Bevel: return "bevel";
    }
    return "miter";
}

FixedStroke clone_fixed_stroke(const FixedStroke& stroke) { return stroke; }

namespace {

// The two parts are hashed unresolved, so 10pt and 1em write different words even where the font
// size makes them equally long.
void hash_length_parts(Length l, Sip13Hasher128& h) {
    h.write_f64(l.abs.raw.get());
    h.write_f64(l.em.value.get());
}

Str length_repr(Length l) { return repr_value(Value(l)); }

// Handles the inner optional only; callers skip an unset dash. A dot followed by 2pt with no phase
// gives `(array: ("dot", 2pt), phase: 0pt)`.
Str dash_repr(const std::optional<DashPattern>& dash) {
    if (!dash) return Str("none");
    Str out("(array: (");
    bool first = true;
    for (const DashItem& item : dash->array) {
        if (!first) out.append(", ");
        first = false;
        if (item.dot) out.append("\"dot\"");
        else out.append(length_repr(item.length).view());
    }
    out.append("), phase: ");
    out.append(length_repr(dash->phase).view());
    out.append(")");
    return out;
}

// Indexed by the enumerator's value, so the table must keep the order of `LineCap` and grow with
// it; there is no fallback as in `line_cap_name`.
std::string_view cap_debug_name(LineCap cap) noexcept {
    static constexpr std::string_view kNames[] = {"Butt", "Round", "Square"};
    return kNames[static_cast<int>(cap)];
}

// Bound to the order of `LineJoin` in the same way: Round is 1 and Bevel 2.
std::string_view join_debug_name(LineJoin join) noexcept {
    static constexpr std::string_view kNames[] = {"Miter", "Round", "Bevel"};
    return kNames[static_cast<int>(join)];
}

void debug_scalar(Scalar v, DebugFormatter& f) { debug_value(Value::float64(v.get()), f); }

// Both overloads must stand before `debug_pattern`: argument-dependent lookup does not search an
// unnamed namespace, so the template finds only those already declared.
void debug_dash_item(const DashItemT<Length>& item, DebugFormatter& f) {
    if (item.dot) {
        f.write("LineWidth");
        return;
    }
    auto t = f.tuple("Length");
    t.entry([&] { debug_length(item.length, f); });
    t.finish();
}

void debug_dash_item(const DashItemT<Abs>& item, DebugFormatter& f) {
    if (item.dot) {
        f.write("LineWidth");
        return;
    }
    auto t = f.tuple("Length");
    t.entry([&] { debug_abs(item.length, f); });
    t.finish();
}

// The entries pick their printer by overload, while the phase printer is passed in, since `Length`
// and `Abs` are printed by differently named functions.
template <class L, class Phase>
void debug_pattern(const DashPatternT<L>& dash, DebugFormatter& f, Phase&& phase) {
    auto s = f.struct_("DashPattern");
    s.field("array", [&] {
        auto l = f.list();
        for (const DashItemT<L>& item : dash.array) l.entry([&] { debug_dash_item(item, f); });
        l.finish();
    });
    s.field("phase", [&] { phase(dash.phase); });
    s.finish();
}

// `Some(pattern)` or `None`.
template <class L>
void debug_optional_pattern(const std::optional<DashPatternT<L>>& dash, DebugFormatter& f) {
    if (!dash) {
        f.write("None");
        return;
    }
    auto t = f.tuple("Some");
    t.entry([&] { debug_dash_pattern(*dash, f); });
    t.finish();
}

// `Auto`, or `Custom(...)` around what `write` prints.
template <class T, class W>
void stroke_debug_smart(const std::optional<T>& part, DebugFormatter& f, W&& write) {
    if (!part) {
        f.write("Auto");
        return;
    }
    auto t = f.tuple("Custom");
    t.entry([&] { write(*part); });
    t.finish();
}

} // namespace

// The presence words keep neighbouring parts apart. A round cap alone writes 0, 0, 1, 1, 0, 0, 0
// and a round join alone 0, 0, 0, 1, 1, 0, 0; without them both would write a single 1.
void stroke_hash_words(const Stroke& s, Sip13Hasher128& h) {
    h.write_u64(s.paint ? 1 : 0);
    if (s.paint) paint_hash_dyn(*s.paint, h);
    h.write_u64(s.thickness ? 1 : 0);
    if (s.thickness) hash_length_parts(*s.thickness, h);
    h.write_u64(s.cap ? 1 : 0);
    if (s.cap) h.write_u64(static_cast<uint64_t>(*s.cap));
    h.write_u64(s.join ? 1 : 0);
    if (s.join) h.write_u64(static_cast<uint64_t>(*s.join));
    h.write_u64(s.dash ? 1 : 0);
    if (s.dash) {
        // A second presence word for the inner optional: an unset dash writes 0, a dash set to
        // none writes 1, 0, and a pattern starts with 1, 1.
        h.write_u64(*s.dash ? 1 : 0);
        if (*s.dash) {
            const DashPattern& pattern = **s.dash;
            h.write_len(pattern.array.size());
            for (const DashItem& item : pattern.array) {
                // A dot's `length` stays out of the hash although equality compares it. That keeps
                // the contract, as equal items still hash alike and unequal ones may collide.
                h.write_u64(item.dot ? 0 : 1);
                if (!item.dot) hash_length_parts(item.length, h);
            }
            hash_length_parts(pattern.phase, h);
        }
    }
    h.write_u64(s.miter_limit ? 1 : 0);
    if (s.miter_limit) h.write_f64(s.miter_limit->get());
}

Str stroke_repr(const Stroke& s) {
    // A dash explicitly set to none counts as set here, so such a stroke prints as the dictionary
    // `(dash: none)` and the setting stays visible.
    if (!s.cap && !s.join && !s.dash && !s.miter_limit) {
        if (!s.paint && !s.thickness) return Str("1pt + black");
        Str out;
        if (s.thickness) out.append(length_repr(*s.thickness).view());
        if (s.thickness && s.paint) out.append(" + ");
        if (s.paint) paint_repr(*s.paint, out);
        return out;
    }
    Str out("(");
    bool first = true;
    // Writes the separator before every part but the first, so skipped parts leave no stray
    // commas: 2pt with a round cap gives `(thickness: 2pt, cap: "round")`.
    auto part = [&](std::string_view name, Str text) {
        if (!first) out.append(", ");
        first = false;
        out.append(name);
        out.append(": ");
        out.append(text.view());
    };
    if (s.paint) {
        Str text;
        paint_repr(*s.paint, text);
        part("paint", std::move(text));
    }
    if (s.thickness) part("thickness", length_repr(*s.thickness));
    if (s.cap) part("cap", repr_string_literal(line_cap_name(*s.cap)));
    if (s.join) part("join", repr_string_literal(line_join_name(*s.join)));
    if (s.dash) part("dash", dash_repr(*s.dash));
    if (s.miter_limit) part("miter-limit", repr_value(Value::float64(s.miter_limit->get())));
    out.append(")");
    return out;
}

void debug_dash_pattern(const DashPattern& dash, DebugFormatter& f) {
    debug_pattern(dash, f, [&](Length phase) { debug_length(phase, f); });
}

void debug_dash_pattern(const FixedDashPattern& dash, DebugFormatter& f) {
    debug_pattern(dash, f, [&](Abs phase) { debug_abs(phase, f); });
}

void debug_stroke(const Stroke& s, DebugFormatter& f) {
    auto st = f.struct_("Stroke");
    st.field("paint", [&] { stroke_debug_smart(s.paint, f, [&](const Paint& p) { debug_paint(p, f); }); });
    st.field("thickness", [&] { stroke_debug_smart(s.thickness, f, [&](Length l) { debug_length(l, f); }); });
    st.field("cap", [&] { stroke_debug_smart(s.cap, f, [&](LineCap c) { f.write(cap_debug_name(c)); }); });
    st.field("join", [&] { stroke_debug_smart(s.join, f, [&](LineJoin j) { f.write(join_debug_name(j)); }); });
    // Three states come out as `Auto` when unset, `Custom(None)` for no dashes and
    // `Custom(Some(DashPattern { .. }))` for a pattern.
    st.field("dash", [&] {
        stroke_debug_smart(s.dash, f, [&](const std::optional<DashPattern>& d) { debug_optional_pattern(d, f); });
    });
    st.field("miter_limit", [&] { stroke_debug_smart(s.miter_limit, f, [&](Scalar m) { debug_scalar(m, f); }); });
    st.finish();
}

// Every part is decided, so there is no `Auto` or `Custom` layer; only the dash can be absent and
// prints as `None` or `Some(..)`.
void debug_fixed_stroke(const FixedStroke& s, DebugFormatter& f) {
    auto st = f.struct_("FixedStroke");
    st.field("paint", [&] { debug_paint(s.paint, f); });
    st.field("thickness", [&] { debug_abs(s.thickness, f); });
    st.field("cap", [&] { f.write(cap_debug_name(s.cap)); });
    st.field("join", [&] { f.write(join_debug_name(s.join)); });
    st.field("dash", [&] { debug_optional_pattern(s.dash, f); });
    st.field("miter_limit", [&] { debug_scalar(s.miter_limit, f); });
    st.finish();
}

void StrokeObj::debug(DebugFormatter& f) const { debug_stroke(stroke_, f); }
Str StrokeObj::repr() const { return stroke_repr(stroke_); }

// The cast yields null for any other type, so a stroke never equals a plain length or colour, even
// one it could have been built from.
bool StrokeObj::eq(const Value& other) const {
    const auto* o = dyn_cast<StrokeObj>(other);
    return o && o->stroke_ == stroke_;
}

void StrokeObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<StrokeObj>().lo);
    stroke_hash_words(stroke_, h);
}

const Type& StrokeObj::type() const { return kStrokeType; }

Value stroke_into_value(Stroke stroke) {
    return Value(IntrusivePtr<DynObj>(make_counted<StrokeObj>(std::move(stroke))));
}

// The pointer leads into the object the value holds, so it is valid only while some value keeps
// that object alive.
const Stroke* stroke_of(const Value& v) noexcept {
    const auto* obj = dyn_cast<StrokeObj>(v);
    return obj ? &obj->stroke() : nullptr;
}

// Only an unset cap becomes auto; one explicitly set to `Butt` comes back as "butt", though
// completed strokes default to the same cap.
Value stroke_cap_into_value(std::optional<LineCap> cap) {
    if (!cap) return Value::auto_();
    return Value(Str(line_cap_name(*cap)));
}

DashSetting stroke_subfield_into_value(const DashSetting& dash) { return dash; }

} // namespace glyve
