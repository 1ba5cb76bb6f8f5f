#pragma once
// `xml`: an XML document, from a file or from bytes, as markup values.
//
// The document is an array of its top-level nodes; an element is the
// dictionary (namespace, tag, attrs, children) with its namespace URI (none
// outside a namespace) and its local name, attributes by local name (a later
// one of the same local name replaces the earlier value in place), text as
// strings (runs joined across entity references and CDATA sections), and a
// comment or processing instruction as that dictionary with the empty tag.
//
// libxml2 parses, here only. Nothing outside the document is ever read: no
// external entity or DTD is loaded and no network is used; a reference to an
// external entity fails like an undeclared one, and entities of the internal
// subset are expanded from the tree while converting, up to 10,000,000
// bytes and nodes in all ("entity expansion is too large" beyond), since
// the library, keeping references unexpanded, does not bound how often a
// big entity is used. Its own limits (nesting depth, text size, entity
// loops and amplification) stay on. No global
// setting of the library is changed, since the editor's web view shares it:
// each call has its own parser context, so threads may decode at once.

#include <string_view>

#include "glyve-library/src/foundations/data_error.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

struct NativeFunc;

// The document's array, or the parse error ("failed to parse XML (…)") at
// the parser's line and column.
Result<Value, LoadError> xml_decode(std::string_view text);

const NativeFunc& xml_native();

} // namespace glyve
