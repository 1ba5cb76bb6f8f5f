#include "glyve-library/src/introspection/memo/memo.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/world.hpp"

namespace glyve::memo {

// ---------------------------------------------------------------------------
// Calls

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

void hash_location(Location loc, Sip13Hasher128& h) noexcept {
    h.write_u64(loc.lo);
    h.write_u64(loc.hi);
}

} // namespace

// Every recording keeps a list of these (hence the held arguments).
static_assert(sizeof(ReadCall) <= 64, "a read call within one cache line");

namespace {

// A call whose argument is one number needs no hash: the slot, operation
// and argument kind fill the high half (with a mark no hashed identity is
// likely to carry), and the number, multiplied by an odd constant (one to
// one, so identities stay distinct) fills the low half, which the identity
// sets probe by.
std::optional<uint64_t> scalar_argument(const CallArg& arg) noexcept {
    if (std::holds_alternative<std::monostate>(arg)) return 0;
    if (const auto* n = std::get_if<uint64_t>(&arg)) return *n;
    if (const auto* l = std::get_if<Label>(&arg)) return l->raw();
    if (const auto* f = std::get_if<FileId>(&arg)) return f->raw();
    return std::nullopt;
}

} // namespace

Hash128 call_identity(Slot slot, uint8_t op, const CallArg& arg) {
    if (const std::optional<uint64_t> n = scalar_argument(arg)) {
        constexpr uint64_t kMark = 0x5ca1'a700'0000'0000ull;
        const uint64_t hi = kMark | (uint64_t{static_cast<uint8_t>(slot)} << 24) | (uint64_t{op} << 16) | arg.index();
        return Hash128{*n * 0x9E37'79B9'7F4A'7C15ull, hi};
    }
    Sip13Hasher128 h;
    h.write_u64(static_cast<uint64_t>(slot));
    h.write_u64(op);
    h.write_u64(arg.index());
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](const Held<Selector>& s) { hash_selector(*s, h); },
                   [&](Label l) { h.write_u64(l.raw()); },
                   [&](Location loc) { hash_location(loc, h); },
                   [&](FileId id) { h.write_u16(id.raw()); },
                   [&](uint64_t n) { h.write_u64(n); },
                   [&](const std::optional<int64_t>& n) {
                       h.write_u64(n ? 1 : 0);
                       if (n) h.write_i64(*n);
                   },
                   [&](const Held<SelectorAt>& at) {
                       hash_selector(at->selector, h);
                       hash_location(at->location, h);
                   },
                   [&](const Held<KeyNear>& near) {
                       h.write_hash128(near->key);
                       hash_location(near->anchor, h);
                   },
               },
               arg);
    Hash128 id = h.finish128();
    // Zero marks an empty slot of the identity set.
    if (id.is_zero()) id.lo = 1;
    return id;
}

Hash128 empty_answer_hash() noexcept {
    static const Hash128 empty = Sip13Hasher128().finish128();
    return empty;
}

// ---------------------------------------------------------------------------
// Recordings

bool Recording::insert_identity(Hash128 id) {
    // Most recordings keep a few reads: those are looked for in the list
    // itself, and the set is made only once the list grows longer.
    constexpr std::size_t kListedReads = 8;
    if (ids_.empty() && reads_.size() < kListedReads) {
        for (const ReadCall& r : reads_) {
            if (r.identity == id) return false;
        }
        return true;
    }
    if ((reads_.size() + 1) * 2 > ids_.size()) {
        std::vector<Hash128> grown(std::max<std::size_t>(16, ids_.size() * 2));
        const std::size_t mask = grown.size() - 1;
        for (const ReadCall& r : reads_) {
            std::size_t i = r.identity.lo & mask;
            while (!grown[i].is_zero()) i = (i + 1) & mask;
            grown[i] = r.identity;
        }
        ids_ = std::move(grown);
    }
    const std::size_t mask = ids_.size() - 1;
    for (std::size_t i = id.lo & mask;; i = (i + 1) & mask) {
        if (ids_[i] == id) return false;
        if (ids_[i].is_zero()) {
            ids_[i] = id;
            return true;
        }
    }
}

namespace {

// Sharded like the caches: entries are kept by every layout thread.
struct alignas(64) ReadListShard {
    std::mutex mutex;
    std::unordered_map<Hash128, IntrusivePtr<const SharedReads>, Hash128Hasher> lists;
};
constexpr std::size_t kReadListShards = 16;

std::array<ReadListShard, kReadListShards>& read_list_shards() {
    static auto* shards = new std::array<ReadListShard, kReadListShards>;
    return *shards;
}

IntrusivePtr<const SharedReads> shared_reads_of(std::vector<ReadCall>&& calls) {
    // The identity covers slot, operation and argument; with the answer it
    // is the read.
    Sip13Hasher128 h;
    h.write_len(calls.size());
    for (const ReadCall& c : calls) {
        h.write_hash128(c.identity);
        h.write_hash128(c.answer);
    }
    const Hash128 key = h.finish128();
    ReadListShard& shard = read_list_shards()[key.hi >> 60];
    std::lock_guard lock(shard.mutex);
    IntrusivePtr<const SharedReads>& slot = shard.lists[key];
    if (!slot) {
        auto fresh = make_counted<SharedReads>();
        fresh->calls = std::move(calls);
        slot = std::move(fresh);
    }
    return slot;
}

// Drops the lists no kept recording holds any longer.
void sweep_read_lists() {
    for (ReadListShard& shard : read_list_shards()) {
        std::lock_guard lock(shard.mutex);
        std::erase_if(shard.lists, [](const auto& kv) { return kv.second->is_unique(); });
    }
}

} // namespace

