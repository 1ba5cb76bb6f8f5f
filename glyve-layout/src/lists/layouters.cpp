/*
 * Answers both list callbacks with an error and lays nothing out. Both pass their own name to
 * `not_available`, which reports it at the list's span; engine, locator, styles and regions go
 * unread.
 */
#include "glyve-layout/src/lists/layouters.hpp"

#include <string>

namespace glyve {

namespace {

SourceResult<Fragment> not_available(const Content& list, std::string_view name) {
    std::string message(name);
    message += ": not available yet";
    return err(diagnostics_from_one(SourceDiagnostic::error(list.span(), Str(message))));
}

} // namespace

SourceResult<Fragment> layout_list_elem(const Content& list, Engine&, Locator&, const StyleChain&, const Regions&) {
    return not_available(list, "layout_list_elem");
}

SourceResult<Fragment> layout_enum_elem(const Content& list, Engine&, Locator&, const StyleChain&, const Regions&) {
    return not_available(list, "layout_enum_elem");
}

} // namespace glyve
