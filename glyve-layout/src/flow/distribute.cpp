/*
 * Fills one column region with flow children and turns them into a frame. distribute_column runs
 * two phases: dist_run takes children from composer.work and appends DistItems while d.regions
 * tracks the height left, then dist_finalize rolls back what must move on, shares out fractional
 * space and positions the items. Steps return a FlowStop to end the run early. Because
 * composer.work is advanced in place, whatever is still in it afterwards is where the next region
 * starts, so a child that does not fit must leave it unadvanced.
 */
#include "glyve-layout/src/flow/distribute.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/flow/child_cache.hpp"
#include "glyve-layout/src/flow/flow_lengths.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

double dist_h(const Regions& r) { return r.size.height.to_raw(); }
// A negative amount gives height back, which trimming and replacing weak spacing depend on.
void dist_shrink(Regions& r, double by) { r.size.height = Abs::from_raw(r.size.height.to_raw() - by); }

// Without a further region to go to, a used-up region does not count as full, so content is still
// placed there instead of being put off forever.
bool dist_full(const Regions& r) { return dist_h(r) <= kFlowTolerance && regions_can_progress(r); }

// Children resolve against the full height, not what is left, so a block's size does not depend on
// how far down it comes.
Size dist_base(const Regions& r) { return Size{r.size.width, r.full}; }

FlowStop dist_failed(Diagnostics d) { return FlowStop::failed(std::move(d)); }

// Clones the saved work so the checkpoint stays intact. The item count is capped because trimming
// may have left fewer items than were recorded, and resize must not add blank ones. d.regions is
// not rolled back, so this belongs after distribution has ended.
void dist_restore(ColumnDistributor& d, DistributionCheckpoint& cp) {
    d.composer.work = clone_flow_work(cp.work);
    d.items.resize(std::min(d.items.size(), cp.items));
}

// Tags wait in work.tags until the content after them is placed. Call this once that content is
// sure to stay and before its item is pushed: if the region ends first, the tags move on with the
// content.
void flush_pending_tags(ColumnDistributor& d) {
    FlowWork& work = d.composer.work;
    for (const Tag* tag : work.tags) {
        DistItem item;
        item.kind = DistItem::Kind::Tag;
        item.tag = tag;
        d.items.push_back(std::move(item));
    }
    work.tags.clear();
}

FlowStep distribute_frame(ColumnDistributor& d, Frame frame, Axes<ResolvedAlignment> align, bool sticky,
                          bool breakable) {
    // The first frame of a sticky run saves a checkpoint from before the run, and later ones keep
    // it, so a heading and its subheading move together. Whether moving is possible is asked once
    // per run, since in a region that cannot progress the run has to stay. A non-empty frame that
    // is not sticky ends the run; an empty one does not.
    if (sticky) {
        if (!d.sticky) {
            if (!d.stickable) d.stickable = regions_can_progress(d.regions);
            if (*d.stickable) d.sticky = DistributionCheckpoint{clone_flow_work(d.composer.work), d.items.size()};
        }
    } else if (!frame_is_empty(frame)) {
        d.sticky.reset();
        d.stickable.reset();
    }
    // Footnotes come before the frame takes its height and its place in the list, so a stop here
    // leaves both untouched and the child can be retried.
    FlowStep step = place_frame_footnotes(d.composer, d.regions, frame, frame.size.height, breakable, true);
    if (!step) return step;
    dist_shrink(d.regions, frame.size.height.to_raw());
    flush_pending_tags(d);
    DistItem item;
    item.kind = DistItem::Kind::Frame;
    item.frame = std::move(frame);
    item.align = align;
    d.items.push_back(std::move(item));
    return FlowStep::ok();
}

// Spacing is not checked for fit, so the height left may go below zero; the next line or block
// then finds no room.
void dist_add_space(ColumnDistributor& d, double amount, uint8_t weakness) {
    dist_shrink(d.regions, amount);
    DistItem item;
    item.kind = DistItem::Kind::Space;
    item.amount = amount;
    item.weakness = weakness;
    d.items.push_back(std::move(item));
}

