#pragma once
// `Scope` and `Binding`: the names of the markup language.
//
// A scope is an insertion-ordered map from names to bindings, plus a boolean
// setting and an optional category of its own (both hashed after the
// entries). A binding holds the value, the span of its definition, its kind,
// an optional documentation category and an optional deprecation record,
// which is allocated separately and owned by the binding (copying a binding
// copies the record).

#include <memory>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/ordered_map.hpp"

namespace glyve {

// The documentation group of a library definition.
enum class Category : uint8_t {
    Foundations = 0,
    Introspection = 1,
    Layout = 2,
    DataLoading = 3,
    Math = 4,
    Model = 5,
    Symbols = 6,
    Text = 7,
    Visualize = 8,
    Pdf = 9,
};

// Only `Normal` bindings are writable; the others were captured by a
// closure or a context expression.
enum class BindingKind : uint8_t { Normal, CapturedByFunction, CapturedByContext };

struct Deprecation {
    Str message;
    std::optional<Str> until; // the version in which the definition goes away
};

class Binding {
public:
    Binding() = default;
    Binding(Value value, Span span) noexcept : value(std::move(value)), span(span) {}
    Binding(const Binding& o)
        : value(o.value),
          span(o.span),
          kind(o.kind),
          category(o.category),
          deprecation(o.deprecation ? std::make_unique<Deprecation>(*o.deprecation) : nullptr) {}
    Binding(Binding&&) noexcept = default;
    Binding& operator=(const Binding& o) {
        Binding copy(o);
        *this = std::move(copy);
        return *this;
    }
    Binding& operator=(Binding&&) noexcept = default;

    Value value;
    Span span;
    BindingKind kind = BindingKind::Normal;
    std::optional<Category> category;
    std::unique_ptr<Deprecation> deprecation;
};

// A copy of the binding under another kind: the value shared, span and
// category kept, the deprecation record copied into an allocation of its
// own. Closure and context capture mark their copies with it.
inline Binding value_entry_clone(const Binding& binding, BindingKind kind) {
    Binding copy(binding);
    copy.kind = kind;
    return copy;
}

class Scope {
public:
    Scope() = default;

    const OrderedMap<Binding>& map() const noexcept { return map_; }
    OrderedMap<Binding>& map_mut() noexcept { return map_; }
    std::size_t size() const noexcept { return map_.size(); }
    const Binding* get(std::string_view name) const { return map_.get(name); }
    Binding* get_mut(std::string_view name) { return map_.get_mut(name); }
    // Binds `name`: an existing name is rebound in place (its position and
    // its stored name kept, the old binding released); a new one is
    // appended. Gives the stored binding.
    Binding& bind(Str name, Binding binding);
    bool contains(std::string_view name) const { return map_.contains(name); }
    // The bindings in insertion order, each entry with its name (`key`) and
    // binding (`value`).
    const OrderedMap<Binding>::Entry* begin() const noexcept { return map_.begin(); }
    const OrderedMap<Binding>::Entry* end() const noexcept { return map_.end(); }

    bool setting = false;
    std::optional<Category> category;

private:
    OrderedMap<Binding> map_;
};

// The same as `Scope::bind`, under the name the library builders use.
inline Binding& scope_insert(Scope& scope, Str name, Binding binding) { return scope.bind(std::move(name), std::move(binding)); }
// Binds a library definition: detached span, normal kind, the scope's
// current category, no deprecation.
Binding& scope_define(Scope& scope, std::string_view name, Value value);

// The failures of name lookups and assignments, message first, then hints
// that guess what the author meant.
// A name in code or markup found nowhere: a name with "-" in it probably
// meant a subtraction.
HintedString unknown_variable_error(std::string_view name);
// An identifier in math found nowhere: a literal written without its hash,
// a library name the math scope lacks (`in_global`), or letters meant as
// text.
HintedString unknown_variable_error_hinted(std::string_view name, bool in_global);
// An assignment to a library definition (or to `std`).
HintedString cannot_mutate_constant_error(std::string_view name);

} // namespace glyve