void Recording::seal() {
    std::lock_guard lock(mutex_);
    if (shared_ || reads_.empty()) return;
    shared_ = shared_reads_of(std::move(reads_));
    reads_ = {};
    ids_ = {};
}

void Recording::record_read(const ReadCall& call) {
    bool fresh;
    {
        std::lock_guard lock(mutex_);
        if (shared_) {
            reads_ = shared_->calls;
            shared_ = nullptr;
        }
        fresh = insert_identity(call.identity);
        // Most recordings keep a handful of reads: one block for them, not
        // a reallocation at every doubling. Four stay within the sizes the
        // allocator serves from its per-thread cache; a larger first block
        // went through its slow path for every entry.
        if (fresh && reads_.empty()) reads_.reserve(4);
        if (fresh) reads_.push_back(call);
    }
    if (fresh) {
        if (Recording* up = parent(call.slot)) up->record_read(call);
    }
}

void Recording::record_sink(const SinkCall& call) {
    {
        std::lock_guard lock(mutex_);
        sinks_.push_back(call);
    }
    if (Recording* up = parent(Slot::Sink)) up->record_sink(call);
}

std::size_t Recording::read_count() const {
    std::lock_guard lock(mutex_);
    return shared_ ? shared_->calls.size() : reads_.size();
}

std::size_t Recording::weight() const noexcept {
    // A shared list counts for every holder, as its own copy did: the
    // budget keeps evicting as it did before lists were shared.
    const std::size_t shared = shared_ ? shared_->calls.size() * sizeof(ReadCall) : 0;
    return sizeof(Recording) + reads_.capacity() * sizeof(ReadCall) + shared + sinks_.capacity() * sizeof(SinkCall) +
           ids_.capacity() * sizeof(Hash128);
}

// ---------------------------------------------------------------------------
// Sink calls

void tracked_sink_call(TrackedSink sink, SinkCall call) {
    if (Recording* r = sink.recording()) r->record_sink(call);
    Sink& s = *sink;
    switch (call.payload.index()) {
    case 0: introspection_log_push(s, std::get<0>(std::move(call.payload))); return;
    case 1: sink_delay_error(s, std::get<1>(std::move(call.payload))); return;
    case 2: sink_delay(s, std::get<2>(std::move(call.payload))); return;
    case 3: sink_warn(s, std::get<3>(std::move(call.payload))); return;
    case 4: {
        TracedValue v = std::get<4>(std::move(call.payload));
        sink_trace_value(s, std::move(v.value), std::move(v.styles));
        return;
    }
    case 5: {
        SinkParts p = std::get<5>(std::move(call.payload));
        sink_extend(s, std::move(p.introspections), std::move(p.delayed), std::move(p.warnings), std::move(p.values));
        return;
    }
    }
}

void sink_replay(TrackedSink sink, const SinkCall& call) { tracked_sink_call(sink, call); }

// ---------------------------------------------------------------------------
// Validation

Hash128 world_call_answer(const World& world, const ReadCall& call) {
    switch (call.op) {
    case kWorldLibrary: return world_library_answer_hash(world.library());
    case kWorldBook: return world_book_answer_hash(world.book());
    case kWorldMain: return world_main_answer_hash(world.main());
    case kWorldSource: return world_source_answer_hash(world.source(std::get<FileId>(call.arg)));
    case kWorldFile: return world_file_answer_hash(world.file(std::get<FileId>(call.arg)));
    case kWorldFont: return world_font_answer_hash(world.font(std::get<uint64_t>(call.arg)));
    case kWorldToday: return world_today_answer_hash(world.today(std::get<std::optional<int64_t>>(call.arg)));
    }
    glyve_fault("recorded host call with an unknown operation");
}

Hash128 introspector_call_answer(const Introspector& i, const ReadCall& call) {
    const CallArg& a = call.arg;
    switch (call.op) {
    case 0: return i.query_hash(*std::get<Held<Selector>>(a));
    case 1: return optional_element_answer_hash(i.query_first(*std::get<Held<Selector>>(a)));
    case 2: return element_or_error_answer_hash(i.query_unique(*std::get<Held<Selector>>(a)));
    case 3: return element_or_error_answer_hash(i.query_label(std::get<Label>(a)));
    case 4: return element_list_answer_hash(i.labelled());
    case 5: {
        const SelectorAt& at = *std::get<Held<SelectorAt>>(a);
        return count_answer_hash(i.query_before_index(at.selector, at.location));
    }
    case 6: return count_answer_hash(i.label_count(std::get<Label>(a)));
    case 7: {
        const KeyNear& near = *std::get<Held<KeyNear>>(a);
        return optional_location_answer_hash(i.resolve_keyed_near(near.key, near.anchor));
    }
    case 8: return optional_count_answer_hash(i.pages(std::get<Location>(a)));
    case 9: return optional_count_answer_hash(i.page(std::get<Location>(a)));
    case 10: return position_answer_hash(i.position(std::get<Location>(a)));
    case 11: return optional_numbering_answer_hash(i.page_numbering(std::get<Location>(a)));
    case 12: return optional_element_answer_hash(i.page_supplement(std::get<Location>(a)));
    case 13: return optional_text_answer_hash(i.anchor(std::get<Location>(a)));
    case 14: return optional_text_answer_hash(i.document_path(std::get<Location>(a)));
    case 25: return optional_location_answer_hash(i.document_of(std::get<Location>(a)));
    }
    glyve_fault("recorded introspector call with an unknown operation");
}

