#include "glyve-layout/src/pages/finalize.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

namespace {

double page_sum_or_zero(double a, double b, double c) {
    const double v = a + b + c;
    return std::isnan(v) ? 0.0 : v;
}

// A page's frame as assembled from its parts. The parts are held with it:
// the key names their item lists by address, which stays theirs while the
// entry lives.
struct AssembledFrame {
    Frame frame;
    std::array<std::optional<Frame>, 5> parts;
    bool counter_updates = true;
};

void part_identity(Sip13Hasher128& h, const std::optional<Frame>& part) {
    h.write_bool(part.has_value());
    if (!part) return;
    h.write_u64(reinterpret_cast<uintptr_t>(part->items.get()));
    h.write_f64(part->size.width.to_raw());
    h.write_f64(part->size.height.to_raw());
    h.write_bool(part->baseline.has_value());
    if (part->baseline) h.write_f64(part->baseline->to_raw());
    h.write_u8(static_cast<uint8_t>(part->kind));
}

void sides_identity(Sip13Hasher128& h, const AbsSides& sides) {
    for (const Abs side : {sides.left, sides.top, sides.right, sides.bottom}) h.write_f64(side.to_raw());
}

// The parts onto `frame` (the parts stay shared: they are mostly cached
// layouts, so their items are copied either way).
void assemble_parts(Frame& frame, const Size& size, const LaidOutPage& laid) {
    const AbsSides& m = laid.margin;
    const Point layer_at{Abs::from_raw(-laid.bleed.left.to_raw()), Abs::from_raw(-laid.bleed.top.to_raw())};
    if (laid.background) frame_push_frame(frame, layer_at, *laid.background);
    if (laid.header) frame_push_frame(frame, Point{m.left, Abs::zero()}, *laid.header);
    frame_push_frame(frame, Point{m.left, m.top}, laid.inner);
    if (laid.footer) {
        const Abs y = Abs::from_raw(size.height.to_raw() - laid.footer->size.height.to_raw());
        frame_push_frame(frame, Point{m.left, y}, *laid.footer);
    }
    if (laid.foreground) frame_push_frame(frame, layer_at, *laid.foreground);
}

// Pages whose parts are the very frames of an earlier compile (a body the
// flow took as it was, a footer from the memo) are assembled as before: a
// body goes into its page item by item, which for a long document is a
// copy of every page each pass.
AssembledFrame assemble_frame_reusing(const Size& size, const LaidOutPage& laid) {
    static auto* cache = new memo::Cache<AssembledFrame>("assembled page");
    Sip13Hasher128 key;
    key.write_f64(size.width.to_raw());
    key.write_f64(size.height.to_raw());
    sides_identity(key, laid.margin);
    sides_identity(key, laid.bleed);
    part_identity(key, laid.background);
    part_identity(key, laid.header);
    part_identity(key, laid.inner);
    part_identity(key, laid.footer);
    part_identity(key, laid.foreground);
    const Hash128 k = key.finish128();
    if (std::optional<AssembledFrame> hit = memo::find_pure(*cache, k)) return std::move(*hit);
    AssembledFrame made{frame_new(size, FrameKind::Hard),
                        {laid.background, laid.header, laid.inner, laid.footer, laid.foreground}};
    assemble_parts(made.frame, size, laid);
    made.counter_updates = frame_has_page_counter_updates(made.frame);
    memo::keep_pure(*cache, k, made, [](const AssembledFrame& a) {
        return frame_items(a.frame).size() * sizeof(PositionedItem);
    });
    return made;
}

} // namespace

Page assemble_page(std::size_t physical, std::vector<Tag> tags, LaidOutPage laid) {
    // The left margin of a two-sided page is its inside one: on the right
    // on even pages of a left-bound document, on odd ones of a right-bound.
    const bool even = physical % 2 == 0;
    const bool mirrored = laid.binding == PageBinding::Left ? even : !even;
    if (laid.two_sided_margin && mirrored) std::swap(laid.margin.left, laid.margin.right);
    if (laid.two_sided_bleed && mirrored) std::swap(laid.bleed.left, laid.bleed.right);

    const AbsSides& m = laid.margin;
    const Size size{
        Abs::from_raw(page_sum_or_zero(laid.inner.size.width.to_raw(), m.left.to_raw(), m.right.to_raw())),
        Abs::from_raw(page_sum_or_zero(laid.inner.size.height.to_raw(), m.top.to_raw(), m.bottom.to_raw()))};
    Frame frame;
    bool counter_updates = true;
    if (tags.empty() && memo::enabled()) {
        AssembledFrame assembled = assemble_frame_reusing(size, laid);
        frame = std::move(assembled.frame);
        counter_updates = assembled.counter_updates;
    } else {
        frame = frame_new(size, FrameKind::Hard);
        for (Tag& tag : tags) frame_push(frame, Point{}, std::move(tag));
        assemble_parts(frame, size, laid);
    }

    Page page;
    page.frame = std::move(frame);
    page.counter_updates = counter_updates;
    page.fill = std::move(laid.fill);
    page.numbering = std::move(laid.numbering);
    page.supplement = std::move(laid.supplement);
    page.bleed = PageBleedSides{laid.bleed.left, laid.bleed.top, laid.bleed.right, laid.bleed.bottom};
    return page;
}

SourceResult<void> number_page(Engine& engine, PageCounterState& counter, Page& page) {
    if (page.counter_updates) TRY(page_counter_apply_updates(counter, engine, page.frame));
    page.number = counter.logical;
    counter.step();
    return {};
}

SourceResult<Page> finalize_page(Engine& engine, PageCounterState& counter, std::vector<Tag>& tags,
                                 LaidOutPage laid) {
    Page page = assemble_page(counter.physical, std::move(tags), std::move(laid));
    tags.clear();
    TRY(number_page(engine, counter, page));
    return page;
}

} // namespace glyve
