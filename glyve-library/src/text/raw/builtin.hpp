#pragma once
// What raw text is highlighted with when the document brings nothing of its
// own: the built-in syntax definitions (syntaxes/, written for this project
// and embedded at build time) and the built-in theme "Glyve Light". Both are
// built once, on first use, and shared read-only by every thread.

#include "glyve-highlight/src/syntax.hpp"
#include "glyve-highlight/src/theme.hpp"

namespace glyve {

const hl::SyntaxSetPtr& raw_builtin_syntaxes();
const hl::Theme& raw_default_theme();

} // namespace glyve