Hash128 traced_call_answer(const Traced& traced, const ReadCall& call) {
    return traced_span_answer_hash(traced_span_in_file(traced, std::get<FileId>(call.arg)));
}

Hash128 route_call_answer(const Route& route, const ReadCall& call) {
    if (call.op == 0) return route_answer_hash(route.check_cycle(std::get<FileId>(call.arg)));
    return route_answer_hash(route.check_depth(static_cast<std::size_t>(std::get<uint64_t>(call.arg))));
}

Hash128 context_call_answer(const Context& context, const ReadCall& call) {
    switch (call.op) {
    case 0: return context_location_answer_hash(context.location());
    case 1: return context_styles_answer_hash(context.styles());
    default: return context_check_answer_hash(context.introspect_check());
    }
}

Hash128 locator_call_answer(const Locator& locator, const ReadCall&) {
    return locator_resolution_hash(locator_outer_resolution(locator));
}

namespace {

template <class S, class F>
bool check_slot(const S& surface, std::span<const ReadCall> calls, Slot slot, F answer) {
    for (const ReadCall& c : calls) {
        if (c.slot == slot && answer(surface, c) != c.answer) return false;
    }
    return true;
}

} // namespace

bool memo_check_world_calls(const World& world, std::span<const ReadCall> calls) {
    return check_slot(world, calls, Slot::World, world_call_answer);
}
bool memo_check_introspector_calls(const Introspector& introspector, std::span<const ReadCall> calls) {
    return check_slot(introspector, calls, Slot::Introspector, introspector_call_answer);
}
bool memo_check_traced_calls(const Traced& traced, std::span<const ReadCall> calls) {
    return check_slot(traced, calls, Slot::Traced, traced_call_answer);
}
bool memo_check_route_calls(const Route& route, std::span<const ReadCall> calls) {
    return check_slot(route, calls, Slot::Route, route_call_answer);
}
bool memo_check_context_calls(const Context& context, std::span<const ReadCall> calls) {
    return check_slot(context, calls, Slot::Context, context_call_answer);
}

std::optional<Hash128> read_answer(const ReadCall& c, const Handles& handles) {
    switch (c.slot) {
    case Slot::World:
        if (!handles.world.target()) return std::nullopt;
        return world_call_answer(*handles.world, c);
    case Slot::Introspector:
        if (!handles.introspector.target()) return std::nullopt;
        return introspector_call_answer(*handles.introspector, c);
    case Slot::Traced:
        if (!handles.traced.target()) return std::nullopt;
        return traced_call_answer(*handles.traced, c);
    case Slot::Route:
        if (!handles.route.target()) return std::nullopt;
        return route_call_answer(*handles.route, c);
    case Slot::Context:
        if (!handles.context.target()) return std::nullopt;
        return context_call_answer(*handles.context, c);
    case Slot::Locator:
        if (!handles.locator.target()) return std::nullopt;
        return locator_call_answer(*handles.locator, c);
    case Slot::Sink: return std::nullopt;
    }
    return std::nullopt;
}

