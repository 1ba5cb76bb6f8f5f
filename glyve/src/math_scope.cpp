// The math module: what an equation can name without a prefix.

#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/math/cancel.hpp"
#include "glyve-library/src/math/matrix.hpp"
#include "glyve-library/src/math/stretch.hpp"
#include "glyve-library/src/math/style.hpp"
#include "glyve-library/src/math/symbol_tables.hpp"
#include "glyve-library/src/math/underover.hpp"
#include "glyve/src/library_build.hpp"

namespace glyve {

namespace {

// One row of the operator table. The bound name and the shown text are separate because they can
// differ: the row named `liminf` shows "lim", a thin space (U+2009) and "inf". Both views point at
// string literals, so they stay valid for the whole run of the program.
struct OperatorRow {
    std::string_view name;
    std::string_view text;
    // Passed on unchanged to `math_operator_content`. It is true for `det`, `gcd`, `lcm`, `inf`,
    // `lim`, `liminf`, `limsup`, `max`, `min`, `Pr` and `sup`, and false for the other rows.
    bool limits;
};

// Read down the columns of the operator table: `arccos` ... `tr`.
constexpr OperatorRow kOperators[] = {
    {"arccos", "arccos", false}, {"arcsin", "arcsin", false}, {"arctan", "arctan", false},
    {"arg", "arg", false},       {"cos", "cos", false},       {"cosh", "cosh", false},
    {"cot", "cot", false},       {"coth", "coth", false},     {"csc", "csc", false},
    {"csch", "csch", false},     {"ctg", "ctg", false},       {"deg", "deg", false},
    {"det", "det", true},        {"dim", "dim", false},       {"exp", "exp", false},
    {"gcd", "gcd", true},        {"lcm", "lcm", true},        {"hom", "hom", false},
    {"id", "id", false},         {"im", "im", false},         {"inf", "inf", true},
    {"ker", "ker", false},       {"lg", "lg", false},         {"lim", "lim", true},
    {"liminf", "lim\u2009inf", true}, {"limsup", "lim\u2009sup", true}, {"ln", "ln", false},
    {"log", "log", false},       {"max", "max", true},        {"min", "min", true},
    {"mod", "mod", false},       {"Pr", "Pr", true},          {"sec", "sec", false},
    {"sech", "sech", false},     {"sin", "sin", false},       {"sinc", "sinc", false},
    {"sinh", "sinh", false},     {"sup", "sup", true},        {"tan", "tan", false},
    {"tanh", "tanh", false},     {"tg", "tg", false},         {"tr", "tr", false},
};

// The element is wrapped in a `Func` first, so the name is bound to something an equation can
// call, not to finished content.
void define(Scope& scope, std::string_view name, const Element& elem) {
    scope_define(scope, name, Value(Func::element(elem)));
}
void define(Scope& scope, std::string_view name, const NativeFunc& func) {
    scope_define(scope, name, Value(Func::native(func)));
}

} // namespace

// Adds to the scope it is given and creates none, so the caller decides what else the names sit
// beside. Each name is bound to content built here, once, not to a function: the row for `sin`
// gives a value that is used without a call.
void math_operators_define(Scope& scope) {
    for (const OperatorRow& op : kOperators) scope_define(scope, op.name, Value(math_operator_content(op.text, op.limits)));
    // The two differentials are not rows of the table because they are built from a single
    // character by another function. Their names differ in case alone, so a lookup has to respect
    // case to tell them apart.
    scope_define(scope, "dif", Value(math_differential_content('d')));
    scope_define(scope, "Dif", Value(math_differential_content('D')));
}

// Fills one local scope in turn with elements, native functions, operators, spaces and symbols,
// then gives it to the new module. All five groups share that scope, so a name added to one must
// not already be taken by another.
Module math_module_build() {
    Scope scope;
    // Set before the first binding, so the category is already in place for every definition
    // below.
    scope.category = Category::Math;

    define(scope, "equation", EquationElem::kElement);
    define(scope, "text", TextElem::kElement);
    define(scope, "lr", LrElem::kElement);
    define(scope, "mid", MidElem::kElement);
    define(scope, "attach", AttachElem::kElement);
    define(scope, "stretch", StretchElem::kElement);
    define(scope, "scripts", ScriptsElem::kElement);
    define(scope, "limits", LimitsElem::kElement);
    define(scope, "accent", AccentElem::kElement);
    // `underline` and `overline` bind the math elements here. `UnderlineElem` and `OverlineElem`,
    // which receive show rules in the native rule map, are other types.
    define(scope, "underline", MathUnderlineElem::kElement);
    define(scope, "overline", MathOverlineElem::kElement);
    define(scope, "underbrace", UnderbraceElem::kElement);
    define(scope, "overbrace", OverbraceElem::kElement);
    define(scope, "underbracket", UnderbracketElem::kElement);
    define(scope, "overbracket", OverbracketElem::kElement);
    define(scope, "underparen", UnderparenElem::kElement);
    define(scope, "overparen", OverparenElem::kElement);
    define(scope, "undershell", UndershellElem::kElement);
    define(scope, "overshell", OvershellElem::kElement);
    define(scope, "cancel", CancelElem::kElement);
    define(scope, "frac", FracElem::kElement);
    define(scope, "binom", BinomElem::kElement);
    define(scope, "vec", VecElem::kElement);
    define(scope, "mat", MatElem::kElement);
    define(scope, "cases", CasesElem::kElement);
    define(scope, "root", RootElem::kElement);
    define(scope, "class", ClassElem::kElement);
    define(scope, "op", OpElem::kElement);
    define(scope, "primes", PrimesElem::kElement);

    // Pointers are collected because an array cannot hold references, and they let the loop below
    // use the very descriptors that the accessor functions return.
    const NativeFunc* const funcs[] = {
        &math_abs_native(),     &math_norm_native(),   &math_round_native(),   &math_sqrt_native(),
        &math_upright_native(), &math_bold_native(),   &math_italic_native(),  &math_serif_native(),
        &math_sans_native(),    &math_scr_native(),    &math_cal_native(),     &math_frak_native(),
        &math_mono_native(),    &math_bb_native(),     &math_display_native(), &math_inline_native(),
        &math_script_native(),  &math_sscript_native(),
    };
    // The name comes from the descriptor itself, so a function's own name and its name in the
    // scope cannot drift apart. A new function needs just an entry in the array.
    for (const NativeFunc* f : funcs) define(scope, f->name, *f);

    math_operators_define(scope);

    // The widths are in em, so they grow with the font size: at 18pt, `thin` is 3pt, `med` 4pt,
    // `thick` 5pt, `quad` 18pt and `wide` 36pt. The fractions must stay floating point, since the
    // integer division 1 / 6 would give 0.
    scope_define(scope, "thin", Value(h_em(1.0 / 6.0)));
    scope_define(scope, "med", Value(h_em(2.0 / 9.0)));
    scope_define(scope, "thick", Value(h_em(5.0 / 18.0)));
    scope_define(scope, "quad", Value(h_em(1.0)));
    scope_define(scope, "wide", Value(h_em(2.0)));

    symbol_table_define(scope, sym_table());
    // The scope is moved out here, so a new binding has to be made before this line.
    return module_new("math", std::move(scope));
}

} // namespace glyve
