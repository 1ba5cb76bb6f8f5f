/*
 * Resolves an `attach` element, together with any directly nested in its base, into a base item
 * with scripts or limits. `attach_item` gathers the element's attachments, `attach_base` lends
 * them to a nested `attach` while that one resolves, and whatever comes back is placed around the
 * result. `attach_item` and `attach_base` recurse into each other and share the `pending` stack,
 * whose entries are the enclosing levels' attachments. The base must be resolved before the slots
 * are read, since a nested element may have emptied some.
 */
#include "glyve-library/src/math/ir/resolve/attach.hpp"

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/math/attach.hpp"
#include "glyve-library/src/math/ir/resolve/modifiers.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Slot indices; they must agree with `AttachPos`, with the order of `kAttachFields` and with the
// field ids derived from them.
constexpr std::size_t kT = 0, kB = 1, kTl = 2, kBl = 3, kTr = 4, kBr = 5;

// The fields in position order (`AttachPos`); field id = position + 1.
constexpr OptionContentField AttachElem::Fields::*kAttachFields[kAttachPositions] = {
    &AttachElem::Fields::t,  &AttachElem::Fields::b,  &AttachElem::Fields::tl,
    &AttachElem::Fields::bl, &AttachElem::Fields::tr, &AttachElem::Fields::br,
};

bool is_superscript(std::size_t pos) noexcept { return pos == kT || pos == kTl || pos == kTr; }

// Own value, else the innermost set rule, else what an enclosing level
// hands down; an explicit none is no content and takes nothing.
AttachmentLevel own_attachments(const Content& elem, const StyleChain& styles, AttachmentChain& pending,
                                std::size_t level) {
    const AttachElem::Fields& f = content_fields<AttachElem>(elem);
    AttachmentLevel own;
    for (std::size_t pos = 0; pos < kAttachPositions; ++pos) {
        const OptionContentField& field = f.*kAttachFields[pos];
        // Null means unset, while a pointer to an empty optional is an explicit none. Only the
        // first goes on to the set rule and then to the enclosing levels.
        const std::optional<Content>* given = field ? &*field : nullptr;
        if (!given) {
            given = style_chain_read<std::optional<Content>>(styles, AttachElem::kElement,
                                                              static_cast<uint8_t>(pos + 1));
        }
        if (given) own.slots[pos] = *given;
        else own.slots[pos] = attachment_chain_take(pending, level, static_cast<AttachPos>(pos));
    }
    return own;
}

// Decides from the base's header whether `t` and `b` stay above and below. `Display` depends on
// the size in `styles`, so the same base can take limits in a block equation and scripts inline.
bool base_takes_limits(const MathItem& base, const StyleChain& styles) {
    const MathComponent* c = base.component();
    if (!c) return false;
    switch (c->header.limits) {
    case Limits::Always: return true;
    case Limits::Display: return equation_size_in(styles) == MathSize::Display;
    case Limits::Never: return false;
    }
    return false;
}

SourceResult<MathItem> attach_item(MathResolver& r, const Content& elem, const StyleChain& styles,
                                   AttachmentChain& pending, std::size_t level);

// Moves `own` onto `pending` for the inner call and back afterwards, less what the inner element
// took. With an outer `t: b, b: c` around an inner `t: a`, the inner keeps its `a` and takes `c`,
// leaving the outer only `b` on top. The pop also runs when the inner call fails, so the stack
// regains its depth.
SourceResult<MathItem> attach_base(MathResolver& r, const Content& base, const StyleChain& styles,
                                   AttachmentChain& pending, AttachmentLevel& own, std::size_t level) {
    if (!content_is<AttachElem>(base)) return resolve_item(r, base, styles);
    pending.push_back(std::move(own));
    SourceResult<MathItem> inner =
        grow_stack([&] { return attach_item(r, base, styles, pending, level + 1); });
    own = std::move(pending.back());
    pending.pop_back();
    return inner;
}

SourceResult<MathItem> attach_item(MathResolver& r, const Content& elem, const StyleChain& styles,
                                   AttachmentChain& pending, std::size_t level) {
    AttachmentLevel own = own_attachments(elem, styles, pending, level);
    // Equation wrappers are peeled off so that an `attach` inside one still merges with this
    // element.
    const Content* base = &content_fields<AttachElem>(elem).base;
    while (content_is<EquationElem>(*base)) base = &content_fields<EquationElem>(*base).body;
    MathItem base_item = TRY(attach_base(r, *base, styles, pending, own, level));

    std::optional<Content>(&slots)[kAttachPositions] = own.slots;
    bool any = false;
    for (const std::optional<Content>& slot : slots) any = any || slot.has_value();
    // Nothing is left to place, perhaps because the inner element took it all, so no further item
    // is wrapped around the base.
    if (!any) return base_item;

    if (!base_takes_limits(base_item, styles)) {
        if (slots[kT] && !slots[kTr]) {
            slots[kTr] = std::move(slots[kT]);
            slots[kT].reset();
        } else if (slots[kT] && content_is<PrimesElem>(*slots[kTr])) {
            ContentList joined;
            joined.push_back(std::move(*slots[kTr]));
            joined.push_back(std::move(*slots[kT]));
            slots[kTr] = content_sequence_from_vec(std::move(joined));
            slots[kT].reset();
        }
        if (slots[kB] && !slots[kBr]) {
            slots[kBr] = std::move(slots[kB]);
            slots[kB].reset();
        }
    }

    // `sub` extends `sup`, so subscripts get the same size and differ only by being cramped.
    const StyleChain sup = math_chain_with(r, styles, {math_size_script_style(styles)});
    const StyleChain sub = math_chain_with(r, sup, {math_cramped_style()});
    MathItemPtr items[kAttachPositions];
    for (std::size_t pos = 0; pos < kAttachPositions; ++pos) {
        if (!slots[pos]) continue;
        // `slots` is local, so the content moves into the arenas, where items can go on borrowing
        // it.
        const Content& kept = r.arenas.content.emplace_back(std::move(*slots[pos]));
        items[pos] = math_item_box(TRY(resolve_item(r, kept, is_superscript(pos) ? sup : sub)));
    }
    return scripts_item_new(std::move(base_item),
                            ScriptSlots{std::move(items[kT]), std::move(items[kB]), std::move(items[kTl]),
                                        std::move(items[kBl]), std::move(items[kTr]), std::move(items[kBr])},
                            styles);
}

} // namespace

SourceResult<std::monostate> resolve_attach(MathResolver& r, const Content& elem, StyleChain styles) {
    AttachmentChain pending;
    r.working.emplace_back(TRY(attach_item(r, elem, styles, pending, 0)));
    return std::monostate{};
}

} // namespace glyve
