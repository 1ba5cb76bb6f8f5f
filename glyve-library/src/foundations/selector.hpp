#pragma once
// `Selector`: which elements a show rule transforms and an introspection
// query finds. Variants, numbered as hashes write them:
//
//   0 element     an element and optional field filters
//   1 location    one element's location
//   2 label       elements with this label
//   3 regex       text matching an expression
//   4 capability  elements implementing an engine interface
//   5 or, 6 and   a list of selectors
//   7 before, 8 after   a selector, the end/start selector, an inclusive flag
//   9 within      a selector and an ancestor selector
//
// A selector is immutable once built, and copying it is shallow: the
// sub-selectors of before/after/within are shared by count, the or/and
// lists are copy-on-write vectors, the expression is shared. One field
// filter is stored inline, more in a separate buffer; "no filters" and "an
// empty filter list" are different selectors. As a markup value a selector
// is the dynamic type "selector".
//
// Conversion from values, the locatability check, the methods and the
// representation, equality and hashing belong to the casting layer.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

enum class SelectorKind : uint8_t { Elem, Location, Label, Regex, Can, Or, And, Before, After, Within };

// A field filter: the field's index (255 = the label) and the wanted value.
struct FieldFilter {
    uint8_t field = 0;
    Value value;
};

// A short list of field filters: the first inline, the rest in a buffer.
class FieldFilters {
public:
    FieldFilters() = default;
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const FieldFilter& operator[](std::size_t i) const noexcept { return i == 0 ? first_ : rest_[i - 1]; }
    void push_back(FieldFilter f) {
        if (size_ == 0) first_ = std::move(f);
        else rest_.push_back(std::move(f));
        ++size_;
    }

private:
    FieldFilter first_;
    CowVec<FieldFilter> rest_;
    std::size_t size_ = 0;
};

struct SelectorCell;

class Selector {
public:
    static Selector elem(const Element& e, std::optional<FieldFilters> filters = std::nullopt);
    static Selector location(Location loc);
    static Selector label(Label l);
    static Selector regex(Regex r);
    static Selector capability(CapabilityId id);
    static Selector or_(CowVec<Selector> list);
    static Selector and_(CowVec<Selector> list);
    static Selector before(Selector sel, Selector end, bool inclusive);
    static Selector after(Selector sel, Selector start, bool inclusive);
    static Selector within(Selector sel, Selector ancestor);

    SelectorKind kind() const noexcept { return kind_; }
    const Element& element() const noexcept { return *elem_; }
    const std::optional<FieldFilters>& filters() const noexcept { return filters_; }
    Location loc() const noexcept { return loc_; }
    Label lbl() const noexcept { return label_; }
    const Regex& re() const noexcept { return *regex_; }
    CapabilityId cap() const noexcept { return cap_; }
    const CowVec<Selector>& list() const noexcept { return list_; }
    // The selector of before/after/within, and its end/start/ancestor.
    const Selector& first() const noexcept;
    const Selector& second() const noexcept;
    bool inclusive() const noexcept { return inclusive_; }

private:
    explicit Selector(SelectorKind kind) noexcept : kind_(kind) {}

    SelectorKind kind_;
    bool inclusive_ = true;
    const Element* elem_ = nullptr;
    std::optional<FieldFilters> filters_;
    Location loc_{};
    Label label_{PicoStr(0)};
    std::optional<Regex> regex_;
    CapabilityId cap_{};
    CowVec<Selector> list_;
    IntrusivePtr<SelectorCell> first_;
    IntrusivePtr<SelectorCell> second_;
};

// A shared sub-selector.
struct SelectorCell : Counted {
    explicit SelectorCell(Selector s) noexcept : sel(std::move(s)) {}
    const Selector& get() const noexcept { return sel; }
    Selector sel;
};

inline const Selector& Selector::first() const noexcept { return first_->get(); }
inline const Selector& Selector::second() const noexcept { return second_->get(); }

class SelectorObj final : public DynObj {
public:
    explicit SelectorObj(Selector s) noexcept : sel_(std::move(s)) {}
    const Selector& selector() const noexcept { return sel_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<SelectorObj>(); }

private:
    Selector sel_;
};

// Owned by the casting layer.
Str repr_selector(const Selector& s);
bool selector_eq(const Selector& a, const Selector& b);
void hash_selector(const Selector& s, Sip13Hasher128& h);

} // namespace glyve
