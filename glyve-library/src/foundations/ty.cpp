/*
 * Holds the static `Type` records and the lookups that work on them. The built-in value variants
 * share one table, filled at compile time from the `TypeParts` and `kTypeDocs` specialisations and
 * indexed by the variant's number, while each dynamic type has a record of its own.
 * `type_constructor` asks a record for its constructor on every call; `type_scope` runs the
 * record's builder once and keeps the result. The counter record goes through two atomic hooks,
 * which `counter_type_install` has to fill before the counter scope is first requested.
 */
#include "glyve-library/src/foundations/ty.hpp"

#include <atomic>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/str.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/content_methods.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/decimal_scope.hpp"
#include "glyve-library/src/foundations/duration.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/numbers.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/state.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/angle.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/length.hpp"
#include "glyve-library/src/visualize/gradient_sample.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"
#include "glyve-library/src/visualize/tiling.hpp"

namespace glyve {

namespace {

// The constructor and scope builder of each variant's type; most have
// neither yet.
template <ValueKind K>
struct TypeParts {
    // The fallback for a variant without a specialisation below: `type_constructor` then returns
    // null and `type_scope` yields an empty scope. Both members are function pointers, so the
    // table can be filled at compile time without building a native function or a scope.
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = nullptr;
};

// Adapts a getter that returns a reference to the pointer-returning signature of
// `Type::constructor`, where null has to be able to mean "no constructor". The getter is a
// template argument, so each one yields a plain function whose address is a compile-time constant,
// and it runs only when somebody asks for the constructor.
template <const NativeFunc& (*F)()>
const NativeFunc* constructor_of() {
    return &F();
}

// A specialisation takes nothing over from the general template, so both members are spelled out
// even when one is null: the table row names both and would not compile without them. This variant
// has a scope builder but no constructor, so `type_constructor` gives null for it.
template <>
struct TypeParts<ValueKind::Color> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &color_type_scope;
};
template <>
struct TypeParts<ValueKind::Gradient> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &gradient_type_scope;
};
// The reverse of the two above: a constructor without a builder. `type_scope` still works for such
// a type and hands out an empty scope, so callers need no special case.
template <>
struct TypeParts<ValueKind::Tiling> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&tiling_constructor>;
    static constexpr void (*scope)(Scope&) = nullptr;
};
template <>
struct TypeParts<ValueKind::Length> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &length_type_scope;
};
template <>
struct TypeParts<ValueKind::Angle> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &angle_type_scope;
};
template <>
struct TypeParts<ValueKind::Content> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &content_type_scope;
};
template <>
struct TypeParts<ValueKind::Dict> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&dict_constructor>;
    static constexpr void (*scope)(Scope&) = &dict_type_scope;
};
template <>
struct TypeParts<ValueKind::Func> {
    static constexpr const NativeFunc* (*constructor)() = nullptr;
    static constexpr void (*scope)(Scope&) = &func_type_scope;
};
template <>
struct TypeParts<ValueKind::Args> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&args_constructor>;
    static constexpr void (*scope)(Scope&) = &args_type_scope;
};
template <>
struct TypeParts<ValueKind::Str> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&str_constructor>;
    static constexpr void (*scope)(Scope&) = &str_type_scope;
};
template <>
struct TypeParts<ValueKind::Array> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&array_constructor>;
    static constexpr void (*scope)(Scope&) = &array_type_scope;
};
template <>
struct TypeParts<ValueKind::Datetime> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&datetime_constructor>;
    static constexpr void (*scope)(Scope&) = &datetime_type_scope;
};
template <>
struct TypeParts<ValueKind::Duration> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&duration_constructor>;
    static constexpr void (*scope)(Scope&) = &duration_type_scope;
};
template <>
struct TypeParts<ValueKind::Bytes> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&bytes_constructor>;
    static constexpr void (*scope)(Scope&) = &bytes_type_scope;
};
template <>
struct TypeParts<ValueKind::Version> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&version_constructor>;
    static constexpr void (*scope)(Scope&) = &version_type_scope;
};

template <>
struct TypeParts<ValueKind::Int> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&int_constructor>;
    static constexpr void (*scope)(Scope&) = &int_type_scope;
};
template <>
struct TypeParts<ValueKind::Float> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&float_constructor>;
    static constexpr void (*scope)(Scope&) = &float_type_scope;
};

