/*
 * Defines the native function behind the label constructor: a static descriptor that ties the
 * wrapper to its parameter and return descriptions. A call takes the name, rejects leftovers,
 * refuses an empty name and interns the rest.
 */
#include "glyve-library/src/foundations/label.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

namespace {

// Any non-empty name: the constructor reaches names the angle-bracket syntax
// cannot write.
SourceResult<Value> label_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span list = args.span;
    Str name = TRY(args_expect_str(args, "name"));
    // Runs before the check for an empty name, so an empty name together with an unexpected
    // argument reports only the argument.
    TRY(args_finish(args));
    // The error carries the span of the whole argument list.
    if (name.empty()) return err(diagnostics_from_one(SourceDiagnostic::error(list, Str("label name must not be empty"))));
    return Value(Label::intern(name.view()));
}

std::vector<ParamInfo> label_params() {
    return {param_positional("name", "The name of the label.", CastInfo::of_kind(ValueKind::Str))};
}
CastInfo label_returns() { return CastInfo::of_kind(ValueKind::Label); }

constinit const NativeFunc kLabelConstruct{
    .name = "label",
    .title = "Construct",
    .docs = "Creates a label from a string.",
    .qualified_name = "Label::construct",
    .wrapper = &label_construct_wrapper,
    .build_params = &label_params,
    .build_returns = &label_returns,
};

} // namespace

const NativeFunc& label_constructor() { return kLabelConstruct; }

} // namespace glyve
