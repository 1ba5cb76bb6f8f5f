/*
 * Checks the standard library from two sides: by reading its scopes in C++ and by evaluating short
 * source texts. The scope tests read the process-wide instance through `global_scope` and
 * `math_scope`. The language tests go through `run`, which evaluates a text in a fresh in-memory
 * world, while `value_of` and `first_error` pick one result out of it. The accessibility tests
 * need names the process-wide instance lacks, so `a11y_eval` repeats that path against a second
 * library, built once with the feature on. Many expectations pin exact counts, positions and
 * messages, so adding, removing or reordering a built-in name means updating numbers here.
 */
#include "glyve/src/library_build.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/introspection/state.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/math/symbol_tables.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/pdf/accessibility.hpp"
#include "glyve-utils/src/version.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// The returned reference outlives the temporary `LibraryRef`, because that only points at the
// process-wide library, which is never freed.
const Scope& global_scope() { return library()->global.body().scope; }
const Scope& math_scope() { return library()->math.body().scope; }

// Keeps the scope's own iteration order, which the order tests compare index by index; sorting
// here would make them meaningless.
std::vector<std::string> names_of(const Scope& scope) {
    std::vector<std::string> out;
    for (const auto& entry : scope) out.push_back(entry.key.to_string());
    return out;
}

