#pragma once
// Memoisation of engine functions, process-wide.
//
// A memoised function depends on plain arguments, hashed into its 128-bit
// cache key, and on the engine's surfaces, reached through tracked handles:
// the host (`World`), the `Introspector`, the traced span, the `Route`, the
// evaluation `Context`, the outer `Locator` of a layout (read) and the
// `Sink` (written). While it runs, every
// call it makes through a handle goes into a `Recording`: a read as
// (slot, operation, arguments, 128-bit identity, 128-bit answer hash), a
// sink call as (operation, payload). A cached entry is reused only when each
// recorded read gives its answer hash again on the caller's surfaces; its
// sink calls are then performed again on the caller's sink.
//
// Recordings nest per slot. A recording knows one parent per slot, taken
// from the handles the memoised function received; a read recorded for the
// first time is forwarded to that slot's parent, sink calls always are. So a
// compile pass can record only introspector calls (its introspector handle
// records into the pass recording, its host handle into nothing), and an
// outer entry is validated against everything its inner calls read, whether
// they ran or were hits. A recording takes calls from several threads (the
// page workers of one pass), so a mutex guards it.
//
// Caches are bounded: entries carry the epoch and tick of their last use;
// `end_compile` advances the epoch and drops entries unused for more than the
// policy's age (5 compiles), and a total weight budget (estimated bytes,
// 256 MiB) drops the least recently used first.
//
// One key may hold many entries that differ only in what they read: the
// labels of a long list share content, styles and regions and differ in
// the resolution of their locator. A key's first entries are checked one by
// one; once a key holds more than a few, one call that tells them apart
// (the first call their logs share with answers that differ) becomes its
// probe, and the entries are indexed by their answer to it. A lookup asks
// the probe once and checks only the entries that answered alike, so it
// costs the same for thousands of entries of a key as for a few. Entries
// that read nothing (every pure one) are kept apart: any is valid. Entries are counted, so an
// eviction never frees an entry a lookup is validating. Eviction only costs
// recomputation. A thread keeps its own references to the pure entries it
// hit (`memoized_pure`) and stamps their use once per compile and every few
// hundred hits; any eviction makes every thread drop them.
// `set_enabled(false)` (or GLYVE_MEMO=off at start) turns lookups and
// inserts off: the function then runs with the caller's handles, so
// enclosing recordings still see every call.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/held.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class World;
class Introspector;
class Traced;
class Route;
class Context;
struct Locator;

namespace memo {

// A locator read (operation 0, no argument) is the one resolution of a link
// to the locator the call was given (locator.hpp).
enum class Slot : uint8_t { World = 0, Introspector = 1, Traced = 2, Route = 3, Context = 4, Sink = 5, Locator = 6 };
inline constexpr std::size_t kSlots = 7;

// Arguments of read calls.
struct SelectorAt {
    Selector selector;
    Location location;
};
struct KeyNear {
    Hash128 key;
    Location anchor;
};

// Few reads carry a selector or a key: held inline, a selector made every
// read of every recording 248 bytes (64 without), and in a cold layout the
// fresh pages of the read lists took a tenth of the time.
using CallArg = std::variant<std::monostate, Held<Selector>, Label, Location, FileId, uint64_t,
                             std::optional<int64_t>, Held<SelectorAt>, Held<KeyNear>>;

struct ReadCall {
    Slot slot = Slot::World;
    uint8_t op = 0;
    CallArg arg;
    Hash128 identity;
    Hash128 answer;
};

// The identity of a call: slot, operation and arguments.
Hash128 call_identity(Slot slot, uint8_t op, const CallArg& arg);
inline ReadCall read_call(Slot slot, uint8_t op, CallArg arg, Hash128 answer) {
    ReadCall c{slot, op, std::move(arg), {}, answer};
    c.identity = call_identity(slot, op, c.arg);
    return c;
}

// The four lists of a sink merged by `sink_extend`.
struct SinkParts {
    CowVec<IntrospectPtr> introspections;
    Diagnostics delayed;
    Diagnostics warnings;
    CowVec<TracedValue> values;
};

// A sink call, numbered as the sink's operations: 0 push a record, 1 delay an
// error, 2 delay errors, 3 warn, 4 trace a value, 5 extend.
struct SinkCall {
    using Payload = std::variant<IntrospectPtr, SourceDiagnostic, Diagnostics, SourceDiagnostic, TracedValue, SinkParts>;
    Payload payload;