void dist_spacing(ColumnDistributor& d, const FlowChild& child) {
    const double amount = flow_resolve(child.spacing(), d.regions.full.to_raw());
    const uint8_t w = child.byte;
    if (w == 0) return dist_add_space(d, amount, 0);
    // Looks back for what the weak spacing would follow. Tags, placements and strong spacing are
    // passed over, so weak 10pt, strong 5pt, weak 12pt of equal weakness keep one weak 12pt in the
    // first one's place. If the loop runs out, nothing precedes the spacing and it is dropped.
    for (std::size_t i = d.items.size(); i-- > 0;) {
        DistItem& prev = d.items[i];
        switch (prev.kind) {
        case DistItem::Kind::Tag:
        case DistItem::Kind::Placement: continue;
        case DistItem::Kind::Space:
            if (prev.weakness == 0) continue;
            // The lower weakness wins whatever the amounts, and on a tie the larger amount. 6pt at
            // weakness 2 replaces 10pt at weakness 3 and returns 4pt to the region; at weakness 3
            // it would be ignored.
            if (w <= prev.weakness && (w < prev.weakness || amount > prev.amount)) {
                dist_shrink(d.regions, amount - prev.amount);
                prev.amount = amount;
                prev.weakness = w;
            }
            return;
        case DistItem::Kind::FrSpace:
            // Plain fractional spacing absorbs weak spacing, while a fractional block counts as
            // content, like a frame.
            if (!prev.block) return;
            return dist_add_space(d, amount, w);
        case DistItem::Kind::Frame: return dist_add_space(d, amount, w);
        }
    }
}

void dist_fr_spacing(ColumnDistributor& d, const FlowChild& child) {
    const double fr = child.amount;
    const uint8_t w = child.byte;
    // Weak fractional spacing needs a frame, a fractional block or strong fractional spacing
    // before it, and is dropped otherwise. Meeting another weak one, it merges by the same rule as
    // dist_spacing. Strong fractional spacing skips the search and holds even at the top of a
    // region.
    if (w != 0) {
        bool add = false;
        for (std::size_t i = d.items.size(); i-- > 0 && !add;) {
            DistItem& prev = d.items[i];
            switch (prev.kind) {
            case DistItem::Kind::Tag:
            case DistItem::Kind::Space:
            case DistItem::Kind::Placement: continue;
            case DistItem::Kind::FrSpace:
                if (prev.weakness == 0 || prev.block) {
                    add = true;
                    break;
                }
                if (w <= prev.weakness && (w < prev.weakness || fr > prev.amount)) {
                    prev.amount = fr;
                    prev.weakness = w;
                }
                return;
            case DistItem::Kind::Frame: add = true; break;
            }
        }
        if (!add) return;
    }
    // Weak spacing right before the fraction would be absorbed by it, so it goes now and its
    // height returns to the region.
    trim_weak_spacing(d);
    DistItem item;
    item.kind = DistItem::Kind::FrSpace;
    item.amount = fr;
    item.weakness = w;
    d.items.push_back(std::move(item));
}

FlowStep dist_line(ColumnDistributor& d, const FlowLine& line) {
    const double h = line.frame.size.height.to_raw();
    if (!flow_fits(h, dist_h(d.regions)) && regions_can_progress(d.regions))
        return FlowStop::region_done(false);
    // The need can exceed the line's own height. A 10pt line with a need of 30pt and 20pt left
    // moves on if the next region has 30pt, but stays if that one has just 25pt, where moving
    // would gain nothing.
    const double need = line.need.to_raw();
    if (!flow_fits(need, dist_h(d.regions))) {
        std::optional<Abs> next;
        if (!d.regions.backlog.empty()) next = d.regions.backlog.front();
        else next = d.regions.last;
        if (next && flow_fits(need, next->to_raw())) return FlowStop::region_done(false);
    }
    // The frame is copied, not moved, because a rollback may bring the same line back for another
    // layout.
    return distribute_frame(d, line.frame, line.align, false, false);
}

FlowStep dist_block(ColumnDistributor& d, FlowBlock& block) {
    SourceResult<Frame> frame =
        layout_single_block_memoized(block, d.composer.engine, LayoutRegion{dist_base(d.regions), d.regions.expand});
    if (!frame) return dist_failed(std::move(frame).error());
    // This layout of a fractional block serves to find its footnotes; its frame is then discarded.
    // dist_finalize lays it out again once its share of the height is known, and the item's block
    // pointer tells it from plain fractional spacing.
    if (block.fr) {
        FlowStep step = place_frame_footnotes(d.composer, d.regions, *frame, Abs::zero(), false, true);
        if (!step) return step;
        flush_pending_tags(d);
        DistItem item;
        item.kind = DistItem::Kind::FrSpace;
        item.amount = block.fr->get();
        item.block = &block;
        d.items.push_back(std::move(item));
        return FlowStep::ok();
    }
    if (!flow_fits(frame->size.height.to_raw(), dist_h(d.regions)) && regions_can_progress(d.regions))
        return FlowStop::region_done(false);
    return distribute_frame(d, std::move(*frame), block.align, block.sticky, false);
}

