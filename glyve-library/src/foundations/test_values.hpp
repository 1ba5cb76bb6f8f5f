/*
 * Gives one short function for each kind of value the tests need, and has the larger builders take
 * the results of the smaller ones: scalars go into `arr`, `dict` and `args`, and an `args` value
 * goes into `with`. Source positions are detached unless a test passes a span to `args`, so
 * results do not depend on them.
 */
#pragma once
// Builders of values for the foundations' tests, so that tables read like
// the markup they stand for: arr({i(1), s("a")}), dict({{"a", i(1)}}).

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/node.hpp"

namespace glyve::test {

inline Value i(int64_t v) { return Value::integer(v); }
inline Value f(double v) { return Value::float64(v); }
inline Value s(std::string_view v) { return Value(Str(v)); }
// A length has an absolute and an em part; `pt` and `em` each fill one and leave the other zero.
inline Value pt(double v) { return Value(Length{Abs::pt(v), Em::zero()}); }
inline Value em(double v) { return Value(Length{Abs::zero(), Em::of(v)}); }
inline Value ratio(double v) { return Value(Ratio::of(v)); }
// Ratio first, then points, then ems: rel(0.5, 10, 2) is half of the whole plus 10pt plus 2em.
inline Value rel(double r, double points, double ems = 0) {
    return Value(Rel{Ratio::of(r), Length{Abs::pt(points), Em::of(ems)}});
}
inline Value deg(double v) { return Value(Angle::from_deg(v)); }
// A decimal of `mantissa` / 10^scale.
inline Value dec(int64_t mantissa, uint32_t scale) {
    // The sign is passed separately and the magnitude split into its low and high 32 bits, with
    // the third word zero. dec(-1234, 2) passes 1234, 0, 0, negative and scale 2, which is -12.34.
    // The result is dereferenced at once, so the scale must be one `from_parts` accepts.
    const uint64_t m = static_cast<uint64_t>(mantissa < 0 ? -mantissa : mantissa);
    return Value(*Decimal::from_parts(static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32), 0, mantissa < 0, scale));
}
inline Value ver(std::initializer_list<uint32_t> parts) { return Value(Version(parts)); }
inline Value color(ProcessColor c) { return Value(Color(c)); }

// Elements of an initializer list are const, so the values are copied in, not moved.
inline Value arr(std::initializer_list<Value> items) {
    Array a;
    for (const Value& v : items) a.push_back(v);
    return Value::from_array(std::move(a));
}

inline Value dict(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    Dict d;
    for (const auto& [k, v] : entries) (void)d.make_mut().insert(Str(k), v);
    return Value(std::move(d));
}

// Argument items: a positional one has an empty name.
inline Value args(std::initializer_list<std::pair<std::string_view, Value>> items, Span span = Span::detached()) {
    // The given span belongs to the list as a whole; the items' own spans stay detached.
    Args a;
    a.span = span;
    for (const auto& [name, v] : items) {
        Arg arg{std::nullopt, v, Span::detached(), Span::detached()};
        // The name is set only when there is one, so that an empty key gives a positional argument
        // and not one named by an empty string.
        if (!name.empty()) arg.name = Str(name);
        a.items.push_back(std::move(arg));
    }
    return Value::from_args(std::move(a));
}

inline Content text(std::string_view t) { return text_elem_packed(Str(t)); }
inline Content seq(std::initializer_list<Content> items) { return content_new<SequenceElem>({ContentList(items)}); }

// A closure expression: `name` as its first child when given, the
// parameters, and a body.
inline IntrusivePtr<Closure> closure_body(std::string_view name, std::string_view body = "x") {
    CowVec<SyntaxNode> children;
    if (!name.empty()) children.push_back(syntax_node_leaf(SyntaxKind::Ident, name));
    children.push_back(syntax_node_inner(SyntaxKind::Params, {}));
    children.push_back(syntax_node_leaf(SyntaxKind::Ident, body));
    auto c = make_counted<Closure>();
    c->node = syntax_node_inner(SyntaxKind::Closure, std::move(children));
    return c;
}
inline Func closure(std::string_view name, std::string_view body = "x") {
    return func_closure(closure_body(name, body), Span::detached());
}

// `stored` must be an arguments value, as built by `args` above; its items become the ones held
// ready for `inner`.
inline Func with(Func inner, Value stored) {
    Args a = stored.args();
    return func_with(make_counted<WithBody>(std::move(inner), std::move(a)), Span::detached());
}

inline IntrusivePtr<SpotColorant> ink(std::string_view name, ProcessColor fallback = ProcessColor::luma(0)) {
    return make_counted<SpotColorant>(SpotNameKind::Custom, Str(name), fallback);
}

// Runs from red at 0 to blue at 1; only the angle, in degrees, and the mixing space vary between
// tests.
inline Gradient linear(double degrees, ColorSpace space = ColorSpace::Oklab) {
    auto body = make_counted<GradientBody>();
    body->stops.push_back(GradientStop{Color(ProcessColor::rgb(1, 0, 0)), Ratio::of(0)});
    body->stops.push_back(GradientStop{Color(ProcessColor::rgb(0, 0, 1)), Ratio::of(1)});
    body->angle = Angle::from_deg(degrees);
    body->space.space = space;
    return Gradient(GradientKind::Linear, std::move(body));
}

// Size and spacing are in points, and the spacing is zero unless given.
inline Tiling tiling(double w, double h, double sx = 0, double sy = 0) {
    auto body = make_counted<TilingBody>();
    body->size = Size{Abs::pt(w), Abs::pt(h)};
    body->spacing = Axes<Abs>{Abs::pt(sx), Abs::pt(sy)};
    return Tiling(std::move(body));
}

} // namespace glyve::test