// A missing name gives `names.size()`, one past the last valid index, so a caller must bound the
// result before indexing with it.
std::size_t index_of(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

// `module` is set when evaluation succeeded and `errors` is filled when it failed, not both.
// Warnings are collected in either case.
struct Outcome {
    std::optional<Module> module;
    std::vector<std::string> errors;
    std::vector<std::string> warnings; // "message | hint" each
};

// World, sink and route are local to the call, so warnings from one text cannot show up in the
// outcome of another.
Outcome run(std::string_view text) {
    testing::MemoryWorld world(text);
    const Source source = world.source(world.main()).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Outcome out;
    if (result) out.module = result.value();
    else
        for (const SourceDiagnostic& d : result.error()) out.errors.push_back(d.message.to_string());
    // Read from the sink rather than from the result, so warnings raised before a failure are kept
    // too. Hints are appended to their message, so a warning without hints is just the bare
    // message.
    for (const SourceDiagnostic& d : sink.warnings) {
        std::string w = d.message.to_string();
        for (const Hint& h : d.hints) w += " | " + h.text.to_string();
        out.warnings.push_back(w);
    }
    return out;
}

// `#let r = {expr}`: r's value, or the test fails.
Value value_of(std::string_view expr) {
    // The prefix puts the expression in code, not math, so names that only the math scope binds
    // need a `sym.` or `math.` path here.
    const Outcome out = run("#let r = " + std::string(expr));
    // A missing module means `run` took its error branch, which is where the message printed here
    // comes from. The none value returned afterwards lets the calling test go on after the
    // recorded failure.
    if (!out.module) {
        ADD_FAILURE() << expr << ": " << out.errors.front();
        return Value();
    }
    return out.module->body().scope.get("r")->value;
}

// The placeholder makes a text that evaluates unexpectedly show up as a readable mismatch instead
// of a read from an empty list.
std::string first_error(std::string_view text) {
    const Outcome out = run(text);
    return out.errors.empty() ? "<no error>" : out.errors.front();
}

// ------------------------------------------------------------ the global module

TEST(Library, OneInstanceForEveryHost) {
    // Compares addresses, not contents: two equal but separately built libraries would fail here.
    const Library* first = &library().get();
    EXPECT_EQ(&library().get(), first);
    EXPECT_EQ(&testing::MemoryWorld().library().get(), first);
    EXPECT_EQ(library().hash(), library().hash());
    EXPECT_EQ(library()->routines, &library().routines());
    EXPECT_TRUE(library()->styles.empty());
    EXPECT_EQ(library()->features.bits, 0);
}

// Pins the definition order of the global scope by its ends and by a few neighbours, not by the
// whole list.
TEST(Library, GlobalOrder) {
    const std::vector<std::string> names = names_of(global_scope());
    ASSERT_EQ(names.size(), 158u);
    EXPECT_EQ(names.front(), "bool");
    EXPECT_EQ(names.back(), "bottom");
    const std::size_t target = index_of(names, "target");
    // Guards the indexing below. Were `target` missing, `index_of` would give 158, and 160 < 158
    // fails, which ends the test before `names[159]` is read.
    ASSERT_LT(target + 2, names.size());
    EXPECT_EQ(names[target + 1], "calc");
    EXPECT_EQ(names[target + 2], "sys");
    EXPECT_LT(index_of(names, "emoji"), index_of(names, "sym"));
    EXPECT_EQ(index_of(names, "emoji") + 1, index_of(names, "sym"));
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// One name or more for each category checked, then names bound with no category at all. Built-ins
// come from no source text, hence the detached spans.
TEST(Library, Categories) {
    const struct {
        const char* name;
        std::optional<Category> category;
    } rows[] = {
        {"bool", Category::Foundations}, {"calc", Category::Foundations},   {"here", Category::Introspection},
        {"page", Category::Layout},      {"read", Category::DataLoading},   {"strong", Category::Model},
        {"text", Category::Text},        {"rect", Category::Visualize},     {"sym", Category::Symbols},
        {"emoji", Category::Symbols},    {"red", std::nullopt},             {"math", std::nullopt},
        {"pdf", std::nullopt},           {"range", std::nullopt},           {"bottom", std::nullopt},
    };
    for (const auto& row : rows) {
        const Binding* b = global_scope().get(row.name);
        ASSERT_NE(b, nullptr) << row.name;
        EXPECT_EQ(b->category, row.category) << row.name;
        EXPECT_TRUE(b->span.is_detached()) << row.name;
        EXPECT_EQ(b->kind, BindingKind::Normal) << row.name;
    }
    EXPECT_EQ(math_scope().get("text")->category, Category::Math);
    // The same function is bound in both scopes, yet under Text in one and Math in the other: the
    // category belongs to the binding, not to the function.
    EXPECT_EQ(math_scope().get("text")->value.func().identity(), global_scope().get("text")->value.func().identity());
    // `std` holds the global module again, so its scope has the same 158 names that `GlobalOrder`
    // counts.
    EXPECT_EQ(library()->std.value.module().body().scope.size(), 158u);
    EXPECT_FALSE(library()->std.category.has_value());
}

// With no feature bits set, the names that depend on a feature must be absent, not merely
// unusable, so looking them up fails like any unknown variable.
TEST(Library, NoFeatures) {
    EXPECT_EQ(first_error("#html"), "unknown variable: html");
    EXPECT_EQ(first_error("#asset"), "unknown variable: asset");
    const Scope& pdf = global_scope().get("pdf")->value.module().body().scope;
    EXPECT_EQ(names_of(pdf), (std::vector<std::string>{"attach", "artifact"}));
    EXPECT_EQ(pdf.get("attach")->category, Category::Pdf);
    // The pdf and math functions share the name `attach` but are two different functions, so one
    // must not be bound in place of the other.
    EXPECT_NE(pdf.get("attach")->value.func().identity(), math_scope().get("attach")->value.func().identity());
}

// Scope order is pinned here as well: the four constants take indices 41 to 44, the end of the 45
// names.
TEST(Library, CalcAndSys) {
    const Scope& calc = global_scope().get("calc")->value.module().body().scope;
    const std::vector<std::string> names = names_of(calc);
    ASSERT_EQ(names.size(), 45u);
    EXPECT_EQ(names[0], "abs");
    EXPECT_EQ(names[37], "div-euclid");
    EXPECT_EQ(names[40], "norm");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 41, names.end()),
              (std::vector<std::string>{"inf", "pi", "tau", "e"}));
    EXPECT_FALSE(calc.get("abs")->category.has_value());
    // Exact comparison is intended: the literals have enough digits to denote one particular
    // double, so no tolerance is needed.
    EXPECT_EQ(calc.get("pi")->value.as_float(), 3.141592653589793);
    EXPECT_EQ(calc.get("tau")->value.as_float(), 6.283185307179586);
    EXPECT_EQ(calc.get("e")->value.as_float(), 2.718281828459045);
    const double inf = calc.get("inf")->value.as_float();
    EXPECT_TRUE(std::isinf(inf) && inf > 0);

    EXPECT_EQ(repr_value(value_of("calc.abs(-3)")).to_string(), "3");
    EXPECT_EQ(repr_value(value_of("calc.pow(2, 3)")).to_string(), "8");
    EXPECT_EQ(repr_value(value_of("calc.fact(3)")).to_string(), "6");

    // Checked twice: by component against `compiler_version()`, and as a literal repr. A version
    // change therefore needs the literal edited, even though the component checks follow by
    // themselves.
    const Value version = value_of("sys.version");
    ASSERT_EQ(version.version().size(), 3u);
    EXPECT_EQ(version.version().major(), compiler_version().major);
    EXPECT_EQ(version.version().minor(), compiler_version().minor);
    EXPECT_EQ(version.version().patch(), compiler_version().patch);
    EXPECT_EQ(repr_value(version).to_string(), "version(0, 15, 1)");
    EXPECT_TRUE(value_of("sys.inputs").dict().empty());
}

