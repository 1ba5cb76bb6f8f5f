#include "glyve-library/src/layout/grid_fields.hpp"

#include <mutex>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

const CellStrokeSetting& grid_stroke_default() {
    static std::once_flag once;
    static const CellStrokeSetting* value = nullptr;
    std::call_once(once, [] { value = new CellStrokeSetting(StrokeSides{}); });
    return *value;
}

bool stroke_sides_eq(const StrokeSides& a, const StrokeSides& b) { return a == b; }

bool cell_stroke_setting_eq(const CellStrokeSetting& a, const CellStrokeSetting& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<StrokeSides>(&a)) return stroke_sides_eq(*x, std::get<StrokeSides>(b));
    if (const auto* x = std::get_if<Func>(&a)) return func_eq(*x, std::get<Func>(b));
    const auto& x = std::get<std::vector<StrokeSides>>(a);
    const auto& y = std::get<std::vector<StrokeSides>>(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!stroke_sides_eq(x[i], y[i])) return false;
    }
    return true;
}

CellStrokeSetting clone_cell_stroke_setting(const CellStrokeSetting& setting) { return setting; }

Value cell_stroke_setting_into_value(const CellStrokeSetting& setting) {
    if (const auto* sides = std::get_if<StrokeSides>(&setting)) return sides_stroke_into_value(*sides);
    if (const auto* f = std::get_if<Func>(&setting)) return Value(*f);
    const auto& entries = std::get<std::vector<StrokeSides>>(setting);
    Array items;
    items.reserve(entries.size());
    for (const StrokeSides& sides : entries) items.push_back(sides_stroke_into_value(sides));
    return Value::from_array(std::move(items));
}

CellStrokeSetting Fold<CellStrokeSetting>::fold(CellStrokeSetting inner, const CellStrokeSetting& outer) {
    auto* in = std::get_if<StrokeSides>(&inner);
    const auto* out = std::get_if<StrokeSides>(&outer);
    if (!in || !out) return inner;
    return Fold<StrokeSides>::fold(std::move(*in), *out);
}

CellStrokeSetting table_grid_get_folded_stroke(const StyleChain& chain, const Element& elem,
                                              CellStrokeSetting fallback) {
    return style_get_folded<CellStrokeSetting>(chain, elem, kGridStrokeField, fallback);
}

CellStrokeSetting grid_stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain) {
    CellStrokeSetting folded = table_grid_get_folded_stroke(chain, GridElem::kElement, grid_stroke_default());
    if (!own) return folded;
    return Fold<CellStrokeSetting>::fold(*own, folded);
}

void property_debug(DebugFormatter& f, const CellStrokeSetting& v) {
    if (const auto* sides = std::get_if<StrokeSides>(&v)) {
        f.tuple("Value").entry([&] { debug_sides_stroke(*sides, f); }).finish();
    } else if (const auto* fn = std::get_if<Func>(&v)) {
        f.tuple("Func").entry([&] { debug_func(*fn, f); }).finish();
    } else {
        f.tuple("Array").entry([&] {
            auto list = f.list();
            for (const StrokeSides& sides : std::get<std::vector<StrokeSides>>(v)) {
                list.entry([&] { debug_sides_stroke(sides, f); });
            }
            list.finish();
        }).finish();
    }
}

void property_hash(Sip13Hasher128& h, const CellStrokeSetting& v) {
    h.write_u64(v.index());
    if (const auto* sides = std::get_if<StrokeSides>(&v)) {
        sides_stroke_hash(*sides, h);
    } else if (const auto* fn = std::get_if<Func>(&v)) {
        func_hash(*fn, h);
    } else {
        const auto& entries = std::get<std::vector<StrokeSides>>(v);
        h.write_len(entries.size());
        for (const StrokeSides& sides : entries) sides_stroke_hash(sides, h);
    }
}

GridChildren clone_grid_children(const GridChildren& children) { return children; }

Value grid_children_into_value(GridChildren children) {
    Array items;
    items.reserve(children.size());
    for (GridChild& child : children) items.push_back(Value(std::move(child.content)));
    return Value::from_array(std::move(items));
}

bool grid_children_eq(const GridChildren& a, const GridChildren& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind) return false;
        if (a[i].kind == GridChild::Kind::Item && a[i].item != b[i].item) return false;
        if (!content_eq(a[i].content, b[i].content)) return false;
    }
    return true;
}

CastInfo grid_stroke_input() {
    return cast_info_union(
        {stroke_input_cast_info(), CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Func)});
}

} // namespace glyve