    uint8_t op() const noexcept { return static_cast<uint8_t>(payload.index()); }
    static SinkCall push(IntrospectPtr record) { return {Payload(std::in_place_index<0>, std::move(record))}; }
    static SinkCall delay_error(SourceDiagnostic error) { return {Payload(std::in_place_index<1>, std::move(error))}; }
    static SinkCall delay(Diagnostics errors) { return {Payload(std::in_place_index<2>, std::move(errors))}; }
    static SinkCall warn(SourceDiagnostic warning) { return {Payload(std::in_place_index<3>, std::move(warning))}; }
    static SinkCall trace(Value value, std::optional<Styles> styles) {
        return {Payload(std::in_place_index<4>, TracedValue{std::move(value), std::move(styles)})};
    }
    static SinkCall extend(SinkParts parts) { return {Payload(std::in_place_index<5>, std::move(parts))}; }
};

// The answer hash of a call that answers nothing (a sink call): the hash of
// zero bytes.
Hash128 empty_answer_hash() noexcept;

// The reads of kept recordings, one list for each distinct sequence: the
// layouts of a long table's cells all ask the same few questions, and one
// list of them stays in cache on every hit where thousands of copies do not.
struct SharedReads final : Counted {
    std::vector<ReadCall> calls;
};

class Recording {
public:
    using Parents = std::array<Recording*, kSlots>;

    Recording() noexcept = default;
    explicit Recording(const Parents& parents) noexcept : parents_(parents) {}
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Keeps the read unless its identity is already here; a new one goes on
    // to the slot's parent.
    void record_read(const ReadCall& call);
    // Keeps the call in order and hands it on to the sink's parent.
    void record_sink(const SinkCall& call);

    Recording* parent(Slot slot) const noexcept { return parents_[static_cast<std::size_t>(slot)]; }

    // Read once the computation is over (or under no concurrent writer).
    std::span<const ReadCall> reads() const noexcept {
        if (shared_) return shared_->calls;
        return reads_;
    }
    // Once the computation is over: the reads move to the shared list of
    // their sequence. A read recorded afterwards takes them back.
    void seal();
    std::span<const SinkCall> sink_calls() const noexcept { return sinks_; }
    std::size_t read_count() const;
    // Estimated bytes held.
    std::size_t weight() const noexcept;

private:
    bool insert_identity(Hash128 id);

    // What a hit reads comes first, so that it shares the entry's first
    // cache line with the count and the use stamps.
    IntrusivePtr<const SharedReads> shared_;
    std::vector<SinkCall> sinks_;
    std::vector<ReadCall> reads_;
    mutable std::mutex mutex_;
    Parents parents_{};
    // Open-addressed set of the identities in `reads_` (zero = empty).
    std::vector<Hash128> ids_;
};

// Records a read made through a handle, when it carries a recording.
template <class S>
inline void record(Tracked<S> handle, Slot slot, uint8_t op, CallArg arg, Hash128 answer) {
    if (Recording* r = handle.recording()) r->record_read(read_call(slot, op, std::move(arg), answer));
}

// Performs a sink call on the handle's sink and, when the handle carries a
// recording, records it. Every sink operation made inside memoised code
// goes through here (`tracked_sink_warn` is operation 3).
void tracked_sink_call(TrackedSink sink, SinkCall call);
// A warning to the pass's sink, recorded with a memoised call (operation 3).
void tracked_sink_warn(TrackedSink sink, SourceDiagnostic warning);
// Everything a task's own sink took, handed on to `sink` as one extend
// call (operation 5), when it took anything; `from` is left empty.
void tracked_sink_join(TrackedSink sink, Sink& from);
// Performs a recorded sink call again (recorded as well, when the handle is).
void sink_replay(TrackedSink sink, const SinkCall& call);

// The handles one memoised function receives; a slot it does not use stays
// empty.
struct Handles {
    Tracked<World> world;
    Tracked<Introspector> introspector;
    Tracked<Traced> traced;
    Tracked<Route> route;
    Tracked<Context> context;
    TrackedSink sink;
    Tracked<Locator> locator;