bool validate(const Recording& recording, const Handles& handles) {
    for (const ReadCall& c : recording.reads()) {
        const std::optional<Hash128> now = read_answer(c, handles);
        if (!now || *now != c.answer) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Switch, policy, registry

namespace {

// Every memoised call reads the switch and the epoch, every insertion
// adds to the weight, and hits take ticks, on every layout thread at once:
// each counter has a cache line of its own, so that the writes to one do
// not make the others' reads wait (side by side they shared one or two).
template <class T>
struct alignas(64) OwnLine : std::atomic<T> {
    using std::atomic<T>::atomic;
};

// -1 until the environment is read: no guard of a local static to check
// on every call.
constinit OwnLine<int> g_enabled{-1};
constinit OwnLine<uint64_t> g_epoch{0};
constinit OwnLine<uint64_t> g_tick{0};
constinit OwnLine<uint64_t> g_max_age{5};
constinit OwnLine<std::size_t> g_budget{std::size_t{256} << 20};
constinit OwnLine<std::size_t> g_weight{0};
constinit OwnLine<uint64_t> g_removals{0};

void note_removal() noexcept { g_removals.fetch_add(1, std::memory_order_release); }

// A thread's references to pure entries, one per slot, by cache and key.
// A slot stamps its entry's use at the first hit of each compile and every
// `kNearRestamp` hits, so that age and budget eviction see it in use
// without a shared write at every hit.
struct NearSlot {
    const CacheBase* cache = nullptr;
    Hash128 key;
    uint64_t generation = 0;
    uint64_t epoch = 0;
    uint32_t uses = 0;
    IntrusivePtr<EntryBase> entry;
};
constexpr std::size_t kNearSlots = 64;
constexpr uint32_t kNearRestamp = 256;
thread_local std::array<NearSlot, kNearSlots> t_near;

NearSlot& near_slot(const CacheBase* cache, Hash128 key) noexcept {
    static_assert(kNearSlots == 64, "the slot is the product's top six bits");
    const uint64_t mixed = (key.lo ^ reinterpret_cast<std::uintptr_t>(cache)) * 0x9e3779b97f4a7c15ULL;
    return t_near[mixed >> 58];
}

struct Registry {
    std::mutex mutex;
    std::vector<CacheBase*> caches;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void enforce_budget() {
    if (g_weight.load(std::memory_order_relaxed) <= g_budget.load(std::memory_order_relaxed)) return;
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    struct Candidate {
        uint64_t tick;
        CacheBase* cache;
        Hash128 key;
        IntrusivePtr<EntryBase> entry;
    };
    std::vector<Candidate> all;
    for (CacheBase* cache : reg.caches) {
        std::vector<std::pair<uint64_t, std::pair<Hash128, IntrusivePtr<EntryBase>>>> found;
        cache->collect(found);
        for (auto& [tick, ke] : found) all.push_back(Candidate{tick, cache, ke.first, std::move(ke.second)});
    }
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.tick < b.tick; });
    for (Candidate& c : all) {
        if (g_weight.load(std::memory_order_relaxed) <= g_budget.load(std::memory_order_relaxed)) break;
        g_weight.fetch_sub(c.cache->evict_entry(c.key, c.entry.get()), std::memory_order_relaxed);
    }
}

} // namespace

void forget_unless_used_now(CacheBase& cache, Hash128 key, const EntryBase& entry) {
    if (entry.last_epoch.load(std::memory_order_relaxed) >= g_epoch.load(std::memory_order_relaxed)) return;
    g_weight.fetch_sub(cache.evict_entry(key, &entry), std::memory_order_relaxed);
}

bool enabled() noexcept {
    int on = g_enabled.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* env = std::getenv("GLYVE_MEMO");
        // A switch set meanwhile stays as it was set.
        int unread = -1;
        g_enabled.compare_exchange_strong(unread, env && std::strcmp(env, "off") == 0 ? 0 : 1,
                                          std::memory_order_relaxed);
        on = g_enabled.load(std::memory_order_relaxed);
    }
    return on != 0;
}
void set_enabled(bool on) noexcept { g_enabled.store(on ? 1 : 0, std::memory_order_relaxed); }

void set_policy(Policy p) {
    g_max_age.store(p.max_age, std::memory_order_relaxed);
    g_budget.store(p.budget, std::memory_order_relaxed);
    enforce_budget();
}

Policy policy() { return Policy{g_max_age.load(std::memory_order_relaxed), g_budget.load(std::memory_order_relaxed)}; }

namespace {

// Entries a compile dropped, or a value handed over by `free_later`.
struct Batch {
    std::vector<IntrusivePtr<EntryBase>> entries;
    std::unique_ptr<Dropped> value;
};

// An entry dropped at the end of a compile can hold a whole document: its
// content, frames and file. Freeing that is a walk over every node, which
// the compile's caller would wait for, so one thread of its own frees what
// the caches drop. Process exit waits for it: what the entries hold reaches
// fonts and tables that static teardown frees.
class Reclaimer {
public:
    void give(Batch batch) {
        // A forked child has no freeing thread, and its copy of the lock
        // may be held by the parent's: it frees for itself.
        const pid_t owner = owner_.load(std::memory_order_acquire);
        if (owner != 0 && owner != getpid()) return; // freed here, as `batch` goes
        {
            std::lock_guard lock(mutex_);
            if (owner_.load(std::memory_order_relaxed) == 0) {
                owner_.store(getpid(), std::memory_order_release);
                std::thread([this] { run(); }).detach();
                std::atexit([] { reclaimer().drain(); });
            }
            queue_.push_back(std::move(batch));
        }
        wake_.notify_all();
    }

