/*
 * Composes one region of a flow from its columns, floats and footnotes by repeated attempts.
 * compose_region runs the columns, and each column attempt places pending notes and floats, then
 * distributes the flow in the height that is left. Placing a float or note records its frame and
 * location in an insertion area and returns a redo; the owner of that area restores the work state
 * from a checkpoint and tries again with less height, and the recorded location keeps the item
 * from being placed twice. Once an attempt succeeds, finalize_insertions stacks the area around
 * the inner frame and commits its locations to the work state. What does not fit is carried to the
 * next column as queued notes, queued floats or a footnote spill.
 */
#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-layout/src/flow/line_numbers.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/flow/child_cache.hpp"
#include "glyve-layout/src/flow/distribute.hpp"
#include "glyve-layout/src/flow/flow_lengths.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Working state

namespace {

// The strict order of a skip set, high word first. The binary searches below rely on it, so a list
// handed to FlowSkips::of must be sorted the same way.
bool location_before(Location a, Location b) noexcept { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

// `digest` with one more location in the set. Locations are hashes already:
// a sum of their mixed words counts each once, in any order.
Hash128 skips_digest_add(Hash128 digest, Location loc) noexcept {
    digest.lo += (loc.lo ^ 0x9e3779b97f4a7c15ULL) * 0xff51afd7ed558ccdULL;
    digest.hi += (loc.hi ^ 0xc2b2ae3d27d4eb4fULL) * 0xc4ceb9fe1a85ec53ULL;
    return digest;
}

} // namespace

// Takes over a list that is already sorted, with its matching digest; neither is checked here. An
// empty list yields the null state and its digest is dropped, so an empty set needs no allocation.
FlowSkips FlowSkips::of(std::vector<Location> sorted, Hash128 digest) {
    FlowSkips out;
    if (sorted.empty()) return out;
    out.p_ = new Shared();
    out.p_->sorted = std::move(sorted);
    out.p_->digest = digest;
    return out;
}

// Binary search over the shared list. The owner check comes first because the reference count and
// the list are used without any locking here.
bool FlowSkips::contains(Location loc) const {
    if (!p_) return false;
    GLV_ASSERT(p_->owner == std::this_thread::get_id(), "a flow's skip set crossed threads");
    const auto at = std::lower_bound(p_->sorted.begin(), p_->sorted.end(), loc, location_before);
    return at != p_->sorted.end() && *at == loc;
}

// Copy on write: if another handle shares the list, this one detaches before changing it, so a
// checkpoint's set stays as it was.
void FlowSkips::insert(Location loc) {
    if (!p_) {
        p_ = new Shared();
    } else if (p_->count > 1) {
        Shared* copy = new Shared();
        copy->sorted = p_->sorted;
        copy->digest = p_->digest;
        // The count was above one, so this cannot reach zero and the other holders keep the old
        // list.
        --p_->count;
        p_ = copy;
    }
    GLV_ASSERT(p_->owner == std::this_thread::get_id(), "a flow's skip set crossed threads");
    const auto at = std::lower_bound(p_->sorted.begin(), p_->sorted.end(), loc, location_before);
    // A duplicate must leave before the digest is touched: the digest is a sum, and adding the
    // same location again would change it though the set did not change.
    if (at != p_->sorted.end() && *at == loc) return;
    p_->sorted.insert(at, loc);
    p_->digest = skips_digest_add(p_->digest, loc);
}

std::vector<Location> FlowSkips::locations() const {
    if (!p_) return {};
    return p_->sorted;
}

void FlowSkips::retain() const noexcept {
    if (p_) ++p_->count;
}

// Drops this handle's share, deletes the list with the last one and leaves the handle null, so a
// second release does nothing.
void FlowSkips::release() noexcept {
    if (p_ && --p_->count == 0) delete p_;
    p_ = nullptr;
}

// Steps past the current child, which must exist. The recorded reach only grows: after a restore
// to cursor 3, a reach of 7 stays 7 until the cursor passes it.
void FlowWork::advance() {
    if (!has_child()) glyve_fault("internal error: entered unreachable code");
    ++cursor;
    if (reach && cursor > *reach) *reach = cursor;
}

// The copy serves as a checkpoint for the retry loops. Its skip set can stay shared until one side
// inserts.
FlowWork clone_flow_work(const FlowWork& work) { return work; }

// A hash of no input, so each call returns the same key.
Hash128 flow_unit_key() { return Sip13Hasher128().finish128(); }

bool FlowInsertions::contains(Location loc) const noexcept {
    return std::find(skips.begin(), skips.end(), loc) != skips.end();
}

// Books the space that finalize_insertions later walks through: the clearance, then the separator.
// The two must add the same amounts, or the notes would not end at the bottom edge. Sizes are read
// before the frame is moved.
void insertions_push_separator(FlowInsertions& ins, const FlowConfig& config, Frame separator) {
    ins.bottom_size =
        Abs::from_raw(ins.bottom_size.to_raw() + config.footnotes.settings().clearance.to_raw() + separator.size.height.to_raw());
    abs_set_max(ins.width, separator.size.width);
    ins.separator = std::move(separator);
}

// Each entry books one gap above itself. With clearance 10, separator height 1, gap 5 and an entry
// 12 high, the bottom area grows to 10 + 1 + 5 + 12 = 28.
void insertions_push_footnote(FlowInsertions& ins, const FlowConfig& config, Frame entry) {
    ins.bottom_size =
        Abs::from_raw(ins.bottom_size.to_raw() + config.footnotes.settings().gap.to_raw() + entry.size.height.to_raw());
    abs_set_max(ins.width, entry.size.width);
    ins.footnotes.push_back(std::move(entry));
}

// An item counts as handled if it was committed by an earlier finalized area, or is held by the
// current region or column area whose attempt is still being repeated.
bool FlowComposer::skipped(Location loc) const {
    return work.skips.contains(loc) || region_insertions.contains(loc) || column_insertions.contains(loc);
}

namespace {

// Skip sets are keyed by location, so an element without one cannot be tracked and is an internal
// error.
Location compose_location_of(const Content& elem) {
    const BlockHeader& header = elem.header();
    if (!header.location_present) glyve_fault("internal error: entered unreachable code");
    return header.location;
}

[[noreturn]] void compose_unreachable() { glyve_fault("internal error: entered unreachable code"); }

// The footnote separator, laid out in a region of `base` with no parent
// locator: every column that opens a listing lays the same one out.
SourceResult<Frame> layout_footnote_separator(FlowComposer& c, Size base) {
    const FlowFootnotes& notes = c.config.footnotes;
    Locator root = locator_root();
    return layout_frame(c.engine, notes.settings().separator, root, c.config.shared,
                        LayoutRegion{base, Axes<bool>{notes.expand, false}});
}

// Walks the frame depth first and adds up group offsets, so each height is relative to the
// outermost frame plus `dy`. Results come in item order, not sorted by height. The element kind is
// matched by address.
void compose_find_starts(const Frame& frame, const Element& elem, double dy,
                         std::vector<std::pair<double, Content>>& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        const double y = dy + item.first.y.to_raw();
        if (const auto* group = std::get_if<GroupItem>(&item.second)) {
            compose_find_starts(group->frame, elem, y, out);
        } else if (const auto* tag = std::get_if<Tag>(&item.second)) {
            if (tag->kind == Tag::Kind::Start && tag->element && &tag->element->elem() == &elem)
                out.emplace_back(y, *tag->element);
        }
    }
}

void compose_find_footnotes(const Frame& frame, double dy, std::vector<std::pair<double, Content>>& out) {
    compose_find_starts(frame, FootnoteElem::kElement, dy, out);
}

// One try at a column, in the height left by what earlier tries inserted. Pending notes go first,
// then pending floats, then the flow itself; the first stop ends the try.
FlowStep column_attempt(FlowComposer& c, const Regions& regions, Frame& out) {
    Regions reduced = regions;
    reduced.size.height = Abs::from_raw(reduced.size.height.to_raw() - c.column_insertions.height());

    // The list is emptied before the loop, since notes that must wait go to the composer's queue
    // and those placed earlier are skipped.
    const CowVec<Content> notes = std::move(c.work.footnotes);
    c.work.footnotes = CowVec<Content>();
    for (const Content& note : notes) {
        Regions pod = reduced;
        FlowStep step = place_footnote(c, note, pod, Abs::zero(), false);
        if (!step) return step;
    }
    // place_float queues a float whenever the pending list is not empty, so the list has to be
    // cleared first or none would be tried. Once one is put back, the later ones line up behind it
    // in order.
    const CowVec<const FlowPlacement*> floats = std::move(c.work.floats);
    c.work.floats = CowVec<const FlowPlacement*>();
    for (const FlowPlacement* placed : floats) {
        FlowStep step = place_float(c, *placed, reduced, false, false);
        if (!step) return step;
    }
    FlowFrameStep frame = distribute_column(c, reduced);
    if (!frame) return std::move(frame).error();
    out = std::move(*frame);
    return FlowStep::ok();
}

} // namespace

