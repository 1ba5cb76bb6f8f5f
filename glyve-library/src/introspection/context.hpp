#pragma once
// `Context`: the evaluation context, where in the document evaluation runs.
// An optional location (of the element being shown, or of a `context`
// expression) and an optional style chain; both are absent outside any
// `context` expression and show rule. Functions read it through a tracked
// handle, operations 0 (location), 1 (styles) and 2 (introspection check).
// The chain is borrowed: a context never outlives the realization or
// evaluation that made it.

#include <optional>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class Context {
public:
    Context() noexcept = default;
    Context(std::optional<Location> location, std::optional<StyleChain> styles) noexcept
        : location_(location), styles_(styles) {}

    // 0: the location, or the "context is known" error.
    HintedResult<Location> location() const;
    // 1: the styles, or the same error.
    HintedResult<StyleChain> styles() const;
    // 2: succeeds when a location or styles are known.
    HintedResult<std::monostate> introspect_check() const;

    const std::optional<Location>& location_opt() const noexcept { return location_; }
    const std::optional<StyleChain>& styles_opt() const noexcept { return styles_; }

private:
    std::optional<Location> location_;
    std::optional<StyleChain> styles_;
};

// "can only be used when context is known" with its two hints.
HintedString context_unknown_error();

// The answer hashes of the three operations.
Hash128 context_location_answer_hash(const HintedResult<Location>& answer);
Hash128 context_styles_answer_hash(const HintedResult<StyleChain>& answer);
Hash128 context_check_answer_hash(const HintedResult<std::monostate>& answer);
// A chain's entries, innermost first, as their cached hashes.
void style_chain_hash(const StyleChain& chain, Sip13Hasher128& h);

// Through a handle (recorded). The location read is `tracked_context_location`'s.
// The context's location, or "can only be used when context is known" with
// its hints.
HintedResult<Location> tracked_context_location(Tracked<Context> context);
HintedResult<StyleChain> context_styles(Tracked<Context> context);
HintedResult<std::monostate> context_introspect_check(Tracked<Context> context);

} // namespace glyve
