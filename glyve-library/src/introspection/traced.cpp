/*
 * Filters the traced span by file and, for tracked reads, records a hash of the filtered answer.
 */
#include "glyve-library/src/introspection/traced.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

std::optional<Span> traced_span_in_file(const Traced& traced, FileId file) noexcept {
    const std::optional<Span> span = traced.span();
    if (!span || span->is_detached()) return std::nullopt;
    const std::optional<FileId> in = span->file();
    if (!in || *in != file) return std::nullopt;
    return span;
}

std::optional<Span> traced_span_in_file(Tracked<Traced> traced, FileId file) {
    std::optional<Span> answer = traced_span_in_file(*traced, file);
    // Hashing the answer, not the span itself, makes a span in another file record the same as no
    // span.
    if (traced.recording()) memo::record(traced, memo::Slot::Traced, 0, file, traced_span_answer_hash(answer));
    return answer;
}

Hash128 traced_span_answer_hash(const std::optional<Span>& answer) noexcept {
    Sip13Hasher128 h;
    // The presence flag keeps an absent span distinct from any raw value.
    h.write_u64(answer ? 1 : 0);
    if (answer) h.write_u64(answer->raw());
    return h.finish128();
}

} // namespace glyve