// ---------------------------------------------------------------------------
// Areas

SourceResult<Frame> compose_region(Engine& engine, FlowWork& work, const FlowConfig& config, const Locator& locator,
                                   const Regions& regions) {
    // The last field is the base size for parent-scoped floats: the whole region's width and full
    // height, not a column's.
    FlowComposer c{engine, work, config, {}, {}, {}, std::nullopt, 0, Size{regions.size.width, regions.full}};
    const FlowWork checkpoint = clone_flow_work(work);
    [[maybe_unused]] std::size_t attempts = 0;
    for (;;) {
        ++attempts;
        // Each redo of parent scope comes with one new skip in the region area, which bounds the
        // loop.
        GLV_ASSERT(attempts <= c.region_insertions.skips.size() + 1, "more region attempts than insertions");
        Regions reduced = regions;
        reduced.size.height = Abs::from_raw(reduced.size.height.to_raw() - c.region_insertions.height());
        FlowFrameStep frame =
            config.columns.count > 1 ? compose_columns(c, locator, reduced) : flow_compose(c, locator, reduced);
        if (frame) return finalize_insertions(std::move(c.region_insertions), work, config, std::move(*frame));
        FlowStop stop = std::move(frame).error();
        if (stop.kind == FlowStop::Kind::Failed) return err(std::move(stop.diagnostics));
        // Column redos are used up inside flow_compose, so a redo for the parent is the one stop
        // besides failure that belongs here.
        if (stop.kind != FlowStop::Kind::Redo || stop.scope != PlacementScope::Parent) compose_unreachable();
        // Undoes what the columns consumed, while the region insertions stay. The next attempt
        // therefore reserves the float's height and skips the float itself.
        work = clone_flow_work(checkpoint);
    }
}

