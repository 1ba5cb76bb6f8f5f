#pragma once
// Test tool: markup evaluated with the standard library over a memory
// host, and the equations in it found: the walk goes through sequences and
// styled content keeping the chain, and applies each equation's show-set
// styles, as its layout would. `math_markup_dump` resolves and dumps every
// equation; diagnostics print as "error: message" (warnings likewise), each
// hint below as "  hint: text". Shared by `glyve-driver --math`, the
// goldens, the unit tests and the benchmark.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

class MathMarkupSession {
public:
    explicit MathMarkupSession(std::string_view markup);
    // The same with the host serving `fonts` (in book order).
    MathMarkupSession(std::string_view markup, const std::vector<Font>& fonts);
    ~MathMarkupSession();
    MathMarkupSession(const MathMarkupSession&) = delete;
    MathMarkupSession& operator=(const MathMarkupSession&) = delete;

    // Evaluation errors; empty when the markup evaluated.
    const Diagnostics& errors() const noexcept;
    const Sink& sink() const noexcept;
    Engine& engine() noexcept;
    Arenas& arenas() noexcept;
    // The equations in document order, each with its chain.
    const std::vector<std::pair<Content, StyleChain>>& equations() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct MathMarkupDump {
    bool ok = true;
    std::string text;
};

MathMarkupDump math_markup_dump(std::string_view markup);

// The diagnostics in the dump's form.
void math_markup_print(std::string& out, const Diagnostics& list);

} // namespace glyve
