#pragma once
// The elements that modify the item of their body rather than build a
// construct (`limits`, `scripts`, `stretch`, `mid`), HTML elements with a
// MathML tag, the builder of `Scripts` items and the pending-attachment
// chain of nested attachments.

#include <optional>
#include <vector>

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_limits(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_scripts(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_stretch(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_mid(MathResolver& r, const Content& elem, StyleChain styles);
// Pushes one `MathMlElement`; the inner content is resolved only for HTML
// output.
SourceResult<std::monostate> resolve_mathml_element(MathResolver& r, const Content& elem,
                                                    std::optional<Content> inner, StyleChain styles);

// A request updated by a `stretch` of ratio r and absolute part A, given
// the size as written (`size`, none at 100 %).
void stretch_request_update(std::optional<StretchRequest>& request, double ratio, Abs abs,
                            const std::optional<Rel>& size);

struct ScriptSlots {
    MathItemPtr t, b, tl, bl, tr, br;
};
MathItem scripts_item_new(MathItem base, ScriptSlots slots, const StyleChain& styles);

// The pending attachments of nested attachment levels: one slot per level
// and position, outermost level first. An inner level takes an attachment
// out of the enclosing level's slot and puts one back the same way, so
// every attachment lands exactly once, at the innermost free position.
enum class AttachPos : uint8_t { T, B, Tl, Bl, Tr, Br };
inline constexpr std::size_t kAttachPositions = 6;
struct AttachmentLevel {
    std::optional<Content> slots[kAttachPositions];
};
using AttachmentChain = std::vector<AttachmentLevel>;

// The attachment pending for level `level` at `pos`: taken out of the
// nearest enclosing level that holds one (that slot left empty); none when
// no enclosing level does.
std::optional<Content> attachment_chain_take(AttachmentChain& chain, std::size_t level, AttachPos pos);
// Puts `attachment` back for the levels enclosing `level`: into the nearest
// enclosing level whose slot at `pos` is free. False (nothing changed) when
// none is, which a caller that only returns what it took never meets.
bool attachment_chain_insert(AttachmentChain& chain, std::size_t level, AttachPos pos, Content attachment);

} // namespace glyve
