// The code blocks and formulas of a document, as the front end needs them to
// highlight and render before an export: each distinct one once, in the
// order of first occurrence, under the key the exports will look it up by.
//
// The document is parsed with the exports' own constructs, so a formula in a
// footnote or a table cell, or a code block in a footnote's later paragraph,
// is found exactly when an export shows it.
#pragma once

#include <string>
#include <string_view>

#include "command.h"

namespace velmo {

// [{"lang":…,"code":…},…]: code blocks with a language key, diagrams left out.
std::string list_code_json(std::string_view markdown);
// [{"display":…,"tex":…},…]: formulas with their TeX trimmed, empty ones left out.
std::string list_math_json(std::string_view markdown);

void cmd_list_code(CommandCall& call);
void cmd_list_math(CommandCall& call);

}  // namespace velmo