    Recording::Parents parents() const noexcept {
        return {world.recording(), introspector.recording(), traced.recording(), route.recording(),
                context.recording(), sink.recording(), locator.recording()};
    }
    // The same surfaces, recording into `r`.
    Handles recording_into(Recording* r) const noexcept {
        return {world.with_recording(r), introspector.with_recording(r), traced.with_recording(r),
                route.with_recording(r), context.with_recording(r),      sink.with_recording(r),
                locator.with_recording(r)};
    }
};

// Validation, per surface: each call of that slot performed again; true when
// every one gives its recorded answer hash. An empty handle fails a slot that
// has calls.
bool memo_check_world_calls(const World& world, std::span<const ReadCall> calls);
bool memo_check_introspector_calls(const Introspector& introspector, std::span<const ReadCall> calls);
bool memo_check_traced_calls(const Traced& traced, std::span<const ReadCall> calls);
bool memo_check_route_calls(const Route& route, std::span<const ReadCall> calls);
bool memo_check_context_calls(const Context& context, std::span<const ReadCall> calls);
// The answer hash of one call on the current surface.
Hash128 world_call_answer(const World& world, const ReadCall& call);
Hash128 introspector_call_answer(const Introspector& introspector, const ReadCall& call);
Hash128 traced_call_answer(const Traced& traced, const ReadCall& call);
Hash128 route_call_answer(const Route& route, const ReadCall& call);
Hash128 context_call_answer(const Context& context, const ReadCall& call);
Hash128 locator_call_answer(const Locator& locator, const ReadCall& call);
// The answer of one recorded read on the handles' surfaces; none when its
// handle is empty (a sink slot never answers).
std::optional<Hash128> read_answer(const ReadCall& call, const Handles& handles);
// Every read of the recording against the handles' surfaces.
bool validate(const Recording& recording, const Handles& handles);

// --- Switch, policy, stats -------------------------------------------------

bool enabled() noexcept;
void set_enabled(bool on) noexcept;

struct Policy {
    uint64_t max_age = 5;                   // compiles an entry may stay unused
    std::size_t budget = 256u << 20;        // estimated bytes over all caches
};
void set_policy(Policy policy);
Policy policy();

// Ends one compile: the epoch advances and old entries go. Many of them are
// freed on a thread of their own, after the call returns.
void end_compile();
// Returns once every entry that `end_compile` dropped so far is freed, and
// everything given to `free_later`.
void freed_entries_settle();

// What `free_later` holds until the freeing thread drops it.
struct Dropped {
    virtual ~Dropped() = default;
};
void free_later(std::unique_ptr<Dropped> dropped);
// Hands `value` to the thread that frees dropped entries: a compile's
// realized document can take milliseconds to free, which its caller need
// not wait for. The value must own what it frees (what it merely borrows
// may be gone by then) and its destructor must run on any thread.
template <class T>
void free_value_later(T value) {
    struct Held final : Dropped {
        explicit Held(T v) : value(std::move(v)) {}
        T value;
    };
    free_later(std::unique_ptr<Dropped>(new Held(std::move(value))));
}
// Empties every cache.
void clear();

struct Stats {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t failed_validations = 0;
    std::size_t entries = 0;
    std::size_t weight = 0;
};
struct CacheStats {
    std::string_view name;
    Stats stats;
};
// Per cache, and their sum.
std::vector<CacheStats> cache_stats();
Stats stats();

// --- Caches ----------------------------------------------------------------

// Entries of one key checked one by one: those with one answer to the
// key's probe, those without its call, those that read nothing. Beyond it
// the least recently used goes (or, when a better probe is found, the key
// is indexed anew).
inline constexpr std::size_t kEntriesPerAnswer = 8;

class EntryBase : public Counted {
public:
    explicit EntryBase(const Recording::Parents& parents) noexcept : recording(parents) {}
    virtual ~EntryBase() = default;