// Lays the columns out side by side, treating each as a region of its own. Any stop from a column
// abandons the whole row, since a parent float changes the height of the columns before it too.
FlowFrameStep compose_columns(FlowComposer& c, const Locator& locator, const Regions& regions) {
    const FlowColumns& columns = c.config.columns;
    const std::size_t count = static_cast<std::size_t>(columns.count);
    std::vector<Abs> backlog;
    const auto repeat = [&](Abs h) {
        for (std::size_t i = 0; i < count; ++i) backlog.push_back(h);
    };
    repeat(regions.size.height);
    for (Abs h : regions.backlog) repeat(h);
    // The first height is the current region's own size, not backlog. Two columns with height 100
    // and backlog 80 give 100, 100, 80, 80, and dropping the first leaves 100, 80, 80.
    backlog.erase(backlog.begin());
    Regions pod{Size{columns.width, regions.size.height}, regions.full, std::move(backlog), regions.last,
                Axes<bool>{true, regions.expand.y}};

    const double region_w = regions.size.width.to_raw();
    Frame out = frame_new(Size{regions.size.width, regions.expand.y ? regions.size.height : Abs::zero()},
                          FrameKind::Hard);
    SplitLocator split(locator);
    double offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        c.column = i;
        FlowFrameStep column = flow_compose(c, split.child(flow_unit_key()), pod);
        if (!column) return column;
        Frame frame = std::move(*column);
        if (!regions.expand.y) abs_set_max(out.size.height, frame.size.height);
        const double fw = frame.size.width.to_raw();
        // In a region 210 wide with columns of 100 and a gutter of 10, the columns start at 0 and
        // 110, or at 110 and 0 from right to left.
        const double x = columns.dir == Dir::Rtl ? region_w - offset - fw : offset;
        offset += fw + columns.gutter.to_raw();
        frame_push_frame(out, Point{Abs::from_raw(x), Abs::zero()}, std::move(frame));
        regions_next(pod);
    }
    return out;
}

