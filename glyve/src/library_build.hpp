#pragma once
// The standard library's builders. `library()` is the process-wide
// instance: built on the first request under a once-guard (the routines
// table first), then shared read-only by every compilation and thread, never
// rebuilt or freed. Hosts hand it out from `World::library`.

#include <span>

#include "glyve/src/library.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {

struct SymbolTableEntry;
class Dict;

LibraryRef library();

// The one configuration there is: empty inputs, no features.
Library library_build();

// A library around a given global module: the math module, the std binding,
// the rule map and the routines; empty styles and features. `library_build`
// assembles through it, and so do test hosts with scopes of their own.
Library library_assemble(Module global, Module math);

Module global_module_build(HtmlModuleScopeRoutine html_module, Module math, Dict inputs, Features features);

// Defines every row of `table` into `scope`, in order, with the scope's
// current category; nested tables become modules without a category.
void symbol_table_define(Scope& scope, std::span<const SymbolTableEntry> table);

// The math module: elements, functions, operators, spacing constants and
// the top-level `sym` rows, all of category math.
Module math_module_build();
// The 44 operators, `arccos` to `tr`, then `dif` and `Dif`.
void math_operators_define(Scope& scope);

} // namespace glyve
