#pragma once
// `Sink`: the collector of one compilation pass's side results. Here the
// warnings (in order of arrival) and the set of their 128-bit keys; the
// introspection records come with introspection. `sink_warn` keeps the
// first of several warnings with the same span, detail and message.

#include <unordered_set>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct Hash128Hasher {
    std::size_t operator()(const Hash128& h) const noexcept { return static_cast<std::size_t>(h.lo ^ (h.hi * 0x9e3779b97f4a7c15ULL)); }
};

class Sink {
public:
    std::vector<SourceDiagnostic> warnings;
    std::unordered_set<Hash128, Hash128Hasher> warning_keys;
};

// SipHash-1-3 (128-bit, zero key) over the span, the detail and the message
// with a closing 0xFF.
Hash128 warning_key(const SourceDiagnostic& warning);
// Records the warning unless one with the same key is already there.
void sink_warn(Sink& sink, SourceDiagnostic warning);

} // namespace glyve