    std::atomic<uint64_t> last_epoch{0};
    std::atomic<uint64_t> last_tick{0};
    std::size_t weight = 0;
    Recording recording;
};

template <class R>
class Entry final : public EntryBase {
public:
    using EntryBase::EntryBase;
    std::optional<R> result;
};

class CacheBase {
public:
    explicit CacheBase(std::string_view name);
    CacheBase(const CacheBase&) = delete;
    CacheBase& operator=(const CacheBase&) = delete;
    ~CacheBase();

    std::string_view name() const noexcept { return name_; }
    // An entry under `key` whose every read gives its answer again on the
    // handles' surfaces, held by a reference; null when there is none. The
    // read lock is held only to pick candidates, never while a surface is
    // asked. Each candidate that fails counts as a failed validation.
    IntrusivePtr<EntryBase> find_valid(Hash128 key, const Handles& handles);
    // Calls `fn` with the first entry under `key` that read nothing while
    // the read lock is held (no count taken); whether there was one.
    template <class F>
    bool with_first(Hash128 key, F&& fn) const {
        const Shard& shard = shard_of(key);
        std::shared_lock lock(shard.mutex);
        const BucketMap::Slot* slot = shard.map.find(key);
        if (!slot) return false;
        if (EntryBase* lone = slot->lone(); lone && slot->lone_unread()) {
            fn(*lone);
            return true;
        }
        if (slot->bucket->unread.empty()) return false;
        fn(*slot->bucket->unread.front());
        return true;
    }
    // Whether any entry sits under `key`, valid or not: for a caller that
    // plans its work by what is likely a hit.
    bool holds(Hash128 key) const {
        const Shard& shard = shard_of(key);
        std::shared_lock lock(shard.mutex);
        return shard.map.find(key) != nullptr;
    }
    void insert(Hash128 key, IntrusivePtr<EntryBase> entry);
    // `insert` unless `key` has an entry already (then `entry` is dropped).
    void insert_first(Hash128 key, IntrusivePtr<EntryBase> entry);
    // `insert` of an entry that reads nothing, dropping the others of its
    // kind under `key`: lookups find it, not an older one.
    void insert_latest(Hash128 key, IntrusivePtr<EntryBase> entry);
    // This thread's own reference to an entry under `key`, found without
    // the shared map, its lock or a shared write; the hit is counted. Null
    // when the thread keeps none for `key`, or when an entry has left a
    // cache since it was kept (its reference is then dropped).
    EntryBase* near_find(Hash128 key) noexcept;
    // Keeps a reference to `entry` as this thread's for `key`. `generation`
    // is `detail::removal_generation()` read while `entry` could not yet
    // have left the cache: under the read lock that found it, or before it
    // was inserted.
    void near_keep(Hash128 key, EntryBase& entry, uint64_t generation) noexcept;
    void note_hit(EntryBase& entry) noexcept;
    void note_miss() noexcept { misses_.fetch_add(1, std::memory_order_relaxed); }
    void note_failed_validation() noexcept { failed_.fetch_add(1, std::memory_order_relaxed); }

