#pragma once
// The text properties the strong, light-citation, emphasis, script and
// decoration rules put on their bodies; the inline layout applies them
// while shaping and drawing. It sums the weight deltas along the chain and
// combines the toggles, so nested strong text adds up and nested emphasis
// switches back. Each function puts its one property in front of the
// styles of a body that is already styled (no second wrapper), else wraps
// the body.

#include <cstdint>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"

namespace glyve {

Content style_weight_delta(Content body, int64_t delta);
Content style_italic_toggle(Content body);

// The script settings of sub and super. The baseline and size are turned
// into em at the text size where the element stands, so they keep their
// proportion when the body changes the size further inside: the shift is
// the baseline negated (shifts count upward), auto stays auto.
Content style_script_shift(const StyleChain& styles, Content body, bool typographic, Smart<Length> baseline,
                           Smart<Length> size, ScriptKind kind);

// A decoration list of the one decoration.
Content style_text_decoration(Content body, Decoration deco);

} // namespace glyve
