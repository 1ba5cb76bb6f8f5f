#pragma once
// Test tool: markup evaluated with the standard library over a memory
// host, and every equation in it resolved and dumped. The walk goes
// through sequences and styled content keeping the chain, and applies each
// equation's show-set styles before resolving it, as its layout would.
// Diagnostics print as "error: message" (warnings likewise), each hint
// below as "  hint: text". Shared by `glyve-driver --math`, the goldens
// and the benchmark.

#include <string>
#include <string_view>

namespace glyve {

struct MathMarkupDump {
    bool ok = true;
    std::string text;
};

MathMarkupDump math_markup_dump(std::string_view markup);

} // namespace glyve
