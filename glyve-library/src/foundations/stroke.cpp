#include "glyve-library/src/foundations/stroke.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

std::optional<Paint> Paint::from_value(Value v) noexcept {
    switch (v.kind()) {
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling: return Paint(std::move(v));
    default: return std::nullopt;
    }
}

bool operator==(const Paint& a, const Paint& b) { return value_eq(a.value_, b.value_); }

namespace {

std::string_view cap_name(LineCap cap) noexcept {
    switch (cap) {
    case LineCap::Butt: return "butt";
    case LineCap::Round: return "round";
    case LineCap::Square: return "square";
    }
    return "butt";
}

std::string_view join_name(LineJoin join) noexcept {
    switch (join) {
    case LineJoin::Miter: return "miter";
    case LineJoin::Round: return "round";
    case LineJoin::Bevel: return "bevel";
    }
    return "miter";
}

Str length_repr(Length l) { return repr_value(Value(l)); }

Str dash_repr(const DashSetting& dash) {
    if (!*dash) return Str("none");
    Str out("(array: (");
    bool first = true;
    for (const DashItem& item : (*dash)->array) {
        if (!first) out.append(", ");
        first = false;
        if (item.dot) out.append("\"dot\"");
        else out.append(length_repr(item.length).view());
    }
    out.append("), phase: ");
    out.append(length_repr((*dash)->phase).view());
    out.append(")");
    return out;
}

// "2pt + red" when only paint and thickness are set; otherwise the parts
// in a dictionary-like list.
Str stroke_text(const Stroke& s) {
    const bool simple = !s.cap && !s.join && !s.dash && !s.miter_limit;
    if (simple && (s.paint || s.thickness)) {
        Str out;
        if (s.thickness) out.append(length_repr(*s.thickness).view());
        if (s.thickness && s.paint) out.append(" + ");
        if (s.paint) out.append(repr_value(s.paint->value()).view());
        return out;
    }
    Str out("(");
    bool first = true;
    auto part = [&](std::string_view name, Str text) {
        if (!first) out.append(", ");
        first = false;
        out.append(name);
        out.append(": ");
        out.append(text.view());
    };
    if (s.paint) part("paint", repr_value(s.paint->value()));
    if (s.thickness) part("thickness", length_repr(*s.thickness));
    if (s.cap) part("cap", repr_string_literal(cap_name(*s.cap)));
    if (s.join) part("join", repr_string_literal(join_name(*s.join)));
    if (s.dash) part("dash", dash_repr(s.dash));
    if (s.miter_limit) part("miter-limit", repr_value(Value::float64(*s.miter_limit)));
    out.append(")");
    return out;
}

} // namespace

void StrokeObj::debug(DebugFormatter& f) const { f.write(stroke_text(stroke_).view()); }
Str StrokeObj::repr() const { return stroke_text(stroke_); }

bool StrokeObj::eq(const Value& other) const {
    const auto* o = dyn_cast<StrokeObj>(other);
    return o && o->stroke_ == stroke_;
}

void StrokeObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<StrokeObj>().lo);
    h.write_u64(stroke_.paint ? 1 : 0);
    if (stroke_.paint) hash_value(stroke_.paint->value(), h);
    h.write_u64(stroke_.thickness ? 1 : 0);
    if (stroke_.thickness) stroke_.thickness->hash(h);
    h.write_u64(stroke_.cap ? static_cast<uint64_t>(*stroke_.cap) + 1 : 0);
    h.write_u64(stroke_.join ? static_cast<uint64_t>(*stroke_.join) + 1 : 0);
    h.write_u64(!stroke_.dash ? 0 : !*stroke_.dash ? 1 : 2);
    if (stroke_.dash && *stroke_.dash) {
        for (const DashItem& item : (*stroke_.dash)->array) {
            h.write_u64(item.dot ? 1 : 0);
            item.length.hash(h);
        }
        (*stroke_.dash)->phase.hash(h);
    }
    h.write_u64(stroke_.miter_limit ? 1 : 0);
    if (stroke_.miter_limit) h.write_f64(*stroke_.miter_limit);
}

const Type& StrokeObj::type() const { return kStrokeType; }

Value stroke_into_value(Stroke stroke) {
    return Value(IntrusivePtr<DynObj>(make_counted<StrokeObj>(std::move(stroke))));
}

const Stroke* stroke_of(const Value& v) noexcept {
    const auto* obj = dyn_cast<StrokeObj>(v);
    return obj ? &obj->stroke() : nullptr;
}

Value stroke_cap_into_value(std::optional<LineCap> cap) {
    if (!cap) return Value::auto_();
    return Value(Str(cap_name(*cap)));
}

DashSetting stroke_subfield_into_value(const DashSetting& dash) { return dash; }

} // namespace glyve
