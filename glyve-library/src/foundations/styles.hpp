#pragma once
// `Styles`: what set and show rules evaluate to. A copy-on-write list of
// entries, each a cached 128-bit hash and a `Style`: a property (a value for
// one field of one element type), a recipe (a show rule) or a revocation (a
// show rule switched off). Order matters: readers take the last matching
// entry of a list.
//
// A property's value is a `PropertyValue`: a box holding the field's own
// type (not a `Value`), which knows its type identity, Debug form, hash and
// copy. Readers compare the identity with the type they expect; a mismatch
// is a program fault.
//
// `StyleChain` links the lists met on the way down through content, read
// innermost first. Chains live on the stack and borrow their lists.
//
// Every writer of a list goes through `styles_reserve` (or `make_mut`) and so
// never reaches other holders; the passes that change entries clear the
// entries' cached hashes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

struct Usize;         // cast.hpp
struct PositiveUsize; // cast.hpp

// The box behind a property's value.
class PropertyBoxBase {
public:
    virtual ~PropertyBoxBase() = default;
    virtual void debug(DebugFormatter& f) const = 0;
    virtual TypeId128 type_identity() const noexcept = 0;
    // Writes the identity's low word, then the value.
    virtual void value_hash(Sip13Hasher128& h) const = 0;
    virtual PropertyBoxBase* value_clone() const = 0;
};

// How a stored type is written in Debug forms and hashes; the overloads live
// beside the types (`Value` uses `debug_value` and `hash_value`).
void property_debug(DebugFormatter& f, const Value& v);
void property_hash(Sip13Hasher128& h, const Value& v);
void property_debug(DebugFormatter& f, bool v);
void property_hash(Sip13Hasher128& h, bool v);
void property_debug(DebugFormatter& f, Usize v);
void property_hash(Sip13Hasher128& h, Usize v);
void property_debug(DebugFormatter& f, PositiveUsize v);
void property_hash(Sip13Hasher128& h, PositiveUsize v);
// "None", or "Some" around the quoted string.
void property_debug(DebugFormatter& f, const std::optional<Str>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Str>& v);

template <class T>
class PropertyBox final : public PropertyBoxBase {
public:
    explicit PropertyBox(T value) : value_(std::move(value)) {}
    const T& get() const noexcept { return value_; }

    void debug(DebugFormatter& f) const override { property_debug(f, value_); }
    TypeId128 type_identity() const noexcept override { return type_id_of<T>(); }
    void value_hash(Sip13Hasher128& h) const override {
        h.write_u64(type_id_of<T>().lo);
        property_hash(h, value_);
    }
    PropertyBoxBase* value_clone() const override { return new PropertyBox(value_); }

private:
    T value_;
};

class PropertyValue {
public:
    template <class T>
    static PropertyValue of(T value) {
        return PropertyValue(new PropertyBox<T>(std::move(value)));
    }

    PropertyValue(const PropertyValue& o) : box_(o.box_->value_clone()) {}
    PropertyValue(PropertyValue&&) noexcept = default;
    PropertyValue& operator=(const PropertyValue& o) {
        box_.reset(o.box_->value_clone());
        return *this;
    }
    PropertyValue& operator=(PropertyValue&&) noexcept = default;

    const PropertyBoxBase& box() const noexcept { return *box_; }
    TypeId128 type_identity() const noexcept { return box_->type_identity(); }
    // The stored value when it has type T, else null.
    template <class T>
    const T* get_if() const noexcept {
        if (box_->type_identity() != type_id_of<T>()) return nullptr;
        return &static_cast<const PropertyBox<T>&>(*box_).get();
    }

private:
    explicit PropertyValue(PropertyBoxBase* box) noexcept : box_(box) {}
    std::unique_ptr<PropertyBoxBase> box_;
};

struct Property {
    const Element* element;
    uint8_t field_id;
    PropertyValue value;
    Span span;
    bool liftable = false;
    bool outside = false;
};

enum class TransformationKind : uint8_t { Content = 0, Func = 1, Styles = 2 };

