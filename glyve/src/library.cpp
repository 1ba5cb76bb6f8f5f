// The standard library: its global module, the `calc`, `sys` and `pdf`
// modules, the symbol modules and the one process-wide instance.

#include "glyve/src/library_build.hpp"

#include <limits>
#include <memory>
#include <mutex>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/assert.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/numbers.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/placeholders.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/introspection/queries.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/math/equation_caps.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/loading/placeholders.hpp"
#include "glyve-library/src/loading/xml.hpp"
#include "glyve-library/src/math/symbol_tables.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/pdf/accessibility.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/placeholders.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"
#include "glyve-pdf/src/attach_elem.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-library/src/text/raw/raw.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/version.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve {

namespace {

// The define overloads turn a static descriptor into the value a script sees and bind it through
// scope_define. An element is wrapped as a function, so a script calls it by name just as it calls
// a native function.
void define(Scope& scope, std::string_view name, const Element& elem) {
    scope_define(scope, name, Value(Func::element(elem)));
}
void define(Scope& scope, std::string_view name, const NativeFunc& func) {
    scope_define(scope, name, Value(Func::native(func)));
}
// A type is bound as a type value, not wrapped in a function as elements and native functions are.
void define(Scope& scope, std::string_view name, const Type& type) { scope_define(scope, name, Value(type)); }
// For types that belong to a value kind: the descriptor is looked up from the kind, so the name is
// tied to the same type that value_kind_type reports for it. Types such as regex or path go
// through the overload above with their own descriptor constant.
void define_kind(Scope& scope, std::string_view name, ValueKind kind) { define(scope, name, value_kind_type(kind)); }

// Finds a colour function by its script name. The lookup answers null for a name it does not know,
// and that is raised as a fault because the names come from this file's own list, not from user
// input. The check has to come before the dereference.
const NativeFunc& color_native(std::string_view name) {
    const NativeFunc* f = color_function(name);
    if (!f) glyve_fault("colour function missing");
    return *f;
}

// Builds the calc module from the function descriptors and four floating-point constants. A new
// function needs one more entry in the array and no name here, as the loop binds each descriptor
// under the name it carries.
Module calc_module() {
    Scope scope;
    // Pointers, because an array cannot hold references; the descriptors are used in place and not
    // copied into the list.
    const NativeFunc* const funcs[] = {
        &calc_abs_native(),   &calc_pow_native(),        &calc_exp_native(),        &calc_sqrt_native(),
        &calc_root_native(),  &calc_sin_native(),        &calc_cos_native(),        &calc_tan_native(),
        &calc_asin_native(),  &calc_acos_native(),       &calc_atan_native(),       &calc_atan2_native(),
        &calc_sinh_native(),  &calc_cosh_native(),       &calc_tanh_native(),       &calc_asinh_native(),
        &calc_acosh_native(), &calc_atanh_native(),      &calc_log_native(),        &calc_ln_native(),
        &calc_erf_native(),   &calc_fact_native(),       &calc_perm_native(),       &calc_binom_native(),
        &calc_gcd_native(),   &calc_lcm_native(),        &calc_floor_native(),      &calc_ceil_native(),
        &calc_trunc_native(), &calc_fract_native(),      &calc_round_native(),      &calc_clamp_native(),
        &calc_min_native(),   &calc_max_native(),        &calc_even_native(),       &calc_odd_native(),
        &calc_rem_native(),   &calc_div_euclid_native(), &calc_rem_euclid_native(), &calc_quo_native(),
        &calc_norm_native(),
    };
    // The names are the descriptors' own, so the list cannot drift from them.
    for (const NativeFunc* f : funcs) define(scope, f->name, *f);
    scope_define(scope, "inf", Value::float64(std::numeric_limits<double>::infinity()));
    // These decimals read back as the doubles nearest to the mathematical constants, and the
    // double for tau is exactly twice the one for pi. Cutting digits would change the values that
    // scripts compute with.
    scope_define(scope, "pi", Value::float64(3.141592653589793));
    scope_define(scope, "tau", Value::float64(6.283185307179586));
    scope_define(scope, "e", Value::float64(2.718281828459045));
    return module_new("calc", std::move(scope));
}

// Builds the sys module. The inputs dictionary is taken by value and moved into its binding, so
// the module keeps its own and the caller hands over whatever scripts are to read from it.
Module sys_module(Dict inputs) {
    Scope scope;
    const CompilerVersion& v = compiler_version();
    scope_define(scope, "version", Value(Version{v.major, v.minor, v.patch}));
    scope_define(scope, "inputs", Value(std::move(inputs)));
    return module_new("sys", std::move(scope));
}

// Builds the pdf module under its own category, which is set on this inner scope before the first
// definition. The global scope's category is a separate field and is not touched.
Module pdf_module(Features features) {
    Scope scope;
    scope.category = Category::Pdf;
    define(scope, "attach", PdfAttachElem::kElement);
    define(scope, "artifact", ArtifactElem::kElement);
    // Without this feature the three names are left out of the scope altogether, instead of being
    // bound to functions that refuse to run. The two elements above are there either way.
    if (features.has(2)) {
        define(scope, "table-summary", pdf_table_summary_native());
        define(scope, "header-cell", pdf_header_cell_native());
        define(scope, "data-cell", pdf_data_cell_native());
    }
    return module_new("pdf", std::move(scope));
}

} // namespace

