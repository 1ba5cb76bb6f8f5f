/*
 * Loads font files, builds a book from them and offers both to layout code through the World
 * interface. FontHost ties such a world to the parts of a TestEngine, so a test can run shaping on
 * its engine and then read the world's counters.
 */
#pragma once
// Test-only: a host that serves fonts from files and nothing else, counting
// its book and font requests, and an `Engine` around it for the shaping
// tests and benchmark. Fonts are loaded once per process, so every host
// serves the same records.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve/src/world.hpp"

namespace glyve::testing {

inline const Font& font_from_file(const std::string& path) {
    // The map is allocated and never freed, and its nodes do not move on insertion, so a returned
    // reference stays valid until the process ends. The lock is held while loading, so two threads
    // asking for one path load it once.
    static auto* fonts = new std::map<std::string, Font>();
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto it = fonts->find(path);
    if (it == fonts->end()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto loaded = font_load(Bytes::from_vector(std::move(bytes)), 0);
        if (!loaded) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::abort();
        }
        it = fonts->emplace(path, std::move(loaded).value()).first;
    }
    return it->second;
}

class FontWorld final : public World {
public:
    explicit FontWorld(const std::vector<std::string>& paths) {
        for (const std::string& p : paths) fonts_.push_back(font_from_file(p));
        book_ = FontBook::from_fonts(fonts_);
    }
    // Requests that font tests have no use for abort, so a test that strays into them stops at
    // once.
    LibraryRef library() const override { std::abort(); }
    const FontBook& book() const override {
        // Relaxed order is enough, as the counter orders no other data.
        book_calls.fetch_add(1, std::memory_order_relaxed);
        return book_;
    }
    FileId main() const override { std::abort(); }
    FileResult source(FileId) const override { std::abort(); }
    BytesResult file(FileId) const override { std::abort(); }
    std::optional<Font> font(uint64_t index) const override {
        font_calls.fetch_add(1, std::memory_order_relaxed);
        // The index is the font's place in the list of paths, the same order the book was built
        // from. A request past the end is still counted.
        if (index >= fonts_.size()) return std::nullopt;
        return fonts_[index];
    }
    std::optional<Datetime> today(std::optional<int64_t>) const override { return std::nullopt; }

    mutable std::atomic<int> book_calls{0};
    mutable std::atomic<int> font_calls{0};

private:
    std::vector<Font> fonts_;
    FontBook book_;
};

// Members are initialized in declaration order, and engine is built from test and world, so it
// must stay last.
struct FontHost {
    TestEngine test;
    FontWorld world;
    Engine engine;
    explicit FontHost(const std::vector<std::string>& paths)
        : world(paths), engine{Tracked<World>(world), test.engine.library, test.engine.introspector,
                               test.engine.traced,    test.engine.sink,    Route()} {}
};

} // namespace glyve::testing