bool dist_any_content(const Fragment& frames) {
    return std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return !frame_is_empty(f); });
}

FlowStep dist_breakable(ColumnDistributor& d, FlowBreakable& block) {
    if (dist_full(d.regions)) return FlowStop::region_done(false);
    SourceResult<Fragment> frames = layout_multi_block_memoized(block, d.composer.engine, d.regions);
    if (!frames) return dist_failed(std::move(frames).error());
    if (frames->empty()) glyve_fault("internal error: entered unreachable code");
    const bool spills = frames->size() > 1;
    // An empty first piece with content further on means the block could not start here, so the
    // whole block moves. If every piece is empty, moving would not help and it stays.
    if (spills && frame_is_empty(frames->front()) && dist_any_content(*frames) && regions_can_progress(d.regions))
        return FlowStop::region_done(false);
    // Taken before distribute_frame shrinks the region: layout_block_spill needs the very heights
    // this layout saw.
    const Abs first = d.regions.size.height;
    const Abs full = d.regions.full;
    const std::size_t backlog = d.regions.backlog.size();
    FlowStep step = distribute_frame(d, std::move(frames->front()), block.align, block.sticky, true);
    if (!step) return step;
    if (spills) {
        // The child is advanced past because its remainder now lives in work.spill; otherwise the
        // next region would begin the block again.
        d.composer.work.spill = BlockSpill{{}, &block, first, full, backlog};
        d.composer.work.advance();
        return FlowStop::region_done(false);
    }
    return FlowStep::ok();
}

// The amount of the last weak spacing before trailing tags, placements and
// strong spacing.
double dist_trailing_weak(const ColumnDistributor& d) {
    for (std::size_t i = d.items.size(); i-- > 0;) {
        const DistItem& item = d.items[i];
        if (item.kind == DistItem::Kind::Tag || item.kind == DistItem::Kind::Placement) continue;
        if (item.kind == DistItem::Kind::Space) {
            if (item.weakness == 0) continue;
            return item.amount;
        }
        return 0;
    }
    return 0;
}

FlowStep dist_placement(ColumnDistributor& d, FlowPlacement& placed) {
    if (placed.float_) {
        // Trailing weak spacing vanishes if nothing follows it, so the float is measured without
        // it and the height is taken again afterwards. With a 30pt line and 10pt of weak spacing
        // in 100pt, the float sees 70pt, not 60pt.
        const double weak = dist_trailing_weak(d);
        dist_shrink(d.regions, -weak);
        const bool clearance = std::any_of(d.items.begin(), d.items.end(),
                                           [](const DistItem& i) { return i.kind == DistItem::Kind::Frame; });
        FlowStep step = place_float(d.composer, placed, d.regions, clearance, true);
        if (!step) return step;
        dist_shrink(d.regions, weak);
        return FlowStep::ok();
    }
    // A placement that does not float takes no height from the region; it is kept as an item
    // because its position may depend on the flow around it.
    SourceResult<Frame> frame = layout_placed_child(placed, d.composer.engine, dist_base(d.regions));
    if (!frame) return dist_failed(std::move(frame).error());
    FlowStep step = place_frame_footnotes(d.composer, d.regions, *frame, Abs::zero(), true, true);
    if (!step) return step;
    flush_pending_tags(d);
    DistItem item;
    item.kind = DistItem::Kind::Placement;
    item.frame = std::move(*frame);
    item.placement = &placed;
    d.items.push_back(std::move(item));
    return FlowStep::ok();
}