// Binds each entry of a symbol table in the given scope, calling itself for entries that are
// modules. A module entry m whose nested table holds a single symbol s yields a module value m
// with s inside it; s is not bound in the outer scope.
void symbol_table_define(Scope& scope, std::span<const SymbolTableEntry> table) {
    for (const SymbolTableEntry& entry : table) {
        // Starts as a default value that each case replaces. A new entry kind needs its own case,
        // or its name would be bound to that default.
        Value value;
        switch (entry.kind) {
        case SymbolEntryKind::Single: value = Value(Symbol::single(entry.text)); break;
        case SymbolEntryKind::Variants: value = Value(Symbol::complex(entry.variants)); break;
        case SymbolEntryKind::Module: {
            // A fresh scope for each module entry keeps its names apart from the outer ones. The
            // outer scope's category is not copied into it.
            Scope nested;
            symbol_table_define(nested, entry.nested_table());
            value = Value(module_new(entry.name, std::move(nested)));
            break;
        }
        }
        // The deprecation is attached to the stored binding, not to the value, so the reference is
        // used right here, before the next turn of the loop defines another name in the same
        // scope.
        Binding& binding = scope_define(scope, entry.name, std::move(value));
        // A null deprecation text means the symbol is current, and its binding keeps no
        // deprecation record.
        if (entry.deprecation) {
            binding.deprecation = std::make_unique<Deprecation>(Deprecation{Str(entry.deprecation), std::nullopt});
        }
    }
}

