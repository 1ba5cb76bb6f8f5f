/*
 * Implements three native functions that annotate tables and table cells by rebuilding them with
 * one internal field replaced. Each wrapper reads its named arguments first, then the positional
 * one, and rejects leftovers before building the result. The two cell functions share `take_cell`
 * and `with_kind` and differ in the kind they set. Parameter descriptions are built by separate
 * functions, which repeat the wrappers' defaults and must be kept equal to them. The descriptors
 * at the end tie wrappers and descriptions together.
 */
#include "glyve-library/src/pdf/accessibility.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/model/table.hpp"

namespace glyve {

namespace {

constexpr std::string_view kAccessibilityPath = "glyve-library/src/pdf/accessibility";

// One row serves both directions: `text` is what a script writes and what the error message lists,
// `scope` is what it converts to.
struct ScopeName {
    std::string_view text;
    std::string_view docs;
    HeaderScope scope;
};

// A new scope needs only a row here, with the array size raised; the description and the
// conversion both walk the table. Row order is the order in which the choices are added to the
// description.
constexpr std::array<ScopeName, 3> kScopeNames = {{
    {"both", "The header cell refers to both the row and the column.", HeaderScope::Both},
    {"column", "The header cell refers to the column.", HeaderScope::Column},
    {"row", "The header cell refers to the row.", HeaderScope::Row},
}};

CastInfo scope_info() {
    // Row 0 seeds the description and the loop adds the rest from index 1, so the table must not
    // be empty.
    CastInfo out = CastInfo::of_value(Value(kScopeNames[0].text), kScopeNames[0].docs);
    for (std::size_t i = 1; i < kScopeNames.size(); ++i) {
        out = cast_info_add(std::move(out), CastInfo::of_value(Value(kScopeNames[i].text), kScopeNames[i].docs));
    }
    return out;
}

HintedResult<HeaderScope> scope_from_value(Value v) {
    if (v.is(ValueKind::Str)) {
        for (const ScopeName& name : kScopeNames) {
            // The match is exact: "row" gives `HeaderScope::Row`, while "Row" falls through to the
            // same error as a value that is no string.
            if (v.str().view() == name.text) return name.scope;
        }
    }
    return err(cast_info_error(scope_info(), v));
}

// A header level: 1 to 2^32 - 1.
HintedResult<uint32_t> level_from_value(Value v) {
    if (!v.is(ValueKind::Int)) return err(cast_info_error(int_info(), v));
    const int64_t n = v.as_int();
    if (n < 1) return err(hinted_from_message("number must be positive"));
    // Both bounds are tested on the 64-bit value, before the narrowing below. Without this one,
    // 4294967296 would wrap to level 0, which the lower bound is there to exclude.
    if (n > int64_t{UINT32_MAX}) return err(hinted_from_message("number too large"));
    return static_cast<uint32_t>(n);
}

// The cell argument: a table cell as it is, other content as the body of
// a new cell with every other field unset.
SourceResult<TableCell::Fields> take_cell(Args& args) {
    Content cell = TRY(args_expect<Content>(args, "cell"));
    // After this line `cell` is a `TableCell` either way, which the typed field access below
    // depends on.
    if (!content_is<TableCell>(cell)) cell = table_cell_from_content(std::move(cell));
    return content_fields<TableCell>(cell);
}

// Replaces whatever kind the fields carried, so with nested calls the outer one wins:
// `header-cell(data-cell[x])` ends up a header cell. The other fields pass through unchanged.
Value with_kind(TableCell::Fields fields, CellKind kind) {
    fields.kind = Smart<CellKind>::custom(kind);
    return Value(content_new<TableCell>(std::move(fields)));
}

SourceResult<Value> table_summary_wrapper(Engine&, Tracked<Context>, Args& args) {
    std::optional<Str> summary = TRY(args_named<Str>(args, "summary"));
    // The span is kept so that the "expected table" error can point at the argument itself.
    const Spanned<Content> table = TRY(args_expect_spanned<Content>(args, "table"));
    // Leftover arguments are reported before the table check, so a call with both mistakes fails
    // with the leftover error.
    TRY(args_finish(args));
    if (!content_is<TableElem>(table.value)) return err(hinted_error_at(table.span, hinted_from_message("expected table")));
    TableElem::Fields fields = content_fields<TableElem>(table.value);
    // Assigned even when no summary was given; the new table then has none, whatever the given one
    // held.
    fields.summary = std::move(summary);
    return Value(table_elem_pack(std::move(fields)));
}

SourceResult<Value> header_cell_wrapper(Engine&, Tracked<Context>, Args& args) {
    // An omitted level becomes 1 and an omitted scope `Column`. A bad level returns at once, so a
    // bad scope in the same call is not reported along with it.
    const uint32_t level = TRY(args_named_with<uint32_t>(args, "level", &level_from_value)).value_or(1);
    const HeaderScope scope =
        TRY(args_named_with<HeaderScope>(args, "scope", &scope_from_value)).value_or(HeaderScope::Column);
    TableCell::Fields cell = TRY(take_cell(args));
    TRY(args_finish(args));
    return with_kind(std::move(cell), CellKind::header(level, scope));
}

SourceResult<Value> data_cell_wrapper(Engine&, Tracked<Context>, Args& args) {
    TableCell::Fields cell = TRY(take_cell(args));
    TRY(args_finish(args));
    return with_kind(std::move(cell), CellKind::data());
}

CastInfo content_info() { return Cast<Content>::info(); }
// This and `default_scope` only feed the parameter descriptions; the values in effect are the
// `value_or` fallbacks in `header_cell_wrapper`. Change both places together.
Value default_level() { return Value::integer(1); }
Value default_scope() { return Value(std::string_view("column")); }

constexpr std::string_view kCellDocs = "The table cell.\n\nThis can be content or a call to @table.cell.";

std::vector<ParamInfo> table_summary_params() {
    return {param_named("summary", "", CastInfo::of_kind(ValueKind::Str)),
            param_positional("table", "The table.", content_info())};
}
std::vector<ParamInfo> header_cell_params() {
    return {param_named("level", "The nesting level of this header cell.", int_info(), &default_level),
            param_named("scope", "What track of the table this header cell applies to.", scope_info(),
                        &default_scope),
            param_positional("cell", kCellDocs, content_info())};
}
std::vector<ParamInfo> data_cell_params() { return {param_positional("cell", kCellDocs, content_info())}; }

// `constinit` makes the compiler reject any initializer that needs run-time work. The parameter
// lists are vectors, so the descriptor holds functions that build them instead of the lists.
constinit const NativeFunc kTableSummary{
    .name = "table-summary",
    .title = "Table Summary",
    .docs = "Adds a summary of a table's purpose and structure for assistive technology.",
    .qualified_name = "table_summary",
    .definition_path = kAccessibilityPath,
    .wrapper = &table_summary_wrapper,
    .build_params = &table_summary_params,
    .build_returns = &content_info,
};

constinit const NativeFunc kHeaderCell{
    .name = "header-cell",
    .title = "Header Cell",
    .docs = "Marks a table cell as a header cell for assistive technology.",
    .qualified_name = "header_cell",
    .definition_path = kAccessibilityPath,
    .wrapper = &header_cell_wrapper,
    .build_params = &header_cell_params,
    .build_returns = &content_info,
};

constinit const NativeFunc kDataCell{
    .name = "data-cell",
    .title = "Data Cell",
    .docs = "Marks a table cell as a data cell for assistive technology.",
    .qualified_name = "data_cell",
    .definition_path = kAccessibilityPath,
    .wrapper = &data_cell_wrapper,
    .build_params = &data_cell_params,
    .build_returns = &content_info,
};

} // namespace

// These accessors are the way to the descriptors from outside, as the objects sit in an unnamed
// namespace. Each call returns a reference to the same static object.
const NativeFunc& pdf_table_summary_native() { return kTableSummary; }
const NativeFunc& pdf_header_cell_native() { return kHeaderCell; }
const NativeFunc& pdf_data_cell_native() { return kDataCell; }

} // namespace glyve