// Composes one column: opens it with any note carried over, repeats column_attempt until it
// succeeds, then hands leftovers to the work state and assembles the frame.
FlowFrameStep flow_compose(FlowComposer& c, const Locator& locator, const Regions& regions) {
    c.column_insertions = FlowInsertions();
    // The carried note is handled before the checkpoint is taken, so a redo neither brings the
    // spill back nor loses the frame already inserted. Of three spilled frames, the first goes
    // here and two wait; while they wait, place_footnote queues new notes behind them.
    if (c.work.footnote_spill) {
        std::vector<Frame> spill = std::move(*c.work.footnote_spill);
        c.work.footnote_spill.reset();
        SourceResult<Frame> separator = layout_footnote_separator(c, Size{regions.size.width, regions.full});
        if (!separator) return err(FlowStop::failed(std::move(separator).error()));
        insertions_push_separator(c.column_insertions, c.config, std::move(*separator));
        if (spill.empty()) compose_unreachable();
        insertions_push_footnote(c.column_insertions, c.config, std::move(spill.front()));
        if (spill.size() > 1) {
            spill.erase(spill.begin());
            c.footnote_spill = std::move(spill);
        }
    }
    const FlowWork checkpoint = clone_flow_work(c.work);
    [[maybe_unused]] std::size_t attempts = 0;
    Frame frame;
    for (;;) {
        ++attempts;
        GLV_ASSERT(attempts <= c.column_insertions.skips.size() + 1, "more column attempts than insertions");
        FlowStep step = column_attempt(c, regions, frame);
        if (step) break;
        FlowStop stop = std::move(step).stop();
        if (stop.kind == FlowStop::Kind::RegionDone) compose_unreachable();
        // A failure or a parent redo cannot be settled by repeating this column, so it goes up to
        // compose_region. Only a column redo reaches the restore below.
        if (stop.kind == FlowStop::Kind::Failed || stop.scope == PlacementScope::Parent) return err(std::move(stop));
        c.work = clone_flow_work(checkpoint);
    }
    // Deferred notes are collected on the composer, outside the state that redos restore, and
    // become pending work for the next column only now.
    for (Content& note : c.footnote_queue) c.work.footnotes.push_back(std::move(note));
    c.footnote_queue.clear();
    if (c.footnote_spill) {
        c.work.footnote_spill = std::move(c.footnote_spill);
        c.footnote_spill.reset();
    }
    FlowInsertions insertions = std::move(c.column_insertions);
    c.column_insertions = FlowInsertions();
    frame = finalize_insertions(std::move(insertions), c.work, c.config, std::move(frame));
    // Runs on the assembled column, so the frame it sees includes the floats and footnotes.
    if (c.config.line_numbers) {
        SourceResult<std::monostate> numbered =
            place_line_numbers(c.engine, c.config, *c.config.line_numbers, locator, c.column, frame);
        if (!numbered) return err(FlowStop::failed(std::move(numbered).error()));
    }
    return frame;
}

// ---------------------------------------------------------------------------
// Floats

double parent_float_remaining(const Regions& regions, std::size_t column, std::size_t count) {
    const std::size_t take = count > column ? count - column : 0;
    double sum = 0;
    std::size_t taken = 0;
    if (taken < take) {
        sum += regions.size.height.to_raw();
        ++taken;
    }
    for (std::size_t i = 0; i < regions.backlog.size() && taken < take; ++i, ++taken)
        sum += regions.backlog[i].to_raw();
    if (regions.last) {
        for (; taken < take; ++taken) sum += regions.last->to_raw();
    }
    return sum / static_cast<double>(count);
}

