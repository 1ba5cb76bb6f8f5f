/*
 * Resolves a span to bytes from its own bits and its detail alone, without a tree.
 */
#include "glyve-syntax/src/span.hpp"

namespace glyve {

std::optional<ByteRange> span_byte_range(Span span, SpanDetail detail) noexcept {
    if (!span.file()) return std::nullopt;
    switch (span.form()) {
    case SpanForm::Range: {
        const uint64_t start = span.range_start();
        if (auto sub = detail.sub_range()) return ByteRange{start + sub->start, start + sub->end};
        return ByteRange{start, span.range_end()};
    }
    // The detail is an absolute end, not a length: position 40 with detail 44 gives 40..44.
    case SpanForm::Position: return ByteRange{span.position(), detail.raw()};
    case SpanForm::Numbered: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace glyve