    // Returns once everything given so far is freed.
    void drain() {
        if (owner_.load(std::memory_order_acquire) != getpid()) return;
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    static Reclaimer& reclaimer() {
        static Reclaimer* one = new Reclaimer();  // the detached thread uses it to the end
        return *one;
    }

private:
    void run() {
#ifdef __linux__
        // Woken while the layout threads fill every processor, this thread
        // took the processor of the compile that woke it, and the compile
        // waited out the freeing of a whole document (0.5-0.7 ms of an
        // edited compile). A batch thread never preempts on waking; it
        // still gets its fair share, so that `drain` is not starved.
        sched_param param{};
        (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            Batch batch = std::move(queue_.front());
            queue_.erase(queue_.begin());
            busy_ = true;
            lock.unlock();
            batch.entries.clear();
            batch.value.reset();
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Batch> queue_;
    bool busy_ = false;
    std::atomic<pid_t> owner_{0};  // the process whose thread frees
};

void free_apart(std::vector<IntrusivePtr<EntryBase>> dropped) {
    // Counting is no guide: one entry may hold a whole document.
    if (dropped.empty()) return;
    Reclaimer::reclaimer().give(Batch{std::move(dropped), nullptr});
}

} // namespace

void freed_entries_settle() { Reclaimer::reclaimer().drain(); }

void free_later(std::unique_ptr<Dropped> dropped) {
    if (dropped) Reclaimer::reclaimer().give(Batch{{}, std::move(dropped)});
}

void end_compile() {
    const uint64_t epoch = g_epoch.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t max_age = g_max_age.load(std::memory_order_relaxed);
    std::vector<IntrusivePtr<EntryBase>> dropped;
    {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        for (CacheBase* cache : reg.caches)
            g_weight.fetch_sub(cache->evict_older(epoch, max_age, dropped), std::memory_order_relaxed);
        sweep_read_lists();
    }
    free_apart(std::move(dropped));
}

void clear() {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (CacheBase* cache : reg.caches) g_weight.fetch_sub(cache->clear(), std::memory_order_relaxed);
    sweep_read_lists();
}

std::vector<CacheStats> cache_stats() {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::vector<CacheStats> out;
    for (CacheBase* cache : reg.caches) out.push_back(CacheStats{cache->name(), cache->stats()});
    return out;
}

Stats stats() {
    Stats total;
    for (const CacheStats& c : cache_stats()) {
        total.hits += c.stats.hits;
        total.misses += c.stats.misses;
        total.failed_validations += c.stats.failed_validations;
        total.entries += c.stats.entries;
        total.weight += c.stats.weight;
    }
    return total;
}

// ---------------------------------------------------------------------------
// Caches

CacheBase::CacheBase(std::string_view name) : name_(name) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.caches.push_back(this);
}

CacheBase::~CacheBase() {
    g_weight.fetch_sub(clear(), std::memory_order_relaxed);
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::erase(reg.caches, this);
}

namespace {

const ReadCall* memo_find_read(std::span<const ReadCall> reads, Hash128 identity) noexcept {
    for (const ReadCall& r : reads) {
        if (r.identity == identity) return &r;
    }
    return nullptr;
}

// The first call two logs make alike and answer differently. Up to it the
// computations ran alike, so they made the same calls; past a call they
// make differently nothing is known.
const ReadCall* memo_first_difference(std::span<const ReadCall> a, std::span<const ReadCall> b) noexcept {
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i].identity == b[i].identity; ++i) {
        if (a[i].answer != b[i].answer) return &a[i];
    }
    return nullptr;
}

} // namespace

template <class F>
void CacheBase::each_entry(const Bucket& bucket, F&& fn) {
    for (const IntrusivePtr<EntryBase>& e : bucket.unread) fn(e);
    for (const IntrusivePtr<EntryBase>& e : bucket.loose) fn(e);
    for (const auto& [answer, list] : bucket.by_answer) {
        for (const IntrusivePtr<EntryBase>& e : list) fn(e);
    }
}

template <class P>
std::size_t CacheBase::prune(Bucket& bucket, P&& drop, EntryList& dropped) {
    std::size_t freed = 0;
    const auto erase = [&](EntryList& list) {
        std::erase_if(list, [&](IntrusivePtr<EntryBase>& e) {
            if (!drop(*e)) return false;
            freed += e->weight;
            dropped.push_back(std::move(e));
            return true;
        });
        return list.empty();
    };
    erase(bucket.unread);
    erase(bucket.loose);
    for (auto it = bucket.by_answer.begin(); it != bucket.by_answer.end();)
        it = erase(it->second) ? bucket.by_answer.erase(it) : std::next(it);
    return freed;
}

CacheBase::EntryList& CacheBase::list_for(Bucket& bucket, const EntryBase& entry) {
    const std::span<const ReadCall> reads = entry.recording.reads();
    if (reads.empty()) return bucket.unread;
    if (bucket.probe) {
        if (const ReadCall* r = memo_find_read(reads, bucket.probe->call.identity)) return bucket.by_answer[r->answer];
    }
    return bucket.loose;
}

std::size_t CacheBase::push_capped(EntryList& list, IntrusivePtr<EntryBase> entry) {
    std::size_t dropped = 0;
    if (list.size() >= kEntriesPerAnswer) {
        auto oldest = std::min_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a->last_tick.load(std::memory_order_relaxed) < b->last_tick.load(std::memory_order_relaxed);
        });
        dropped = (*oldest)->weight;
        list.erase(oldest);
        note_removal();
    }
    list.push_back(std::move(entry));
    return dropped;
}

std::size_t CacheBase::reconsider_probe(Bucket& bucket, const EntryList& list, const EntryBase& incoming) {
    const ReadCall* found = nullptr;
    for (const IntrusivePtr<EntryBase>& e : list) {
        if ((found = memo_first_difference(incoming.recording.reads(), e->recording.reads()))) break;
    }
    if (!found || (bucket.probe && bucket.probe->call.identity == found->identity)) return 0;
    std::vector<Hash128> answers;
    each_entry(bucket, [&](const IntrusivePtr<EntryBase>& e) {
        if (const ReadCall* r = memo_find_read(e->recording.reads(), found->identity)) answers.push_back(r->answer);
    });
    answers.push_back(found->answer);
    std::sort(answers.begin(), answers.end(),
              [](Hash128 a, Hash128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; });
    const std::size_t distinct = static_cast<std::size_t>(std::unique(answers.begin(), answers.end()) - answers.begin());
    if (distinct <= bucket.by_answer.size()) return 0;
    // Index the key anew by the better probe. Lookups holding the old one
    // find nothing under it and compute again.
    EntryList all;
    each_entry(bucket, [&](const IntrusivePtr<EntryBase>& e) {
        if (!e->recording.reads().empty()) all.push_back(e);
    });
    bucket.loose.clear();
    bucket.by_answer.clear();
    bucket.probe = make_counted<Probe>(*found);
    std::size_t dropped = 0;
    for (IntrusivePtr<EntryBase>& e : all) {
        EntryList& to = list_for(bucket, *e);
        dropped += push_capped(to, std::move(e));
    }
    return dropped;
}