// Fills one scope group by group and wraps it as the global module. The math module, the inputs
// and the features come from the caller, while calc, sys and pdf are built along the way. The HTML
// routine may be null, in which case no html name is defined.
Module global_module_build(HtmlModuleScopeRoutine html_module, Module math, Dict inputs, Features features) {
    Scope scope;
    // The category is a field of the scope that is reassigned before each group, so the position
    // of a definition matters: a new name belongs below the assignment of its own category and
    // above the next one.
    scope.category = Category::Foundations;
    define_kind(scope, "bool", ValueKind::Bool);
    define_kind(scope, "int", ValueKind::Int);
    define_kind(scope, "float", ValueKind::Float);
    define_kind(scope, "str", ValueKind::Str);
    define_kind(scope, "label", ValueKind::Label);
    define_kind(scope, "bytes", ValueKind::Bytes);
    define_kind(scope, "content", ValueKind::Content);
    define_kind(scope, "array", ValueKind::Array);
    define_kind(scope, "dictionary", ValueKind::Dict);
    define_kind(scope, "function", ValueKind::Func);
    define_kind(scope, "arguments", ValueKind::Args);
    define_kind(scope, "type", ValueKind::Type);
    define_kind(scope, "module", ValueKind::Module);
    define(scope, "regex", kRegexType);
    define(scope, "selector", kSelectorType);
    define_kind(scope, "datetime", ValueKind::Datetime);
    define_kind(scope, "decimal", ValueKind::Decimal);
    define_kind(scope, "symbol", ValueKind::Symbol);
    define_kind(scope, "duration", ValueKind::Duration);
    define_kind(scope, "version", ValueKind::Version);
    define(scope, "path", kPathType);
    define(scope, "repr", repr_native());
    define(scope, "panic", panic_native());
    define(scope, "assert", assert_native());
    define(scope, "eval", eval_native());
    define(scope, "plugin", plugin_native());
    define(scope, "target", target_native());
    // The calc and sys modules are defined while the category is still Foundations; math, pdf and
    // html come after it has been cleared.
    scope_define(scope, "calc", Value(calc_module()));
    // This is the one use of the inputs, so they are moved; the parameter must not be read below
    // this line.
    scope_define(scope, "sys", Value(sys_module(std::move(inputs))));

    scope.category = Category::Model;
    define(scope, "document", DocumentElem::kElement);
    // Bound when the feature is on; otherwise the name does not exist in the global scope.
    if (features.has(1)) define(scope, "asset", AssetElem::kElement);
    define(scope, "par", ParElem::kElement);
    define(scope, "parbreak", ParbreakElem::kElement);
    define(scope, "strong", StrongElem::kElement);
    define(scope, "emph", EmphElem::kElement);
    define(scope, "list", ListElem::kElement);
    define(scope, "enum", EnumElem::kElement);
    define(scope, "terms", TermsElem::kElement);
    define(scope, "link", LinkElem::kElement);
    define(scope, "title", TitleElem::kElement);
    define(scope, "heading", HeadingElem::kElement);
    define(scope, "divider", DividerElem::kElement);
    define(scope, "figure", FigureElem::kElement);
    define(scope, "quote", QuoteElem::kElement);
    define(scope, "footnote", FootnoteElem::kElement);
    define(scope, "outline", OutlineElem::kElement);
    define(scope, "ref", RefElem::kElement);
    define(scope, "cite", CiteElem::kElement);
    define(scope, "bibliography", BibliographyElem::kElement);
    define(scope, "table", TableElem::kElement);
    define(scope, "numbering", numbering_native());

    scope.category = Category::Text;
    define(scope, "text", TextElem::kElement);
    define(scope, "linebreak", LinebreakElem::kElement);
    define(scope, "smartquote", SmartQuoteElem::kElement);
    define(scope, "sub", SubElem::kElement);
    define(scope, "super", SuperElem::kElement);
    define(scope, "underline", UnderlineElem::kElement);
    define(scope, "overline", OverlineElem::kElement);
    define(scope, "strike", StrikeElem::kElement);
    define(scope, "highlight", HighlightElem::kElement);
    define(scope, "smallcaps", SmallcapsElem::kElement);
    // Called before the raw element becomes reachable by name. It runs on each build of a global
    // module, with no once-guard here, so it has to bear being repeated.
    raw_install();
    define(scope, "raw", RawElem::kElement);
    define(scope, "lower", lower_native());
    define(scope, "upper", upper_native());
    define(scope, "lorem", lorem_native());

    scope.category = Category::Layout;
    define_kind(scope, "length", ValueKind::Length);
    define_kind(scope, "angle", ValueKind::Angle);
    define_kind(scope, "ratio", ValueKind::Ratio);
    define_kind(scope, "relative", ValueKind::Relative);
    define_kind(scope, "fraction", ValueKind::Fraction);
    define(scope, "direction", kDirectionType);
    define(scope, "alignment", kAlignmentType);
    define(scope, "page", PageElem::kElement);
    define(scope, "pagebreak", PagebreakElem::kElement);
    define(scope, "v", VElem::kElement);
    define(scope, "h", HElem::kElement);
    define(scope, "box", BoxElem::kElement);
    define(scope, "block", BlockElem::kElement);
    define(scope, "stack", StackElem::kElement);
    define(scope, "grid", GridElem::kElement);
    define(scope, "columns", ColumnsElem::kElement);
    define(scope, "colbreak", ColbreakElem::kElement);
    define(scope, "place", PlaceElem::kElement);
    define(scope, "align", AlignElem::kElement);
    define(scope, "pad", PadElem::kElement);
    define(scope, "repeat", RepeatElem::kElement);
    define(scope, "move", MoveElem::kElement);
    define(scope, "scale", ScaleElem::kElement);
    define(scope, "rotate", RotateElem::kElement);
    define(scope, "skew", SkewElem::kElement);
    define(scope, "hide", HideElem::kElement);
    define(scope, "measure", measure_native());
    define(scope, "layout", layout_native());

    scope.category = Category::Visualize;
    define_kind(scope, "color", ValueKind::Color);
    define_kind(scope, "gradient", ValueKind::Gradient);
    define_kind(scope, "tiling", ValueKind::Tiling);
    define(scope, "stroke", kStrokeType);
    define(scope, "image", ImageElem::kElement);
    define(scope, "line", LineElem::kElement);
    define(scope, "rect", RectElem::kElement);
    define(scope, "square", SquareElem::kElement);
    define(scope, "ellipse", EllipseElem::kElement);
    define(scope, "circle", CircleElem::kElement);
    define(scope, "polygon", PolygonElem::kElement);
    define(scope, "curve", CurveElem::kElement);

    scope.category = Category::Introspection;
    define(scope, "location", kLocationType);
    // Hands the counter type its constructor and the builder of its scope as function pointers,
    // ahead of binding the type under its name. Like raw_install, it runs again whenever another
    // global module is built.
    counter_type_install(&counter_constructor, &counter_type_scope);
    define(scope, "counter", kCounterType);
    define(scope, "state", kStateType);
    define(scope, "metadata", MetadataElem::kElement);
    define(scope, "here", here_native());
    define(scope, "query", query_native());
    define(scope, "locate", locate_native());

    scope.category = Category::DataLoading;
    define(scope, "read", read_native());
    define(scope, "csv", csv_native());
    define(scope, "json", json_native());
    define(scope, "toml", toml_native());
    define(scope, "yaml", yaml_native());
    define(scope, "cbor", cbor_native());
    define(scope, "xml", xml_native());

    scope.category = Category::Symbols;
    // The top-level entries of this table land directly in the global scope under the Symbols
    // category; those that are modules bring their nested names along inside them.
    symbol_table_define(scope, symbol_modules_table());

    // Names defined from here on carry no category of the global scope. The pdf module still has
    // the one that pdf_module set on its own scope.
    scope.category = std::nullopt;
    scope_define(scope, "math", Value(std::move(math)));
    scope_define(scope, "pdf", Value(pdf_module(features)));
    // Both conditions are needed: the feature asks for the module and the routine supplies it.
    // With a null routine the feature alone defines nothing, and the short-circuit keeps the null
    // pointer from being called.
    if (features.has(0) && html_module) scope_define(scope, "html", Value(html_module()));

    // Each string serves twice, as the key for predefined_color and as the name scripts use, so
    // its spelling has to match the colour table. The entry teal, for example, binds teal to the
    // colour found under that name.
    for (std::string_view name : {"black", "gray", "silver", "white", "navy", "blue", "aqua", "teal", "eastern", "purple",
                                  "fuchsia", "maroon", "red", "orange", "yellow", "olive", "green", "lime"}) {
        scope_define(scope, name, Value(Color(predefined_color(name))));
    }

    // Here too the binding name is the lookup key. A spelling that the colour functions do not
    // know ends in the fault of color_native while the library is being built, not later in a
    // script.
    for (std::string_view name : {"luma", "oklab", "oklch", "rgb", "cmyk"}) define(scope, name, color_native(name));
    define(scope, "range", array_range_native());

    // Directions and alignments are bound as ready values, not functions, so a script writes the
    // bare name.
    scope_define(scope, "ltr", dir_value(Dir::Ltr));
    scope_define(scope, "rtl", dir_value(Dir::Rtl));
    scope_define(scope, "ttb", dir_value(Dir::Ttb));
    scope_define(scope, "btt", dir_value(Dir::Btt));

    // The first five names build horizontal alignments and the last three vertical ones. That is
    // why the two middles have different names: center lies on the horizontal axis and horizon on
    // the vertical one.
    scope_define(scope, "start", alignment_into_value(Alignment::h(HAlignment::Start)));
    scope_define(scope, "left", alignment_into_value(Alignment::h(HAlignment::Left)));
    scope_define(scope, "center", alignment_into_value(Alignment::h(HAlignment::Center)));
    scope_define(scope, "right", alignment_into_value(Alignment::h(HAlignment::Right)));
    scope_define(scope, "end", alignment_into_value(Alignment::h(HAlignment::End)));
    scope_define(scope, "top", alignment_into_value(Alignment::v(VAlignment::Top)));
    scope_define(scope, "horizon", alignment_into_value(Alignment::v(VAlignment::Horizon)));
    scope_define(scope, "bottom", alignment_into_value(Alignment::v(VAlignment::Bottom)));

    return module_new("global", std::move(scope));
}

