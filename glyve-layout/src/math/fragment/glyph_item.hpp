#pragma once
// The layouter of glyph items: every character of an equation set from the
// math font. It prepares the chain for two features of math fonts (the
// flattened accents of "flac" when the item asks for them, and the dotless
// forms of "dtls": a dotless i or j is set as the styled i or j with the
// feature on, when the current math font has it), then makes the fragment
// and its stretch decision in one memoised step. A glyph too small for its
// request and without construction is tried again in weaker script-style
// forms, in a fixed order, before it stays as it is. Stretching, the
// centring of large operators and the class run on every call, on a copy of
// the cached fragment, which is then appended to the context.

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "glyve-layout/src/math/context.hpp"
#include "glyve-layout/src/math/fragment/stretch.hpp"
#include "glyve-library/src/math/ir/item.hpp"

namespace glyve {

void stretch_glyph_memoized(MathContext& ctx, const GlyphPayload& glyph, const StyleChain& styles,
                            const MathComponent& item);

using GlyphAttempt = std::optional<std::pair<GlyphFragment, StretchDecision>>;
using GlyphMaker = std::function<GlyphAttempt(std::span<const FeatureSetting> features)>;

// The retry ladder after a `TooSmall` decision: the pairs (flac, ssty) (1, 2),
// (1, 1), (1, 0), (0, 2), (0, 1), (0, 0), none beyond the features' own
// "flac" and "ssty" nor equal to them, each appended for the whole text to
// the features without their "flac" and "ssty"; the first attempt that is
// not too small. None when every attempt fails.
GlyphAttempt retry_script_forms(std::span<const FeatureSetting> features, const GlyphMaker& make);

} // namespace glyve