void CacheBase::BucketMap::Slot::relink() noexcept {
    lone_bits = 0;
    if (!bucket || bucket->probe || !bucket->by_answer.empty()) return;
    const Bucket& b = *bucket;
    if (b.unread.size() + b.loose.size() != 1) return;
    const bool unread = !b.unread.empty();
    EntryBase* only = unread ? b.unread.front().get() : b.loose.front().get();
    static_assert(alignof(EntryBase) >= 2, "the low bit of an entry's address is free");
    lone_bits = reinterpret_cast<uintptr_t>(only) | (unread ? 1u : 0u);
}

const CacheBase::BucketMap::Slot* CacheBase::BucketMap::find(Hash128 key) const noexcept {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.bucket) return nullptr;
        if (s.key == key) return &s;
    }
}

std::pair<CacheBase::BucketMap::Slot*, bool> CacheBase::BucketMap::insert(Hash128 key,
                                                                         std::unique_ptr<Bucket>& fresh) {
    if (Slot* there = find(key)) return {there, false};
    // At most half full, so that a probe ends soon at a free slot.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (slots_[i].bucket) i = (i + 1) & mask;
    slots_[i].key = key;
    slots_[i].bucket = std::move(fresh);
    slots_[i].relink();
    ++size_;
    return {&slots_[i], true};
}

