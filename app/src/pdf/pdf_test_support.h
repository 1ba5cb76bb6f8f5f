// Fixtures for the Markdown-to-Glyve tests: conversion of a whole document,
// and a check that the generated text parses as Glyve markup.
#pragma once

#include <string>
#include <string_view>

#include "glyve-syntax/src/kind.hpp"
#include "pdf/export_context.h"

namespace velmo::pdf_testing {

// The preamble with the default page settings and the title "Report".
std::string default_preamble();

// The body of `markdown` as the export converts it.
std::string convert_markdown(ExportContext& ctx, std::string_view markdown);
std::string convert_markdown(std::string_view markdown);

// The first error of "preamble\n" + body parsed as Glyve markup, as
// "message at: text"; empty when the tree has no error node.
std::string first_parse_error(std::string_view body);

// The document's texts as the parsed body gives them back: text leaves,
// escapes without their backslash, smart quotes, spaces of markup as written
// (one with a line end as one space), paragraph breaks as "\n".
std::string body_texts(std::string_view body);

// How many nodes of `kind` the parsed body holds.
std::size_t count_nodes(std::string_view body, glyve::SyntaxKind kind);

}  // namespace velmo::pdf_testing
