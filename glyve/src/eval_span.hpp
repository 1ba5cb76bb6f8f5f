#pragma once
// What a caller of the string-evaluation routine (entry 2 of `Routines`)
// hands it besides the text: the mode the text is parsed in, and where its
// spans should point.
//
// A text that comes from an expression (the markup function `eval`) takes
// one span, so every error points at that expression. A text cut out of a
// file (a bibliography entry) is mapped back into the file byte by byte
// through a `SpanMapper`; the mapper must cover the whole text, and a short
// one is reported at the mapping's own error span.

#include <cstdint>
#include <variant>
#include <vector>

#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/node.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

enum class EvalMode : uint8_t { Markup = 0, Math = 1, Code = 2 };

// Ascending anchors (offset in the text, offset in the file); the first is
// at text offset 0. `length` is how many bytes of text the anchors cover.
struct SpanMapper {
    std::vector<SpanMapping> anchors;
    uint64_t length = 0;
};

struct EvalSpan {
    struct Mapping {
        FileId file;
        const SpanMapper* mapper = nullptr; // borrowed for the call
        Span error_span;
    };

    std::variant<Span, Mapping> form;

    static EvalSpan single(Span span) { return EvalSpan{span}; }
    static EvalSpan mapped(FileId file, const SpanMapper& mapper, Span error_span) {
        return EvalSpan{Mapping{file, &mapper, error_span}};
    }
};

} // namespace glyve
