/*
 * Builds radicals: `root` reads an optional index and a radicand, `sqrt` reads a radicand alone,
 * and both end in the same RootElem content. The set rule of `root` shares the index lookup with
 * its constructor and stores what it finds as a style property. Argument errors return through TRY
 * before any content or style is produced.
 */
#include "glyve-library/src/math/root.hpp"

#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

template <>
struct FieldStyle<&RootElem::Fields::index> {
    static constexpr bool kEnabled = true;
    // Matches the 0 that root_set writes into its Property and the place of `index` in
    // GLYVE_ROOT_FIELDS; change them together.
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static std::optional<Content> default_value() { return std::nullopt; }
};

GLYVE_ELEMENT_IMPL(RootElem, GLYVE_ROOT_FIELDS)

namespace {

// The index is the first positional argument that is none, a string, a
// symbol or content (`args_find_body`); others before it stay for the
// radicand or as leftovers.
SourceResult<Content> root_construct(Engine&, Args& args) {
    // Has to run before the radicand is taken: for content `n` then `x` it yields index `n` and
    // leaves `x`, while the reverse order would swap the two roles.
    OptionContentField index = TRY(args_find_body(args));
    Content radicand = TRY(args_expect_content(args, "radicand"));
    return content_new<RootElem>({std::move(index), std::move(radicand)});
}

SourceResult<Styles> root_set(Engine&, Args& args) {
    Styles styles;
    OptionContentField index = TRY(args_find_body(args));
    // Tests whether an argument was found, not whether it holds content: an explicit none is
    // stored too, and only a missing index adds no style.
    if (index) styles.push_back(StyleEntry(Property{&RootElem::kElement, 0, PropertyValue::of(std::move(*index)), args.span}));
    return styles;
}

GLYVE_MATH_ELEM_DEBUG(root_debug, RootElem, GLYVE_ROOT_FIELDS)

SourceResult<Value> sqrt_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content radicand = TRY(args_expect_content(args, "radicand"));
    // Comes after the radicand is taken, since whatever is still in `args` at this point is
    // rejected.
    TRY(args_finish(args));
    return Value(content_new<RootElem>({std::nullopt, std::move(radicand)}, args.span));
}

std::vector<ParamInfo> sqrt_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("radicand", "The expression to take the square root of.", Cast<Content>::info()));
    return params;
}
CastInfo sqrt_returns() { return Cast<Content>::info(); }

constinit const NativeFunc kSqrt{
    .name = "sqrt",
    .title = "Square Root",
    .docs = "A square root.",
    .wrapper = &sqrt_wrapper,
    .build_params = &sqrt_params,
    .build_returns = &sqrt_returns,
};

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(root_capability)

constinit const Element RootElem::kElement = element_descriptor<RootElem>({
    .name = "root",
    .title = "Root",
    .docs = "A general root.",
    .definition_path = __FILE__,
    .type_name = "RootElem",
    .construct = &root_construct,
    .set = &root_set,
    .capability = &root_capability,
    .debug = &root_debug,
});

const NativeFunc& math_sqrt_native() { return kSqrt; }

} // namespace glyve
