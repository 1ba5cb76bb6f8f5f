#pragma once
// `Type`: the static description of a markup type. Two types are the same
// type exactly when they are the same record (identity = address); records
// are never freed. A record holds the short name (used in the markup and in
// cast messages), the long name, the title, the documentation, the search
// keywords, the constructor (an optional native function) and the scope of
// associated definitions. The scope is built on first use, once, by the
// record's builder; other threads wait for the first.

#include <mutex>
#include <span>
#include <string_view>

namespace glyve {

struct NativeFunc;
class Scope;
enum class ValueKind : uint8_t;

struct Type {
    std::string_view short_name;
    std::string_view long_name;
    std::string_view title;
    std::string_view docs;
    std::span<const std::string_view> keywords;
    // The constructor, or null for a type that has none.
    const NativeFunc* (*constructor)() = nullptr;
    // Fills the type's scope on first use; null for an empty scope.
    void (*build_scope)(Scope& scope) = nullptr;

    mutable std::once_flag scope_once;
    mutable const Scope* scope_cell = nullptr;
};

using TypeRecord = Type;

// The type of the value variants 0 to 28.
const Type& value_kind_type(ValueKind kind) noexcept;

// The dynamic types.
extern const Type kAlignmentType;
extern const Type kCounterType;
extern const Type kDirectionType;
extern const Type kLocationType;
extern const Type kPathType;
extern const Type kRegexType;
extern const Type kSelectorType;
extern const Type kSpotColorantType;
extern const Type kStateType;
extern const Type kStrokeType;

// The counter type's constructor and scope live with the counters, which
// the foundations do not link: the compile driver installs them before it
// builds a library (until then the type has neither).
void counter_type_install(const NativeFunc& (*constructor)(), void (*build_scope)(Scope& scope)) noexcept;

// The type's constructor, or null.
const NativeFunc* type_constructor(const Type& type);
// The type's scope, built once on first use.
const Scope& type_scope(const Type& type);

} // namespace glyve