// A bare name and its path through `std` must reach the very same element, which comparing
// identities shows and comparing reprs would not.
TEST(Library, NamesResolveInCodeAndThroughStd) {
    EXPECT_EQ(value_of("std.text").func().identity(), &TextElem::kElement);
    EXPECT_EQ(value_of("text").func().identity(), &TextElem::kElement);
    EXPECT_EQ(repr_value(value_of("red")).to_string(), "rgb(\"#ff4136\")");
    EXPECT_EQ(repr_value(value_of("gray")).to_string(), "luma(66.67%)");
    EXPECT_TRUE(run("$std$").module.has_value());
}

// The predefined colours are bound twice, globally and in the colour type's
// scope: the two must be the same colours, equal and hashing alike.
TEST(Library, PredefinedColoursMatchTheColourScope) {
    // Walks the colour table itself, so a colour added there is covered without a change here. The
    // global side is evaluated as source and thus tests name lookup as well.
    const Scope& colors = type_scope(value_kind_type(ValueKind::Color));
    for (const PredefinedColor& c : predefined_colors()) {
        const Value global = value_of(c.name);
        const Value scoped = colors.get(c.name)->value;
        EXPECT_TRUE(value_eq(global, scoped)) << c.name;
        EXPECT_EQ(hash_value128(global), hash_value128(scoped)) << c.name;
    }
}

// Only built-in rules make these; calling one fails at the call, whatever
// its arguments.
TEST(Library, InternalElementsRefuseConstruction) {
    const Element* const internal[] = {&InlineElem::kElement,         &StateUpdateElem::kElement,
                                       &CounterUpdateElem::kElement,   &CounterDisplayElem::kElement,
                                       &DirectLinkElem::kElement,      &TagElem::kElement,
                                       &ContextElem::kElement};
    // Any span that is not detached will do; it lets the check below tell an error placed at the
    // call from one that carries no position.
    const Span call = span_from_number(*FileId::from_raw(3), 7);
    for (const Element* elem : internal) {
        glyve::testing::TestEngine t;
        Args args;
        args.span = call;
        // An argument that nothing should consume. It must still be in `args` after the refusals,
        // which the size check at the end of the loop confirms.
        args.items.push_back(arg_positional(Value::integer(1)));
        const SourceResult<Value> out = func_call(Func::element(*elem), t.engine, t.context(), args);
        ASSERT_FALSE(out) << elem->name;
        EXPECT_EQ(out.error().front().message.view(), "cannot be constructed manually") << elem->name;
        EXPECT_EQ(out.error().front().span, call) << elem->name;
        EXPECT_TRUE(out.error().front().hints.empty());
        // The second route to the same refusal: the element's constructor is called directly,
        // without the function call around it.
        const SourceResult<Content> direct = elem->construct(t.engine, args);
        EXPECT_FALSE(direct);
        EXPECT_EQ(args.items.size(), 1u) << elem->name;
    }
}

// ------------------------------------------------------------ the pdf accessibility functions

// The standard library with the a11y-extras feature: its pdf module binds
// the three functions.
const testing::OwnedLibrary& a11y_library() {
    // Built on first use, exactly once even with several threads, as a function-local static. The
    // object is left on the heap on purpose of lifetime: references into it stay valid until the
    // process ends.
    static const testing::OwnedLibrary* const owned = [] {
        Module math = math_module_build();
        // `math` is passed by value, so the global module gets its own handle. This has to come
        // before the next line, which moves `math` away. `Features{4}` is binary 100: bit 2 alone,
        // a11y-extras.
        Module global = global_module_build(engine_routines().html_module_scope, math, Dict(), Features{4});
        auto* out = new testing::OwnedLibrary{library_assemble(std::move(global), std::move(math)), {}};
        // `library_assemble` leaves the features empty, so they are set afterwards. It must happen
        // before the library is handed out, because the feature bits go into the library hash,
        // which is computed once and then kept.
        out->library.features = Features{4};
        return out;
    }();
    return *owned;
}