void CacheBase::BucketMap::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(std::max<std::size_t>(64, old.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    for (Slot& s : old) {
        if (!s.bucket) continue;
        std::size_t i = home(s.key);
        while (slots_[i].bucket) i = (i + 1) & mask;
        slots_[i] = std::move(s);
    }
}

void CacheBase::BucketMap::erase(Hash128 key) noexcept {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (true) {
        if (!slots_[i].bucket) return;
        if (slots_[i].key == key) break;
        i = (i + 1) & mask;
    }
    slots_[i].bucket.reset();
    slots_[i].lone_bits = 0;
    --size_;
    // Later keys of the run move back into the gap when their home is at
    // or before it, so that no probe stops early at the freed slot.
    for (std::size_t j = (i + 1) & mask; slots_[j].bucket; j = (j + 1) & mask) {
        const std::size_t h = home(slots_[j].key);
        const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (between) continue;
        slots_[i] = std::move(slots_[j]);
        i = j;
    }
}

void CacheBase::BucketMap::clear() noexcept {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

IntrusivePtr<EntryBase> CacheBase::find_valid(Hash128 key, const Handles& handles) {
    // References are taken under the read lock and checked outside it: a
    // surface may take its time to answer, or run other memoised code, and
    // a writer must not wait on it.
    std::array<IntrusivePtr<EntryBase>, kEntriesPerAnswer> loose;
    std::size_t loose_count = 0;
    IntrusivePtr<Probe> probe;
    Shard& shard = shard_of(key);
    {
        std::shared_lock lock(shard.mutex);
        const BucketMap::Slot* found = shard.map.find(key);
        if (!found) return {};
        if (EntryBase* lone = found->lone()) {
            if (found->lone_unread()) return IntrusivePtr<EntryBase>::share(lone);
            loose[loose_count++] = IntrusivePtr<EntryBase>::share(lone);
        } else {
            const Bucket& bucket = *found->bucket;
            if (!bucket.unread.empty()) return bucket.unread.front();
            for (const IntrusivePtr<EntryBase>& e : bucket.loose) {
                if (loose_count == loose.size()) break;
                loose[loose_count++] = e;
            }
            probe = bucket.probe;
        }
    }
    const auto first_valid = [&](auto& candidates, std::size_t count) -> IntrusivePtr<EntryBase> {
        for (std::size_t c = 0; c < count; ++c) {
            if (validate(candidates[c]->recording, handles)) return std::move(candidates[c]);
            note_failed_validation();
        }
        return {};
    };
    if (probe) {
        if (const std::optional<Hash128> answer = read_answer(probe->call, handles)) {
            std::array<IntrusivePtr<EntryBase>, kEntriesPerAnswer> alike;
            std::size_t alike_count = 0;
            {
                std::shared_lock lock(shard.mutex);
                const BucketMap::Slot* slot = shard.map.find(key);
                const Bucket* bucket = slot ? slot->bucket.get() : nullptr;
                if (bucket && bucket->probe.get() == probe.get()) {
                    auto found = bucket->by_answer.find(*answer);
                    if (found != bucket->by_answer.end()) {
                        for (const IntrusivePtr<EntryBase>& e : found->second) {
                            if (alike_count == alike.size()) break;
                            alike[alike_count++] = e;
                        }
                    }
                }
            }
            if (IntrusivePtr<EntryBase> hit = first_valid(alike, alike_count)) return hit;
        }
    }
    return first_valid(loose, loose_count);
}

void CacheBase::insert(Hash128 key, IntrusivePtr<EntryBase> entry) {
    insert_as(key, std::move(entry), Placement::Add);
}

void CacheBase::insert_first(Hash128 key, IntrusivePtr<EntryBase> entry) {
    insert_as(key, std::move(entry), Placement::First);
}

void CacheBase::insert_latest(Hash128 key, IntrusivePtr<EntryBase> entry) {
    GLV_ASSERT(entry->recording.reads().empty(), "only an entry that reads nothing replaces the others");
    insert_as(key, std::move(entry), Placement::Latest);
}

void CacheBase::insert_as(Hash128 key, IntrusivePtr<EntryBase> entry, Placement placement) {
    const std::size_t weight = entry->weight;
    std::size_t dropped = 0;
    // Most keys are new: their bucket is made, with the entry in its list,
    // before the lock is taken, so that the other threads of the shard do
    // not wait on the allocations. Under no probe an entry goes to `unread`
    // or `loose` (`list_for`). When the key has a bucket already, the fresh
    // one is freed once the lock is given up.
    auto fresh = std::make_unique<Bucket>();
    (entry->recording.reads().empty() ? fresh->unread : fresh->loose).push_back(entry);
    const uint64_t used = entry->last_epoch.load(std::memory_order_relaxed);
    {
        Shard& shard = shard_of(key);
        std::unique_lock lock(shard.mutex);
        auto [placed, inserted] = shard.map.insert(key, fresh);
        shard.oldest_use = std::min(shard.oldest_use, used);
        if (inserted) {
            placed->oldest_use = used;
            lock.unlock();
            g_weight.fetch_add(weight, std::memory_order_relaxed);
            enforce_budget();
            return;
        }
        // A bucket is dropped once its lists are empty, so one that is
        // there holds an entry.
        if (placement == Placement::First) return;
        Bucket& bucket = *placed->bucket;
        if (placement == Placement::Latest) {
            // `fresh` holds the entry alone: the lists trade places, and the
            // ones dropped go with `fresh` once the lock is given up.
            for (IntrusivePtr<EntryBase>& old : bucket.unread) dropped += old->weight;
            if (!bucket.unread.empty()) note_removal();
            fresh->unread.swap(bucket.unread);
        } else {
            if (!entry->recording.reads().empty()) {
                const EntryList& to = list_for(bucket, *entry);
                if (to.size() >= kEntriesPerAnswer) {
                    const uint64_t n = ++bucket.overflows;
                    if ((n & (n - 1)) == 0) dropped += reconsider_probe(bucket, to, *entry);
                }
            }
            EntryList& to = list_for(bucket, *entry);
            dropped += push_capped(to, std::move(entry));
        }
        placed->relink();
        placed->oldest_use = std::min(placed->oldest_use, used);
    }
    g_weight.fetch_add(weight, std::memory_order_relaxed);
    g_weight.fetch_sub(dropped, std::memory_order_relaxed);
    enforce_budget();
}

void CacheBase::note_hit(EntryBase& entry) noexcept {
    hits_[thread_ordinal() % kHitShards].n.fetch_add(1, std::memory_order_relaxed);
    detail::stamp_use(entry);
}

EntryBase* CacheBase::near_find(Hash128 key) noexcept {
    NearSlot& slot = near_slot(this, key);
    if (slot.cache != this || slot.key != key || !slot.entry) return nullptr;
    if (slot.generation != g_removals.load(std::memory_order_acquire)) {
        slot.cache = nullptr;
        slot.entry = IntrusivePtr<EntryBase>();
        return nullptr;
    }
    hits_[thread_ordinal() % kHitShards].n.fetch_add(1, std::memory_order_relaxed);
    const uint64_t epoch = g_epoch.load(std::memory_order_relaxed);
    if (slot.epoch != epoch || ++slot.uses % kNearRestamp == 0) {
        detail::stamp_use(*slot.entry);
        slot.epoch = epoch;
    }
    return slot.entry.get();
}

void CacheBase::near_keep(Hash128 key, EntryBase& entry, uint64_t generation) noexcept {
    NearSlot& slot = near_slot(this, key);
    slot.cache = this;
    slot.key = key;
    slot.generation = generation;
    slot.epoch = g_epoch.load(std::memory_order_relaxed);
    slot.uses = 0;
    slot.entry = IntrusivePtr<EntryBase>::share(&entry);
}

Stats CacheBase::stats() const {
    Stats s;
    for (const CounterShard& shard : hits_) s.hits += shard.n.load(std::memory_order_relaxed);
    s.misses = misses_.load(std::memory_order_relaxed);
    s.failed_validations = failed_.load(std::memory_order_relaxed);
    for (const Shard& shard : shards_) {
        std::shared_lock lock(shard.mutex);
        shard.map.each([&](Hash128, const Bucket& bucket) {
            each_entry(bucket, [&](const IntrusivePtr<EntryBase>& e) {
                ++s.entries;
                s.weight += e->weight;
            });
        });
    }
    return s;
}

std::size_t CacheBase::evict_older(uint64_t epoch, uint64_t max_age, EntryList& dropped) {
    std::size_t freed = 0;
    const std::size_t before = dropped.size();
    for (Shard& shard : shards_) {
        std::unique_lock lock(shard.mutex);
        if (shard.oldest_use == UINT64_MAX || epoch - shard.oldest_use <= max_age) continue;
        shard.oldest_use = shard.map.each_due(epoch, max_age, [&](Bucket& bucket) {
            uint64_t oldest = UINT64_MAX;
            freed += prune(
                bucket,
                [&](const EntryBase& e) {
                    const uint64_t used = e.last_epoch.load(std::memory_order_relaxed);
                    if (epoch - used > max_age) return true;
                    oldest = std::min(oldest, used);
                    return false;
                },
                dropped);
            return oldest;
        });
    }
    if (dropped.size() != before) note_removal();
    return freed;
}

std::size_t CacheBase::evict_entry(Hash128 key, const EntryBase* entry) {
    Shard& shard = shard_of(key);
    std::unique_lock lock(shard.mutex);
    BucketMap::Slot* held = shard.map.find(key);
    if (!held) return 0;
    Bucket& bucket = *held->bucket;
    // The entry's own log says which list holds it, without a walk over a
    // key that may hold thousands. The list itself may not be there.
    const std::span<const ReadCall> reads = entry->recording.reads();
    EntryList* list = &bucket.unread;
    std::optional<Hash128> answer;
    if (!reads.empty()) {
        list = &bucket.loose;
        if (bucket.probe) {
            if (const ReadCall* r = memo_find_read(reads, bucket.probe->call.identity)) {
                auto found = bucket.by_answer.find(r->answer);
                if (found == bucket.by_answer.end()) return 0;
                list = &found->second;
                answer = r->answer;
            }
        }
    }
    auto found = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e.get() == entry; });
    if (found == list->end()) return 0;
    const std::size_t freed = (*found)->weight;
    list->erase(found);
    if (answer && list->empty()) bucket.by_answer.erase(*answer);
    if (bucket.empty()) shard.map.erase(key);
    else held->relink();
    note_removal();
    return freed;
}