// What replaces matched content: content, a function called with it, or a
// style list applied to it.
class Transformation {
public:
    explicit Transformation(Content c) noexcept : kind_(TransformationKind::Content), content_(std::move(c)) {}
    explicit Transformation(Func f) noexcept : kind_(TransformationKind::Func), func_(std::move(f)) {}
    explicit Transformation(Styles s) noexcept : kind_(TransformationKind::Styles), styles_(std::move(s)) {}

    TransformationKind kind() const noexcept { return kind_; }
    const Content& content() const noexcept { return *content_; }
    const Func& func() const noexcept { return *func_; }
    const Styles& styles() const noexcept { return styles_; }

private:
    TransformationKind kind_;
    std::optional<Content> content_;
    std::optional<Func> func_;
    Styles styles_;
};

struct Recipe {
    std::optional<Selector> selector;
    Transformation transformation;
    Span span;
    bool outside = false;
};

struct Revocation {
    uint64_t index;
};

enum class StyleKind : uint8_t { Property = 0, Recipe = 1, Revocation = 2 };

class Style {
public:
    Style(Property p) noexcept : kind_(StyleKind::Property), property_(std::move(p)) {}
    Style(Recipe r) noexcept : kind_(StyleKind::Recipe), recipe_(std::move(r)) {}
    Style(Revocation r) noexcept : kind_(StyleKind::Revocation), revocation_(r) {}

    StyleKind kind() const noexcept { return kind_; }
    const Property& property() const noexcept { return *property_; }
    Property& property_mut() noexcept { return *property_; }
    const Recipe& recipe() const noexcept { return *recipe_; }
    Recipe& recipe_mut() noexcept { return *recipe_; }
    Revocation revocation() const noexcept { return revocation_; }

private:
    StyleKind kind_;
    std::optional<Property> property_;
    std::optional<Recipe> recipe_;
    Revocation revocation_{0};
};

struct StyleEntry {
    HashSlot128 entry_hash;
    Style style;

    StyleEntry(Style s) noexcept : style(std::move(s)) {}
    StyleEntry(const StyleEntry&) = default;
    StyleEntry(StyleEntry&& o) noexcept : entry_hash(o.entry_hash), style(std::move(o.style)) {}
    StyleEntry& operator=(const StyleEntry&) = default;
    StyleEntry& operator=(StyleEntry&& o) noexcept {
        entry_hash = o.entry_hash;
        style = std::move(o.style);
        return *this;
    }
};

inline Value Value::from_styles(Styles v) noexcept { return make(ValueKind::Styles, 0, std::move(v)); }

// A copy of an entry: its cached hash comes along.
inline StyleEntry clone_style(const StyleEntry& entry) { return entry; }
// Room for `additional` more entries; a shared list is copied first.
void styles_reserve(Styles& list, std::size_t additional);
// Applies `outer` as outer styles: its entries first, then the list's own.
void styles_extend(Styles& list, Styles outer);

Hash128 style_hash(const Style& style);
// The entry's cached hash, computed and stored first when 0.
Hash128 style_entry_hash(const StyleEntry& entry);
// Feeds a list into a running hash: the count, then each entry's hash.
void styles_hash(const Styles& list, Sip13Hasher128& h);

// The set-rule pass: every property gets the rule's span and `liftable`;
// every entry's cached hash is cleared.
void styles_stamp_set_rule(Styles& list, Span span);
// Marks a list as applying outside any container: `outside` on every
// property and recipe; every entry's cached hash is cleared.
void styles_mark_all(Styles& list);

// A chain of style lists, innermost first. Borrowed, never owning.
struct StyleChain {
    const StyleEntry* entries = nullptr;
    std::size_t len = 0;
    const StyleChain* outer = nullptr;

    StyleChain() = default;
    StyleChain(const Styles& list, const StyleChain* outer_chain) noexcept
        : entries(list.data()), len(list.size()), outer(outer_chain) {}
    StyleChain chain(const Styles& list) const noexcept { return StyleChain(list, this); }
};

// Whether two chains are the same links (so the same styles, without a look
// at an entry).
inline bool style_chain_same(const StyleChain& a, const StyleChain& b) noexcept {
    return a.entries == b.entries && a.len == b.len && a.outer == b.outer;
}

// The value of the innermost, last property for `elem`'s field `field_id`;
// recipes and revocations are skipped. Null when nothing matches.
const PropertyValue* style_chain_find_property(const StyleChain& chain, const Element& elem, uint8_t field_id);