// On success dist_run advances past the child. On a stop the child stays current, so a branch that
// is finished with it, such as a column break, has to advance the work itself.
FlowStep dist_child(ColumnDistributor& d, const FlowChild& child) {
    FlowWork& work = d.composer.work;
    switch (child.kind) {
    case FlowChild::Kind::Tag: work.tags.push_back(child.tag); return FlowStep::ok();
    case FlowChild::Kind::Spacing: dist_spacing(d, child); return FlowStep::ok();
    case FlowChild::Kind::FrSpacing: dist_fr_spacing(d, child); return FlowStep::ok();
    case FlowChild::Kind::Line: return dist_line(d, *child.line);
    case FlowChild::Kind::Block: return dist_block(d, *child.block);
    case FlowChild::Kind::Breakable: return dist_breakable(d, *child.breakable);
    case FlowChild::Kind::Placement: return dist_placement(d, *child.placement);
    case FlowChild::Kind::Flush:
        // The flush stays current while floats are queued, so each new region meets it again and
        // what follows waits until the queue is empty.
        if (!work.floats.empty()) return FlowStop::region_done(false);
        return FlowStep::ok();
    case FlowChild::Kind::ColBreak: {
        const bool weak = child.byte != 0;
        // A weak break is ignored before the region has items, and either kind when no region
        // follows. The stop is forced, so dist_finalize keeps sticky frames and trailing tags on
        // this side of the break.
        if ((!weak || !d.items.empty()) && (!d.regions.backlog.empty() || d.regions.last)) {
            work.advance();
            return FlowStop::region_done(true);
        }
        return FlowStep::ok();
    }
    }
    glyve_fault("internal error: entered unreachable code");
}

// This region's frame of a block that broke before, and the spill to keep
// when it breaks again.
struct SpilledFrame {
    Frame frame;
    std::optional<BlockSpill> next;
};

// Gets the next piece by laying the whole block out again from its start over the same series of
// heights, then picking this region's frame. A block begun with 40pt left and now in a 100pt
// region has first = 40 and committed = {100}, so skip is 1 and frame 1 is taken; the region after
// that takes frame 2.
SourceResult<SpilledFrame> layout_block_spill(ColumnDistributor& d, BlockSpill spill) {
    const Regions& r = d.regions;
    spill.committed.push_back(r.size.height);
    // The heights are the regions already used, this one and those to come. Trailing ones equal to
    // the repeating last height add nothing and are dropped, but never below the count an earlier
    // layout used.
    std::vector<Abs> backlog(spill.committed.begin(), spill.committed.end());
    backlog.insert(backlog.end(), r.backlog.begin(), r.backlog.end());
    while (backlog.size() > spill.min_backlog && r.last && *r.last == backlog.back()) backlog.pop_back();
    const Regions pod{Size{r.size.width, spill.first}, spill.full, backlog, r.last, r.expand};
    SourceResult<Fragment> frames = layout_multi_block_memoized(*spill.child, d.composer.engine, pod);
    if (!frames) return err(std::move(frames).error());
    const std::size_t skip = spill.committed.size();
    spill.min_backlog = std::max(spill.min_backlog, backlog.size());
    // A spill is kept only when a further frame existed, so the repeated layout must reach this
    // index again.
    if (frames->size() <= skip) glyve_fault("internal error: entered unreachable code");
    SpilledFrame out{std::move((*frames)[skip]), std::nullopt};
    if (frames->size() > skip + 1) out.next = std::move(spill);
    return out;
}

// The result of the run before finalisation: finished (forced or not), or
// stopped.
FlowStep dist_run(ColumnDistributor& d, bool& forced) {
    FlowWork& work = d.composer.work;
    // The rest of a broken block precedes the current child, which was advanced past it when it
    // broke. If the region is already full, the spill is put back untouched for the next one.
    if (work.spill) {
        BlockSpill spill = std::move(*work.spill);
        work.spill.reset();
        if (dist_full(d.regions)) {
            work.spill = std::move(spill);
            return FlowStop::region_done(false);
        }
        // Read before the spill is moved from.
        const Axes<ResolvedAlignment> align = spill.child->align;
        SourceResult<SpilledFrame> spilled = layout_block_spill(d, std::move(spill));
        if (!spilled) return dist_failed(std::move(spilled).error());
        // A breakable frame's footnotes never finish the region, so the
        // spill cannot be lost here: only a relayout or an error stops.
        FlowStep step = distribute_frame(d, std::move(spilled->frame), align, false, true);
        if (!step) return step;
        if (spilled->next) {
            work.spill = std::move(spilled->next);
            return FlowStop::region_done(false);
        }
    }
    while (work.has_child()) {
        FlowStep step = dist_child(d, work.child());
        if (!step) return step;
        work.advance();
    }
    // Running out of children does not by itself force the end: while the work is not done, sticky
    // or migratable items may still move on.
    forced = work.done();
    return FlowStep::ok();
}

