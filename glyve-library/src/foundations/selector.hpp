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
// A markup value becomes a selector through `selector_from_value`: a
// selector as it is, an element function, a label, a text (a regex
// selector of the escaped text), a regular expression, a location.
// Introspection takes a `LocatableSelector`, one that passed
// `selector_check_locatable`.

#include <cstdint>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"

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

    Selector(const Selector&) = default;
    Selector(Selector&&) noexcept = default;
    Selector& operator=(const Selector&) = default;
    Selector& operator=(Selector&&) noexcept = default;
    // Selectors nest as deep as a document builds them (`s = s.or(..)` in a
    // loop); the last release of a nested one checks the stack first.
    ~Selector();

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
    // The digest `hash_selector` writes, filled at its first use: one
    // selector is hashed again at every read of a counter or query, and
    // copies carry it along (a selector never changes once built).
    HashSlot128 digest_;

    friend void hash_selector(const Selector& s, Sip13Hasher128& h);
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

// A selector as a markup value.
Value selector_value(Selector s);

// The Debug form.
void selector_debug(const Selector& s, DebugFormatter& f);
// "selector.or(heading, <intro>)", "heading.where(level: 1)", ...
Str repr_selector(const Selector& s);
// Same variant and payload; or/and members in the same order.
bool selector_eq(const Selector& a, const Selector& b);
// The variant number, then the payload.
void hash_selector(const Selector& s, Sip13Hasher128& h);

// A selector that can be used for introspection.
struct LocatableSelector {
    Selector selector;
};

// "LocatableSelector(" around the selector's Debug form ")".
void locatable_selector_debug(const LocatableSelector& s, DebugFormatter& f);

// A value as a selector; failures are messages without span.
HintedResult<Selector> selector_from_value(Value value);
// A regular expression as a selector: neither empty nor matching the empty
// text.
HintedResult<Selector> regex_selector_new(const Regex& regex);
// Elements that are `Locatable` and not `QueryExempt`, locations, labels, and
// combinations of them pass.
Result<void, HintedString> selector_check_locatable(const Selector& s);
// A label, function, location or selector that passes the check.
HintedResult<LocatableSelector> locatable_selector_from_value(Value value);

template <>
struct Cast<Selector> {
    static bool castable(const Value& value);
    static HintedResult<Selector> from_value(Value value) { return selector_from_value(std::move(value)); }
    static CastInfo info();
};

template <>
struct Cast<LocatableSelector> {
    static bool castable(const Value& value);
    static HintedResult<LocatableSelector> from_value(Value value) {
        return locatable_selector_from_value(std::move(value));
    }
    static CastInfo info();
};

class Args;
struct NativeFunc;
class Scope;

SourceResult<Selector> args_expect_selector(Args& args, std::string_view what);
SourceResult<LocatableSelector> args_expect_locatable_selector(Args& args, std::string_view what);
// Every remaining positional argument as a selector; all failures together.
SourceResult<CowVec<Selector>> args_all_selectors(Args& args);

// The constructor `selector`, the selector type's scope (`or`, `and`,
// `before`, `after`, `within`) and the function method `where`.
const NativeFunc& selector_constructor();
void selector_type_scope(Scope& scope);
const NativeFunc& func_where_native();

} // namespace glyve