template <>
struct TypeParts<ValueKind::Decimal> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&decimal_constructor>;
    static constexpr void (*scope)(Scope&) = nullptr;
};

// The documentation line of a variant's type; most have none yet.
template <ValueKind K>
constexpr std::string_view kTypeDocs = "";
// Specialisations of `kTypeDocs` and `TypeParts` have to stand before `kValueTypes`: its rows
// instantiate both templates, and specialising one for a variant after that point is an error.
// Their order among themselves does not matter.
template <>
constexpr std::string_view kTypeDocs<ValueKind::Duration> = "Represents a positive or negative span of time.";
template <>
constexpr std::string_view kTypeDocs<ValueKind::Bytes> = "A sequence of bytes.";
template <>
constexpr std::string_view kTypeDocs<ValueKind::Version> = "A version with an arbitrary number of components.";
template <>
constexpr std::string_view kTypeDocs<ValueKind::Decimal> = "A fixed-point decimal number type.";
template <>
constexpr std::string_view kTypeDocs<ValueKind::Datetime> = "Represents a date, a time, or a combination of both.";

template <>
struct TypeParts<ValueKind::Label> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&label_constructor>;
    static constexpr void (*scope)(Scope&) = nullptr;
};
template <>
struct TypeParts<ValueKind::Symbol> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&symbol_constructor>;
    static constexpr void (*scope)(Scope&) = nullptr;
};

// The getter carries a suffix because `type_constructor` is already the function that looks up the
// constructor of a given record, further down.
template <>
struct TypeParts<ValueKind::Type> {
    static constexpr const NativeFunc* (*constructor)() = &constructor_of<&type_constructor_native>;
    static constexpr void (*scope)(Scope&) = nullptr;
};

// The last row (the dynamic variant) is never handed out.
constinit const Type kValueTypes[kValueKindCount] = {
#define GLYVE_VALUE_KIND(name, number, short_name_, long_name_, title_, owns)                     \
    {.short_name = short_name_,                                                                    \
     .long_name = long_name_,                                                                      \
     .title = title_,                                                                              \
     .docs = kTypeDocs<ValueKind::name>,                                                           \
     .constructor = TypeParts<ValueKind::name>::constructor,                                       \
     .build_scope = TypeParts<ValueKind::name>::scope},
#include "glyve-library/src/foundations/value_kind.def"
#undef GLYVE_VALUE_KIND
};

} // namespace

// Indexes the table by the variant's number, so the rows of `value_kind.def` must follow the
// enum's values in order and without gaps. With 0 to 28 as the variants that have a type of their
// own, 28 passes the check and 29, the dynamic one, fails it; `value_type` deals with that case
// before it calls this. The result refers into the static table, so comparing the addresses of two
// results compares the types.
const Type& value_kind_type(ValueKind kind) noexcept {
    const auto i = static_cast<std::size_t>(kind);
    GLV_ASSERT(i < kValueKindCount - 1, "a dynamic value's type is its object's");
    return kValueTypes[i];
}

// The header's `extern` declaration gives this constant external linkage; without it, a const
// object at namespace scope would be private to this file. `constinit` makes the record complete
// before any dynamic initialiser runs. Fields that are not named keep their defaults, here a null
// constructor.
constinit const Type kAlignmentType{.short_name = "alignment",
                                    .long_name = "alignment",
                                    .title = "Alignment",
                                    .build_scope = &alignment_type_scope};
namespace {
// Filled at run time by `counter_type_install`, since the record itself is constant and cannot
// take the addresses later. Null means that nothing has been installed.
std::atomic<const NativeFunc& (*)()> counter_constructor_hook{nullptr};
std::atomic<void (*)(Scope&)> counter_scope_hook{nullptr};
// The counter record points at this forwarder, so it can stay constant while its target arrives
// later. The hook is loaded once into `f`, so the null test and the call use the same pointer; the
// acquire load pairs with the installer's release store.
const NativeFunc* counter_constructor_installed() {
    const NativeFunc& (*f)() = counter_constructor_hook.load(std::memory_order_acquire);
    return f ? &f() : nullptr;
}
// Without a hook this leaves the scope empty, yet it still counts as the one build: `type_scope`
// would keep that empty scope for the rest of the run, whatever is installed afterwards.
void counter_scope_installed(Scope& scope) {
    if (void (*f)(Scope&) = counter_scope_hook.load(std::memory_order_acquire)) f(scope);
}
} // namespace