// `#let r = {expr}` in the a11y library: r's value, or "error: " and the
// first error with the text its span covers.
struct A11yOutcome {
    // Default-constructed when `error` is not empty, so check `error` before using it.
    Value value;
    // Empty on success. Otherwise the message, a space, `@` and the covered source text, or
    // `<detached>` when the span maps to no range.
    std::string error;
};
// The same steps as `run`, but with the a11y library and only the first error, to which it adds
// the place the error points at.
A11yOutcome a11y_eval(std::string_view expr) {
    testing::MemoryWorld world("#let r = " + std::string(expr));
    // Has to precede the evaluation, which takes its library from the world.
    world.set_library(a11y_library());
    const Source source = world.source(world.main()).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    if (!result) {
        const SourceDiagnostic& d = result.error().front();
        std::string at = "<detached>";
        // The range is half-open in bytes of the whole text, prefix included. For
        // `pdf.header-cell(level: 0)[x]` the prefix takes 9 bytes and the zero sits 23 bytes into
        // the expression, so the range is 32 to 33 and the text after `@` is `0`.
        if (const std::optional<ByteRange> r = source_span_range(source, d.span, std::nullopt)) {
            at = std::string(source.text().substr(r->start, r->end - r->start));
        }
        return {Value(), d.message.to_string() + " @" + at};
    }
    return {result.value().body().scope.get("r")->value, ""};
}

// The result refers into the content that `out` holds, so the outcome must outlive it; callers
// that keep the reference keep the outcome in a local. The checks use `EXPECT` because
// googletest's `ASSERT` macros work only in functions returning void.
const TableCell::Fields& cell_of(const A11yOutcome& out) {
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.value.is(ValueKind::Content) && content_is<TableCell>(out.value.content()));
    return content_fields<TableCell>(out.value.content());
}

// Covers the defaults, wrapping an existing cell, switching a cell's kind, conversion of a string,
// and the errors with the place each one points at.
TEST(PdfAccessibility, HeaderAndDataCells) {
    const A11yOutcome plain = a11y_eval("pdf.header-cell[x]");
    const TableCell::Fields& cell = cell_of(plain);
    EXPECT_EQ(repr_value(Value(cell.body)).to_string(), "[x]");
    ASSERT_TRUE(cell.kind.has_value());
    // With neither argument given, a header cell is level 1 with column scope.
    EXPECT_EQ(*cell.kind, Smart<CellKind>::custom(CellKind::header(1, HeaderScope::Column)));
    // The new cell carries the detached span (the evaluator then gives
    // the call's to what a call returns).
    {
        glyve::testing::TestEngine t;
        Args args;
        // The argument gets a real span, so the detached span of the result shows that the cell
        // does not inherit it from its body.
        args.items.push_back(arg_positional(Value(text_content_new(Str("x"))), span_from_number(*FileId::from_raw(3), 7)));
        const SourceResult<Value> direct = pdf_header_cell_native().wrapper(t.engine, t.context(), args);
        ASSERT_TRUE(direct);
        EXPECT_TRUE(direct.value().content().span().is_detached());
    }

    // A given `table.cell` is not nested inside a new cell: its body and its colspan of 2 carry
    // over, and only the kind is set.
    const A11yOutcome row = a11y_eval("pdf.header-cell(scope: \"row\", level: 2, table.cell(colspan: 2)[x])");
    const TableCell::Fields& spanned = cell_of(row);
    EXPECT_EQ(repr_value(Value(spanned.body)).to_string(), "[x]");
    EXPECT_EQ(*spanned.kind, Smart<CellKind>::custom(CellKind::header(2, HeaderScope::Row)));
    const A11yOutcome colspan =
        a11y_eval("pdf.header-cell(scope: \"row\", level: 2, table.cell(colspan: 2)[x]).colspan");
    EXPECT_EQ(repr_value(colspan.value).to_string(), "2");

    // The kind of the inner header cell is replaced, not kept, so the outermost call decides.
    const A11yOutcome data = a11y_eval("pdf.data-cell(pdf.header-cell[x])");
    EXPECT_EQ(*cell_of(data).kind, Smart<CellKind>::custom(CellKind::data()));
    const A11yOutcome text = a11y_eval("pdf.header-cell(\"s\")");
    EXPECT_EQ(repr_value(Value(cell_of(text).body)).to_string(), "[s]");
    // A label of the given cell does not carry over to the new one.
    const A11yOutcome labelled = a11y_eval("pdf.data-cell([#table.cell[x] <l>].children.first())");
    // Called only for its checks, that evaluation succeeded and gave a table cell; the fields are
    // not needed.
    cell_of(labelled);
    EXPECT_FALSE(labelled.value.content().header().label_opt().has_value());

    // The text after `@` pins the blamed span. A bad value is reported at that value, a missing
    // argument at the entire call and a surplus one at the extra argument. 4294967296 is 2^32, one
    // more than an unsigned 32-bit integer can hold, while 0 fails at the lower end.
    const struct {
        const char* expr;
        const char* error;
    } errors[] = {
        {"pdf.header-cell(level: 0)[x]", "number must be positive @0"},
        {"pdf.header-cell(level: 4294967296)[x]", "number too large @4294967296"},
        {"pdf.header-cell(level: 1.0)[x]", "expected integer, found float @1.0"},
        {"pdf.header-cell(scope: \"diagonal\")[x]",
         "expected \"both\", \"column\", or \"row\" @\"diagonal\""},
        {"pdf.header-cell(5)", "expected content, found integer @5"},
        {"pdf.data-cell()", "missing argument: cell @pdf.data-cell()"},
        {"pdf.data-cell([a], [b])", "unexpected argument @[b]"},
    };
    for (const auto& row : errors) EXPECT_EQ(a11y_eval(row.expr).error, row.error) << row.expr;
}

