#include "glyve-library/src/math/ir/item.hpp"

#include "glyve-library/src/math/item_props.hpp"

namespace glyve {

std::string_view math_kind_name(MathKind kind) noexcept {
    switch (kind) {
#define GLYVE_MATH_KIND(name)                                                                      \
    case MathKind::name: return #name;
#include "glyve-library/src/math/ir/math_kind.def"
#undef GLYVE_MATH_KIND
    }
    return "?";
}

MathHeader math_header_new(const StyleChain& styles, uint8_t math_class, Span span) {
    const MathItemProps props = math_size_cramped_in(styles, math_class, span);
    MathHeader h;
    h.span = props.span;
    h.math_class = props.math_class;
    h.size = props.size;
    h.cramped = props.cramped;
    return h;
}

uint8_t math_class_from_item(const MathItem& item) noexcept {
    if (item.is_spacing() || item.is_space()) return math_class_byte(MathClass::Space);
    if (item.is_tag()) return math_class_byte(MathClass::Special);
    return item.component()->header.math_class;
}

namespace {

void take(MathItemPtr& slot, std::vector<MathItem>& out) {
    if (slot) {
        out.push_back(std::move(*slot));
        slot.reset();
    }
}

void take_all(MathItemList& list, std::vector<MathItem>& out) {
    for (MathItem& item : list) out.push_back(std::move(item));
    list.clear();
}

bool has_children(const MathComponent& c) noexcept {
    switch (c.kind()) {
    case MathKind::Primes:
    case MathKind::Text:
    case MathKind::Number:
    case MathKind::Glyph:
    case MathKind::Box:
    case MathKind::External: return false;
    case MathKind::Group: return !c.get<GroupPayload>()->items.empty();
    case MathKind::Rows:
    case MathKind::Radical:
    case MathKind::Delimited:
    case MathKind::Fraction:
    case MathKind::SkewedFraction:
    case MathKind::Table:
    case MathKind::Scripts:
    case MathKind::Accent:
    case MathKind::Cancel:
    case MathKind::Line:
    case MathKind::MathMlElement: return true;
    }
    return true;
}

} // namespace

void drop_math_item(MathComponent& component, std::vector<MathItem>& out) {
    std::visit(
        [&](auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, GroupPayload>) {
                take_all(p.items, out);
            } else if constexpr (std::is_same_v<P, RowsPayload>) {
                for (MathItemList& row : p.rows) take_all(row, out);
                p.rows.clear();
            } else if constexpr (std::is_same_v<P, RadicalPayload>) {
                take(p.radicand, out);
                take(p.sign, out);
                take(p.index, out);
            } else if constexpr (std::is_same_v<P, DelimitedPayload>) {
                take(p.open, out);
                take(p.close, out);
                if (MathItemPtr* body = std::get_if<MathItemPtr>(&p.body)) {
                    take(*body, out);
                } else {
                    // The last share hands the segments over, so nested
                    // shared bodies drop without recursion too.
                    LrShare& share = std::get<LrShare>(p.body);
                    if (share.body && share.body->is_unique()) take_all(share.body->segments, out);
                    share.body = nullptr;
                }
            } else if constexpr (std::is_same_v<P, FractionPayload>) {
                take(p.numerator, out);
                take(p.denominator, out);
            } else if constexpr (std::is_same_v<P, SkewedFractionPayload>) {
                take(p.numerator, out);
                take(p.denominator, out);
                take(p.slash, out);
            } else if constexpr (std::is_same_v<P, TablePayload>) {
                for (auto& row : p.rows)
                    for (MathItemList& cell : row) take_all(cell, out);
                p.rows.clear();
            } else if constexpr (std::is_same_v<P, ScriptsPayload>) {
                for (MathItemPtr* slot : {&p.base, &p.t, &p.b, &p.tl, &p.bl, &p.tr, &p.br}) take(*slot, out);
            } else if constexpr (std::is_same_v<P, AccentPayload>) {
                take(p.base, out);
                take(p.accent, out);
            } else if constexpr (std::is_same_v<P, CancelPayload> || std::is_same_v<P, LinePayload>) {
                take(p.body, out);
            } else if constexpr (std::is_same_v<P, MathMlElementPayload>) {
                take(p.inner, out);
            }
        },
        component.payload);
}

MathItem& MathItem::operator=(MathItem&& o) noexcept {
    if (this != &o) {
        MathItem old(std::move(*this));
        value = std::move(o.value);
    }
    return *this;
}

MathItem::~MathItem() {
    MathComponent* c = component();
    if (!c || !has_children(*c)) return;
    std::vector<MathItem> work;
    drop_math_item(*c, work);
    while (!work.empty()) {
        MathItem next(std::move(work.back()));
        work.pop_back();
        if (MathComponent* n = next.component()) drop_math_item(*n, work);
        // `next` now holds no children: its destructor returns at once.
    }
}

} // namespace glyve