bool float_auto_top(double base_height, double remaining, double need) {
    const double used = base_height - remaining;
    const double ratio = (used + need / 2) / base_height;
    return ratio <= 0.5;
}

// Places a float or queues it. `clearance` only decides whether the fit test counts the float's
// clearance; the area books it either way.
FlowStep place_float(FlowComposer& c, const FlowPlacement& placed, const Regions& regions, bool clearance,
                     bool migratable) {
    const Location loc = compose_location_of(*placed.elem);
    if (c.skipped(loc)) return FlowStep::ok();
    if (!c.work.floats.empty()) {
        c.work.floats.push_back(&placed);
        return FlowStep::ok();
    }
    const bool parent = placed.scope == PlacementScope::Parent;
    const Size base = parent ? c.region_base : Size{regions.size.width, regions.full};
    SourceResult<Frame> laid = layout_placed_child(const_cast<FlowPlacement&>(placed), c.engine, base);
    if (!laid) return FlowStop::failed(std::move(laid).error());
    Frame frame = std::move(*laid);
    const double remaining = parent ? parent_float_remaining(regions, c.column,
                                                             static_cast<std::size_t>(c.config.columns.count))
                                    : regions.size.height.to_raw();
    const double h = frame.size.height.to_raw();
    const double need = h + (clearance ? placed.clearance.to_raw() : 0.0);
    // A float that does not fit waits only if a later region could help. Otherwise it is placed
    // here even though it overflows, as waiting would not end.
    if (!flow_fits(need, remaining) && regions_can_progress(regions)) {
        c.work.floats.push_back(&placed);
        return FlowStep::ok();
    }
    // The float's own notes come first. If one is inserted, this returns a column redo before the
    // float is recorded, and the next attempt meets the float again with that note skipped.
    FlowStep notes = place_frame_footnotes(c, regions, frame, Abs::from_raw(need), false, migratable);
    if (!notes) return notes;

    bool top = false;
    switch (placed.y_kind) {
    case FlowPlacement::YAlign::Fixed:
        if (placed.align_y == ResolvedAlignment::Center) compose_unreachable();
        top = placed.align_y == ResolvedAlignment::Start;
        break;
    case FlowPlacement::YAlign::Auto: top = float_auto_top(base.height.to_raw(), remaining, need); break;
    case FlowPlacement::YAlign::None: compose_unreachable();
    }
    FlowInsertions& area = parent ? c.region_insertions : c.column_insertions;
    abs_set_max(area.width, frame.size.width);
    Abs& size = top ? area.top_size : area.bottom_size;
    size = Abs::from_raw(size.to_raw() + h + placed.clearance.to_raw());
    (top ? area.top_floats : area.bottom_floats).push_back(FlowInsertions::Placed{&placed, std::move(frame)});
    // Without this entry the repeated attempt would place the same float again and the retry loop
    // would not end.
    area.skips.push_back(loc);
    return FlowStop::redo(placed.scope);
}

// ---------------------------------------------------------------------------
// Footnotes

std::vector<std::pair<double, Content>> find_frame_starts(const Frame& frame, const Element& elem) {
    std::vector<std::pair<double, Content>> out;
    compose_find_starts(frame, elem, 0, out);
    return out;
}

std::vector<std::pair<double, Content>> find_frame_footnotes(const Frame& frame) {
    std::vector<std::pair<double, Content>> out;
    compose_find_footnotes(frame, 0, out);
    return out;
}