TEST(PdfAccessibility, TableSummary) {
    const A11yOutcome given = a11y_eval("pdf.table-summary(summary: \"s\", table[a])");
    ASSERT_EQ(given.error, "");
    ASSERT_TRUE(content_is<TableElem>(given.value.content()));
    const TableElem::Fields& table = content_fields<TableElem>(given.value.content());
    // Two layers of optional: the outer one says whether the field was set at all, the inner one
    // whether it was set to a string or to none.
    EXPECT_EQ(table.summary, std::optional<std::optional<Str>>(std::optional<Str>(Str("s"))));
    EXPECT_EQ(table.children.size(), 1u);

    // Without a summary the earlier one is dropped: none is set.
    const A11yOutcome none = a11y_eval("pdf.table-summary(pdf.table-summary(summary: \"s\", table[a]))");
    ASSERT_EQ(none.error, "");
    // The outer optional is engaged and the inner one empty: the field is explicitly none, which
    // differs from a table whose summary was never set.
    EXPECT_EQ(content_fields<TableElem>(none.value.content()).summary,
              std::optional<std::optional<Str>>(std::optional<Str>()));

    // A paragraph is content, but not a table, so it is the element type that is refused here, and
    // the error points at the argument.
    EXPECT_EQ(a11y_eval("pdf.table-summary(par[x])").error, "expected table @par[x]");
    EXPECT_EQ(a11y_eval("pdf.table-summary(summary: 1, table[a])").error, "expected string, found integer @1");
    EXPECT_EQ(a11y_eval("pdf.table-summary(summary: \"s\")").error,
              "missing argument: table @pdf.table-summary(summary: \"s\")");

    const Scope& pdf = a11y_library().library.global.body().scope.get("pdf")->value.module().body().scope;
    // The feature's three functions follow the two that are there without it, so the existing
    // order does not change.
    EXPECT_EQ(names_of(pdf), (std::vector<std::string>{"attach", "artifact", "table-summary", "header-cell",
                                                       "data-cell"}));
    // The scope binds the name with a hyphen, while the native function's own name has an
    // underscore.
    EXPECT_EQ(func_from_value(pdf.get("header-cell")->value)->as_native().qualified_name, "header_cell");
    // `first_error` uses the default library, so this also shows that building the a11y library
    // left the process-wide one unchanged.
    EXPECT_EQ(first_error("#pdf.header-cell[x]"), "module `pdf` does not contain `header-cell`");
}

// ------------------------------------------------------------ the math module

