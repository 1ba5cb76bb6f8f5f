#pragma once
// Which output document holds a location, for output made of several
// documents (HTML links compare the answers for their own location and
// their destination). The answer comes from the previous pass and may still
// change, so the lookup is recorded with its answer hash (a memoised caller
// is invalidated when it changes) and every query leaves a
// `PathIntrospection` in the sink, found or not, for the compile loop to
// re-check when the document does not converge.

#include <optional>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct Engine;

std::optional<Str> tracked_document_path_query(Tracked<Introspector> introspector, TrackedSink sink,
                                               Location location, Span span);
std::optional<Str> tracked_document_path_query(Engine& engine, Location location, Span span);

} // namespace glyve
