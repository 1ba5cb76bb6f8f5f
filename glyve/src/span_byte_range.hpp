#pragma once
// The byte range of a span of any form. Range and position spans carry their
// offsets; a numbered span names a node of its file's source, so that source
// is asked of the world. A span without a file, a file the world cannot
// give, or a number no node has resolves to none.

#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

inline std::optional<ByteRange> span_byte_range(const World& world, Span span, SpanDetail detail) {
    if (span.form() != SpanForm::Numbered) return span_byte_range(span, detail);
    const std::optional<FileId> file = span.file();
    if (!file) return std::nullopt;
    const Result<Source, FileError> source = world.source(*file);
    if (source.is_err()) return std::nullopt;
    return source_span_range(source.value(), span, detail.sub_range());
}

// The same through a tracked handle: fetching a numbered span's source is
// a host call that memoisation records.
inline std::optional<ByteRange> span_byte_range(Tracked<World> world, Span span, SpanDetail detail) {
    if (span.form() != SpanForm::Numbered) return span_byte_range(span, detail);
    const std::optional<FileId> file = span.file();
    if (!file) return std::nullopt;
    const FileResult source = world_source(world, *file);
    if (source.is_err()) return std::nullopt;
    return source_span_range(source.value(), span, detail.sub_range());
}

// Appends the trace point (kind, text, construct span) to each error that
// does not lie within the construct's range in the same file, with every
// range read through the tracked host. A construct without a range adds
// nothing and leaves the list as it is.
inline void diagnostics_trace_tracked(Diagnostics& errors, Tracked<World> world, TracepointKind kind, const Str& text,
                                      Span construct) {
    const std::optional<ByteRange> outer = span_byte_range(world, construct, SpanDetail::none());
    if (!outer) return;
    for (SourceDiagnostic& error : errors.make_mut()) {
        const std::optional<ByteRange> inner = span_byte_range(world, error.span, error.detail);
        const bool inside = inner && error.span.file() == construct.file() && inner->start >= outer->start &&
                            inner->end <= outer->end;
        if (!inside) error.trace.push_back(Tracepoint{kind, text, construct});
    }
}

} // namespace glyve