TEST(MathScope, NamesOrderAndCategory) {
    // The scope is laid out in runs: indices 0 to 46 up to `sscript`, 47 to 88 from `arccos` to
    // `tr`, 89 and 90 the differentials, 91 to 95 the spacings, and the symbol rows from 96. With
    // 299 rows in the `sym` table that makes 96 + 299 = 395. A name added to an early run shifts
    // every later index.
    const std::vector<std::string> names = names_of(math_scope());
    ASSERT_EQ(names.size(), 395u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 395u);
    EXPECT_EQ(names[0], "equation");
    EXPECT_EQ(names[28], "primes");
    EXPECT_EQ(names[29], "abs");
    EXPECT_EQ(names[46], "sscript");
    EXPECT_EQ(names[47], "arccos");
    EXPECT_EQ(names[88], "tr");
    EXPECT_EQ(names[89], "dif");
    EXPECT_EQ(names[90], "Dif");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 91, names.begin() + 96),
              (std::vector<std::string>{"thin", "med", "thick", "quad", "wide"}));
    EXPECT_EQ(names[96], sym_table().front().name);
    for (const auto& entry : math_scope()) {
        EXPECT_EQ(entry.value.category, Category::Math) << entry.key.view();
        // Holds in both directions: `join` must carry a deprecation and no other name may.
        EXPECT_EQ(entry.value.deprecation != nullptr, entry.key.view() == "join") << entry.key.view();
    }
    EXPECT_EQ(repr_value(Value(library()->math)).to_string(), "<module math>");
    // Unlike `text`, which both scopes share, `underline` in math is an element of its own,
    // different from the global one of the same name.
    EXPECT_EQ(math_scope().get("underline")->value.func().as_element().type_name, "UnderlineElem");
    EXPECT_NE(math_scope().get("underline")->value.func().identity(),
              global_scope().get("underline")->value.func().identity());
}

TEST(MathScope, Operators) {
    // The operator's name and its displayed text can differ: `limsup` and `liminf` are shown with
    // a thin space, U+2009, between their two parts.
    const struct {
        const char* name;
        const char* text;
        bool limits;
    } rows[] = {
        {"lim", "lim", true},   {"limsup", "lim\u2009sup", true}, {"liminf", "lim\u2009inf", true},
        {"sin", "sin", false},  {"log", "log", false},            {"inf", "inf", true},
        {"Pr", "Pr", true},     {"mod", "mod", false},            {"det", "det", true},
    };
    for (const auto& row : rows) {
        const Value& v = math_scope().get(row.name)->value;
        ASSERT_TRUE(content_is<OpElem>(v.content())) << row.name;
        const OpElem::Fields& op = content_fields<OpElem>(v.content());
        // The field is set explicitly even where it is false; an unset optional would not compare
        // equal to `false` here.
        EXPECT_EQ(op.limits, std::optional<bool>(row.limits)) << row.name;
        ASSERT_TRUE(content_is<TextElem>(op.text)) << row.name;
        EXPECT_EQ(content_fields<TextElem>(op.text).text.view(), row.text) << row.name;
        EXPECT_TRUE(v.content().span().is_detached());
    }
    // `inf` is the operator in math and the float in `calc`.
    const Outcome out = run("$inf$");
    ASSERT_TRUE(out.module);
    EXPECT_EQ(value_of("calc.inf").kind(), ValueKind::Float);
}

