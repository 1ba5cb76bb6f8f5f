#pragma once
// `Traced`: the one source span whose values an editor wants to inspect, or
// nothing; fixed for a whole compilation. Memoised module evaluation and
// closure calls depend on it only through `traced_span_in_file`, so editing
// the traced span elsewhere never invalidates them.

#include <optional>

#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class Traced {
public:
    Traced() noexcept = default;
    explicit Traced(std::optional<Span> span) noexcept : span_(span) {}

    std::optional<Span> span() const noexcept { return span_; }

private:
    std::optional<Span> span_;
};

// The traced span when it lies in `file`; none for a detached span or none.
std::optional<Span> traced_span_in_file(const Traced& traced, FileId file) noexcept;
// The same through a handle (operation 0, recorded).
std::optional<Span> traced_span_in_file(Tracked<Traced> traced, FileId file);
Hash128 traced_span_answer_hash(const std::optional<Span>& answer) noexcept;

} // namespace glyve