// The two stores are separate, so a thread that reads between them can see the new constructor
// together with the old builder; install before other threads use the type. A later call replaces
// both hooks, and a null argument clears one, but a scope that has already been built stays as it
// is.
void counter_type_install(const NativeFunc& (*constructor)(), void (*build_scope)(Scope& scope)) noexcept {
    counter_constructor_hook.store(constructor, std::memory_order_release);
    counter_scope_hook.store(build_scope, std::memory_order_release);
}

// Both function pointers are set even before installation. To learn whether there is a counter
// constructor, test the result of `type_constructor`, not the `constructor` field.
constinit const Type kCounterType{.short_name = "counter",
                                  .long_name = "counter",
                                  .title = "Counter",
                                  .docs = "Counts through pages, elements, and more.",
                                  .constructor = &counter_constructor_installed,
                                  .build_scope = &counter_scope_installed};
constinit const Type kDirectionType{.short_name = "direction",
                                    .long_name = "direction",
                                    .title = "Direction",
                                    .build_scope = &direction_type_scope};
constinit const Type kLocationType{.short_name = "location",
                                   .long_name = "location",
                                   .title = "Location",
                                   .build_scope = &location_type_scope};
// No builder is named, so the scope of this type is empty, as it is for the regex and stroke
// records below.
constinit const Type kPathType{.short_name = "path",
                               .long_name = "path",
                               .title = "Path",
                               .constructor = &constructor_of<&path_constructor>};
constinit const Type kRegexType{.short_name = "regex",
                                .long_name = "regex",
                                .title = "Regex",
                                .docs = "A regular expression. Use it as a show-rule selector, with the string "
                                        "methods `find`, `split`, `replace` and `match`, or as the coverage of a "
                                        "font family. The pattern syntax is RE2's "
                                        "(https://github.com/google/re2/wiki/Syntax).",
                                .constructor = &constructor_of<&regex_constructor>};
constinit const Type kSelectorType{.short_name = "selector",
                                  .long_name = "selector",
                                  .title = "Selector",
                                  .constructor = &constructor_of<&selector_constructor>,
                                  .build_scope = &selector_type_scope};
// The only dynamic record whose long name differs from its short one, so code that prints a name
// has to pick the right field: cast messages take the short name and say `spot`, not `spot
// colorant`.
constinit const Type kSpotColorantType{.short_name = "spot",
                                       .long_name = "spot colorant",
                                       .title = "Spot Colorant",
                                       .constructor = &constructor_of<&spot_constructor>,
                                       .build_scope = &spot_type_scope};
constinit const Type kStateType{.short_name = "state",
                                .long_name = "state",
                                .title = "State",
                                .constructor = &constructor_of<&state_constructor>,
                                .build_scope = &state_type_scope};
constinit const Type kStrokeType{.short_name = "stroke",
                                 .long_name = "stroke",
                                 .title = "Stroke",
                                 .docs = "Defines how to draw a line.",
                                 .constructor = &constructor_of<&stroke_constructor>};

// Nothing is cached here, so a counter constructor installed after an earlier null result is
// picked up by the next call. Scopes behave differently: the first build is final.
const NativeFunc* type_constructor(const Type& type) { return type.constructor ? type.constructor() : nullptr; }

// The flag and the cell are mutable members, which lets a const record be completed on demand. A
// builder must not ask for the scope of its own type, directly or through another builder: it
// would re-enter `call_once` on a flag that is still running.
const Scope& type_scope(const Type& type) {
    std::call_once(type.scope_once, [&type] {
        // Built once and kept for the run, like the record itself.
        auto* scope = new Scope();
        // A null builder still leaves a real, empty scope behind, so the reference returned below
        // is valid for types without definitions too.
        if (type.build_scope) type.build_scope(*scope);
        type.scope_cell = scope;
    });
    // Reading the cell needs no lock: `call_once` returns only when the build is complete, and it
    // makes the finished scope visible to each caller that gets past it.
    return *type.scope_cell;
}

} // namespace glyve
