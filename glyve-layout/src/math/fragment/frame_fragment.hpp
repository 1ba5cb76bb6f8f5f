#pragma once
// Frames inside equations: `FrameFragment` wraps a laid-out frame with the
// metrics math spacing, attachments and accents read (ascent from the
// frame's baseline, accents at half its width, the class Normal unless one
// is given). The three layouters of embedded content make them: an inline
// box (keeping the baseline box layout gave it), other content (centred on
// the math axis when its frame has no baseline) and a MathML-only element,
// which paged export ignores with a warning. Two queries on any fragment:
// its accent attachment and the height a delimiter must cover for it.

#include <optional>

#include "glyve-layout/src/math/context.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/math/ir/item.hpp"

namespace glyve {

struct Engine;
struct Locator;

FrameFragment frame_fragment_new(const StyleChain& styles, Frame frame, MathSize math_size,
                                 std::optional<MathClass> math_class);
void push_frame_fragment(MathContext& ctx, FrameFragment fragment);

// How an inline box is laid out (inline layout's box layouter); tests pass
// a stand-in.
using MathBoxLayoutFn = SourceResult<Frame> (*)(Engine& engine, const Content& box, Locator& locator,
                                                const StyleChain& styles, Size region);
// The box layouter of inline layout; until it lands it answers "layout: not
// available yet" at the box.
SourceResult<Frame> math_box_layout(Engine& engine, const Content& box, Locator& locator, const StyleChain& styles,
                                    Size region);

SourceResult<std::monostate> layout_math_box_item(const BoxPayload& box, MathContext& ctx, const StyleChain& styles,
                                                  MathSize math_size, std::optional<MathClass> math_class,
                                                  MathBoxLayoutFn layout = &math_box_layout);
SourceResult<std::monostate> layout_math_content_item(const ExternalPayload& content, MathContext& ctx,
                                                      const StyleChain& styles, MathSize math_size,
                                                      std::optional<MathClass> math_class);
void warn_mathml_item(Span span, Engine& engine);

AccentAttach fragment_accent_attach(const MathFragment& fragment);
Abs fragment_reference_height(bool centered, const MathContext& ctx, const StyleChain& styles,
                              const MathFragment& fragment);

} // namespace glyve
