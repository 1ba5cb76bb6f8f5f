#include "glyve-layout/src/pages/finalize.hpp"

#include <cmath>
#include <utility>

namespace glyve {

namespace {

double page_sum_or_zero(double a, double b, double c) {
    const double v = a + b + c;
    return std::isnan(v) ? 0.0 : v;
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
    Frame frame = frame_new(size, FrameKind::Hard);
    for (Tag& tag : tags) frame_push(frame, Point{}, std::move(tag));

    const Point layer_at{Abs::from_raw(-laid.bleed.left.to_raw()), Abs::from_raw(-laid.bleed.top.to_raw())};
    if (laid.background) frame_push_frame(frame, layer_at, std::move(*laid.background));
    if (laid.header) frame_push_frame(frame, Point{m.left, Abs::zero()}, std::move(*laid.header));
    frame_push_frame(frame, Point{m.left, m.top}, std::move(laid.inner));
    if (laid.footer) {
        const Abs y = Abs::from_raw(size.height.to_raw() - laid.footer->size.height.to_raw());
        frame_push_frame(frame, Point{m.left, y}, std::move(*laid.footer));
    }
    if (laid.foreground) frame_push_frame(frame, layer_at, std::move(*laid.foreground));

    Page page;
    page.frame = std::move(frame);
    page.fill = std::move(laid.fill);
    page.numbering = std::move(laid.numbering);
    page.supplement = std::move(laid.supplement);
    page.bleed = PageBleedSides{laid.bleed.left, laid.bleed.top, laid.bleed.right, laid.bleed.bottom};
    return page;
}

SourceResult<void> number_page(Engine& engine, PageCounterState& counter, Page& page) {
    TRY(page_counter_apply_updates(counter, engine, page.frame));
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
