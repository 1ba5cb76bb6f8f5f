/*
 * Grows, compares and prints version numbers, and exposes them to scripts through two native
 * functions, the `version` constructor and the `at` method. The constructor gathers components
 * from its positional arguments into one flat list and wraps it in a `Version`. Comparison and
 * reads past the end treat absent components as zero, whereas lookup by name and printing see just
 * the stored list. Both wrappers report bad input as errors tied to a source span.
 */
#include "glyve-library/src/foundations/version.hpp"

#include <algorithm>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

void Version::set(std::size_t index, uint32_t component) {
    while (components_.size() <= index) components_.push_back(0);
    // The loop above ran until the size exceeded `index`, so the slot exists: set(2, 5) on the
    // empty version pushes three zeros, then stores 5, giving 0.0.5.
    components_.make_mut()[index] = component;
}

// Walks to the longer length and lets `at` supply zeros for the shorter side. For 1.2 against
// 1.2.1 the third step compares 0 with 1, so 1.2 is less; against 1.2.0 it finds no difference.
std::strong_ordering Version::compare(const Version& a, const Version& b) noexcept {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (auto c = a.at(i) <=> b.at(i); c != 0) return c;
    }
    return std::strong_ordering::equal;
}

Result<int64_t, Str> version_component_by_name(const Version& version, std::string_view name) {
    std::size_t index = 0;
    if (name == "major") index = 0;
    else if (name == "minor") index = 1;
    else if (name == "patch") index = 2;
    else return err(Str("unknown version component"));
    // Stricter than `minor()` and `patch()`, which read 0 here: asking a version made of just 1
    // for "minor" is an error.
    if (index >= version.size()) return err(Str("unknown version component"));
    return static_cast<int64_t>(version.components()[index]);
}

std::string version_display(const Version& version) {
    std::string out;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i != 0) out += '.';
        out += std::to_string(version.components()[i]);
    }
    return out;
}

namespace {

constexpr std::string_view kVersionPath = "glyve-library/src/foundations/version.cpp";

// The components of one argument: an integer, or an array of integers
// (flattened one level only).
HintedResult<bool> append_components(Value value, CowVec<uint32_t>& out) {
    if (value.is(ValueKind::Int)) {
        out.push_back(TRY(cast_u32(std::move(value))));
        return true;
    }
    if (!value.is(ValueKind::Array)) {
        const CastInfo info = cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Array));
        return err(cast_info_error(info, value));
    }
    // Items pushed before a failing one stay in `out`; the caller returns its errors and drops the
    // list.
    for (const Value& item : value.array()) out.push_back(TRY(cast_u32(item)));
    return true;
}

SourceResult<Value> version_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    CowVec<Arg> taken = detail::args_take_positional(args);
    CowVec<uint32_t> components;
    Diagnostics errors;
    // A bad argument does not end the loop, so one call reports the errors of several arguments.
    // Within one array the first bad item ends that argument.
    for (Arg& item : taken.make_mut()) {
        HintedResult<bool> ok = append_components(std::move(item.value), components);
        if (!ok) diagnostics_extend(errors, hinted_error_at(item.value_span, std::move(ok).error()));
    }
    if (!errors.empty()) return err(std::move(errors));
    TRY(args_finish(args));
    return Value(Version(components.as_span()));
}

SourceResult<Value> version_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const Version self = TRY(args_expect<Version>(args, "self"));
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    TRY(args_finish(args));
    const std::size_t len = self.size();
    std::size_t r;
    if (index >= 0) {
        r = static_cast<std::size_t>(index);
    } else {
        // Distance from the end. Adding 1 before negating keeps the smallest int64 from
        // overflowing; -1 gives 1.
        const uint64_t back = static_cast<uint64_t>(-(index + 1)) + 1;
        // A distance equal to the length is still valid and means the first component. On the
        // empty version -1 already fails, as 1 > 0.
        if (back > len) {
            Str message("component index out of bounds (index: " + std::to_string(index) +
                        ", len: " + std::to_string(len) + ")");
            return err(hinted_error_at(call_span, hinted_from_message(std::move(message))));
        }
        r = len - static_cast<std::size_t>(back);
    }
    // A non-negative index past the end gives 0 instead of an error, since the version reads as
    // padded with zeros. For 1.2.3, index -1 reads position 3 - 1 = 2 and gives 3, while index 7
    // gives 0.
    return Value::integer(self.at(r));
}

CastInfo version_info() { return CastInfo::of_kind(ValueKind::Version); }

std::vector<ParamInfo> version_construct_params() {
    ParamInfo components = param_variadic("components", "The components of the version (array arguments are flattened)",
                                          cast_info_add(int_info(), CastInfo::of_kind(ValueKind::Array)));
    components.required = true;
    return {std::move(components)};
}
std::vector<ParamInfo> version_at_params() {
    return {param_positional("self", "", version_info()),
            param_positional("index", "The index at which to retrieve the component. If negative, indexes from the back "
                                      "of the explicitly given components.",
                             int_info())};
}

constinit const NativeFunc kVersionConstruct{
    .name = "version",
    .title = "Construct",
    .docs = "Creates a new version.",
    .qualified_name = "Version::construct",
    .definition_path = kVersionPath,
    .wrapper = &version_construct_wrapper,
    .build_params = &version_construct_params,
    .build_returns = &version_info,
};
constinit const NativeFunc kVersionAt{
    .name = "at",
    .title = "At",
    .docs = "Retrieves a component of a version.",
    .qualified_name = "Version::at",
    .definition_path = kVersionPath,
    .wrapper = &version_at_wrapper,
    .build_params = &version_at_params,
    .build_returns = &int_info,
};

} // namespace

const NativeFunc& version_constructor() { return kVersionConstruct; }

void version_type_scope(Scope& scope) { scope_define(scope, kVersionAt.name, Value(Func::native(kVersionAt))); }

} // namespace glyve