void CacheBase::collect(std::vector<std::pair<uint64_t, std::pair<Hash128, IntrusivePtr<EntryBase>>>>& out) const {
    for (const Shard& shard : shards_) {
        std::shared_lock lock(shard.mutex);
        shard.map.each([&](Hash128 key, const Bucket& bucket) {
            each_entry(bucket, [&](const IntrusivePtr<EntryBase>& e) {
                out.push_back({e->last_tick.load(std::memory_order_relaxed), {key, e}});
            });
        });
    }
}

std::size_t CacheBase::clear() {
    std::size_t freed = 0;
    for (Shard& shard : shards_) {
        std::unique_lock lock(shard.mutex);
        shard.map.each([&](Hash128, const Bucket& bucket) {
            each_entry(bucket, [&](const IntrusivePtr<EntryBase>& e) { freed += e->weight; });
        });
        shard.map.clear();
        shard.oldest_use = UINT64_MAX;
    }
    note_removal();
    return freed;
}

namespace detail {

void replay_hit(const Recording& recording, const Handles& handles) {
    if (!recording.sink_calls().empty()) {
        GLV_ASSERT(handles.sink.target(), "a cached entry with sink calls reused without a sink");
        if (handles.sink.target()) {
            for (const SinkCall& call : recording.sink_calls()) sink_replay(handles.sink, call);
        }
    }
    const Recording::Parents into = handles.parents();
    for (const ReadCall& read : recording.reads()) {
        if (Recording* r = into[static_cast<std::size_t>(read.slot)]) r->record_read(read);
    }
}

std::size_t entry_weight(const EntryBase& entry, std::size_t result_size) noexcept {
    return sizeof(EntryBase) + result_size + entry.recording.weight();
}

uint64_t removal_generation() noexcept { return g_removals.load(std::memory_order_acquire); }

void stamp_use(EntryBase& entry) noexcept {
    entry.last_epoch.store(g_epoch.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Ticks are taken a block at a time: every hit stamps its entry, and
    // layout threads hitting side by side made the one counter the line
    // they all waited on. Least recently used stays exact within a thread
    // and within a block's reach across them, which the budget's order
    // needs no more precisely.
    constexpr uint64_t kTickBlock = 256;
    thread_local uint64_t next = 0;
    thread_local uint64_t end = 0;
    if (next == end) {
        next = g_tick.fetch_add(kTickBlock, std::memory_order_relaxed) + 1;
        end = next + kTickBlock;
    }
    entry.last_tick.store(next++, std::memory_order_relaxed);
}

} // namespace detail

void tracked_sink_warn(TrackedSink sink, SourceDiagnostic warning) {
    tracked_sink_call(sink, SinkCall::warn(std::move(warning)));
}

void tracked_sink_join(TrackedSink sink, Sink& from) {
    if (from.introspections.empty() && from.delayed.empty() && from.warnings.empty() && from.values.empty()) return;
    tracked_sink_call(sink, SinkCall::extend(SinkParts{std::move(from.introspections), std::move(from.delayed),
                                                       std::move(from.warnings), std::move(from.values)}));
}

} // namespace glyve::memo