TEST(MathScope, SpacingAndDifferentials) {
    const struct {
        const char* name;
        double em;
    } rows[] = {{"thin", 1.0 / 6.0}, {"med", 2.0 / 9.0}, {"thick", 5.0 / 18.0}, {"quad", 1.0}, {"wide", 2.0}};
    // The em values are compared exactly, so the builder has to arrive at the same doubles as
    // these divisions; a rounded decimal such as 0.167 would fail.
    for (const auto& row : rows) {
        const Content& c = math_scope().get(row.name)->value.content();
        ASSERT_TRUE(content_is<HElem>(c)) << row.name;
        const HElem::Fields& h = content_fields<HElem>(c);
        EXPECT_EQ(h.amount.rel.abs.em.get(), row.em) << row.name;
        // The amount must be in em alone, with no absolute or relative part, so that it scales
        // with the font size.
        EXPECT_TRUE(h.amount.kind == Spacing::Kind::Rel && h.amount.rel.abs.abs.is_zero() && h.amount.rel.rel.is_zero()) << row.name;
        // These spacings leave `weak` unset, whereas the thin space inside `dif` and `Dif` below
        // sets it to true.
        EXPECT_FALSE(h.weak.has_value()) << row.name;
    }
    // Takes the differentials apart from the outside in: a class element of class unary, around a
    // sequence of a weak 1/6 em space and a styled letter. Each `ASSERT` on an element type must
    // come before the field access that depends on it.
    for (const auto& [name, letter] : {std::pair{"dif", "d"}, std::pair{"Dif", "D"}}) {
        const Content& c = math_scope().get(name)->value.content();
        ASSERT_TRUE(content_is<ClassElem>(c)) << name;
        EXPECT_EQ(content_fields<ClassElem>(c).class_, MathClass::Unary);
        // Pins the number behind the enumerator, so reordering the enum is noticed even though the
        // comparison by name would still pass.
        EXPECT_EQ(static_cast<int>(MathClass::Unary), 12);
        const Content& body = content_fields<ClassElem>(c).body;
        ASSERT_TRUE(content_is<SequenceElem>(body));
        const ContentList& parts = content_fields<SequenceElem>(body).children;
        ASSERT_EQ(parts.size(), 2u);
        ASSERT_TRUE(content_is<HElem>(parts[0]));
        EXPECT_EQ(content_fields<HElem>(parts[0]).amount.rel.abs.em.get(), 0.16666666666666666);
        EXPECT_EQ(content_fields<HElem>(parts[0]).weak, std::optional<bool>(true));
        ASSERT_TRUE(content_is<StyledElem>(parts[1]));
        const StyledElem::Fields& styled = content_fields<StyledElem>(parts[1]);
        ASSERT_TRUE(content_is<SymbolElem>(styled.child));
        EXPECT_EQ(content_fields<SymbolElem>(styled.child).text.view(), letter);
        ASSERT_EQ(styled.styles.size(), 1u);
        // The letter carries exactly one style, a property identified by its element and field
        // number. The stored type is checked before the value is read, since `get_if` gives null
        // for any other type.
        const Property& p = styled.styles[0].style.property();
        EXPECT_EQ(p.element, &EquationElem::kElement);
        EXPECT_EQ(p.field_id, 10);
        ASSERT_NE(p.value.get_if<Smart<bool>>(), nullptr);
        EXPECT_EQ(*p.value.get_if<Smart<bool>>(), Smart<bool>::custom(false));
    }
    // The class element reads back its class by name.
    EXPECT_EQ(repr_value(value_of("math.dif.class")).to_string(), "\"unary\"");
}

TEST(MathScope, SymbolsNeedAPrefixInCode) {
    // Each name is tried in three ways: inside `$...$` it resolves through the math scope, bare in
    // code it is unknown, and behind `sym.` it is found again.
    for (const char* name : {"alpha", "arrow", "floor", "ceil"}) {
        const Binding* b = math_scope().get(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->value.kind(), ValueKind::Symbol) << name;
        EXPECT_TRUE(run("$" + std::string(name) + "$").errors.empty()) << name;
        EXPECT_EQ(first_error("#" + std::string(name)), "unknown variable: " + std::string(name));
        EXPECT_EQ(value_of("sym." + std::string(name)).kind(), ValueKind::Symbol) << name;
    }
    // Called, the ceiling and floor symbols are the functions of those names.
    EXPECT_EQ(&func_from_value(math_scope().get("floor")->value)->as_native(), &floor_native());
    EXPECT_EQ(&func_from_value(math_scope().get("ceil")->value)->as_native(), &ceil_native());
}

TEST(MathScope, JoinIsDeprecated) {
    for (const char* text : {"#sym.join", "$join$", "$a join b$"}) {
        const Outcome out = run(text);
        ASSERT_TRUE(out.module) << text;
        // The list is compared as a whole, so each text must warn exactly once, and without a
        // hint, since `run` would have appended one after a bar.
        EXPECT_EQ(out.warnings, std::vector<std::string>{"`join` is deprecated, use `bowtie.big` instead"}) << text;
    }
    EXPECT_TRUE(run("#sym.bowtie.big").warnings.empty());
}

// ------------------------------------------------------------ symbol tables

struct TableCounts {
    // Counts rows by kind. Modules are listed by name with the number of single symbols inside
    // them.
    std::size_t single = 0, variants = 0;
    std::vector<std::pair<std::string, std::size_t>> modules;
};

