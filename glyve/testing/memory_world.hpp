#pragma once
// Test-only: a host that serves files from memory. The main file is
// "/main.glv"; files are set and changed by path; `today` answers none until
// a date is set. Every operation counts its calls, so tests can tell what a
// memoised computation asked again. Safe to read from several threads.
//
// It serves the standard library (`glyve::library()`) unless a test hands it
// one of its own: `make_library` assembles a library around a global scope
// of the test's choosing, with the real rule map and routines table.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/library.hpp"
#include "glyve/src/world.hpp"

namespace glyve::testing {

struct OwnedLibrary {
    Library library;
    HashSlot128 hash;
    LibraryRef ref() const noexcept { return LibraryRef(library, hash); }
};

std::unique_ptr<OwnedLibrary> make_library(Scope global);

FileId test_file_id(std::string_view path);
FileId test_package_file_id(std::string_view spec, std::string_view path);

class MemoryWorld final : public World {
public:
    MemoryWorld();
    explicit MemoryWorld(std::string_view main_text);

    FileId set_file(std::string_view path, std::string_view bytes);
    // A file of the package `spec` ("@ns/name:1.0.0"), at `path` in its root.
    FileId set_package_file(std::string_view spec, std::string_view path, std::string_view bytes);
    void remove_file(std::string_view path);
    void set_today(std::optional<Datetime> today) { today_ = today; }
    void set_library(const OwnedLibrary& library) { library_ = library.ref(); }
    // The book is rebuilt from the fonts served, in the order added.
    void add_font(Font font);
    // A book of one font entry per family name, with no font data behind
    // it, for code that reads only the family map; replaced by `add_font`.
    void set_book_families(std::initializer_list<std::string_view> families);

    LibraryRef library() const override;
    const FontBook& book() const override;
    FileId main() const override;
    FileResult source(FileId id) const override;
    BytesResult file(FileId id) const override;
    std::optional<Font> font(uint64_t index) const override;
    std::optional<Datetime> today(std::optional<int64_t> offset) const override;

    // Calls of operation `op` (0-6) so far.
    std::size_t calls(uint8_t op) const noexcept {
        std::size_t n = 0;
        for (const CountShard& shard : counts_) n += shard.n[op].load(std::memory_order_relaxed);
        return n;
    }
    void reset_calls() noexcept {
        for (CountShard& shard : counts_)
            for (auto& c : shard.n) c.store(0, std::memory_order_relaxed);
    }

private:
    // Counted by thread: the layout threads ask for the font book and a
    // font at every shaped word, and one shared counter made them wait on
    // its line, which a world of the program does not.
    struct alignas(64) CountShard {
        std::array<std::atomic<std::size_t>, 7> n{};
    };
    static constexpr std::size_t kCountShards = 16;
    void count(uint8_t op) const noexcept {
        counts_[thread_ordinal() % kCountShards].n[op].fetch_add(1, std::memory_order_relaxed);
    }

    FileId main_;
    LibraryRef library_;
    FontBook book_;
    std::vector<Font> fonts_;
    std::optional<Datetime> today_;
    mutable std::mutex mutex_;
    std::map<FileId, Bytes> files_;
    mutable std::map<FileId, Source> sources_;
    mutable std::array<CountShard, kCountShards> counts_{};
};

} // namespace glyve::testing