// Puts a finished library together from its two modules, which it takes by value and moves into
// the result. Callers that still need a module must pass a copy.
Library library_assemble(Module global, Module math) {
    // The equation's descriptor lives below the layers its show-set, counting
    // and reference capabilities need; every library gives it them first.
    static std::once_flag equation_capabilities_once;
    // Several threads may assemble libraries at once. The flag lets one of them install the
    // capabilities while the others wait until it is done; if the installation throws, the flag
    // stays unset and the next caller tries again.
    std::call_once(equation_capabilities_once, [] { equation_capabilities_install(equation_capabilities()); });
    const Routines& routines = engine_routines();
    // Must stay ahead of the return statement: this copies the global module for the std binding,
    // while the return moves it away. In the other order std would be made from a moved-from
    // module. The span is detached because no source text defines this name.
    Binding std_binding(Value(global), Span::detached());
    // The rule map is built once for each library and stored in it, whereas the routines are kept
    // as a pointer to the process-wide table that outlives it.
    return Library{std::move(global), std::move(math), std::move(std_binding), routines.native_rule_map_build(),
                   &routines, Styles(), Features{}};
}

// Builds the default library, with a default inputs dictionary and default features. Math comes
// first because the global module binds it by name.
Library library_build() {
    const Routines& routines = engine_routines();
    Module math = math_module_build();
    // Math is passed as a copy, since the next line still needs it as the library's own math
    // module. The HTML routine is handed on unchecked, as global_module_build tests it for null.
    Module global = global_module_build(routines.html_module_scope, math, Dict(), Features{});
    return library_assemble(std::move(global), std::move(math));
}

// Gives a reference to the one shared library, building it on the first call. Nothing that runs
// inside library_build may call this function, because entering the initialisation of a local
// static again from within itself is undefined behaviour.
LibraryRef library() {
    // Keeps the hash slot next to the library it belongs to, so that the references handed out
    // share one slot as well as one library.
    struct Slot {
        Library library;
        HashSlot128 hash;
    };
    // Built by the first caller; the others wait for it. Kept for the run.
    static const Slot* const slot = new Slot{library_build(), {}};
    // The reference is built from the slot's own members and the slot is never deleted, so it
    // stays usable during program exit, even from the destructors of other static objects.
    return LibraryRef(slot->library, slot->hash);
}

} // namespace glyve
