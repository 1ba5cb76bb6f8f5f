/*
 * Defines the mid element and the native functions round, abs and norm. The element is wired up
 * through a static descriptor that points at its constructor, capability and debug functions. The
 * three functions share one path: a wrapper passes its fixed delimiter pair to lr_delimit_args,
 * which takes the body from the arguments, so they differ in name, texts and delimiters alone.
 */
#include "glyve-library/src/math/lr.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(MidElem, GLYVE_MID_FIELDS)

namespace {

// TRY hands a failed args_expect_content straight back, so no element is built without its body.
SourceResult<Content> mid_construct(Engine&, Args& args) {
    return content_new<MidElem>({TRY(args_expect_content(args, "body"))});
}

GLYVE_MATH_ELEM_DEBUG(mid_debug, MidElem, GLYVE_MID_FIELDS)

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(mid_capability)

constinit const Element MidElem::kElement = element_descriptor<MidElem>({
    .name = "mid",
    .title = "Mid",
    .docs = "Scales a delimiter to the height of the nearest surrounding left/right pair.",
    .definition_path = __FILE__,
    .type_name = "MidElem",
    .construct = &mid_construct,
    .capability = &mid_capability,
    .debug = &mid_debug,
});

// ---------------------------------------------------------------------------
// `round`, `abs` and `norm`: fixed delimiter pairs around the body.

namespace {

// The pair is mixed: it opens with a left floor and closes with a right ceiling, so the two code
// points must not be made to match.
SourceResult<Value> lr_round_wrapper(Engine&, Tracked<Context>, Args& args) {
    return lr_delimit_args(args, U'\u230A', U'\u2309');
}
SourceResult<Value> lr_abs_wrapper(Engine&, Tracked<Context>, Args& args) { return lr_delimit_args(args, U'|', U'|'); }
SourceResult<Value> lr_norm_wrapper(Engine&, Tracked<Context>, Args& args) {
    return lr_delimit_args(args, U'\u2016', U'\u2016');
}

// The wrappers are typed to return a Value; this narrows the reported result to content.
CastInfo lr_shorthand_returns() { return Cast<Content>::info(); }

constinit const NativeFunc kLrRound{
    .name = "round",
    .title = "Round",
    .docs = "Rounds an expression.",
    .qualified_name = "round",
    .definition_path = "glyve-library/src/math/lr.cpp",
    .wrapper = &lr_round_wrapper,
    .build_params = &lr_delimited_params,
    .build_returns = &lr_shorthand_returns,
};

constinit const NativeFunc kLrAbs{
    .name = "abs",
    .title = "Abs",
    .docs = "Takes the absolute value of an expression.",
    .qualified_name = "abs",
    .definition_path = "glyve-library/src/math/lr.cpp",
    .wrapper = &lr_abs_wrapper,
    .build_params = &lr_delimited_params,
    .build_returns = &lr_shorthand_returns,
};

constinit const NativeFunc kLrNorm{
    .name = "norm",
    .title = "Norm",
    .docs = "Takes the norm of an expression.",
    .qualified_name = "norm",
    .definition_path = "glyve-library/src/math/lr.cpp",
    .wrapper = &lr_norm_wrapper,
    .build_params = &lr_delimited_params,
    .build_returns = &lr_shorthand_returns,
};

} // namespace

// The descriptor is a constant-initialised static, so the reference stays valid and names the same
// object on repeated calls.
const NativeFunc& math_round_native() { return kLrRound; }
const NativeFunc& math_abs_native() { return kLrAbs; }
const NativeFunc& math_norm_native() { return kLrNorm; }

} // namespace glyve