FlowFrameStep dist_finalize(ColumnDistributor& d, DistributionCheckpoint& initial, const LayoutRegion& region,
                            bool forced) {
    // A forced end has no later content to carry the waiting tags, so they are placed here.
    // Otherwise a region holding nothing but migratable items is emptied and its work restored,
    // and failing that a sticky run at the end moves on. The empty check matters because all_of is
    // true for an empty list.
    if (forced) {
        flush_pending_tags(d);
    } else if (!d.items.empty() && std::all_of(d.items.begin(), d.items.end(), dist_item_migratable)) {
        dist_restore(d, initial);
    } else if (d.sticky) {
        dist_restore(d, *d.sticky);
    }
    // Follows the rollback, which can leave weak spacing as the last thing in the list.
    trim_weak_spacing(d);

    double used_h = 0;
    double used_w = 0;
    double total_fr = 0;
    for (const DistItem& item : d.items) {
        switch (item.kind) {
        case DistItem::Kind::Space: used_h += item.amount; break;
        case DistItem::Kind::Frame:
            used_h += item.frame.size.height.to_raw();
            used_w = std::max(used_w, item.frame.size.width.to_raw());
            break;
        case DistItem::Kind::FrSpace: total_fr += item.amount; break;
        default: break;
        }
    }
    const double region_w = region.size.width.to_raw();
    const double region_h = region.size.height.to_raw();
    double fr_space = 0;
    // Fractions share what the rest leaves, and the region then counts as used in full. With 40pt
    // used of 100pt, 1fr and 2fr get 20pt and 40pt. In an endless region there is nothing to share
    // and they get zero, as they do when content already overflows.
    if (total_fr > 0 && std::isfinite(region_h)) {
        fr_space = region_h - used_h;
        used_h = region_h;
    }
    const auto share_of = [&](double fr) {
        const double ratio = fr / total_fr;
        if (!std::isfinite(ratio) || !std::isfinite(fr_space)) return 0.0;
        return std::max(0.0, fr_space * ratio);
    };
    // Fractional blocks are laid out before the frame's size is settled, because their widths
    // count towards it. The frames are stored in item order, and next_fr below pairs them up again
    // in that order.
    std::vector<Frame> fr_frames;
    for (const DistItem& item : d.items) {
        if (item.kind != DistItem::Kind::FrSpace || !item.block) continue;
        const LayoutRegion pod{Size{region.size.width, Abs::from_raw(share_of(item.amount))}, region.expand};
        SourceResult<Frame> frame = layout_single_block_memoized(*item.block, d.composer.engine, pod);
        if (!frame) return err(dist_failed(std::move(frame).error()));
        used_w = std::max(used_w, frame->size.width.to_raw());
        fr_frames.push_back(std::move(*frame));
    }
    if (!region.expand.x) used_w = std::max(used_w, d.composer.insertion_width());
    // An expanding axis takes the region's size, the other shrinks to the content but not beyond
    // the region. Expanding into an infinite region trips the check below.
    const Size size{Abs::from_raw(region.expand.x ? region_w : std::min(used_w, region_w)),
                    Abs::from_raw(region.expand.y ? region_h : std::min(used_h, region_h))};
    if (!size.is_finite()) glyve_fault("assertion failed: size.is_finite()");
    const double width = size.width.to_raw();
    const double height = size.height.to_raw();
    const double free = height - used_h;

    Frame out = frame_new(size);
    double offset = 0;
    // Vertical alignment can move on towards the end but never back, which keeps later items below
    // earlier ones. With 10pt Start, 20pt End and 10pt Start in an expanding 100pt region, 60pt
    // are free and the frames stand at 0, 70 and 90.
    ResolvedAlignment ruler = ResolvedAlignment::Start;
    bool first_frame = true;
    std::size_t next_fr = 0;
    for (DistItem& item : d.items) {
        switch (item.kind) {
        case DistItem::Kind::Tag:
            frame_push(out, Point{Abs::zero(), Abs::from_raw(offset + flow_align_position(ruler, free))}, *item.tag);
            break;
        case DistItem::Kind::Space: offset += item.amount; break;
        case DistItem::Kind::FrSpace:
            if (item.block) {
                if (next_fr >= fr_frames.size()) glyve_fault("internal error: entered unreachable code");
                Frame& f = fr_frames[next_fr++];
                const double x = flow_align_position(item.block->align.x, width - f.size.width.to_raw());
                frame_push_frame(out, Point{Abs::from_raw(x), Abs::from_raw(offset)}, std::move(f));
            }
            // Advances by the share, not by the block's own height, so the items after it add up
            // to the region's height.
            offset += share_of(item.amount);
            break;
        case DistItem::Kind::Frame: {
            ruler = std::max(ruler, item.align.y);
            const double x = flow_align_position(item.align.x, width - item.frame.size.width.to_raw());
            const double y = offset + flow_align_position(ruler, free);
            // The baseline comes from the first frame or not at all; later frames are not asked.
            if (first_frame && item.frame.baseline) out.baseline = Abs::from_raw(y + item.frame.baseline->to_raw());
            first_frame = false;
            const double h = item.frame.size.height.to_raw();
            frame_push_frame(out, Point{Abs::from_raw(x), Abs::from_raw(y)}, std::move(item.frame));
            offset += h;
            break;
        }
        case DistItem::Kind::Placement: {
            const FlowPlacement& p = *item.placement;
            const double fw = item.frame.size.width.to_raw();
            const double fh = item.frame.size.height.to_raw();
            const double x = flow_align_position(p.align_x, width - fw) + flow_resolve(p.delta.x, width);
            // Fixed placements align within the whole frame, others sit where the flow has got to.
            // Neither moves the offset, so following content may overlap them.
            double y = p.y_kind == FlowPlacement::YAlign::Fixed ? flow_align_position(p.align_y, height - fh)
                                                                : offset + flow_align_position(ruler, free);
            y += flow_resolve(p.delta.y, height);
            frame_push_frame(out, Point{Abs::from_raw(x), Abs::from_raw(y)}, std::move(item.frame));
            break;
        }
        }
    }
    return out;
}

