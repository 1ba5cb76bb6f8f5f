/*
 * Two native functions turn an angle into a plain float and are registered in a scope by
 * `angle_type_scope`. Both wrappers follow the same order: take `self`, close the argument list,
 * then compute, so an argument error returns before any result exists. Constant descriptors tie
 * each wrapper to its name, docs and parameter info.
 */
#include "glyve-library/src/layout/angle.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

SourceResult<Value> rad_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Angle self = TRY(args_take_angle(args, "self"));
    TRY(args_finish(args));
    return Value::float64(self.to_rad());
}

// Goes through radians: an angle of pi/2 radians comes out as 90, up to rounding.
SourceResult<Value> deg_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Angle self = TRY(args_take_angle(args, "self"));
    TRY(args_finish(args));
    // A division by the double nearest pi/180, so results keep its rounding.
    return Value::float64(self.to_rad() / 0.017453292519943295);
}

CastInfo angle_info() { return CastInfo::of_kind(ValueKind::Angle); }
std::vector<ParamInfo> angle_self_params() { return {param_positional("self", "", angle_info())}; }

// `constinit` has the descriptor filled in before any dynamic initialiser runs.
constinit const NativeFunc kRad{.name = "rad",
                                .title = "Radians",
                                .docs = "Converts this angle to radians.",
                                .qualified_name = "Angle::to_rad",
                                .wrapper = &rad_wrapper,
                                .build_params = &angle_self_params,
                                .build_returns = &float_info};
constinit const NativeFunc kDeg{.name = "deg",
                                .title = "Degrees",
                                .docs = "Converts this angle to degrees.",
                                .qualified_name = "Angle::to_deg",
                                .wrapper = &deg_wrapper,
                                .build_params = &angle_self_params,
                                .build_returns = &float_info};

} // namespace

void angle_type_scope(Scope& scope) {
    // The key is read from the descriptor, so scope and function share one name.
    scope_define(scope, kRad.name, Value(Func::native(kRad)));
    scope_define(scope, kDeg.name, Value(Func::native(kDeg)));
}

} // namespace glyve
