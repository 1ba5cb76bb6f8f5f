#include "glyve-layout/src/flow/region_reuse.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <iterator>
#include <mutex>
#include <optional>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/engine_memo.hpp"

namespace glyve {

namespace {

std::atomic<uint64_t> g_reused{0};
// Handed out to the stamps of children that never compare equal.
std::atomic<uint64_t> g_unique{0};

uint64_t bits(double v) noexcept { return std::bit_cast<uint64_t>(v); }

} // namespace

// What a child is, as far as composition can tell.
struct ChildStamp {
    uint8_t kind = 0;
    uint8_t byte = 0;
    uint8_t flags = 0;
    std::array<uint64_t, 8> w{};
};

// A stamp as the log keeps it: its digest. Every child of every region
// taken is compared with the last composition's, and the stamps themselves
// (72 bytes a child, a megabyte for a long flow) made that comparison wait
// on memory; the stamping had to fault in as much.
// Without initialisers, so that a list of them is allocated untouched.
struct StampDigest {
    uint64_t lo;
    uint64_t hi;
    friend bool operator==(const StampDigest&, const StampDigest&) = default;
};

// Digests are only ever compared for equality, and a stamp's words are
// hashes, addresses and sizes: two lanes of multiply-rotate steps (each a
// bijection of the lane for a given word, and of the word for a given lane,
// so that stamps differing in one word always differ) take the place of a
// keyed hasher, whose finishing rounds were a third of the stamping.
StampDigest stamp_digest(const ChildStamp& s) noexcept {
    const uint64_t head = static_cast<uint64_t>(s.kind) | static_cast<uint64_t>(s.byte) << 8 |
                          static_cast<uint64_t>(s.flags) << 16;
    uint64_t lo = std::rotl((0x243f6a8885a308d3ULL ^ head) * 0x9fb21c651e98df25ULL, 29);
    uint64_t hi = std::rotl((0x13198a2e03707344ULL ^ head) * 0xd6e8feb86659fd93ULL, 31);
    for (uint64_t word : s.w) {
        lo = std::rotl((lo ^ word) * 0x9fb21c651e98df25ULL, 29);
        hi = std::rotl((hi ^ word) * 0xd6e8feb86659fd93ULL, 31);
    }
    return StampDigest{lo, hi};
}

// The stamp digests of a flow's children. A long flow has ten thousand and
// more, and a zeroed vector of them faulted in every page on the calling
// thread before the tasks wrote them again (most of the stamping's time):
// each task now touches its own stretch first.
class StampList {
public:
    explicit StampList(std::size_t n = 0) : items_(std::make_unique_for_overwrite<StampDigest[]>(n)), size_(n) {}
    std::size_t size() const noexcept { return size_; }
    StampDigest& operator[](std::size_t i) noexcept { return items_[i]; }
    const StampDigest& operator[](std::size_t i) const noexcept { return items_[i]; }

private:
    std::unique_ptr<StampDigest[]> items_;
    std::size_t size_;
};

// A block broken over the region's edge, as the next region goes on with
// it: the child (as an offset from the region's start, so that a later
// composition finds it where it stands then) and what the block has
// committed so far.
struct SpillState {
    std::ptrdiff_t child = 0;
    std::vector<uint64_t> committed;
    uint64_t first = 0;
    uint64_t full = 0;
    std::size_t min_backlog = 0;
    bool operator==(const SpillState&) const noexcept = default;
};

// A skip set as the log keeps it: its locations, to make the set again,
// and its digest, to compare it.
struct KeptSkips {
    std::vector<Location> locations;
    Hash128 digest;
};

struct RegionRecord {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t reach = 0;
    // Clean at both ends but for a broken block, so that a later
    // composition can take it.
    bool reusable = false;
    std::optional<SpillState> spill_start;
    std::optional<SpillState> spill_end;
    Hash128 regions;
    Hash128 locator;
    // The pending tags at the start (child indices) and at the end (offsets
    // from the start, or -(k + 1) for the k-th tag pending at the start).
    std::vector<std::size_t> tags_start;
    std::vector<std::ptrdiff_t> tags_end;
    std::shared_ptr<const KeptSkips> skips_start;
    std::shared_ptr<const KeptSkips> skips_end;
    Frame frame;
    std::shared_ptr<const memo::Recording> reads;
};

struct RegionLog {
    StampList stamps;
    // The item lists of the lines, whose addresses are their stamps.
    std::vector<IntrusivePtr<FrameItems>> held;
    std::vector<RegionRecord> regions;
};

// The last two compositions: a flow whose first pass reads what only the
// second answers (footnote numbers) is composed twice a compile, and each
// pass meets its own the next time.
struct RegionLogSlot final : Counted {
    std::mutex mutex;
    std::shared_ptr<const RegionLog> logs[2];
};

namespace {

memo::Cache<IntrusivePtr<RegionLogSlot>>& region_log_cache() {
    static auto* cache = new memo::Cache<IntrusivePtr<RegionLogSlot>>("page flow regions");
    return *cache;
}

Hash128 locator_identity(const Locator& locator) {
    Sip13Hasher128 h;
    h.write_hash128(locator.local);
    h.write_bool(static_cast<bool>(locator.outer));
    if (locator.outer) h.write_hash128(locator_resolution_hash(locator_link_resolve(*locator.outer)));
    return h.finish128();
}

Hash128 regions_identity(const Regions& regions) {
    Sip13Hasher128 h;
    flow_hash_regions(h, regions);
    return h.finish128();
}

void block_words(Sip13Hasher128& h, const Axes<ResolvedAlignment>& align, bool sticky, bool alone,
                 const Content& elem, const StyleChain& styles, const Locator& locator) {
    h.write_u8(static_cast<uint8_t>(align.x));
    h.write_u8(static_cast<uint8_t>(align.y));
    h.write_bool(sticky);
    h.write_bool(alone);
    content_hash(elem, h);
    style_chain_hash(styles, h);
    h.write_hash128(locator_identity(locator));
}

void put_hash(ChildStamp& s, Hash128 v) {
    s.w[0] = v.lo;
    s.w[1] = v.hi;
}

ChildStamp stamp_of(const FlowChild& child, std::vector<IntrusivePtr<FrameItems>>& held) {
    ChildStamp s;
    s.kind = static_cast<uint8_t>(child.kind);
    s.byte = child.byte;
    switch (child.kind) {
    case FlowChild::Kind::Tag: {
        const Tag& tag = *child.tag;
        s.flags = static_cast<uint8_t>((tag.kind == Tag::Kind::End ? 4 : 0) | (tag.introspectable ? 1 : 0) |
                                       (tag.tagged ? 2 : 0));
        if (tag.kind == Tag::Kind::End || !tag.element) {
            s.w[2] = tag.location.lo;
            s.w[3] = tag.location.hi;
            s.w[4] = tag.key.lo;
            s.w[5] = tag.key.hi;
            break;
        }
        const Content& elem = *tag.element;
        const BlockHeader& header = elem.header();
        if (!header.lifecycle.heap_words().empty()) {
            s.w[0] = g_unique.fetch_add(1, std::memory_order_relaxed);
            s.flags |= 8;
            break;
        }
        put_hash(s, content_data_hash(elem));
        s.flags |= header.location_present ? 16 : 0;
        s.w[2] = header.location.lo;
        s.w[3] = header.location.hi;
        s.w[4] = elem.span().raw();
        s.w[5] = header.label;
        s.w[6] = header.lifecycle.inline_word();
        s.w[7] = reinterpret_cast<uintptr_t>(&elem.elem());
        break;
    }
    case FlowChild::Kind::Spacing:
        s.w[0] = bits(child.ratio);
        s.w[1] = bits(child.amount);
        break;
    case FlowChild::Kind::FrSpacing:
        s.w[1] = bits(child.amount);
        break;
    case FlowChild::Kind::Line: {
        const FlowLine& line = *child.line;
        const Frame& frame = line.frame;
        s.w[0] = reinterpret_cast<uintptr_t>(frame.items.get());
        if (frame.items) held.push_back(frame.items);
        s.w[1] = bits(frame.size.width.to_raw());
        s.w[2] = bits(frame.size.height.to_raw());
        s.w[3] = frame.baseline ? bits(frame.baseline->to_raw()) : 0;
        s.w[4] = bits(line.need.to_raw());
        s.flags = static_cast<uint8_t>((frame.baseline ? 1 : 0) | (frame.kind == FrameKind::Hard ? 2 : 0));
        s.w[5] = static_cast<uint64_t>(line.align.x) | static_cast<uint64_t>(line.align.y) << 8;
        break;
    }
    case FlowChild::Kind::Block: {
        const FlowBlock& b = *child.block;
        Sip13Hasher128 h;
        block_words(h, b.align, b.sticky, b.alone, *b.elem, b.styles, b.locator);
        h.write_bool(b.fr.has_value());
        if (b.fr) h.write_f64(b.fr->get());
        put_hash(s, h.finish128());
        break;
    }
    case FlowChild::Kind::Breakable: {
        const FlowBreakable& b = *child.breakable;
        Sip13Hasher128 h;
        block_words(h, b.align, b.sticky, b.alone, *b.elem, b.styles, b.locator);
        put_hash(s, h.finish128());
        break;
    }
    case FlowChild::Kind::Placement:
        // Rare, with many settings: a region that looks at one is composed
        // again.
        s.w[0] = g_unique.fetch_add(1, std::memory_order_relaxed);
        s.flags = 8;
        break;
    case FlowChild::Kind::Flush:
    case FlowChild::Kind::ColBreak:
        break;
    }
    return s;
}

// Nothing carried over from the region before but the cursor, the skips,
// pending tags and a broken block.
bool work_clean(const FlowWork& work) {
    return work.floats.empty() && work.footnotes.empty() && !work.footnote_spill;
}

// The work's broken block as the log keeps it, with the child's offset from
// `start`; none when there is none. False when the child is not among the
// work's children (then the region is not kept for later).
bool spill_state_of(const FlowWork& work, std::size_t start, std::optional<SpillState>& out) {
    out.reset();
    if (!work.spill) return true;
    const BlockSpill& spill = *work.spill;
    std::optional<std::size_t> at;
    for (std::size_t j = std::min(work.cursor, work.children.size()); j > 0;) {
        --j;
        const FlowChild& c = work.children[j];
        if (c.kind == FlowChild::Kind::Breakable && c.breakable == spill.child) {
            at = j;
            break;
        }
    }
    if (!at) return false;
    SpillState state;
    state.child = static_cast<std::ptrdiff_t>(*at) - static_cast<std::ptrdiff_t>(start);
    for (const Abs& h : spill.committed) state.committed.push_back(bits(h.to_raw()));
    state.first = bits(spill.first.to_raw());
    state.full = bits(spill.full.to_raw());
    state.min_backlog = spill.min_backlog;
    out = std::move(state);
    return true;
}

// The index of the tag child `tag` in [from, before), searched from the
// back (a pending tag was met lately).
std::optional<std::size_t> find_tag(const FlowWork& work, const Tag* tag, std::size_t from, std::size_t before) {
    for (std::size_t j = std::min(before, work.children.size()); j > from;) {
        --j;
        const FlowChild& c = work.children[j];
        if (c.kind == FlowChild::Kind::Tag && c.tag == tag) return j;
    }
    return std::nullopt;
}

bool same_skips(const FlowSkips& skips, const KeptSkips& kept) {
    return skips.size() == kept.locations.size() && skips.digest() == kept.digest;
}

std::shared_ptr<const KeptSkips> kept_skips(const FlowSkips& skips) {
    return std::make_shared<const KeptSkips>(KeptSkips{skips.locations(), skips.digest()});
}

} // namespace

RegionReuse::RegionReuse(Hash128 key, std::span<const FlowChild> children)
    : key_(key), log_(std::make_unique<RegionLog>()) {
    // A long document's flow has thousands of children, each read for its
    // stamp before the first region: a stretch of them a task.
    constexpr std::size_t kStretch = 2048;
    log_->stamps = StampList(children.size());
    std::vector<std::vector<IntrusivePtr<FrameItems>>> held =
        run_in_stretches(children.size(), kStretch, [&](std::size_t first, std::size_t end) {
            std::vector<IntrusivePtr<FrameItems>> lines;
            for (std::size_t i = first; i < end; ++i) log_->stamps[i] = stamp_digest(stamp_of(children[i], lines));
            return lines;
        });
    if (held.size() == 1) {
        log_->held = std::move(held.front());
        return;
    }
    std::size_t lines = 0;
    for (const auto& part : held) lines += part.size();
    log_->held.reserve(lines);
    for (auto& part : held) std::move(part.begin(), part.end(), std::back_inserter(log_->held));
}

RegionReuse::~RegionReuse() {
    // The log before this one holds a list for every line of the flow: let
    // the memo's freeing thread drop it.
    struct Held {
        std::shared_ptr<const RegionLog> logs[3];
    };
    if (last_[0] || last_[1] || dropped_)
        memo::free_value_later(Held{{std::move(last_[0]), std::move(last_[1]), std::move(dropped_)}});
}

SourceResult<Frame> RegionReuse::compose(Engine& engine, FlowWork& work, const FlowConfig& config,
                                         const Locator& locator, const Regions& regions) {
    const std::size_t index = log_->regions.size();
    const Hash128 locator_id = locator_identity(locator);
    if (index == 0) {
        Sip13Hasher128 h;
        h.write_hash128(key_);
        h.write_hash128(locator_id);
        key_ = h.finish128();
        memo::Cache<IntrusivePtr<RegionLogSlot>>& cache = region_log_cache();
        if (std::optional<IntrusivePtr<RegionLogSlot>> found = memo::find_pure(cache, key_)) {
            slot_ = std::move(*found);
            std::lock_guard lock(slot_->mutex);
            last_[0] = slot_->logs[0];
            last_[1] = slot_->logs[1];
        } else {
            slot_ = make_counted<RegionLogSlot>();
            memo::keep_pure_first(cache, key_, slot_, [](const IntrusivePtr<RegionLogSlot>&) { return std::size_t{0}; });
        }
    }

    const Hash128 regions_id = regions_identity(regions);
    const std::size_t start = work.cursor;
    std::optional<SpillState> spill_start;
    bool clean = work_clean(work) && spill_state_of(work, start, spill_start);
    std::vector<std::size_t> tags_start;
    if (clean) {
        const std::size_t from = index > 0 ? log_->regions.back().start : 0;
        for (const Tag* tag : work.tags) {
            const std::optional<std::size_t> at = find_tag(work, tag, from, start);
            if (!at) {
                clean = false;
                break;
            }
            tags_start.push_back(*at);
        }
    }
    std::shared_ptr<const KeptSkips> skips_start;
    if (clean) {
        const RegionRecord* before = index > 0 ? &log_->regions.back() : nullptr;
        if (before && before->skips_end && same_skips(work.skips, *before->skips_end)) {
            skips_start = before->skips_end;
        } else {
            skips_start = kept_skips(work.skips);
        }
    }

    memo::Handles outer = engine_memo_handles(engine);
    for (const std::shared_ptr<const RegionLog>& last : last_) {
        if (!clean || !last || index >= last->regions.size()) continue;
        const RegionRecord& was = last->regions[index];
        const StampList& now = log_->stamps;
        const StampList& then = last->stamps;
        bool same = was.reusable && was.locator == locator_id && was.regions == regions_id &&
                    was.tags_start.size() == tags_start.size() && same_skips(work.skips, *was.skips_start) &&
                    was.spill_start == spill_start;
        // The broken block goes on in this region: it must be the same block,
        // laid out as it was, which holds when the region before was taken
        // from the same composition (its reads, validated, include the
        // block's layout; a block laid out again may have come out otherwise).
        if (same && spill_start) same = taken_from_ == last.get();
        if (same && spill_start) {
            const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(was.start) + spill_start->child;
            const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(start) + spill_start->child;
            same = i >= 0 && j >= 0 && static_cast<std::size_t>(i) < then.size() &&
                   static_cast<std::size_t>(j) < now.size() &&
                   now[static_cast<std::size_t>(j)] == then[static_cast<std::size_t>(i)];
        }
        for (std::size_t k = 0; same && k < tags_start.size(); ++k) same = now[tags_start[k]] == then[was.tags_start[k]];
        for (std::size_t k = 0; same && was.start + k <= was.reach; ++k) {
            const std::size_t i = was.start + k;
            const std::size_t j = start + k;
            if (i == then.size()) same = j == now.size();
            else same = j < now.size() && now[j] == then[i];
        }
        if (!same || !memo::validate(*was.reads, outer)) continue;
        memo::detail::replay_hit(*was.reads, outer);
        g_reused.fetch_add(1, std::memory_order_relaxed);
        CowVec<const Tag*> tags;
        for (std::ptrdiff_t t : was.tags_end)
            tags.push_back(t >= 0 ? work.children[start + static_cast<std::size_t>(t)].tag
                                  : work.tags[static_cast<std::size_t>(-(t + 1))]);
        work.tags = std::move(tags);
        work.cursor = start + (was.end - was.start);
        work.spill.reset();
        if (was.spill_end) {
            const SpillState& end = *was.spill_end;
            const FlowChild& broken =
                work.children[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(start) + end.child)];
            BlockSpill spill;
            for (uint64_t h : end.committed) spill.committed.push_back(Abs::from_raw(std::bit_cast<double>(h)));
            spill.child = broken.breakable;
            spill.first = Abs::from_raw(std::bit_cast<double>(end.first));
            spill.full = Abs::from_raw(std::bit_cast<double>(end.full));
            spill.min_backlog = end.min_backlog;
            work.spill = std::move(spill);
        }
        if (!same_skips(work.skips, *was.skips_end))
            work.skips = FlowSkips::of(was.skips_end->locations, was.skips_end->digest);
        RegionRecord taken = was;
        taken.start = start;
        taken.end = work.cursor;
        taken.reach = start + (was.reach - was.start);
        taken.tags_start = std::move(tags_start);
        taken.skips_start = skips_start;
        log_->regions.push_back(std::move(taken));
        taken_from_ = last.get();
        return was.frame;
    }