// Places the notes whose markers lie in `frame` or among the pending tags, which are taken to sit
// at height 0. Flows other than pages leave their notes alone.
FlowStep place_frame_footnotes(FlowComposer& c, const Regions& regions, const Frame& frame, Abs flow_need,
                               bool breakable, bool migratable) {
    if (c.config.kind != FlowKind::Page) return FlowStep::ok();
    std::vector<std::pair<double, Content>> notes;
    for (const Tag* tag : c.work.tags) {
        if (tag->kind == Tag::Kind::Start && tag->element && content_is<FootnoteElem>(*tag->element))
            notes.emplace_back(0.0, *tag->element);
    }
    compose_find_footnotes(frame, 0, notes);
    if (notes.empty()) return FlowStep::ok();
    Regions pod = regions;
    bool redo = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // A breakable frame needs to keep only the part above the marker: a marker at 30 in a
        // frame 200 high reserves 30. An unbreakable one reserves its whole need.
        const Abs need = breakable ? Abs::from_raw(notes[i].first) : flow_need;
        // Only the first note may push its frame to the next region; once one has been handled,
        // later ones are queued or split instead.
        const bool may_move = i == 0 && migratable && !breakable;
        FlowStep step = place_footnote(c, notes[i].second, pod, need, may_move);
        if (step) continue;
        FlowStop stop = std::move(step).stop();
        if (stop.kind != FlowStop::Kind::Redo) return stop;
        // The loop goes on after a redo, so one repeated attempt covers all notes of the frame.
        // `pod` shrinks with each insertion.
        redo = true;
    }
    if (redo) return FlowStop::redo(PlacementScope::Column);
    return FlowStep::ok();
}

// Lays out one note in the space beside the flow content and inserts, splits or queues it.
// `regions` is lowered by what is inserted, so the caller's next note sees the remaining height.
FlowStep place_footnote(FlowComposer& c, const Content& note, Regions& regions, Abs flow_need, bool migratable) {
    const Location loc = compose_location_of(note);
    // A body that is a label refers to another note and has no entry of its own.
    if (std::holds_alternative<Label>(content_fields<FootnoteElem>(note).body)) return FlowStep::ok();
    if (c.skipped(loc)) return FlowStep::ok();
    // Once a note is waiting, later ones must wait too, or they would overtake it.
    if (c.footnote_spill || !c.footnote_queue.empty()) {
        c.footnote_queue.push_back(note);
        return FlowStep::ok();
    }
    std::optional<Frame> separator;
    double separator_need = 0;
    // Only the first entry of a column pays for the separator. It is held back here and inserted
    // once the entry is known to stay.
    if (c.column_insertions.footnotes.empty()) {
        SourceResult<Frame> laid = layout_footnote_separator(c, Size{regions.size.width, regions.full});
        if (!laid) return FlowStop::failed(std::move(laid).error());
        separator_need = laid->size.height.to_raw() + c.config.footnotes.settings().clearance.to_raw();
        separator = std::move(*laid);
    }
    const double gap = c.config.footnotes.settings().gap.to_raw();
    Regions pod = regions;
    // With 500 available, 100 needed by the flow, 11 for separator and clearance and a gap of 5,
    // the entry gets 384.
    pod.size.height =
        Abs::from_raw(pod.size.height.to_raw() - flow_need.to_raw() - separator_need - gap);
    pod.expand.y = false;

    // The entry sits where the marker's link leads.
    Content entry = content_new<FootnoteEntry>(
        FootnoteEntry::Fields{note, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, note.span());
    entry = content_set_location(std::move(entry), footnote_entry_location(loc));
    // Derived from the note's own location, so repeated attempts start from the same locator.
    Locator locator{Hash128{loc.lo, loc.hi}, nullptr};
    SourceResult<Fragment> laid = layout_fragment(c.engine, entry, locator, c.config.shared, pod);
    if (!laid) return FlowStop::failed(std::move(laid).error());
    Fragment frames = std::move(*laid);
    if (frames.empty()) compose_unreachable();
    std::vector<std::pair<double, Content>> nested;
    for (Frame& f : frames) {
        frame_set_parent(f, loc, true);
        compose_find_footnotes(f, 0, nested);
    }
    const bool any_items =
        std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return !frame_is_empty(f); });
    // An empty first frame followed by content means nothing fits here. An entry that is empty
    // throughout does not count as a misfit.
    if (frame_is_empty(frames.front()) && any_items) {
        if (migratable && regions_can_progress(regions)) return FlowStop::region_done(false);
        // Queue the note if a later region may offer more room, or if flow content took some of
        // this one. When neither holds, fall through and insert the empty frame, so the rest moves
        // on as spill.
        if (regions_can_progress(regions) || !flow_need.is_zero()) {
            c.footnote_queue.push_back(note);
            return FlowStep::ok();
        }
    }
    if (separator) {
        insertions_push_separator(c.column_insertions, c.config, std::move(*separator));
        regions.size.height = Abs::from_raw(regions.size.height.to_raw() - separator_need);
    }
    const double first_h = frames.front().size.height.to_raw();
    insertions_push_footnote(c.column_insertions, c.config, std::move(frames.front()));
    c.column_insertions.skips.push_back(loc);
    regions.size.height = Abs::from_raw(regions.size.height.to_raw() - gap - first_h);
    // The remainder must be stored before the nested notes are visited: they then see a spill and
    // queue behind it.
    if (frames.size() > 1) {
        frames.erase(frames.begin());
        c.footnote_spill = std::move(frames);
    }
    for (const auto& [y, inner] : nested) {
        FlowStep step = place_footnote(c, inner, regions, flow_need, migratable);
        if (step) continue;
        FlowStop stop = std::move(step).stop();
        // A redo from a nested note needs no handling, because this call ends in the same redo.
        if (stop.kind != FlowStop::Kind::Redo) return stop;
    }
    return FlowStop::redo(PlacementScope::Column);
}

