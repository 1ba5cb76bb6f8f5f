/*
 * Turns hinted strings into error diagnostics, and joins and traces lists of them. A failed
 * operation's strings enter through hinted_error_at, which takes the first as the message and
 * sends the rest through diagnostic_add_hints to diag_add_hint. The lists can then be merged with
 * diagnostics_extend and given call context by diagnostics_trace. Functions that take a list by
 * value ask is_unique first, then move or clone its items.
 */
#include "glyve-library/src/diag/diag.hpp"

#include <utility>

namespace glyve {

void diag_add_hint(SourceDiagnostic& diag, Str text) {
    diag.hints.push_back(Hint{Span::detached(), SpanDetail::none(), std::move(text)});
}

SourceDiagnostic diag_with_hint(SourceDiagnostic diag, Str text) {
    diag_add_hint(diag, std::move(text));
    return diag;
}

void diagnostic_add_hints(SourceDiagnostic& diag, HintedString strings, std::size_t first, std::size_t end) {
    // An end past the list is cut back, and an empty range returns before hints is touched. A list
    // with only a message arrives as [1, 1) and adds nothing.
    if (end > strings.size()) end = strings.size();
    if (first >= end) return;
    diag.hints.reserve(diag.hints.size() + (end - first));
    // The test has to come before make_mut, which would first copy a shared list in full.
    if (strings.is_unique()) {
        std::span<Str> items = strings.make_mut();
        for (std::size_t i = first; i < end; ++i) diag_add_hint(diag, std::move(items[i]));
    } else {
        for (std::size_t i = first; i < end; ++i) diag_add_hint(diag, strings[i]);
    }
}

Diagnostics hinted_error_at(Span span, HintedString hinted) {
    if (hinted.empty()) glyve_fault("a hinted string without a message");
    // Moving the text out leaves its slot in the list, so the hints still start at index 1.
    Str message = hinted.is_unique() ? std::move(hinted.make_mut()[0]) : hinted[0];
    SourceDiagnostic diag = SourceDiagnostic::error(span, std::move(message));
    // Read into a local because function arguments have no fixed order: the move could otherwise
    // happen before the size is taken.
    const std::size_t n = hinted.size();
    diagnostic_add_hints(diag, std::move(hinted), 1, n);
    Diagnostics list;
    list.push_back(std::move(diag));
    return list;
}

Diagnostics diagnostics_from_one(std::optional<SourceDiagnostic> diag) {
    Diagnostics list;
    if (diag) list.push_back(std::move(*diag));
    return list;
}

void diagnostics_reserve(Diagnostics& list, std::size_t additional) { list.reserve(list.size() + additional); }

void diagnostics_extend(Diagnostics& list, Diagnostics more) {
    if (more.empty()) return;
    // Taking over the whole list clones nothing, even when more is shared.
    if (list.empty()) {
        list = std::move(more);
        return;
    }
    diagnostics_reserve(list, more.size());
    if (more.is_unique()) {
        for (SourceDiagnostic& d : more.make_mut()) list.push_back(std::move(d));
    } else {
        for (const SourceDiagnostic& d : more) list.push_back(d);
    }
}

void diagnostics_trace(Diagnostics& list, const World* world, TracepointKind kind, Str text, Span construct) {
    (void)world; // the numbered form resolves through the host's sources
    const std::optional<ByteRange> outer = span_byte_range(construct, SpanDetail::none());
    if (!outer) return;
    for (SourceDiagnostic& error : list.make_mut()) {
        const std::optional<ByteRange> inner = span_byte_range(error.span, error.detail);
        // Offsets mean something only within one file, so the files are compared too. An error
        // without a range counts as outside and gets the trace point. For a construct at 10 to 50,
        // an error at 12 to 20 is skipped and one at 40 to 60 is traced.
        const bool inside = inner && error.span.file() == construct.file() && inner->start >= outer->start &&
                            inner->end <= outer->end;
        if (!inside) error.trace.push_back(Tracepoint{kind, text, construct});
    }
}

} // namespace glyve
