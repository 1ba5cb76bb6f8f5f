#pragma once
// The `location` type's methods and the reads behind them. `page`,
// `position` and `page-numbering` ask the introspector about the last
// layout and log a record each, so that the compile loop can tell whether
// the answer settled; an unknown location never fails: it reads page 1, at
// (0pt, 0pt), without numbering. `introspect_page_numbering` is the same
// numbering read for every engine caller (counters, references).

#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {

struct Engine;
struct NativeFunc;
class Scope;

GLYVE_DECLARE_CAST(Location)

// The numbering of the location's page, read through the tracked
// introspector, logging a `PageNumberingIntrospection` at `span`.
std::optional<Numbering> introspect_page_numbering(Engine& engine, Location location, Span span);

// An unknown page (none or 0) counts as page 1.
std::size_t page_or_first(const std::optional<std::size_t>& page) noexcept;
// A missing position counts as page 1 at the origin.
PagedPosition position_or_origin(const std::optional<PagedPosition>& position) noexcept;

// The type's scope: `page`, `position`, `page-numbering`.
void location_type_scope(Scope& scope);
const NativeFunc& location_page_native();
const NativeFunc& location_position_native();
const NativeFunc& location_page_numbering_native();

} // namespace glyve
