/*
 * Exposes the direction operations as native functions and finds the text direction in effect for
 * a style chain. A wrapper casts its argument, refuses a call with leftover arguments, computes on
 * plain Dir and Side values, and turns the result back into a Value. A constant record ties each
 * wrapper to its name, parameters and return type, and direction_type_scope puts the four
 * constants and these records into the scope. The chain lookup is separate from this and reads the
 * text element's properties.
 */
#include "glyve-library/src/layout/dir.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve {

namespace {

// Sides leave this file as alignments: left and right on the horizontal axis, top and bottom on
// the vertical one.
Value side_value(Side s) {
    switch (s) {
    case Side::Left: return alignment_into_value(Alignment::h(HAlignment::Left));
    case Side::Top: return alignment_into_value(Alignment::v(VAlignment::Top));
    case Side::Right: return alignment_into_value(Alignment::h(HAlignment::Right));
    case Side::Bottom: return alignment_into_value(Alignment::v(VAlignment::Bottom));
    }
    // Reached only if s holds none of the four sides.
    return Value::none();
}

// The conversion is a template parameter, not a run-time argument, so each instance is a plain
// function whose address fits a record's wrapper slot. The record for "from" uses it with
// dir_from_side, the one for "to" with dir_to_side.
template <Dir (*F)(Side)>
SourceResult<Value> side_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Side side = TRY(args_expect<Side>(args, "side"));
    // The side is taken out first, so what this call sees is whatever the caller passed beyond it.
    TRY(args_finish(args));
    return dir_value(F(side));
}

// The frame shared by the five methods: the direction a method is called on arrives as the
// argument "self". If the cast or the leftover check fails, that error is returned and the body
// does not run.
template <class F>
SourceResult<Value> self_method(Args& args, F&& body) {
    const Dir self = TRY(args_expect<Dir>(args, "self"));
    TRY(args_finish(args));
    return body(self);
}

// Goes from direction to side to alignment, so the caller receives an alignment value, as the
// record's return type declares.
SourceResult<Value> start_wrapper(Engine&, Tracked<Context>, Args& args) {
    return self_method(args, [](Dir d) { return side_value(dir_start(d)); });
}
SourceResult<Value> end_wrapper(Engine&, Tracked<Context>, Args& args) {
    return self_method(args, [](Dir d) { return side_value(dir_end(d)); });
}
SourceResult<Value> layout_dir_inv_wrapper(Engine&, Tracked<Context>, Args& args) {
    return self_method(args, [](Dir d) { return dir_value(dir_inv(d)); });
}
// The axis is handed out as its name, a string, not as a value of a type of its own.
SourceResult<Value> layout_dir_axis_wrapper(Engine&, Tracked<Context>, Args& args) {
    return self_method(args, [](Dir d) { return Value(Str(axis_name(dir_axis(d)))); });
}
SourceResult<Value> sign_wrapper(Engine&, Tracked<Context>, Args& args) {
    return self_method(args, [](Dir d) { return Value::integer(dir_sign(d)); });
}

// The records below hold pointers to these builders, not finished descriptions. Vectors of
// parameters could not be part of a constant-initialized object, so they are built when a builder
// is called.
CastInfo dir_info() { return CastInfo::of_type(kDirectionType); }
CastInfo layout_dir_alignment_info() { return CastInfo::of_type(kAlignmentType); }
std::vector<ParamInfo> layout_dir_self_params() { return {param_positional("self", "", dir_info())}; }
// Markup passes a side as an alignment value, hence the alignment type here although side_wrapper
// casts to Side.
std::vector<ParamInfo> side_params() { return {param_positional("side", "", layout_dir_alignment_info())}; }

// With constinit the build fails if a record needs run-time initialization, so the records are
// ready before any dynamic initializer runs.
constinit const NativeFunc kFrom{.name = "from",
                                 .title = "From",
                                 .docs = "The direction that starts at the given side.",
                                 .qualified_name = "Dir::from",
                                 .wrapper = &side_wrapper<&dir_from_side>,
                                 .build_params = &side_params,
                                 .build_returns = &dir_info};
constinit const NativeFunc kTo{.name = "to",
                               .title = "To",
                               .docs = "The direction that ends at the given side.",
                               .qualified_name = "Dir::to",
                               .wrapper = &side_wrapper<&dir_to_side>,
                               .build_params = &side_params,
                               .build_returns = &dir_info};
constinit const NativeFunc kStart{.name = "start",
                                  .title = "Start",
                                  .docs = "The start point of this direction, as an alignment.",
                                  .qualified_name = "Dir::start",
                                  .wrapper = &start_wrapper,
                                  .build_params = &layout_dir_self_params,
                                  .build_returns = &layout_dir_alignment_info};
constinit const NativeFunc kEnd{.name = "end",
                                .title = "End",
                                .docs = "The end point of this direction, as an alignment.",
                                .qualified_name = "Dir::end",
                                .wrapper = &end_wrapper,
                                .build_params = &layout_dir_self_params,
                                .build_returns = &layout_dir_alignment_info};
constinit const NativeFunc kLayoutDirInv{.name = "inv",
                                .title = "Inverse",
                                .docs = "The inverse direction.",
                                .qualified_name = "Dir::inv",
                                .wrapper = &layout_dir_inv_wrapper,
                                .build_params = &layout_dir_self_params,
                                .build_returns = &dir_info};
constinit const NativeFunc kLayoutDirAxis{.name = "axis",
                                 .title = "Axis",
                                 .docs = "The axis this direction belongs to, either \"horizontal\" or \"vertical\".",
                                 .qualified_name = "Dir::axis",
                                 .wrapper = &layout_dir_axis_wrapper,
                                 .build_params = &layout_dir_self_params,
                                 .build_returns = &str_info};
constinit const NativeFunc kSign{.name = "sign",
                                 .title = "Sign",
                                 .docs = "The corresponding sign, for use in calculations.",
                                 .qualified_name = "Dir::sign",
                                 .wrapper = &sign_wrapper,
                                 .build_params = &layout_dir_self_params,
                                 .build_returns = &int_info};

} // namespace

// The constants are registered under their own repr, which keeps the name in the scope and the
// printed form the same.
void direction_type_scope(Scope& scope) {
    for (Dir d : {Dir::Ltr, Dir::Rtl, Dir::Ttb, Dir::Btt}) scope_define(scope, dir_repr(d), dir_value(d));
    // Iterating over pointers hands Func::native the namespace-level records themselves, not
    // copies. A function missing from this list is not defined in the scope, even if its record
    // exists.
    for (const NativeFunc* f : {&kFrom, &kTo, &kStart, &kEnd, &kLayoutDirInv, &kLayoutDirAxis, &kSign})
        scope_define(scope, f->name, Value(Func::native(*f)));
}

// Two different cases lead to the language: a null pointer means that no dir property was found,
// an empty dir->dir means auto. For example, an inner auto inside an outer rtl is decided by the
// language, not by the rtl.
Dir text_dir_in_chain(const StyleChain& styles) {
    const TextDir* dir = style_chain_read<TextDir>(styles, TextElem::kElement, kTextDirField);
    if (dir && dir->dir) return *dir->dir;
    const Lang* lang = style_chain_read<Lang>(styles, TextElem::kElement, kTextLangField);
    // The language is also read as a pointer; with none in the chain the result is left to right.
    return lang ? lang_text_direction(*lang) : Dir::Ltr;
}

} // namespace glyve