    taken_from_ = nullptr;
    // The pending tags as the work holds them now, for the end's offsets.
    const CowVec<const Tag*> pending_at_start = work.tags;
    auto reads = std::make_shared<memo::Recording>(outer.parents());
    Engine inner = engine_of_handles(outer.recording_into(reads.get()), engine.library);
    std::size_t reach = start;
    std::size_t* const reach_before = work.reach;
    work.reach = &reach;
    SourceResult<Frame> frame = compose_region(inner, work, config, locator, regions);
    work.reach = reach_before;
    if (reach_before && reach > *reach_before) *reach_before = reach;
    reads->seal();
    if (!frame) {
        failed_ = true;
        return frame;
    }
    RegionRecord record;
    record.start = start;
    record.end = work.cursor;
    record.reach = reach;
    std::optional<SpillState> spill_end;
    record.reusable = clean && work_clean(work) && spill_state_of(work, start, spill_end);
    for (std::size_t k = 0; record.reusable && k < work.tags.size(); ++k) {
        const Tag* tag = work.tags[k];
        std::ptrdiff_t offset = 0;
        bool found = false;
        for (std::size_t m = 0; m < pending_at_start.size() && !found; ++m) {
            if (pending_at_start[m] == tag) {
                offset = -static_cast<std::ptrdiff_t>(m) - 1;
                found = true;
            }
        }
        if (!found) {
            if (const std::optional<std::size_t> at = find_tag(work, tag, start, reach + 1)) {
                offset = static_cast<std::ptrdiff_t>(*at - start);
                found = true;
            }
        }
        if (found) record.tags_end.push_back(offset);
        else record.reusable = false;
    }
    record.regions = regions_id;
    record.locator = locator_id;
    if (record.reusable) {
        record.spill_start = std::move(spill_start);
        record.spill_end = std::move(spill_end);
        record.tags_start = std::move(tags_start);
        record.skips_start = skips_start;
        record.skips_end = same_skips(work.skips, *skips_start)
                               ? skips_start
                               : kept_skips(work.skips);
    }
    record.frame = *frame;
    record.reads = std::move(reads);
    log_->regions.push_back(std::move(record));
    return frame;
}

void RegionReuse::keep() {
    if (failed_ || !slot_) return;
    std::shared_ptr<const RegionLog> log(std::move(log_));
    std::lock_guard lock(slot_->mutex);
    // The older of the two goes to the memo's freeing thread with ours.
    dropped_ = std::move(slot_->logs[1]);
    slot_->logs[1] = std::move(slot_->logs[0]);
    slot_->logs[0] = std::move(log);
}

uint64_t flow_regions_reused_for_testing() noexcept { return g_reused.load(std::memory_order_relaxed); }

} // namespace glyve
