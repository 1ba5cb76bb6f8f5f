#include "glyve-pdf/src/writer/deflate.hpp"

#include <libdeflate.h>

#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve::pdfw {

namespace {
// Larger streams (big images) get a buffer of their own, not kept.
constexpr std::size_t kDeflateKeptScratch = std::size_t{32} << 20;

struct DeflateFree {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

// Small streams cost less to compress than to look up and keep; huge ones
// (a large image's channels) are compressed once by their handle.
constexpr std::size_t kRecentMin = 512;
constexpr std::size_t kRecentMax = std::size_t{8} << 20;

// The compressed bytes of recent streams under the hash of their level and
// text. The input's size is kept beside the hash as a second check.
class RecentDeflates {
public:
    std::shared_ptr<const std::string> find(Hash128 key, std::size_t size) {
        const std::lock_guard lock(mutex_);
        const auto it = index_.find(key);
        if (it == index_.end() || it->second->size != size) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->bytes;
    }

    void keep(Hash128 key, std::size_t size, std::shared_ptr<const std::string> bytes) {
        const std::lock_guard lock(mutex_);
        const std::size_t cost = bytes->size() + kEntryOverhead;
        if (cost > budget_ || index_.contains(key)) return;
        order_.push_front(Kept{key, size, std::move(bytes)});
        index_.emplace(key, order_.begin());
        held_ += cost;
        trim();
    }

    std::size_t set_budget(std::size_t bytes) {
        const std::lock_guard lock(mutex_);
        const std::size_t was = budget_;
        budget_ = bytes;
        trim();
        return was;
    }

private:
    static constexpr std::size_t kEntryOverhead = 96;
    struct Kept {
        Hash128 key;
        std::size_t size;
        std::shared_ptr<const std::string> bytes;
    };

    void trim() {
        while (held_ > budget_ && !order_.empty()) {
            held_ -= order_.back().bytes->size() + kEntryOverhead;
            index_.erase(order_.back().key);
            order_.pop_back();
        }
    }

    std::mutex mutex_;
    std::list<Kept> order_;  // most recently used first
    std::unordered_map<Hash128, std::list<Kept>::iterator, Hash128Hasher> index_;
    std::size_t held_ = 0;
    std::size_t budget_ = std::size_t{48} << 20;
};

RecentDeflates& recent_deflates() {
    static RecentDeflates* recent = new RecentDeflates();  // outlives exports on detached workers
    return *recent;
}

std::string deflate_now(std::string_view data, Deflate level) {
    // Streams are complete in memory, so the one-shot call fits; a worker
    // keeps its compressors (about 300 KiB of tables each) for every later
    // stream.
    thread_local std::unique_ptr<libdeflate_compressor, DeflateFree> compressors[2];
    auto& compressor = compressors[level == Deflate::Fast ? 0 : 1];
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(level == Deflate::Fast ? 1 : 6));
        if (!compressor) throw std::bad_alloc();
    }
    // The scratch buffer is kept too, so the bound is never cleared first.
    thread_local std::unique_ptr<char[]> scratch;
    thread_local std::size_t scratch_size = 0;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
    if (bound > kDeflateKeptScratch) {
        std::string out(bound, '\0');
        out.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), bound));
        return out;
    }
    if (bound > scratch_size) {
        scratch.reset(new char[bound]);
        scratch_size = bound;
    }
    const std::size_t n = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), scratch.get(), bound);
    GLV_ASSERT(n != 0, "the bound leaves room for any input");
    return std::string(scratch.get(), n);
}
} // namespace

std::size_t set_recent_deflate_bytes(std::size_t bytes) { return recent_deflates().set_budget(bytes); }

std::string zlib_compress(std::string_view data, Deflate level) {
    if (data.size() < kRecentMin || data.size() > kRecentMax) return deflate_now(data, level);
    Sip13Hasher128 h;
    h.write_u64(static_cast<uint64_t>(level));
    h.write(data.data(), data.size());
    const Hash128 key = h.finish128();
    if (std::shared_ptr<const std::string> kept = recent_deflates().find(key, data.size())) return *kept;
    auto bytes = std::make_shared<const std::string>(deflate_now(data, level));
    recent_deflates().keep(key, data.size(), bytes);
    return *bytes;
}

std::optional<std::string> zlib_decompress(std::string_view data, std::size_t size) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    std::string out(size, '\0');
    std::size_t got = 0;
    if (libdeflate_zlib_decompress(d.get(), data.data(), data.size(), out.data(), size, &got) != LIBDEFLATE_SUCCESS ||
        got != size)
        return std::nullopt;
    return out;
}

} // namespace glyve::pdfw
