#pragma once
// The byte range of a span of any form. Range and position spans carry their
// offsets; a numbered span names a node of its file's source, so that source
// is asked of the world. A span without a file, a file the world cannot
// give, or a number no node has resolves to none.

#include <optional>

#include "glyve-syntax/src/source.hpp"
#include "glyve-syntax/src/span.hpp"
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

} // namespace glyve
