#pragma once
// Diagnostics: what went wrong (errors) or looks doubtful (warnings), where,
// and what the user might do about it.
//
// Errors travel by return value: `SourceResult<T>` is a value or a non-empty
// copy-on-write list of error diagnostics. Value-level operations (casts,
// methods) fail before they know a span and return a `HintedString` (message
// first, then hints); the caller places it with `hinted_error_at`. Warnings
// never travel by return value; they go to the `Sink` (sink.hpp).
//
// Lists are copy-on-write: sharing is one increment, a writer copies a
// shared list first (cloning every diagnostic), and a list held once is
// changed in place. Operations that take a list by value move its items when
// it was not shared and clone them when it was.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-syntax/src/severity.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class World;

struct Hint {
    Span span;
    SpanDetail detail;
    Str text;
};

enum class TracepointKind : uint8_t { Call = 0, NamedCall = 1, Show = 2, Import = 3, Include = 4 };

// One step of how evaluation reached an error.
struct Tracepoint {
    TracepointKind kind = TracepointKind::Call;
    Str text; // function name, element name or imported path; empty for kind 0
    Span span;
};

class SourceDiagnostic {
public:
    Span span;
    SpanDetail detail;
    CowVec<Tracepoint> trace;
    CowVec<Hint> hints;
    Str message;
    Severity severity = Severity::Error;

    static SourceDiagnostic error(Span span, Str message) {
        SourceDiagnostic d;
        d.span = span;
        d.message = std::move(message);
        return d;
    }
    static SourceDiagnostic warning(Span span, Str message) {
        SourceDiagnostic d = error(span, std::move(message));
        d.severity = Severity::Warning;
        return d;
    }
};

using Diagnostics = CowVec<SourceDiagnostic>;

template <class T>
using SourceResult = Result<T, Diagnostics>;

// The message, then the hints. Never empty.
using HintedString = CowVec<Str>;

template <class T>
using HintedResult = Result<T, HintedString>;
template <class T>
using HintedStrResult = HintedResult<T>;

inline HintedString hinted_from_message(Str message) {
    HintedString h;
    h.push_back(std::move(message));
    return h;
}
inline HintedString hinted_from_message(std::string_view message) { return hinted_from_message(Str(message)); }

// One error at `span`: the first string as its message, the others as hints
// with the detached span.
Diagnostics hinted_error_at(Span span, HintedString hinted);
// The result form of `hinted_error_at`: the value unchanged, or its one
// error at `span` (no call trace).
template <class T>
SourceResult<T> hinted_result_at_span(HintedResult<T> result, Span span) {
    if (!result) return err(hinted_error_at(span, std::move(result).error()));
    return std::move(result).value();
}

// Appends one hint (detached span, no detail).
void diag_add_hint(SourceDiagnostic& diag, Str text);
SourceDiagnostic diag_with_hint(SourceDiagnostic diag, Str text);
// Appends the strings [first, end) of `strings` as hints, in order: moved
// when the list was not shared, cloned otherwise. The list is released.
void diagnostic_add_hints(SourceDiagnostic& diag, HintedString strings, std::size_t first, std::size_t end);

Diagnostics diagnostics_from_one(std::optional<SourceDiagnostic> diag);
// Appends every diagnostic of `more` (moved when it was not shared).
void diagnostics_extend(Diagnostics& list, Diagnostics more);
// Room for `additional` more diagnostics; a shared list is copied first.
void diagnostics_reserve(Diagnostics& list, std::size_t additional);

// Appends the trace point (kind, text, construct span) to each error that
// does not lie within the construct's range in the same file. A construct
// without a range (detached, or its file unknown) adds nothing.
void diagnostics_trace(Diagnostics& list, const World* world, TracepointKind kind, Str text, Span construct);

} // namespace glyve