    Stats stats() const;
    // Drops entries last used before `epoch - max_age`; their weight. The
    // dropped entries go to `dropped`, to be freed outside the shard locks.
    std::size_t evict_older(uint64_t epoch, uint64_t max_age, std::vector<IntrusivePtr<EntryBase>>& dropped);
    // Drops one entry if it is still present; its weight, else 0.
    std::size_t evict_entry(Hash128 key, const EntryBase* entry);
    void collect(std::vector<std::pair<uint64_t, std::pair<Hash128, IntrusivePtr<EntryBase>>>>& out) const;
    std::size_t clear();

private:
    enum class Placement : uint8_t { Add, First, Latest };
    void insert_as(Hash128 key, IntrusivePtr<EntryBase> entry, Placement placement);
    using EntryList = std::vector<IntrusivePtr<EntryBase>>;
    // A key's probe, shared with lookups that ask it outside the lock.
    // Never changed once made; a new probe is a new record.
    struct Probe final : Counted {
        explicit Probe(const ReadCall& c) : call(c) {}
        ReadCall call;
    };
    // Every entry sits where `file_entry` puts it under the current probe.
    struct Bucket {
        EntryList unread;
        EntryList loose; // without the probe's call, or while there is no probe
        IntrusivePtr<Probe> probe;
        std::unordered_map<Hash128, EntryList, Hash128Hasher> by_answer;
        // Inserts into a full list; a new probe is looked for at the first,
        // second, fourth ... of them, so a key whose entries no probe tells
        // apart costs a walk over it only now and then.
        uint64_t overflows = 0;
        bool empty() const noexcept { return unread.empty() && loose.empty() && by_answer.empty(); }
    };
    template <class F>
    static void each_entry(const Bucket& bucket, F&& fn);
    // Drops the entries of `bucket` for which `drop` holds, and the lists
    // left empty; their weight. The entries go to `dropped`.
    template <class P>
    static std::size_t prune(Bucket& bucket, P&& drop, EntryList& dropped);
    static EntryList& list_for(Bucket& bucket, const EntryBase& entry);
    static std::size_t push_capped(EntryList& list, IntrusivePtr<EntryBase> entry);
    // Looks for a probe that tells `incoming` from the entries of the full
    // `list`; indexes the bucket by it when it tells more apart than the
    // current one. The weight dropped.
    static std::size_t reconsider_probe(Bucket& bucket, const EntryList& list, const EntryBase& incoming);

    // Keys to their buckets, open-addressed: a lookup reads the key where
    // it lands. A node-based map reads the list node before the key's
    // first, another key's, so every hit of a large cache missed the
    // processor's caches twice before it reached its own entry. Most keys
    // hold one entry: the slot names it, so that a hit reads neither the
    // bucket nor its list, two more misses in a cache larger than the
    // processor's.
    class BucketMap {
    public:
        struct Slot {
            Hash128 key;
            std::unique_ptr<Bucket> bucket; // null: free
            // The bucket's one entry when it holds only that, unread or
            // loose without a probe (`lone`); the low bit set when unread.
            uintptr_t lone_bits = 0;
            // No entry of the bucket was last used before this epoch: the
            // compile's end passes the bucket over, without a read of its
            // entries, until one of them may have grown too old. A bound,
            // not the epoch itself, since hits stamp the entries alone.
            uint64_t oldest_use = 0;

            EntryBase* lone() const noexcept { return reinterpret_cast<EntryBase*>(lone_bits & ~uintptr_t{1}); }
            bool lone_unread() const noexcept { return (lone_bits & 1) != 0; }
            // After every change to the bucket.
            void relink() noexcept;
        };
        const Slot* find(Hash128 key) const noexcept;
        Slot* find(Hash128 key) noexcept {
            return const_cast<Slot*>(static_cast<const BucketMap*>(this)->find(key));
        }
        // The slot under `key`: `fresh` placed when there was none (then
        // true), else the one there (`fresh` left as it was).
        std::pair<Slot*, bool> insert(Hash128 key, std::unique_ptr<Bucket>& fresh);
        void erase(Hash128 key) noexcept;
        void clear() noexcept;
        template <class F>
        void each(F&& fn) const {
            for (const Slot& s : slots_) {
                if (s.bucket) fn(s.key, *s.bucket);
            }
        }
        // Calls `fn` on every bucket whose oldest use may lie more than
        // `max_age` epochs before `epoch` (`fn` answers the least last use
        // of the entries it keeps), and drops those it leaves empty; the
        // least oldest use of the buckets left, or none. A large cache holds
        // tens of thousands of entries, each in memory of its own: reading
        // every one at every compile's end took the compile longer than most
        // of its passes.
        template <class F>
        uint64_t each_due(uint64_t epoch, uint64_t max_age, F&& fn) {
            std::vector<Hash128> emptied;
            uint64_t oldest = UINT64_MAX;
            for (Slot& s : slots_) {
                if (!s.bucket) continue;
                if (epoch - s.oldest_use > max_age) {
                    const uint64_t kept = fn(*s.bucket);
                    s.relink();
                    if (s.bucket->empty()) {
                        emptied.push_back(s.key);
                        continue;
                    }
                    s.oldest_use = kept;
                }
                oldest = std::min(oldest, s.oldest_use);
            }
            for (Hash128 key : emptied) erase(key);
            return oldest;
        }

