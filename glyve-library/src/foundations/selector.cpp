#include "glyve-library/src/foundations/selector.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

Selector Selector::elem(const Element& e, std::optional<FieldFilters> filters) {
    Selector s(SelectorKind::Elem);
    s.elem_ = &e;
    s.filters_ = std::move(filters);
    return s;
}

Selector Selector::location(Location loc) {
    Selector s(SelectorKind::Location);
    s.loc_ = loc;
    return s;
}

Selector Selector::label(Label l) {
    Selector s(SelectorKind::Label);
    s.label_ = l;
    return s;
}

Selector Selector::regex(Regex r) {
    Selector s(SelectorKind::Regex);
    s.regex_.emplace(std::move(r));
    return s;
}

Selector Selector::capability(CapabilityId id) {
    Selector s(SelectorKind::Can);
    s.cap_ = id;
    return s;
}

Selector Selector::or_(CowVec<Selector> list) {
    Selector s(SelectorKind::Or);
    s.list_ = std::move(list);
    return s;
}

Selector Selector::and_(CowVec<Selector> list) {
    Selector s(SelectorKind::And);
    s.list_ = std::move(list);
    return s;
}

Selector Selector::before(Selector sel, Selector end, bool inclusive) {
    Selector s(SelectorKind::Before);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(end));
    s.inclusive_ = inclusive;
    return s;
}

Selector Selector::after(Selector sel, Selector start, bool inclusive) {
    Selector s(SelectorKind::After);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(start));
    s.inclusive_ = inclusive;
    return s;
}

Selector Selector::within(Selector sel, Selector ancestor) {
    Selector s(SelectorKind::Within);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(ancestor));
    return s;
}

void SelectorObj::debug(DebugFormatter& f) const {
    // FIXME(selector-debug): the Debug form of selectors comes with their
    // representation.
    f.write("Selector(..)");
}

Str SelectorObj::repr() const { return repr_selector(sel_); }

bool SelectorObj::eq(const Value& other) const {
    const auto* o = dyn_cast<SelectorObj>(other);
    return o && selector_eq(sel_, o->sel_);
}

void SelectorObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<SelectorObj>().lo);
    hash_selector(sel_, h);
}

const Type& SelectorObj::type() const { return kSelectorType; }

} // namespace glyve