// Recurses into nested tables, so the check for duplicate names covers each table separately; the
// same name in two different tables is allowed.
TableCounts count(std::span<const SymbolTableEntry> table) {
    TableCounts c;
    std::set<std::string_view> names;
    for (const SymbolTableEntry& e : table) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        switch (e.kind) {
        case SymbolEntryKind::Single: ++c.single; break;
        case SymbolEntryKind::Variants: ++c.variants; break;
        // Only the nested table's single count is kept; rows with variants inside it would not
        // show up in the result.
        case SymbolEntryKind::Module: c.modules.emplace_back(e.name, count(e.nested_table()).single); break;
        }
    }
    return c;
}

// The parts must add up to the table sizes: 169 + 128 + 2 modules = 299 for `sym`, and 588 + 184 =
// 772 for `emoji`. The scopes have the same sizes because each row becomes one binding and no name
// repeats.
TEST(SymbolTables, Counts) {
    ASSERT_EQ(symbol_modules_table().size(), 2u);
    EXPECT_EQ(symbol_modules_table()[0].name, "emoji");
    EXPECT_EQ(symbol_modules_table()[1].name, "sym");
    const TableCounts sym = count(sym_table());
    EXPECT_EQ(sym.single, 169u);
    EXPECT_EQ(sym.variants, 128u);
    EXPECT_EQ(sym.modules, (std::vector<std::pair<std::string, std::size_t>>{{"control", 32}, {"gender", 5}}));
    EXPECT_EQ(sym_table().size(), 299u);
    const TableCounts emoji = count(emoji_table());
    EXPECT_EQ(emoji.single, 588u);
    EXPECT_EQ(emoji.variants, 184u);
    EXPECT_TRUE(emoji.modules.empty());
    std::size_t deprecated = 0;
    // Counts top-level rows only, without entering nested modules. The single one matches the lone
    // deprecated name found in the math scope.
    for (auto table : {sym_table(), emoji_table()})
        for (const SymbolTableEntry& e : table) deprecated += e.deprecation != nullptr;
    EXPECT_EQ(deprecated, 1u);
    EXPECT_EQ(global_scope().get("sym")->value.module().body().scope.size(), 299u);
    EXPECT_EQ(global_scope().get("emoji")->value.module().body().scope.size(), 772u);
}

// The accent table calls marks by these names; each must select its accent.
TEST(SymbolTables, AccentNames) {
    // Paths with and without modifiers are mixed deliberately as cases: bare `arrow` and `harpoon`
    // must select their default variants, and two names may share a mark, as `dot.double` and
    // `diaer` do with 0x308.
    const struct {
        const char* path;
        char32_t combining;
    } rows[] = {
        {"grave", 0x300},       {"acute", 0x301},        {"hat", 0x302},         {"tilde", 0x303},
        {"macron", 0x304},      {"dash", 0x305},         {"breve", 0x306},       {"dot", 0x307},
        {"dot.double", 0x308},  {"diaer", 0x308},        {"dot.triple", 0x20db}, {"dot.quad", 0x20dc},
        {"circle", 0x30a},      {"acute.double", 0x30b}, {"caron", 0x30c},       {"arrow.l", 0x20d6},
        {"arrow", 0x20d7},      {"arrow.l.r", 0x20e1},   {"harpoon.lt", 0x20d0}, {"harpoon", 0x20d1},
    };
    for (const auto& row : rows) {
        // The path is evaluated as code, so each dot is a field access that narrows the variant,
        // the way a document would write it.
        const Value v = value_of("sym." + std::string(row.path));
        ASSERT_EQ(v.kind(), ValueKind::Symbol) << row.path;
        // Two steps are tested together: the symbol yields the text of its selected variant, and
        // that text is then looked up as an accent.
        EXPECT_EQ(accent_combining_char(symbol_select_variant(v.symbol())), std::optional<char32_t>(row.combining))
            << row.path;
    }
    EXPECT_EQ(symbol_select_variant(value_of("sym.arrow.r").symbol()), "→");
    EXPECT_EQ(symbol_select_variant(value_of("sym.bowtie.big").symbol()), "⨝");
    // The deprecated name still selects the same character as its replacement in the line above,
    // so existing documents look unchanged.
    EXPECT_EQ(symbol_select_variant(value_of("sym.join").symbol()), "⨝");
    EXPECT_EQ(repr_value(value_of("sym.gender")).to_string(), "<module gender>");
    EXPECT_EQ(value_of("sym.control.nul").kind(), ValueKind::Symbol);
    EXPECT_EQ(value_of("emoji.face").kind(), ValueKind::Symbol);
}

} // namespace
} // namespace glyve