// Zero size alone is not enough: a frame with visible items, or with a nested group, keeps the
// region from being emptied.
bool dist_frame_migratable(const Frame& frame) {
    if (!frame.size.width.is_zero() || !frame.size.height.is_zero()) return false;
    for (const PositionedItem& item : frame_items(frame)) {
        if (!std::holds_alternative<LinkItem>(item.second) && !std::holds_alternative<Tag>(item.second)) return false;
    }
    return true;
}

} // namespace

// Tells whether an item may leave for the next region with nothing lost here. Spacing and
// fractional items say no, so a region holding strong spacing is kept.
bool dist_item_migratable(const DistItem& item) {
    switch (item.kind) {
    case DistItem::Kind::Tag: return true;
    case DistItem::Kind::Frame: return dist_frame_migratable(item.frame);
    case DistItem::Kind::Placement: return !item.placement->float_;
    default: return false;
    }
}

// Removes at most one weak spacing, the last before trailing tags, placements and strong spacing,
// and stops at the first frame or fractional item. Absolute spacing returns its height first,
// since item refers into the list and dies with the erase; fractional spacing took none.
void trim_weak_spacing(ColumnDistributor& d) {
    for (std::size_t i = d.items.size(); i-- > 0;) {
        const DistItem& item = d.items[i];
        if (item.kind == DistItem::Kind::Tag || item.kind == DistItem::Kind::Placement) continue;
        if (item.kind == DistItem::Kind::Space) {
            if (item.weakness == 0) continue;
            dist_shrink(d.regions, -item.amount);
            d.items.erase(d.items.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        if (item.kind == DistItem::Kind::FrSpace && item.weakness != 0 && !item.block) {
            d.items.erase(d.items.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

// The region's original size is kept apart because d.regions shrinks during the run. A finished
// region becomes a frame, while a relayout request or an error goes to the caller without rolling
// back composer.work.
FlowFrameStep distribute_column(FlowComposer& composer, const Regions& regions) {
    ColumnDistributor d{composer, regions, {}, std::nullopt, std::nullopt};
    const LayoutRegion region{regions.size, regions.expand};
    DistributionCheckpoint initial{clone_flow_work(composer.work), 0};
    bool forced = false;
    FlowStep step = dist_run(d, forced);
    if (!step) {
        FlowStop stop = std::move(step).stop();
        if (stop.kind != FlowStop::Kind::RegionDone) return err(std::move(stop));
        forced = stop.forced;
    }
    return dist_finalize(d, initial, region, forced);
}

} // namespace glyve
