#include "glyve-library/src/math/ir/resolve/modifiers.hpp"

#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/math/attach.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/stretch.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

namespace {

template <class F>
Done modify_body(MathResolver& r, const Content& body, StyleChain chain, F&& change) {
    MathItem item = TRY(resolve_item(r, body, chain));
    if (MathComponent* c = item.component()) change(*c);
    r.working.emplace_back(std::move(item));
    return std::monostate{};
}

} // namespace

Done resolve_limits(MathResolver& r, const Content& elem, StyleChain chain) {
    const LimitsElem::Fields& f = content_fields<LimitsElem>(elem);
    const bool inline_ = f.inline_ ? *f.inline_ : style_get<bool>(chain, LimitsElem::kElement, 1, true);
    return modify_body(r, f.body, chain,
                       [&](MathComponent& c) { c.header.limits = inline_ ? Limits::Always : Limits::Display; });
}

Done resolve_scripts(MathResolver& r, const Content& elem, StyleChain chain) {
    return modify_body(r, content_fields<ScriptsElem>(elem).body, chain,
                       [](MathComponent& c) { c.header.limits = Limits::Never; });
}

void stretch_request_update(std::optional<StretchRequest>& request, double ratio, Abs abs,
                            const std::optional<Rel>& size) {
    if (!request) {
        // Plain: a lone `stretch` asks for its size directly; only a second
        // one makes the request scaled.
        StretchRequest fresh = StretchRequest::plain(ratio, abs, 0.0, true);
        fresh.size_written = size;
        request = fresh;
        return;
    }
    StretchRequest& q = *request;
    if (q.scale) {
        q.target_abs = Abs::from_raw(q.scale->abs.to_raw() + q.scale->ratio * q.target_abs.to_raw());
        q.target_ratio = q.scale->ratio * q.target_ratio;
    }
    if (size) {
        if (!q.size_written) {
            q.size_written = size;
        } else {
            const Rel old = *q.size_written;
            Rel composed;
            composed.rel = Ratio::of(ratio * old.rel.get());
            composed.abs.abs = Abs::from_raw(size->abs.abs.to_raw() + ratio * old.abs.abs.to_raw());
            composed.abs.em = Em::of(size->abs.em.get() + ratio * old.abs.em.get());
            q.size_written = composed;
        }
    }
    q.scale = StretchScale{ratio, abs};
    q.short_fall = Em::zero();
    q.relative = true;
}

Done resolve_stretch(MathResolver& r, const Content& elem, StyleChain chain) {
    const StretchElem::Fields& f = content_fields<StretchElem>(elem);
    const Rel size = f.size ? *f.size : style_get<Rel>(chain, StretchElem::kElement, 1, Rel{Ratio::one(), {}});
    const double ratio = size.rel.get();
    const Abs abs = math_absolute_part(chain, size.abs);
    const bool differs = ratio != 1.0 || !size.abs.abs.is_zero() || !size.abs.em.is_zero();
    const std::optional<Rel> written = differs ? std::optional<Rel>(size) : std::nullopt;
    return modify_body(r, f.body, chain, [&](MathComponent& c) {
        if (GlyphPayload* g = c.get<GlyphPayload>()) {
            stretch_request_update(g->horizontal, ratio, abs, written);
            stretch_request_update(g->vertical, ratio, abs, written);
        }
    });
}

Done resolve_mid(MathResolver& r, const Content& elem, StyleChain chain) {
    const std::size_t mark = r.working.size();
    // Nested `mid`s recurse here without passing `resolve_item`.
    TRY(grow_stack([&] { return resolve_content(r, content_fields<MidElem>(elem).body, chain); }));
    for (std::size_t i = mark; i < r.working.size(); ++i) {
        MathItem* item = std::get_if<MathItem>(&r.working[i]);
        MathComponent* c = item ? item->component() : nullptr;
        if (!c) continue;
        if (GlyphPayload* g = c->get<GlyphPayload>()) g->mid = false;
        c->header.math_class = math_class_byte(MathClass::Relation);
    }
    return std::monostate{};
}

Done resolve_mathml_element(MathResolver& r, const Content& elem, std::optional<Content> inner, StyleChain chain) {
    MathItemPtr inner_item;
    if (inner && target_of_styles(chain) == Target::Html) {
        const Content& kept = r.arenas.content.emplace_back(std::move(*inner));
        inner_item = math_item_box(TRY(resolve_item(r, kept, chain)));
    }
    r.working.emplace_back(math_component(math_header_new(chain, kMathClassNone, elem.span()),
                                          MathMlElementPayload{std::move(inner_item), elem}, chain));
    return std::monostate{};
}

MathItem scripts_item_new(MathItem base, ScriptSlots slots, const StyleChain& styles) {
    const MathHeader header = math_header_new(styles, math_class_from_item(base), Span::detached());
    return math_component(header,
                          ScriptsPayload{math_item_box(std::move(base)), std::move(slots.t), std::move(slots.b),
                                         std::move(slots.tl), std::move(slots.bl), std::move(slots.tr),
                                         std::move(slots.br)},
                          styles);
}

std::optional<Content> attachment_chain_take(AttachmentChain& chain, std::size_t level, AttachPos pos) {
    const std::size_t p = static_cast<std::size_t>(pos);
    for (std::size_t k = std::min(level, chain.size()); k-- > 0;) {
        std::optional<Content>& slot = chain[k].slots[p];
        if (slot) {
            std::optional<Content> taken = std::move(slot);
            slot.reset();
            return taken;
        }
    }
    return std::nullopt;
}

bool attachment_chain_insert(AttachmentChain& chain, std::size_t level, AttachPos pos, Content attachment) {
    const std::size_t p = static_cast<std::size_t>(pos);
    for (std::size_t k = std::min(level, chain.size()); k-- > 0;) {
        std::optional<Content>& slot = chain[k].slots[p];
        if (!slot) {
            slot = std::move(attachment);
            return true;
        }
    }
    return false;
}

} // namespace glyve