// ---------------------------------------------------------------------------
// Area frames

Frame finalize_insertions(FlowInsertions ins, FlowWork& work, const FlowConfig& config, Frame inner) {
    for (Location loc : ins.skips) work.skips.insert(loc);
    if (ins.top_floats.empty() && ins.bottom_floats.empty() && !ins.separator && ins.footnotes.empty()) return inner;
    // An inner height of 300, a top float of 50 with clearance 10 and a bottom area of 28 give 388
    // in all. The width stays that of the inner frame.
    const Size size{inner.size.width,
                    Abs::from_raw(inner.size.height.to_raw() + ins.top_size.to_raw() + ins.bottom_size.to_raw())};
    if (!size.is_finite()) glyve_fault("assertion failed: size.is_finite()");
    const double width = size.width.to_raw();
    const double height = size.height.to_raw();
    Frame out = frame_new(size);
    const auto float_at = [&](const FlowInsertions::Placed& p, double y) {
        const double x = flow_align_position(p.child->align_x, width - p.frame.size.width.to_raw()) +
                         flow_resolve(p.child->delta.x, width);
        return Point{Abs::from_raw(x), Abs::from_raw(y + flow_resolve(p.child->delta.y, height))};
    };
    double offset = 0;
    for (FlowInsertions::Placed& p : ins.top_floats) {
        const Point at = float_at(p, offset);
        offset += p.frame.size.height.to_raw() + p.child->clearance.to_raw();
        frame_push_frame(out, at, std::move(p.frame));
    }
    // Must be read before the inner frame is moved away; the baseline shifts down with the frame
    // by the top area's height.
    if (inner.baseline) out.baseline = Abs::from_raw(ins.top_size.to_raw() + inner.baseline->to_raw());
    frame_push_frame(out, Point{Abs::zero(), ins.top_size}, std::move(inner));
    // Starts the bottom area, at 360 in that example. With clearance 10, separator 1, gap 5 and
    // entry 12, the separator lands at 370 and the entry at 376, ending at 388.
    offset = height - ins.bottom_size.to_raw();
    for (FlowInsertions::Placed& p : ins.bottom_floats) {
        // Bottom floats have their clearance above them, towards the flow, while top floats have
        // it below.
        offset += p.child->clearance.to_raw();
        const Point at = float_at(p, offset);
        offset += p.frame.size.height.to_raw();
        frame_push_frame(out, at, std::move(p.frame));
    }
    if (ins.separator) {
        offset += config.footnotes.settings().clearance.to_raw();
        const double h = ins.separator->size.height.to_raw();
        frame_push_frame(out, Point{Abs::zero(), Abs::from_raw(offset)}, std::move(*ins.separator));
        offset += h;
    }
    for (Frame& note : ins.footnotes) {
        offset += config.footnotes.settings().gap.to_raw();
        const double h = note.size.height.to_raw();
        frame_push_frame(out, Point{Abs::zero(), Abs::from_raw(offset)}, std::move(note));
        offset += h;
    }
    return out;
}


} // namespace glyve