namespace detail {
[[noreturn]] void property_type_mismatch(const Element& elem, uint8_t field_id, const PropertyValue& value);
}

// The property's value as T; a value of another type is the program fault
// "attempted to read a value of a different type than was written ...".
template <class T>
const T* style_chain_read(const StyleChain& chain, const Element& elem, uint8_t field_id) {
    const PropertyValue* found = style_chain_find_property(chain, elem, field_id);
    if (!found) return nullptr;
    const T* typed = found->get_if<T>();
    if (!typed) detail::property_type_mismatch(elem, field_id, *found);
    return typed;
}

// The field's value of type T in lookup order (innermost link first, each
// link from its last entry), or `fallback`. Inline and allocation-free: it
// runs at every field read. A stored value of another type is the program
// fault of `property_type_mismatch`.
template <class T>
T style_get(const StyleChain& chain, const Element& elem, uint8_t field_id, const T& fallback) {
    for (const StyleChain* link = &chain; link; link = link->outer) {
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element != &elem || p.field_id != field_id) continue;
            const T* typed = p.value.get_if<T>();
            if (!typed) detail::property_type_mismatch(elem, field_id, p.value);
            return *typed;
        }
    }
    return fallback;
}

// How an inner value of a folding field combines with the outer one: a
// specialisation gives `static T fold(T inner, const T& outer)` (for strokes
// and sides, a part set inside wins and an unset one is taken from outside).
template <class T>
struct Fold;

// Every match folded, innermost onto the next outer, the last onto `fallback`.
template <class T>
T style_get_folded(const StyleChain& chain, const Element& elem, uint8_t field_id, const T& fallback) {
    std::optional<T> acc;
    for (const StyleChain* link = &chain; link; link = link->outer) {
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element != &elem || p.field_id != field_id) continue;
            const T* typed = p.value.get_if<T>();
            if (!typed) detail::property_type_mismatch(elem, field_id, p.value);
            if (acc) acc = Fold<T>::fold(std::move(*acc), *typed);
            else acc = *typed;
        }
    }
    if (!acc) return fallback;
    return Fold<T>::fold(std::move(*acc), fallback);
}

// The entries of the chain's links except the `outer_links` outermost, in
// application order (outermost taken link first, each in its own order);
// empty when that leaves no link.
// `styles_from_chain(chain, 0)` flattens the whole chain (also known as
// `style_chain_collect`).
Styles styles_from_chain(const StyleChain& chain, std::size_t outer_links);

// How many outer links two chains share: links are equal when they are the
// same list (entries, length) under the same outer link, counted from the
// outermost.
std::size_t style_chain_shared_prefix(const StyleChain& a, const StyleChain& b) noexcept;
// The same, with a link counted as shared also when it holds equal entries
// (by their hashes) in another list: chains realized apart share styles
// that are not the same lists.
std::size_t style_chain_alike_prefix(const StyleChain& a, const StyleChain& b);

// One piece of content styled with a list; the content itself when the
// list is empty.
Content content_styled_one(Content content, const Styles& styles);

// Styles content in place with a list: an empty list changes nothing; a
// styled element (made unique, hash cleared) gets the list as its outer
// entries; other content is wrapped in a new styled element (detached span).
inline void content_style_list_in_place(Content& content, Styles styles) {
    if (styles.empty()) return;
    content = content_styled_with_map(std::move(content), std::move(styles));
}

// The program fault of a failed equality check in style handling.
[[noreturn]] void styles_assert_fail();

// Styles content with one recipe: without a selector it is applied at once;
// otherwise it becomes the first entry of the content's styles.
SourceResult<Content> content_styled_with_recipe(Engine& engine, Tracked<Context> context, Content content,
                                                 Recipe recipe);
// Applies a recipe's transformation to content its selector matched: the
// recipe's content, the content styled with its list, or the function's
// result shown as content. A result with a detached span takes the recipe's.
// With a selector, a function's errors lying outside the recipe's source
// range get a show-rule trace point naming the matched element.
SourceResult<Content> recipe_apply(Engine& engine, Tracked<Context> context, const Recipe& recipe, Content content);

} // namespace glyve