    private:
        std::size_t home(Hash128 key) const noexcept { return key.lo & (slots_.size() - 1); }
        void grow();
        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };

    // The keys are split over shards, each with its own lock: the layout
    // threads of one pass insert into the same cache at every paragraph,
    // and behind one lock they would take turns. A key lives in one shard,
    // so everything said of a key holds within its shard.
    struct alignas(64) Shard {
        mutable std::shared_mutex mutex;
        // All of it under `mutex`; the entries' recordings are fixed once kept.
        BucketMap map;
        // The least of its buckets' oldest uses (none when it has none): a
        // shard whose keys are all younger than the age limit is passed
        // over at a compile's end without a look at its slots.
        uint64_t oldest_use = UINT64_MAX;
    };
    static constexpr std::size_t kShards = 16;
    // The top bits of the key's high half: the maps hash the low half.
    Shard& shard_of(Hash128 key) noexcept { return shards_[key.hi >> 60]; }
    const Shard& shard_of(Hash128 key) const noexcept { return shards_[key.hi >> 60]; }
    static_assert(kShards == 16, "the shard is the key's top four bits");

    std::string_view name_;
    std::array<Shard, kShards> shards_;
    // Hits are counted per thread shard: a hot cache is hit by every layout
    // thread, and one shared counter would bounce between their cores.
    struct alignas(64) CounterShard {
        std::atomic<uint64_t> n{0};
    };
    static constexpr std::size_t kHitShards = 16;
    std::array<CounterShard, kHitShards> hits_{};
    std::atomic<uint64_t> misses_{0};
    std::atomic<uint64_t> failed_{0};
};

template <class R>
class Cache final : public CacheBase {
public:
    using CacheBase::CacheBase;
};

// Drops `entry` from `cache` under `key` unless this compile has used it:
// for a caller that found it valid but unfit where it stands, so that the
// entry it makes in its place is the one found from the next compile on
// (lookups take the oldest valid entry first).
void forget_unless_used_now(CacheBase& cache, Hash128 key, const EntryBase& entry);

namespace detail {
// Replays a hit: the sink calls on the caller's sink, then every read and
// sink call into the caller's recordings (each sink call recorded once).
void replay_hit(const Recording& recording, const Handles& handles);
// The weight of a new entry holding a result of `result_size` bytes.
std::size_t entry_weight(const EntryBase& entry, std::size_t result_size) noexcept;
void stamp_use(EntryBase& entry) noexcept;
// Advances whenever an entry leaves a cache, so that the references threads
// keep for themselves (`near_keep`) are not used past an eviction.
uint64_t removal_generation() noexcept;
} // namespace detail

// Calls `compute(handles)` through the cache: a valid entry under `key` is
// reused (its sink calls replayed), otherwise the result is computed with
// handles recording into a new entry and kept. A computation that throws
// caches nothing. `weigh(result)` estimates the bytes the result holds
// beyond its own size (shared lists it points to), so results that own
// large trees count against the budget for what they keep alive.
//
// The `_as` forms hand the caller `take(result)` where the others hand a
// copy: a caller that needs a little of a large result (the sizes of a
// layout's frames) copies nothing else out of the cache.
template <class R, class F, class W, class T>
auto memoized_as(Cache<R>& cache, Hash128 key, const Handles& handles, F&& compute, W&& weigh, T&& take,
                 IntrusivePtr<EntryBase>* taken = nullptr) -> decltype(take(std::declval<const R&>())) {
    if (!enabled()) {
        const R result = compute(handles);
        return take(result);
    }
    if (IntrusivePtr<EntryBase> hit = cache.find_valid(key, handles)) {
        cache.note_hit(*hit);
        detail::replay_hit(hit->recording, handles);
        if (taken) *taken = hit;
        return take(std::as_const(*static_cast<Entry<R>&>(*hit).result));
    }
    cache.note_miss();
    IntrusivePtr<Entry<R>> entry = make_counted<Entry<R>>(handles.parents());
    entry->result.emplace(compute(handles.recording_into(&entry->recording)));
    entry->recording.seal();
    entry->weight = detail::entry_weight(*entry, sizeof(R) + weigh(std::as_const(*entry->result)));
    detail::stamp_use(*entry);
    auto out = take(std::as_const(*entry->result));
    if (taken) *taken = IntrusivePtr<EntryBase>::share(entry.get());
    cache.insert(key, IntrusivePtr<EntryBase>(std::move(entry)));
    return out;
}

template <class R, class F, class W>
R memoized(Cache<R>& cache, Hash128 key, const Handles& handles, F&& compute, W&& weigh,
           IntrusivePtr<EntryBase>* taken = nullptr) {
    if (!enabled()) return compute(handles);
    return memoized_as(
        cache, key, handles, std::forward<F>(compute), std::forward<W>(weigh), [](const R& result) { return result; },
        taken);
}

// The result an entry of `cache` holds.
template <class R>
const R& entry_result(const Cache<R>&, const EntryBase& entry) {
    return *static_cast<const Entry<R>&>(entry).result;
}

// The result of `entry`, which `memoized` handed back as `taken` for
// `cache`, when it is valid under `handles`, replayed as a hit is; none
// otherwise. A reference kept beside another cache's entry reaches the
// entry without a lookup. An entry the cache has dropped since is still
// whole and still checked: it only lives on while the reference does.
template <class R, class T>
auto reuse_entry_as(Cache<R>& cache, const IntrusivePtr<EntryBase>& entry, const Handles& handles, T&& take)
    -> std::optional<decltype(take(std::declval<const R&>()))> {
    if (!enabled() || !entry) return std::nullopt;
    if (!validate(entry->recording, handles)) {
        cache.note_failed_validation();
        return std::nullopt;
    }
    cache.note_hit(*entry);
    detail::replay_hit(entry->recording, handles);
    return take(std::as_const(*static_cast<Entry<R>&>(*entry).result));
}

template <class R>
std::optional<R> reuse_entry(Cache<R>& cache, const IntrusivePtr<EntryBase>& entry, const Handles& handles) {
    return reuse_entry_as(cache, entry, handles, [](const R& result) { return result; });
}

template <class R, class F>
R memoized(Cache<R>& cache, Hash128 key, const Handles& handles, F&& compute) {
    return memoized(cache, key, handles, std::forward<F>(compute), [](const R&) { return std::size_t{0}; });
}

// `memoized` for a function that reads no surface (it gets no handles): any
// entry under `key` is valid, so a hit takes the first one with no
// candidate list, validation or replay. For the hot caches of plain
// arguments (font instances, shaping plans), hit by every layout thread at
// once: each thread first looks in its own references (`near_find`), so a
// repeated hit shares nothing but the result's record.
template <class R, class F>
R memoized_pure(Cache<R>& cache, Hash128 key, F&& compute) {
    if (!enabled()) return compute();
    if (EntryBase* near = cache.near_find(key)) return *static_cast<Entry<R>&>(*near).result;
    std::optional<R> hit;
    if (cache.with_first(key, [&](EntryBase& entry) {
            cache.note_hit(entry);
            cache.near_keep(key, entry, detail::removal_generation());
            hit.emplace(*static_cast<Entry<R>&>(entry).result);
        }))
        return std::move(*hit);
    cache.note_miss();
    const uint64_t generation = detail::removal_generation();
    IntrusivePtr<Entry<R>> entry = make_counted<Entry<R>>(Recording::Parents{});
    R result = compute();
    entry->result.emplace(result);
    entry->weight = detail::entry_weight(*entry, sizeof(R));
    detail::stamp_use(*entry);
    cache.near_keep(key, *entry, generation);
    cache.insert(key, IntrusivePtr<EntryBase>(std::move(entry)));
    return result;
}

// The result of a valid entry under `key`, its reads and sink calls
// replayed into `handles` as `memoized` replays a hit; none when there is
// none (nothing is computed or kept).
template <class R, class T>
auto find_memoized_as(Cache<R>& cache, Hash128 key, const Handles& handles, T&& take)
    -> std::optional<decltype(take(std::declval<const R&>()))> {
    if (!enabled()) return std::nullopt;
    IntrusivePtr<EntryBase> hit = cache.find_valid(key, handles);
    if (!hit) return std::nullopt;
    cache.note_hit(*hit);
    detail::replay_hit(hit->recording, handles);
    return take(std::as_const(*static_cast<Entry<R>&>(*hit).result));
}

template <class R>
std::optional<R> find_memoized(Cache<R>& cache, Hash128 key, const Handles& handles) {
    return find_memoized_as(cache, key, handles, [](const R& result) { return result; });
}

// The two halves of `memoized_pure`, for a caller that checks a hit against
// the world itself before taking it: the result of the first entry under
// `key`, if any (a hit counted), and the keeping of a computed result (a
// miss counted), weighed as `memoized` weighs.
template <class R>
std::optional<R> find_pure(Cache<R>& cache, Hash128 key) {
    std::optional<R> hit;
    if (!enabled()) return hit;
    cache.with_first(key, [&](EntryBase& entry) {
        cache.note_hit(entry);
        hit.emplace(*static_cast<Entry<R>&>(entry).result);
    });
    return hit;
}

namespace detail {

template <class R, class W>
IntrusivePtr<EntryBase> pure_entry(Cache<R>& cache, R result, W&& weigh) {
    cache.note_miss();
    IntrusivePtr<Entry<R>> entry = make_counted<Entry<R>>(Recording::Parents{});
    const std::size_t extra = weigh(std::as_const(result));
    entry->result.emplace(std::move(result));
    entry->weight = detail::entry_weight(*entry, sizeof(R) + extra);
    detail::stamp_use(*entry);
    return IntrusivePtr<EntryBase>(std::move(entry));
}

} // namespace detail

template <class R, class W>
void keep_pure(Cache<R>& cache, Hash128 key, R result, W&& weigh) {
    if (!enabled()) return;
    cache.insert(key, detail::pure_entry(cache, std::move(result), std::forward<W>(weigh)));
}

// `keep_pure` where the first result kept under `key` serves: a later one
// is dropped, with no lookup of its own.
template <class R, class W>
void keep_pure_first(Cache<R>& cache, Hash128 key, R result, W&& weigh) {
    if (!enabled()) return;
    cache.insert_first(key, detail::pure_entry(cache, std::move(result), std::forward<W>(weigh)));
}

// `keep_pure` where the last result kept under `key` serves: for a result
// that stands for the latest of several that differ, any of which would do.
template <class R, class W>
void keep_pure_latest(Cache<R>& cache, Hash128 key, R result, W&& weigh) {
    if (!enabled()) return;
    cache.insert_latest(key, detail::pure_entry(cache, std::move(result), std::forward<W>(weigh)));
}

} // namespace memo
} // namespace glyve
